/*
 * Drives fields::HotkeyBox through its widgets on a test workbench, with the system's hotkey
 * service replaced by a recording fake. The fixture can write a settings file, loads a small tree
 * and hands the fake to the box. Hotkeys are then registered either from the file by registerAll()
 * or by filling in the controls and clicking the confirm button. The tests compare the recorded
 * calls, the ids the box keeps in its slots, the messages shown and the file on disk. A key press
 * is played by emitting the service's pressed signal with the id from a slot.
 */
#include "fields/ui/hotkeybox.h"

#include "fields/treemodel.h"
#include "fields/ui/systemhotkeys.h"
#include "gbkliteral.h"
#include "scripteddialogs.h"
#include "testrundir.h"
#include "testworkbench.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace wensi;
using test::g;
using test::ScriptedDialogs;
using test::TestRunDir;

namespace {

// The platform's hotkey service as a script: combinations in `taken` are
// held by another program; every call is recorded.
class FakeHotkeys : public fields::SystemHotkeys
{
public:
    // The call is recorded before the check, so refused attempts show up in `calls` too. A refusal
    // returns 0 and uses up no id.
    int registerHotkey(int modifiers, int keyCode) override
    {
        const QString combination = QString::number(modifiers) + u':' + QString::number(keyCode);
        calls.append(u"register "_qs + combination);
        if (taken.contains(combination))
            return 0;
        return ++lastId;
    }
    // Only records the id. `taken` stays as the test set it, because it stands for other programs
    // and not for the box's own hotkeys.
    void unregisterHotkey(int id) override { calls.append(u"unregister "_qs + QString::number(id)); }

    QStringList calls;
    // Entries are written modifiers:keyCode in decimal, the same text that registerHotkey()
    // builds, so Ctrl+A is "1:65".
    QStringList taken;
    // Incremented before use, so the first successful registration gets 101. Starting well above
    // the slot numbers makes a mix-up of slot and id fail a comparison.
    int lastId = 100;
};

class HotkeyBench : public test::TestWorkbench
{
public:
    HotkeyBench(RunDir runDir, Dialogs &dialogs)
        : TestWorkbench(std::move(runDir), dialogs)
    {
        // Added in the constructor so that the frame is there before a HotkeyBox is built on this
        // bench.
        addFrame(QStringLiteral("快捷设定框"), QRect(810, 50, 200, 200));
    }
};

// Sets caption and depth and leaves the rest of the record at its defaults. Depth 1 is a root;
// depth 2 is a child of the root before it.
fields::TreeRecord field(const char16_t *caption, int depth)
{
    fields::TreeRecord r;
    r.caption = g(caption);
    r.depth = depth;
    return r;
}

// The order of the members matters: bench is initialised from dir and dialogs, so both must be
// declared before it.
struct Fixture
{
    explicit Fixture(const Gbk &settings = {})
        : bench(dir.runDir(), dialogs)
    {
        dir.makeFolder("\\db");
        // Written before the box is built and before a test calls registerAll(). With no settings
        // given there is no file, and registerAll() makes no calls.
        if (!settings.isEmpty())
            dir.put(fields::hotkeyFile(), settings);
        auto owned = std::make_unique<FakeHotkeys>();
        // The raw pointer is taken before ownership moves into the box. It lets a test script and
        // inspect the fake, and is good only as long as the box keeps the service.
        hotkeys = owned.get();
        // Hotkey numbers count the records in tree order, children included: 1 is the first group,
        // 2 its child, 3 the second root.
        model.setRecords({field(u"人物", 1), field(u"&名-&", 2), field(u"地点", 1)});
        box = new fields::HotkeyBox(bench, model, std::move(owned), bench.mainWindow());
        bench.mainWindow()->show();
    }
    template<typename T>
    T *control(const char16_t *name) const { return bench.control<T>(QString::fromUtf16(name)); }
    // Sets one hotkey as a user would. The click comes last because it applies what the other
    // controls hold. Rows count from 0 and slots from 1, so row 4 is number 5; row -1 leaves no
    // number selected.
    void set(int row, bool ctrl, bool shift, bool alt, const QString &key, bool save) const
    {
        control<QListWidget>(u"快捷列表框")->setCurrentRow(row);
        control<QCheckBox>(u"快捷选择框1")->setChecked(ctrl);
        control<QCheckBox>(u"快捷选择框2")->setChecked(shift);
        control<QCheckBox>(u"快捷选择框3")->setChecked(alt);
        control<QComboBox>(u"快捷组合框")->setEditText(key);
        control<QCheckBox>(u"快捷保存选择框")->setChecked(save);
        QTest::mouseClick(control<QPushButton>(u"确定快捷按钮"), Qt::LeftButton);
    }

