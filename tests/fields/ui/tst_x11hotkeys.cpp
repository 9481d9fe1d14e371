// The field hotkeys on a real X server: this program starts its own Xvfb,
// and a second X client (this program again, as a focus holder) keeps the
// keyboard focus while xdotool types the combinations.
#include "fields/ui/hotkeybox.h"

#include "fields/treemodel.h"
#include "fields/ui/systemhotkeys.h"
#include "gbkliteral.h"
#include "scripteddialogs.h"
#include "testrundir.h"
#include "testworkbench.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstdlib>

using namespace wensi;
using test::g;
using test::ScriptedDialogs;
using test::TestRunDir;

namespace {

bool g_haveServer = false;

class HotkeyBench : public test::TestWorkbench
{
public:
    HotkeyBench(RunDir runDir, Dialogs &dialogs)
        : TestWorkbench(std::move(runDir), dialogs)
    {
        addFrame(QStringLiteral("快捷设定框"), QRect(810, 50, 200, 200));
    }
};

QString xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Another X client that takes the keyboard focus: this program started with
// WENSI_FOCUS_HOLDER set, which shows a window, focuses it and prints its id.
class FocusHolder
{
public:
    FocusHolder()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WENSI_FOCUS_HOLDER"), QStringLiteral("1"));
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {});
        if (m_process.waitForReadyRead(20000))
            window = QString::fromLatin1(m_process.readLine()).trimmed();
    }
    ~FocusHolder()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QString window;

private:
    QProcess m_process;
};

struct Fixture
{
    Fixture()
        : bench(dir.runDir(), dialogs)
    {
        dir.makeFolder("\\db");
        fields::TreeRecord first;
        first.caption = g(u"&主角-&");
        model.setRecords({first});
        box = new fields::HotkeyBox(bench, model, fields::SystemHotkeys::forPlatform(), bench.mainWindow());
        box->registerAll();
        bench.mainWindow()->show();
    }
    ~Fixture() { delete box; }
    template<typename T>
    T *control(const char16_t *name) const { return bench.control<T>(QString::fromUtf16(name)); }
    void set(int row, bool ctrl, bool shift, bool alt, const QString &key) const
    {
        control<QListWidget>(u"快捷列表框")->setCurrentRow(row);
        control<QCheckBox>(u"快捷选择框1")->setChecked(ctrl);
        control<QCheckBox>(u"快捷选择框2")->setChecked(shift);
        control<QCheckBox>(u"快捷选择框3")->setChecked(alt);
        control<QComboBox>(u"快捷组合框")->setEditText(key);
        QTest::mouseClick(control<QPushButton>(u"确定快捷按钮"), Qt::LeftButton);
    }

    TestRunDir dir;
    ScriptedDialogs dialogs;
    HotkeyBench bench;
    fields::TreeModel model;
    fields::HotkeyBox *box;
};

// Whether another client (a connection of its own) can grab the key of a
// letter with Ctrl+Shift on the root window: it cannot while we hold it.
bool otherClientCanGrab(char letter)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, xcb_keysym_t(letter - 'A' + 'a'));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint16_t mods = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, root, mods, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool granted = !error;
    std::free(error);
    std::free(codes);
    xcb_key_symbols_free(symbols);
    xcb_disconnect(c);
    return granted;
}

} // namespace

class TstX11Hotkeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hotkeyFiresWhileAnotherClientHasTheFocus_data();
    void hotkeyFiresWhileAnotherClientHasTheFocus();
    void heldCombinationFailsAndUnregisterReleases();
    void combinationOfAnotherHotkeyIsRefused();
};

void TstX11Hotkeys::init()
{
    if (!g_haveServer)
        QSKIP("no Xvfb on this machine");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is missing: run tools/install-deps.sh");
}

void TstX11Hotkeys::hotkeyFiresWhileAnotherClientHasTheFocus_data()
{
    QTest::addColumn<QString>("locks"); // keys toggled on before the hotkey, off after it
    QTest::newRow("nominal: no lock") << QString();
    QTest::newRow("CapsLock on") << u"Caps_Lock"_qs;
    QTest::newRow("NumLock on") << u"Num_Lock"_qs;
    QTest::newRow("both on") << u"Caps_Lock Num_Lock"_qs;
}