    TestRunDir dir;
    ScriptedDialogs dialogs;
    HotkeyBench bench;
    fields::TreeModel model;
    FakeHotkeys *hotkeys;
    fields::HotkeyBox *box;
};

} // namespace

class TstHotkeyBox : public QObject
{
    Q_OBJECT

private slots:
    void startUpRegistersFromTheSettingsFile();
    void setHotkey_data();
    void setHotkey();
    void settingAgainReleasesTheOldCombination();
    void pressedInsertsTheFieldAtItsPosition_data();
    void pressedInsertsTheFieldAtItsPosition();
    void anotherGroupChangesWhatAHotkeyInserts();
    void platformWithoutHotkeysFails();
};

void TstHotkeyBox::startUpRegistersFromTheSettingsFile()
{
    // 1: Ctrl+A; 2: no key (not registered); 3: Shift+Alt+B, held elsewhere.
    Fixture f(g(u"[快捷键1]\r\n1=Ctrl\r\n2=Ctrl\r\n[快捷键2]\r\n3=Shift\r\n[快捷键3]\r\n3=Alt\r\n"
                u"[快捷键4]\r\n1=A\r\n3=B\r\n"));
    // Shift (2) plus Alt (4) gives 6, and 66 is B, so the fake refuses the combination of number
    // 3.
    f.hotkeys->taken = {u"6:66"_qs};
    f.box->registerAll();
    QCOMPARE(f.hotkeys->calls, (QStringList{u"register 1:65"_qs, u"register 6:66"_qs}));
    // A number without a key and a number that was refused both end with slot 0; only a held
    // registration has an id.
    QCOMPARE(f.box->slot(1), 101);
    QCOMPARE(f.box->slot(2), 0);
    QCOMPARE(f.box->slot(3), 0);
    // A refusal at start-up is silent, unlike one that follows the confirm button.
    QVERIFY(f.dialogs.shown.isEmpty());
    // The letters are there to choose, and the box still shows "0".
    auto *keys = f.control<QComboBox>(u"快捷组合框");
    QCOMPARE(keys->count(), 26);
    QCOMPARE(keys->itemText(0), u"A"_qs);
    QCOMPARE(keys->itemText(25), u"Z"_qs);
    QCOMPARE(keys->currentText(), u"0"_qs);
    // The list offers 20 numbers although the file names only three.
    QCOMPARE(f.control<QListWidget>(u"快捷列表框")->count(), 20);
}

void TstHotkeyBox::setHotkey_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("modifiers"); // 1 Ctrl, 2 Shift, 4 Alt
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QByteArray>("saved"); // the four values of number 5, "|"-joined; empty: nothing saved

    // Row 4 is number 5, and Ctrl (1) plus Shift (2) gives the 3 in "3:65". Alt is not ticked, so
    // the third of the saved values is empty.
    QTest::newRow("nominal: Ctrl+Shift+A saved under 5")
        << 4 << 3 << u"A"_qs << true << QStringList() << u"信息：|注册热键Ctrl+Shift+A成功。"_qs
        << QStringList{u"register 3:65"_qs} << QByteArray("Ctrl|Shift||A");
    QTest::newRow("nominal: not saved without 保存")
        << 4 << 4 << u"Q"_qs << false << QStringList() << u"信息：|注册热键Alt+Q成功。"_qs
        << QStringList{u"register 4:81"_qs} << QByteArray();
    // Both input errors are found before the service is asked, and nothing is saved even though
    // saving is ticked.
    QTest::newRow("error: no modifier ticked")
        << 4 << 0 << u"A"_qs << true << QStringList() << u"信息：|必须选择一个功能键。"_qs << QStringList() << QByteArray();
    QTest::newRow("error: no key")
        << 4 << 1 << QString() << true << QStringList() << u"信息：|必须选择字符键。"_qs << QStringList() << QByteArray();
    // Saving does not depend on the registration: the service refuses Ctrl+B, yet the file holds
    // it afterwards.
    QTest::newRow("error: held by another program, saved all the same")
        << 4 << 1 << u"B"_qs << true << QStringList{u"1:66"_qs} << u"信息：|注册热键Ctrl+B失败。"_qs
        << QStringList{u"register 1:66"_qs} << QByteArray("Ctrl|||B");
    QTest::newRow("edge: no number selected registers nothing")
        << -1 << 1 << u"C"_qs << true << QStringList() << u"信息：|注册热键Ctrl+C失败。"_qs << QStringList() << QByteArray();
}

void TstHotkeyBox::setHotkey()
{
    QFETCH(int, row);
    QFETCH(int, modifiers);
    QFETCH(QString, key);
    QFETCH(bool, save);
    QFETCH(QStringList, taken);
    QFETCH(QString, message);
    QFETCH(QStringList, calls);
    QFETCH(QByteArray, saved);
    Fixture f;
    // There is no settings file, so this adds no calls and the comparison below sees only those
    // made by the click.
    f.box->registerAll();
    f.hotkeys->taken = taken;
    f.set(row, modifiers & 1, modifiers & 2, modifiers & 4, key, save);
    QCOMPARE(f.dialogs.messages(), QStringList{message});
    QCOMPARE(f.hotkeys->calls, calls);
    // Read back from the file and not from the box, so this checks what was really written under
    // number 5.
    const fields::HotkeyCombination stored = fields::readHotkey(f.dir.path(fields::hotkeyFile()), "5");
    const QByteArray values = QByteArray(stored.ctrl ? "Ctrl" : "") + '|' + (stored.shift ? "Shift" : "") + '|'
                              + (stored.alt ? "Alt" : "") + '|' + stored.key;
    // Four empty values joined still leave three separators, which is what an unsaved number looks
    // like here.
    QCOMPARE(values, saved.isEmpty() ? QByteArray("|||") : saved);
}

void TstHotkeyBox::settingAgainReleasesTheOldCombination()
{
    Fixture f;
    f.box->registerAll();
    // Before any registration succeeded nothing is released.
    f.hotkeys->taken = {u"1:65"_qs};
    f.set(0, true, false, false, u"A"_qs, false);
    f.hotkeys->taken.clear();
    f.set(0, true, false, false, u"B"_qs, false);
    // This is 101, since the refused Ctrl+A took no id from the fake.
    const int first = f.box->slot(1);
    // The slot now holds an id, so the box releases it first and then registers Shift+C; the order
    // of the recorded calls pins that down.
    f.set(0, false, true, false, u"C"_qs, false);
    QCOMPARE(f.hotkeys->calls, (QStringList{u"register 1:65"_qs, u"register 1:66"_qs, u"unregister "_qs + QString::number(first),
                                            u"register 2:67"_qs}));
    // The fake does not hand out an id twice, so a changed slot shows that the new registration
    // was stored.
    QVERIFY(f.box->slot(1) != first);
}

void TstHotkeyBox::pressedInsertsTheFieldAtItsPosition_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("nominal: 1 is the first root, a group too") << 1 << u"人物"_qs;
    QTest::newRow("nominal: 2 is its first child, tags unexpanded") << 2 << u"&名-&"_qs;
    QTest::newRow("nominal: 3 the next root") << 3 << u"地点"_qs;
    QTest::newRow("edge: a number beyond the tree inserts nothing") << 4 << QString();
}