void TstX11Hotkeys::hotkeyFiresWhileAnotherClientHasTheFocus()
{
    QFETCH(QString, locks);
    Fixture f;
    f.set(0, true, true, false, u"K"_qs);
    QCOMPARE(f.dialogs.messages(), QStringList{u"信息：|注册热键Ctrl+Shift+K成功。"_qs});

    FocusHolder holder;
    QVERIFY2(!holder.window.isEmpty(), "the focus holder did not start");
    QCOMPARE(xdotool({u"windowfocus"_qs, u"--sync"_qs, holder.window}), QString());
    const QStringList lockKeys = locks.split(u' ', Qt::SkipEmptyParts);
    for (const QString &lock : lockKeys)
        QCOMPARE(xdotool({u"key"_qs, lock}), QString());
    QCOMPARE(xdotool({u"key"_qs, u"ctrl+shift+k"_qs}), QString());
    for (const QString &lock : lockKeys)
        QCOMPARE(xdotool({u"key"_qs, lock}), QString());

    // The caption unexpanded, in our editor; the other client keeps the focus.
    QTRY_COMPARE(f.bench.editor()->toPlainText(), u"&主角-&"_qs);
    QCOMPARE(xdotool({u"getwindowfocus"_qs}), holder.window);
}

void TstX11Hotkeys::heldCombinationFailsAndUnregisterReleases()
{
    {
        Fixture f;
        f.set(0, true, true, false, u"J"_qs);
        QCOMPARE(f.dialogs.lastText(), u"注册热键Ctrl+Shift+J成功。"_qs);
        QVERIFY(!otherClientCanGrab('J'));
        // Setting number 1 again releases J before it takes L.
        f.set(0, true, true, false, u"L"_qs);
        QVERIFY(otherClientCanGrab('J'));
        QVERIFY(!otherClientCanGrab('L'));
    }
    // Gone with the program.
    QVERIFY(otherClientCanGrab('L'));

    // A combination another client holds cannot be ours.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, 'm');
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, codes[0], XCB_GRAB_MODE_ASYNC,
                                XCB_GRAB_MODE_ASYNC));
    QVERIFY(!error);
    {
        Fixture f;
        f.set(0, true, true, false, u"M"_qs);
        QCOMPARE(f.dialogs.lastText(), u"注册热键Ctrl+Shift+M失败。"_qs);
        QCOMPARE(f.box->slot(1), 0);
    }
    std::free(codes);
    xcb_key_symbols_free(symbols);
    xcb_disconnect(c);
}

void TstX11Hotkeys::combinationOfAnotherHotkeyIsRefused()
{
    Fixture f;
    fields::TreeRecord first;
    first.caption = g(u"第一");
    fields::TreeRecord second;
    second.caption = g(u"第二");
    f.model.setRecords({first, second});
    f.set(0, true, true, false, u"Q"_qs);
    QCOMPARE(f.dialogs.lastText(), u"注册热键Ctrl+Shift+Q成功。"_qs);
    // Number 2 on the same combination fails as if another program held it.
    f.set(1, true, true, false, u"Q"_qs);
    QCOMPARE(f.dialogs.lastText(), u"注册热键Ctrl+Shift+Q失败。"_qs);
    QCOMPARE(f.box->slot(2), 0);
    // Another modifier set on the same key is another combination.
    f.set(1, true, false, true, u"Q"_qs);
    QCOMPARE(f.dialogs.lastText(), u"注册热键Ctrl+Alt+Q成功。"_qs);
    // Changing number 2 again leaves number 1's grab in place.
    f.set(1, true, true, false, u"R"_qs);
    QCOMPARE(f.dialogs.lastText(), u"注册热键Ctrl+Shift+R成功。"_qs);
    QVERIFY(!otherClientCanGrab('Q'));
    QCOMPARE(xdotool({u"key"_qs, u"ctrl+shift+q"_qs}), QString());
    QTRY_COMPARE(f.bench.editor()->toPlainText(), u"第一"_qs);
    // Once number 1 lets it go, the combination is free for number 2.
    f.set(0, true, true, false, u"S"_qs);
    f.set(1, true, true, false, u"Q"_qs);
    QCOMPARE(f.dialogs.lastText(), u"注册热键Ctrl+Shift+Q成功。"_qs);
}

namespace {

int runFocusHolder(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("focus holder"));
    window.resize(200, 100);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("WENSI_FOCUS_HOLDER"))
        return runFocusHolder(argc, argv);

    // Our own X server, so that the test neither needs nor disturbs a
    // desktop; it tells us its display number on standard output.
    QProcess server;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (!xvfb.isEmpty()) {
        server.start(xvfb, {u"-displayfd"_qs, u"1"_qs, u"-screen"_qs, u"0"_qs, u"1024x768x24"_qs, u"-nolisten"_qs,
                            u"tcp"_qs});
        if (server.waitForReadyRead(30000)) {
            const QByteArray display = server.readLine().trimmed();
            qputenv("DISPLAY", ":" + display);
            qputenv("QT_QPA_PLATFORM", "xcb");
            g_haveServer = true;
        }
    }
    if (!g_haveServer)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int status = 0;
    {
        QApplication app(argc, argv);
        TstX11Hotkeys test;
        status = QTest::qExec(&test, argc, argv);
    }
    if (g_haveServer) {
        server.terminate();
        server.waitForFinished(10000);
    }
    return status;
}

#include "tst_x11hotkeys.moc"