void TstHotkeyBox::pressedInsertsTheFieldAtItsPosition()
{
    QFETCH(int, number);
    QFETCH(QString, inserted);
    Fixture f;
    f.box->registerAll();
    // Number 4 has a list row and can be registered, although the tree has only three records.
    // That sets up the edge case.
    f.set(number - 1, true, false, false, u"K"_qs, false);
    // Takes the focus away from the editor, to show that a press inserts there without moving the
    // focus.
    auto *other = new QLineEdit(&f.bench.window());
    other->show();
    f.bench.window().activateWindow();
    // Qt gives a focus widget only to an active window, so the focus check would fail without this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&f.bench.window()));
    other->setFocus();
    QCOMPARE(QApplication::focusWidget(), other);
    f.bench.editor()->setPlainText(u"前后"_qs);
    QTextCursor cursor = f.bench.editor()->textCursor();
    // Between the two characters, so number 1 must give 前人物后.
    cursor.setPosition(1);
    f.bench.editor()->setTextCursor(cursor);
    // The service reports the id it handed out, not the hotkey number, so the box has to map the
    // id back to its slot.
    emit f.hotkeys->pressed(f.box->slot(number));
    QCOMPARE(f.bench.editor()->toPlainText(), u"前"_qs + inserted + u"后"_qs);
    // The inserted text is left on the clipboard as well; for number 4 the clipboard must read as
    // empty.
    QCOMPARE(QApplication::clipboard()->text(), inserted);
    QCOMPARE(QApplication::focusWidget(), other);
}

void TstHotkeyBox::anotherGroupChangesWhatAHotkeyInserts()
{
    Fixture f;
    f.box->registerAll();
    f.set(0, true, false, false, u"K"_qs, false);
    // Replaces the whole tree after the hotkey was set. A slot stands for a position and not a
    // caption, so number 1 now inserts the new first record.
    f.model.setRecords({field(u"新组", 1)});
    emit f.hotkeys->pressed(f.box->slot(1));
    QCOMPARE(f.bench.editor()->toPlainText(), u"新组"_qs);
    // The only call is the one from set(): changing the tree registers nothing again.
    QCOMPARE(f.hotkeys->calls.size(), 1);
}

void TstHotkeyBox::platformWithoutHotkeysFails()
{
    // The offscreen platform (like Wayland without X11) offers no system-wide
    // hotkeys: start-up goes on and the box says so.
    TestRunDir dir;
    ScriptedDialogs dialogs;
    HotkeyBench bench(dir.runDir(), dialogs);
    fields::TreeModel model;
    // Number 1 is a complete Ctrl+A, so slot 0 below comes from the platform's refusal and not
    // from missing settings.
    dir.put(fields::hotkeyFile(), g(u"[快捷键1]\r\n1=Ctrl\r\n[快捷键4]\r\n1=A\r\n"));
    // Declared last, so it is destroyed before the bench and the model it was built on.
    fields::HotkeyBox box(bench, model, fields::SystemHotkeys::forPlatform());
    box.registerAll();
    QCOMPARE(box.slot(1), 0);
    bench.control<QListWidget>(u"快捷列表框"_qs)->setCurrentRow(0);
    bench.control<QCheckBox>(u"快捷选择框1"_qs)->setChecked(true);
    bench.control<QComboBox>(u"快捷组合框"_qs)->setEditText(u"A"_qs);
    QTest::mouseClick(bench.control<QPushButton>(u"确定快捷按钮"_qs), Qt::LeftButton);
    QCOMPARE(dialogs.messages(), QStringList{u"信息：|注册热键Ctrl+A失败。"_qs});
}

QTEST_MAIN(TstHotkeyBox)
#include "tst_hotkeybox.moc"
