/*
 * Drives the cloud client through the window's own boxes, lists and buttons and checks what they
 * show, which dialogs came up and which files were written. A real server program on a copied demo
 * library is started once and shared by many of the tests; others start a FakeServer that stalls,
 * cuts replies short or sends chosen pages. Apart from that server, its library and one access
 * code, each test builds its own run folder, dialogs, bench and client. Sign-in, page loads and
 * annotation look-ups are checked right after the click, while pack downloads need the running
 * event loop and are waited for.
 */
#include "../fakeserver.h"

#include "cloud/continuation.h"
#include "cloud/ui/cloudclient.h"

#include "assist/scrambler.h"
#include "common/files.h"
#include "fields/ui/annotationpanel.h"
#include "swap/ui/swappanel.h"
#include "common/ui/seams/importbox.h"
#include "common/ui/seams/templatepacks.h"
#include "shell/ui/mainwindow.h"
#include "scripteddialogs.h"
#include "testrundir.h"
#include "testserver.h"
#include "testworkbench.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTabWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace wensi;
using namespace wensi::cloud;

// Lets the mode travel through the test tables, whose cells are QVariants. It has to stand outside
// any namespace.
Q_DECLARE_METATYPE(wensi::test::FakeServer::Mode)

namespace {

// The window with the frames the cloud client fills, and stand-ins for the
// boxes of other panels that receive packs.
class Bench : public test::TestWorkbench, public ImportBox, public TemplatePacks, public SwapPage
{
public:
    Bench(RunDir runDir, Dialogs &dialogs)
        : TestWorkbench(std::move(runDir), dialogs)
    {
        // These frames must be there before the client is built; Setup therefore creates the
        // client after the bench.
        addFrame(QStringLiteral("登录图片框"), QRect(850, 50, 200, 126));
        addFrame(QStringLiteral("用户管理框"), QRect(850, 50, 200, 240));
        addFrame(QStringLiteral("续写外形框"), QRect(10, 60, 250, 400));
        // From here on whoever asks the bench for one of these three interfaces gets the bench
        // itself, which records the calls instead of acting on them.
        provide<ImportBox>(this);
        provide<TemplatePacks>(this);
        provide<SwapPage>(this);
    }
    Gbk text() const override { return importText; }
    void setText(const Gbk &t) override { importText = t; }
    void importFields() override {}
    void openPack(const Gbk &pack) override { opened.append(pack); }
    // Only notes the name; no download starts. Tests that want the swap table call the client
    // themselves.
    void fetchPack(const QString &name) override { swapFetched.append(name); }
    void setPackName(const QString &name) override { swapNamed = name; }

    // A start value that no pack contains, so that an untouched box can be told from one that was
    // filled or emptied.
    Gbk importText = "before";
    QList<Gbk> opened;
    QStringList swapFetched;
    QString swapNamed;
};

// Plain text of the two packs that initTestCase enciphers and publishes;
// packsBeginningWithTheErrorByte expects exactly these bytes back.
const Gbk kFieldList = "\xc9\xbd\xb7\xe7\r\n\xc1\xf7\xcb\xae"; // 山风 流水
const Gbk kSwapTable = "\xbc\xd7|\xd2\xd2\r\n\xc4\xe3|\xcb\xfb"; // 甲|乙 你|他

// Runs the server program to its end and returns what it printed. The exit code is not reported,
// so a caller that depends on success has to check the output or, as for publishing, run the
// process itself.
QByteArray run(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(WENSI_SERVER), args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput().trimmed();
}

Settings settingsFor(const QByteArray &root)
{
    Settings s;
    s.siteRoot = root;
    s.connectTimeoutMs = 2000;
    s.replyTimeoutMs = 10000;
    // One megabyte; the "oversized" row of faults sends two to get past it.
    s.sizeLimit = 1024 * 1024;
    return s;
}

// The swap pack as the swap page would get it; nothing when the download
// failed.
std::optional<Gbk> fetchSwapPack(CloudClient &client, const Gbk &name)
{
    QObject context;
    // Stays empty unless the callback runs, which sets a failed download apart from a pack that
    // arrived with an empty table.
    std::optional<Gbk> shown;
    client.fetchSwapPack(name, &context, [&shown](const Gbk &table) { shown = table; });
    // The download leaves the list just before it hands over its table.
    const QDeadlineTimer deadline(20000);
    // qWait runs the event loop, without which the download could not advance. The deadline keeps
    // a stuck download from hanging the test run.
    while (client.isDownloading(PackKind::Swap, name) && !deadline.hasExpired())
        QTest::qWait(5);
    return shown;
}

Gbk fetchSwap(CloudClient &client, const Gbk &name)
{
    // The marker equals no expected table, so a failed download shows up readably in the
    // comparison.
    return fetchSwapPack(client, name).value_or(Gbk("(failed)"));
}

// A stand-in server that signs in "tester" with the password "pw", holds
// no account lists and lists one template pack.
void routeSignIn(test::FakeServer &server)
{
    // The record request is answered with the digest of "pw" whatever account it names.
    server.route("id_qu_end.php", test::FakeServer::Mode::Page, QCryptographicHash::hash("pw", QCryptographicHash::Md5).toHex());
    // A catalogue address contains "id_qu.php" as well as "lei=cc_biao", so this route and the
    // next overlap and the catalogue answer has to win. The leading "0001" is the numbering that
    // is dropped from each catalogue line.
    server.route("lei=cc_biao", test::FakeServer::Mode::Page, "0001" + encode(QStringLiteral("mo001古风")));
    // An error page in place of the account lists reads as no packs.
    server.route("id_qu.php", test::FakeServer::Mode::Page, "<!DOCTYPE html>\r\n<html></html>");
}

// Sorted, so that the result does not depend on the order of the directory. A root that does not
// exist gives an empty list.
QStringList filesBelow(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

} // namespace

class TestCloudPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_library;
    // Declared after the library folder and so destroyed before it; the server must not outlive
    // the files it serves.
    std::unique_ptr<test::TestServer> m_server;
    QByteArray m_code; // the access code of 测试员

    // One complete client environment. The members are built in the order written because each
    // uses earlier ones: the bench needs the folder and the dialogs, the client needs the bench.
    // Destruction runs backwards, so the client goes while its controls still exist.
    struct Setup
    {
        test::TestRunDir dir;
        test::ScriptedDialogs dialogs;
        Bench bench{dir.runDir(), dialogs};
        std::unique_ptr<CloudClient> client;
        explicit Setup(const QByteArray &root) { client = std::make_unique<CloudClient>(bench, settingsFor(root)); }
        explicit Setup(const Settings &settings) { client = std::make_unique<CloudClient>(bench, settings); }
        // Finds a control by the name it has in the window; the type given must be that of the
        // control.
        template<typename T>
        T *c(const char16_t *name) { return bench.control<T>(QString::fromUtf16(name)); }
    };

    // Fills in the form and clicks, as a user would. It stands above the private slots, since Qt
    // Test would otherwise see it as one of them.
    void signIn(Setup &s, const QString &account, const QString &password)
    {
        s.c<QLineEdit>(u"账号编辑框")->setText(account);
        s.c<QLineEdit>(u"密码编辑框")->setText(password);
        QTest::mouseClick(s.c<QPushButton>(u"登录按钮"), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_library.isValid());
        const QString lib = m_library.filePath(QStringLiteral("lib"));
        // Works on a copy, because the steps below add an account, catalogue lines and packs to
        // the library.
        QVERIFY(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(WENSI_DEMO_LIBRARY), lib}) == 0);
        m_code = run({QStringLiteral("--library"), lib, QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("测试员")});
        // The program prints the code of the new account; anything shorter is no code, and the
        // sign-in tests would then fail for a misleading reason.
        QVERIFY(m_code.size() >= 16);
        // A catalogue of 25 lines in series 2 of the field packs, and template
        // entries whose descriptions are no folder name.
        QString script;
        // The first number is padded to two digits and the second is not: 1 gives "zi901第1条" and
        // 25 gives "zi925第25条". With 20 slots to a launcher page, 25 lines make one full page and
        // one of five.
        for (int i = 1; i <= 25; ++i)
            script += QStringLiteral("catalogue add zi 2 \"zi9%1第%2条\"\n").arg(i, 2, 10, QChar(u'0')).arg(i);
        QFile f(m_library.filePath(QStringLiteral("s.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
        f.close();
        run({QStringLiteral("--library"), lib, QStringLiteral("script"), f.fileName()});
        // A field pack and a swap pack whose first salt byte is 0xC3: their
        // scrambled bytes begin with "<", as one pack in 256 does.
        const struct
        {
            const char *kind;
            const char *name;
            assist::ScrambleKey key;
            Gbk text;
        } packs[] = {{"field", "zi777", assist::ScrambleKey::FieldPack, kFieldList},
                     {"swap", "hu777", assist::ScrambleKey::SwapPack, kSwapTable}};
        for (const auto &pack : packs) {
            // The salt is given rather than left to chance, so that the first byte is the same in
            // each run. The next check stops the test if a change to the cipher makes it something
            // other than "<".
            const QByteArray bytes = assist::encipher(pack.text, assist::defaultScrambleKey(pack.key), {0x9e4d11c3, 0x77});
            QVERIFY(bytes.startsWith('<'));
            const QString file = m_library.filePath(QString::fromLatin1(pack.name));
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            out.close();
            QProcess publish;
            publish.start(QStringLiteral(WENSI_SERVER), {QStringLiteral("--library"), lib, QStringLiteral("publish"),
                                                         QString::fromLatin1(pack.kind), QString::fromLatin1(pack.name), file});
            // Run here rather than through run(), because the exit code matters: an unpublished
            // pack would only show up later as a download failure.
            QVERIFY(publish.waitForFinished(60000));
            QCOMPARE(publish.exitCode(), 0);
        }
        // Started last, when the account, the catalogue and the packs are all in the library.
        m_server = std::make_unique<test::TestServer>(QStringLiteral(WENSI_SERVER), lib);
        QVERIFY(m_server->isRunning());
    }
    // Stops the server before the temporary library folder is removed.
    void cleanupTestCase() { m_server.reset(); }

    void signIn_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("right");
        QTest::newRow("right") << QStringLiteral("测试员") << true;
        QTest::newRow("wrong password") << QStringLiteral("测试员") << false;
        QTest::newRow("unknown account") << QStringLiteral("无名") << false;
    }
    void signIn()
    {
        QFETCH(QString, account);
        QFETCH(bool, right);
        Setup s(m_server->siteRoot());
        // The unknown account gets the valid code, so it fails for its name alone; only the "wrong
        // password" row sends "x".
        const QString password = right || account != QStringLiteral("测试员") ? QString::fromLatin1(m_code) : QStringLiteral("x");
        signIn(s, account, password);
        QCOMPARE(s.client->signedIn(), right);
        // The bar runs to its end and the button is enabled again whether or not the sign-in
        // succeeded.
        QCOMPARE(s.c<QProgressBar>(u"登录进度条")->value(), 10);
        QVERIFY(s.c<QPushButton>(u"登录按钮")->isEnabled());
        // After a failure the form stays in place with the account name still in it, ready for
        // another try, and the status line names no user.
        if (!right) {
            QCOMPARE(s.c<QLabel>(u"登录标签3")->text(), QStringLiteral("密码验证失败"));
            QCOMPARE(s.c<QLineEdit>(u"账号编辑框")->text(), account);
            QVERIFY(!s.c<QPushButton>(u"登录按钮")->isHidden());
            QCOMPARE(s.bench.field(StatusField::User), QString());
            return;
        }
        // Success hides the form together with its frame and puts the account into the status
        // line.
        QVERIFY(s.c<QPushButton>(u"登录按钮")->isHidden());
        QVERIFY(s.c<QLineEdit>(u"账号编辑框")->isHidden());
        QVERIFY(s.bench.frame(QStringLiteral("登录图片框"))->isHidden());
        QCOMPARE(s.bench.field(StatusField::User), account);
        QCOMPARE(s.c<QLabel>(u"登录标签3")->text(), QStringLiteral("更新已开通对换服务包"));
        // A new account starts with one pack of each type.
        QCOMPARE(s.c<QListWidget>(u"云字段列表框")->item(0)->text(), QStringLiteral("zi001"));
        QCOMPARE(s.c<QListWidget>(u"云对换列表框")->item(0)->text(), QStringLiteral("hu001"));
        QCOMPARE(s.c<QListWidget>(u"云续写列表框")->item(0)->text(), QStringLiteral("xu001"));
        QCOMPARE(s.c<QListWidget>(u"云模板列表框")->item(0)->text(), QStringLiteral("mo001古风开篇"));
        QVERIFY(s.dialogs.shown.isEmpty());
        // Picking an entry names the pack in its import box.
        s.c<QListWidget>(u"云续写列表框")->setCurrentRow(0);
        // Selecting the row is enough; no click is needed to fill the name box.
        QCOMPARE(s.c<QLineEdit>(u"续写类型框")->text(), QStringLiteral("xu001"));
    }

    void signInWithTheServerDown()
    {
        // Listening on port 0 makes the system pick a free port, and closing the probe leaves that
        // port with nobody behind it. The address has to be built before the close, since the port
        // number is gone afterwards.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const QByteArray root = "http://127.0.0.1:" + QByteArray::number(probe.serverPort()) + '/';
        probe.close();
        Setup s(root);
        signIn(s, QStringLiteral("测试员"), QString::fromLatin1(m_code));
        QVERIFY(!s.client->signedIn());
        // A server that cannot be reached gives the same text as a wrong password.
        QCOMPARE(s.c<QLabel>(u"登录标签3")->text(), QStringLiteral("密码验证失败"));
    }

    void singleRefreshWhileSignedOut()
    {
        // Sent with an empty account name; the server knows no such list.
        Setup s(m_server->siteRoot());
        QTest::mouseClick(s.c<QPushButton>(u"刷新已开通字段按钮"), Qt::LeftButton);
        // The server's reply leads to exactly one message and an empty list.
        QCOMPARE(s.dialogs.messages(), QStringList{QStringLiteral("提示|该账号无任何开通服务包")});
        QCOMPARE(s.c<QListWidget>(u"云字段列表框")->count(), 0);
    }

    void launcherPages()
    {
        Setup s(m_server->siteRoot());
        // The series is read when the type button is clicked, so it has to be filled in first.
        s.c<QLineEdit>(u"序号类型框")->setText(QStringLiteral("2"));
        QTest::mouseClick(s.c<QPushButton>(u"字段载入按钮"), Qt::LeftButton);
        QCOMPARE(s.c<QLineEdit>(u"说明框1")->text(), QStringLiteral("zi901第1条"));
        QCOMPARE(s.c<QLineEdit>(u"说明框20")->text(), QStringLiteral("zi920第20条"));
        // Blue marks a slot that holds a pack; compare the empty slot 6 of the second page, which
        // is grey.
        QCOMPARE(s.c<QFrame>(u"前色框20")->palette().color(QPalette::Window), QColor(0, 0, 255));
        QCOMPARE(s.c<QPushButton>(u"启动按钮1")->text(), QStringLiteral("导入"));

        // At either end the button only gives a message and the page stays where it is.
        QTest::mouseClick(s.c<QPushButton>(u"前页按钮"), Qt::LeftButton);
        QCOMPARE(s.dialogs.lastText(), QStringLiteral("已经到首页"));
        QTest::mouseClick(s.c<QPushButton>(u"后页按钮"), Qt::LeftButton);
        QCOMPARE(s.c<QLineEdit>(u"说明框1")->text(), QStringLiteral("zi921第21条"));
        QCOMPARE(s.c<QLineEdit>(u"说明框5")->text(), QStringLiteral("zi925第25条"));
        // Entries 21 to 25 fill five slots; the others must be cleared of what the first page
        // showed.
        QCOMPARE(s.c<QLineEdit>(u"说明框6")->text(), QString());
        QCOMPARE(s.c<QFrame>(u"前色框6")->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
        QTest::mouseClick(s.c<QPushButton>(u"后页按钮"), Qt::LeftButton);
        QCOMPARE(s.dialogs.lastText(), QStringLiteral("已经到页末"));
        QCOMPARE(s.c<QLineEdit>(u"说明框1")->text(), QStringLiteral("zi921第21条"));
        QTest::mouseClick(s.c<QPushButton>(u"前页按钮"), Qt::LeftButton);
        QCOMPARE(s.c<QLineEdit>(u"说明框1")->text(), QStringLiteral("zi901第1条"));

        // The series box counts only at the next type button; samples keep
        // their bars grey.
        s.c<QLineEdit>(u"序号类型框")->setText(QStringLiteral("1"));
        QTest::mouseClick(s.c<QPushButton>(u"后页按钮"), Qt::LeftButton);
        // Still series 2, although the box now says 1: turning the page goes on through the
        // catalogue that was loaded.
        QCOMPARE(s.c<QLineEdit>(u"说明框1")->text(), QStringLiteral("zi921第21条"));
        QTest::mouseClick(s.c<QPushButton>(u"范例载入按钮"), Qt::LeftButton);
        QVERIFY(s.c<QLineEdit>(u"说明框1")->text().startsWith(QStringLiteral("fa001")));
        QCOMPARE(s.c<QFrame>(u"前色框1")->palette().color(QPalette::Window), QColor(0xEC, 0xEC, 0xEC));
        // A sample is only for looking at. Its start button must leave the import box alone.
        QTest::mouseClick(s.c<QPushButton>(u"启动按钮1"), Qt::LeftButton);
        QCOMPARE(s.bench.importText, Gbk("before"));
    }

    void importsNeedTheSignIn()
    {
        Setup s(m_server->siteRoot());
        QTest::mouseClick(s.c<QPushButton>(u"字段组导入"), Qt::LeftButton);
        QTest::mouseClick(s.c<QPushButton>(u"云续写载入按钮"), Qt::LeftButton);
        QCOMPARE(s.dialogs.messages(), (QStringList{QStringLiteral("提示|请先登录账户！"), QStringLiteral("提示|请先登录账户！")}));
        QCOMPARE(s.bench.importText, Gbk("before"));
        // The refusal comes before any work on disk, so not even the folder for downloads is made.
        QVERIFY(!QFileInfo::exists(s.dir.path("\\tmp")));
    }

    void eachSlotType()
    {
        // One sign-in serves all four pack types in turn. The dialog list is emptied after each
        // failure that is caused on purpose, so that the check at the end covers only what came
        // after.
        Setup s(m_server->siteRoot());
        signIn(s, QStringLiteral("测试员"), QString::fromLatin1(m_code));
        QVERIFY(s.client->signedIn());

        // Field pack: deciphered into the import box.
        QTest::mouseClick(s.c<QPushButton>(u"字段载入按钮"), Qt::LeftButton);
        // The start button first copies the pack code into the name box and then imports, the same
        // as typing it there and clicking 字段组导入.
        QTest::mouseClick(s.c<QPushButton>(u"启动按钮1"), Qt::LeftButton);
        QCOMPARE(s.c<QLineEdit>(u"云字段名框")->text(), QStringLiteral("zi001"));
        // The line end appears only once the pack has arrived and been deciphered; until then the
        // box holds "before".
        QTRY_VERIFY(s.bench.importText.contains("\r\n"));
        QVERIFY(!s.bench.importText.startsWith('<'));
        QVERIFY(QFileInfo(s.dir.path("\\tmp\\linshi.txt")).isFile());
        // An unknown pack.
        s.c<QLineEdit>(u"云字段名框")->setText(QStringLiteral("zi999"));
        QTest::mouseClick(s.c<QPushButton>(u"字段组导入"), Qt::LeftButton);
        // An unknown pack does two things: the box is overwritten with this text and one error
        // message names the pack.
        QTRY_COMPARE(decode(s.bench.importText), QStringLiteral("无查询数据"));
        QCOMPARE(s.dialogs.messages(),
                 QStringList{QStringLiteral("错误|字段包“zi999”下载失败：服务器上没有这个包（查询无数据记录）。")});
        s.dialogs.shown.clear();

        // Swap pack: handed to the swap page.
        QTest::mouseClick(s.c<QPushButton>(u"对换载入按钮"), Qt::LeftButton);
        QTest::mouseClick(s.c<QPushButton>(u"启动按钮2"), Qt::LeftButton);
        // The second start button takes the second catalogue line, hence hu002. The bench only
        // records the request, so the next two checks fetch packs from the client directly.
        QCOMPARE(s.bench.swapFetched, QStringList{QStringLiteral("hu002")});
        QVERIFY(!fetchSwap(*s.client, "hu001").isEmpty());
        // An unknown swap pack does deliver a table, made of this text alone. The error message it
        // causes is dropped on the next line.
        QCOMPARE(decode(fetchSwap(*s.client, "hu404")), QStringLiteral("无查询数据"));
        s.dialogs.shown.clear();

        // Continuation pack: its files land in \tmp\xu001\.
        QTest::mouseClick(s.c<QPushButton>(u"续写载入按钮"), Qt::LeftButton);
        QTest::mouseClick(s.c<QPushButton>(u"启动按钮1"), Qt::LeftButton);
        // The pack is listed once its download is over, so the files can be checked right after
        // this wait.
        QTRY_COMPARE(s.c<QListWidget>(u"续写类型列表框")->count(), 1);
        QCOMPARE(s.c<QListWidget>(u"续写类型列表框")->item(0)->text(), QStringLiteral("xu001"));
        // The index that named these four files is not kept among them.
        QCOMPARE(filesBelow(s.dir.path("\\tmp\\xu001")),
                 (QStringList{QStringLiteral("chuang.txt"), QStringLiteral("ta.txt"), QStringLiteral("wu.txt"), QStringLiteral("ye.txt")}));
        QVERIFY(s.bench.frame(QStringLiteral("续写外形框")));
        QVERIFY(s.c<QFrame>(u"进度条外形框")->isHidden());
        QVERIFY(s.c<QPushButton>(u"云续写载入按钮")->isEnabled());

        // Template pack: unpacked into its folder, then blue, then opened.
        QTest::mouseClick(s.c<QPushButton>(u"模板载入按钮"), Qt::LeftButton);
        // Black text means that the pack is not on disk yet. The first click downloads it and
        // turns the text blue; a click on blue text opens it.
        QCOMPARE(s.c<QLineEdit>(u"说明框1")->palette().color(QPalette::Text), QColor(Qt::black));
        QTest::mouseClick(s.c<QPushButton>(u"启动按钮1"), Qt::LeftButton);
        // The folder is named after the whole catalogue description, not just the code, and is
        // encoded because paths are given in GBK.
        const QString folder = s.dir.path(encode(QStringLiteral("\\moban\\m\\mo001古风开篇")));
        QTRY_COMPARE(s.c<QLineEdit>(u"说明框1")->palette().color(QPalette::Text), QColor(0, 0, 255));
        QVERIFY(QFileInfo(folder + QStringLiteral("/开篇.txt")).isFile());
        // The archive is stored in the pack's folder while it downloads and must be gone once it
        // is unpacked.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/xu.tmp")));
        // The download alone opens nothing; that takes the second click below.
        QVERIFY(s.bench.opened.isEmpty());
        QCOMPARE(s.c<QLineEdit>(u"说明框1")->palette().color(QPalette::Text), QColor(0, 0, 255));
        QTest::mouseClick(s.c<QPushButton>(u"启动按钮1"), Qt::LeftButton);
        QCOMPARE(s.bench.opened, QList<Gbk>{encode(QStringLiteral("mo001古风开篇"))});
        QVERIFY(s.dialogs.shown.isEmpty());
    }

    // Packs whose scrambled bytes begin with "<" are packs, not the error
    // page: it is the deciphered text that tells.
    void packsBeginningWithTheErrorByte()
    {
        Setup s(m_server->siteRoot());
        signIn(s, QStringLiteral("测试员"), QString::fromLatin1(m_code));
        QVERIFY(s.client->signedIn());
        s.c<QLineEdit>(u"云字段名框")->setText(QStringLiteral("zi777"));
        QTest::mouseClick(s.c<QPushButton>(u"字段组导入"), Qt::LeftButton);
        QTRY_COMPARE(s.bench.importText, kFieldList);
        // The swap route decides in the same way as the import box above: by the deciphered text.
        QCOMPARE(fetchSwap(*s.client, "hu777"), kSwapTable);
        QVERIFY(s.dialogs.shown.isEmpty());
    }

    void continuationLookupAndChain()
    {
        Setup s(m_server->siteRoot());
        signIn(s, QStringLiteral("测试员"), QString::fromLatin1(m_code));
        s.c<QLineEdit>(u"续写类型框")->setText(QStringLiteral("xu001"));
        QTest::mouseClick(s.c<QPushButton>(u"云续写载入按钮"), Qt::LeftButton);
        auto *packs = s.c<QListWidget>(u"续写类型列表框");
        // Listing a pack does not make it active. That happens when its row is selected further
        // down.
        QTRY_COMPARE(packs->count(), 1);
        auto *box = s.c<QTextEdit>(u"续写框");
        s.bench.window().show();
        s.bench.frame(QStringLiteral("续写外形框"))->show();

        // No active pack: the box keeps its note.
        s.client->followTyping(encode(QStringLiteral("他")));
        QVERIFY(box->toPlainText().startsWith(QStringLiteral("#续写包使用须知")));

        packs->setCurrentRow(0);
        QCOMPARE(s.c<QLabel>(u"续写包名标签")->text(), QStringLiteral("xu001"));
        QCOMPARE(s.c<QLabel>(u"续写包当前激活标签")->text(), QStringLiteral("xu001"));
        // The look-up goes by the end of the typed text, here 他, for which the pack has lines
        // under "ta".
        s.client->followTyping(encode(QStringLiteral("我看见他")));
        const QString shown = box->toPlainText();
        QVERIFY(shown.startsWith(QStringLiteral("他推开门，走了进来。\n")));
        // The keys and their colons are stripped before display, as are lower-case letters, so
        // neither may be seen.
        QVERIFY(!shown.contains(u':') && !shown.contains(u't'));

        // A click on the first line inserts it on a new line and lists what
        // follows it; typing then leaves the box alone.
        s.bench.editor()->setPlainText(QStringLiteral("开头"));
        s.bench.editor()->moveCursor(QTextCursor::End);
        // textCursor() returns a copy; moving it has no effect until it is set back into the box.
        QTextCursor c = box->textCursor();
        c.movePosition(QTextCursor::Start);
        box->setTextCursor(c);
        s.client->clickContinuationLine();
        QVERIFY(s.bench.editor()->toPlainText().startsWith(QStringLiteral("开头\n他推开门，走了进来。")));
        const QString next = box->toPlainText();
        // The box now lists what can follow the inserted line, so a chain can be built by clicking
        // on.
        QVERIFY(next != shown);
        s.client->followTyping(encode(QStringLiteral("他")));
        QCOMPARE(box->toPlainText(), next);
        // Undo goes back one step, to the list from which the line was clicked.
        QTest::mouseClick(s.c<QPushButton>(u"撤回按钮"), Qt::LeftButton);
        QCOMPARE(box->toPlainText(), shown);

        // A press in the editor follows the typing again; "关" stops it.
        QTest::mousePress(s.bench.editor()->viewport(), Qt::LeftButton);
        s.client->followTyping(encode(QStringLiteral("a")));
        // Nothing in the pack follows "a", so the box is emptied. That it changes at all proves
        // that typing is being followed again.
        QCOMPARE(box->toPlainText(), QString());
        QTest::mouseClick(s.c<QPushButton>(u"续写取消按钮"), Qt::LeftButton);
        QCOMPARE(s.c<QLabel>(u"续写包名标签")->text(), QString());
        s.client->followTyping(encode(QStringLiteral("他")));
        // The same 他 that filled the box earlier now leaves it empty, because no pack is active.
        QCOMPARE(box->toPlainText(), QString());
    }

    // The swap page and the annotation view ask the client for what they
    // show.
    void swapPageAndAnnotationView()
    {
        // Put together by hand instead of with Setup, so that the swap and annotation panels are
        // on the bench before the client is created.
        test::TestRunDir dir;
        test::ScriptedDialogs dialogs;
        Bench bench(dir.runDir(), dialogs);
        swap::SwapPanel swaps(bench); // offers the swap page in place of the stand-in
        fields::AnnotationPanel annotations(bench);
        auto *name = bench.control<QLineEdit>(QStringLiteral("当前字段编辑框"));
        auto *lookUp = bench.control<QPushButton>(QStringLiteral("注释网络查询按钮"));
        auto *text = bench.control<QTextEdit>(QStringLiteral("字段解释编辑框"));
        auto *table = bench.control<QPlainTextEdit>(QStringLiteral("对换词表框"));
        auto *fetch = bench.control<QPushButton>(QStringLiteral("对换词表导入按钮"));

        // Signed out (the client is there but nobody signed in).
        CloudClient client(bench, settingsFor(m_server->siteRoot()));
        name->setText(QStringLiteral("江湖"));
        QTest::mouseClick(lookUp, Qt::LeftButton);
        QTest::mouseClick(fetch, Qt::LeftButton);
        // Each panel refuses in its own words and under its own title, and neither shows anything.
        QCOMPARE(dialogs.messages(), (QStringList{QStringLiteral("信息：|请登陆账户使用"), QStringLiteral("提示|请先登录账户！")}));
        QCOMPARE(text->toPlainText(), QString());

        bench.control<QLineEdit>(QStringLiteral("账号编辑框"))->setText(QStringLiteral("测试员"));
        bench.control<QLineEdit>(QStringLiteral("密码编辑框"))->setText(QString::fromLatin1(m_code));
        QTest::mouseClick(bench.control<QPushButton>(QStringLiteral("登录按钮")), Qt::LeftButton);
        QVERIFY(client.signedIn());

        QTest::mouseClick(lookUp, Qt::LeftButton);
        // Compared right after the click, because the annotation look-up is over when the click
        // returns; the swap download below has to be waited for.
        QCOMPARE(text->toPlainText(), QStringLiteral("旧时指四方各地，也指隐士的居处，今多指武侠世界。"));
        QCOMPARE(bench.control<QProgressBar>(QStringLiteral("字段转换进度条"))->value(), 10);
        QVERIFY(lookUp->isEnabled());

        bench.control<QLineEdit>(QStringLiteral("云对换词名框"))->setText(QStringLiteral("hu001"));
        QTest::mouseClick(fetch, Qt::LeftButton);
        QTRY_VERIFY(table->toPlainText().contains(u'|'));
        bench.control<QLineEdit>(QStringLiteral("云对换词名框"))->setText(QStringLiteral("hu404"));
        QTest::mouseClick(fetch, Qt::LeftButton);
        // The swap page shows the text for an unknown pack in its table, in place of the rows of
        // hu001.
        QTRY_COMPARE(table->toPlainText(), QStringLiteral("无查询数据"));
    }

    // The pages 字段 and 对换 hold another panel's controls beside the
    // account list: in the real window nothing covers anything else, and
    // everything lies inside its page.
    void sharedPagesKeepTheirControlsApart_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("字段") << 1
                            << QStringList{QStringLiteral("导入用编辑框"), QStringLiteral("导出字段按钮"),
                                           QStringLiteral("导入字段按钮"), QStringLiteral("导入替换按钮"),
                                           QStringLiteral("单选组框"),
                                           QStringLiteral("单选子框"), QStringLiteral("云字段名框"),
                                           QStringLiteral("字段组导入"), QStringLiteral("云字段列表框"),
                                           QStringLiteral("刷新已开通字段按钮")};
        QTest::newRow("对换") << 2
                            << QStringList{QStringLiteral("云对换词名框"), QStringLiteral("对换词表框"),
                                           QStringLiteral("云对换列表框"), QStringLiteral("云续写服务刷新按钮1")};
    }

    void sharedPagesKeepTheirControlsApart()
    {
        QFETCH(int, page);
        QFETCH(QStringList, names);
        test::TestRunDir dir;
        test::ScriptedDialogs dialogs;
        shell::MainWindow window(dir.runDir(), dialogs);
        window.show();
        QWidget *shown = window.cloudPage(page);
        QVERIFY(shown);
        // A page's parent is the stack inside the QTabWidget and the parent of that is the tab
        // widget itself. The page must be the current one, or its controls would not be laid out
        // and visible.
        qobject_cast<QTabWidget *>(shown->parentWidget()->parentWidget())->setCurrentWidget(shown);
        // One level further up is the widget that holds the tabs; it may still be hidden.
        shown->parentWidget()->parentWidget()->parentWidget()->show();
        // Lets pending layout work finish, so that the rectangles read below are the final ones.
        QCoreApplication::processEvents();
        QList<QRect> placed;
        for (const QString &name : names) {
            auto *control = shown->findChild<QWidget *>(name);
            QVERIFY2(control, qPrintable(name));
            // Controls may sit inside group boxes, so their position is converted to that of the
            // page before they are compared.
            const QRect rect(control->mapTo(shown, QPoint()), control->size());
            QVERIFY2(control->isVisibleTo(shown) && rect.height() >= 20, qPrintable(name));
            QVERIFY2(shown->rect().contains(rect), qPrintable(name));
            // Compares with the controls already placed, so each pair is looked at once. Both
            // lists grow in step, which is why the same index gives the name of the other control.
            for (qsizetype i = 0; i < placed.size(); ++i)
                QVERIFY2(!rect.intersects(placed.at(i)), qPrintable(name + u'/' + names.at(i)));
            placed.append(rect);
        }
    }

    // Catalogue descriptions are folder names only when they name one
    // folder inside "\moban\m\"; the archive behind them is a stranger's.
    void hostileTemplateEntries()
    {
        // Without the four digits the entries are "..", "../../evil", "mo\x" and "mo001ok"; only
        // the last is a single folder name. The server sends this same text for each request, so
        // the last pack's archive is this text too.
        test::FakeServer server(test::FakeServer::Mode::Page, "0001..\r\n0002../../evil\r\n0003mo\\x\r\n0004mo001ok");
        Setup s(server.siteRoot());
        QTest::mouseClick(s.c<QPushButton>(u"模板载入按钮"), Qt::LeftButton);
        // Nobody is signed in: loading the catalogue and starting a template pack work without it.
        // The first three slots must do nothing at all, not even give a message, as the single
        // message expected below confirms.
        for (const char16_t *slot : {u"启动按钮1", u"启动按钮2", u"启动按钮3"})
            QTest::mouseClick(s.c<QPushButton>(slot), Qt::LeftButton);
        QVERIFY(filesBelow(s.dir.runDir().root()).isEmpty());
        QVERIFY(!QFileInfo::exists(s.dir.path("\\moban")));
        // A plain name: the page it fetched is no archive, which is said,
        // and no empty folder is left to pass for the pack.
        QTest::mouseClick(s.c<QPushButton>(u"启动按钮4"), Qt::LeftButton);
        QTRY_COMPARE(s.dialogs.messages(),
                     QStringList{QStringLiteral("错误|模板包“mo001ok”下载失败：收到的不是有效的压缩包。")});
        QVERIFY(!QFileInfo::exists(s.dir.path("\\moban\\m\\mo001ok")));
        QVERIFY(filesBelow(s.dir.runDir().root()).isEmpty());
        QCOMPARE(s.c<QLineEdit>(u"说明框4")->palette().color(QPalette::Text), QColor(Qt::black));
        QVERIFY(s.bench.opened.isEmpty());
    }

    // Downloads run beside the typing: while a server stalls a continuation
    // pack, keys reach the editor at once; a second click on the same pack
    // is ignored and 取消 ends the download.
    void typingWhileADownloadStalls()
    {
        test::FakeServer server(test::FakeServer::Mode::Stall);
        routeSignIn(server);
        // The sign-in and the index are answered, so the download gets as far as the first of its
        // two files and stalls there.
        server.route("/-.txt", test::FakeServer::Mode::Page, "ta\r\nwu");
        Settings settings = settingsFor(server.siteRoot());
        // Long enough that no time-out can end the stall during the test; only the cancel button
        // does.
        settings.connectTimeoutMs = 30000;
        settings.replyTimeoutMs = 30000;
        Setup s(settings);
        signIn(s, QStringLiteral("tester"), QStringLiteral("pw"));
        QVERIFY(s.client->signedIn());
        // Drops what the sign-in said, so that the last check sees only dialogs of the download.
        s.dialogs.shown.clear();
        s.bench.window().show();
        QTextEdit *editor = s.bench.editor();
        editor->setFocus();

        s.c<QLineEdit>(u"续写类型框")->setText(QStringLiteral("xu001"));
        QTest::mouseClick(s.c<QPushButton>(u"云续写载入按钮"), Qt::LeftButton);
        // Once this request has reached the server, the download is surely waiting for a reply.
        QTRY_COMPARE(server.requestsFor("/ta.txt"), 1);
        auto *frame = s.c<QFrame>(u"进度条外形框");
        QVERIFY(!frame->isHidden());
        QCOMPARE(s.c<QLabel>(u"下载包名标签")->text(), QStringLiteral("xu001"));
        // One step for each file that the index names, here ta and wu.
        QCOMPARE(s.c<QProgressBar>(u"同步进度条")->maximum(), 2);

        // Key events go through the event loop, as the window system's do.
        for (const char c : QByteArray("abc")) {
            const QString text(QChar::fromLatin1(c));
            QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, text));
            QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A + (c - 'a'), Qt::NoModifier, text));
        }
        // The 100 ms are far below the 30 s time-outs. If the download blocked the event loop, the
        // letters could not arrive in time.
        QTRY_COMPARE_WITH_TIMEOUT(editor->toPlainText(), QStringLiteral("abc"), 100);
        QTest::keyClicks(editor, QStringLiteral("de"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("abcde"));

        QTest::mouseClick(s.c<QPushButton>(u"云续写载入按钮"), Qt::LeftButton);
        // Gives a second request the time to reach the server, so that the count of one means
        // something.
        QTest::qWait(50);
        QCOMPARE(server.requestsFor("/-.txt"), 1);

        QTest::mouseClick(s.c<QPushButton>(u"下载取消按钮"), Qt::LeftButton);
        // Cancelling takes effect in the event loop, so it is waited for. It is no failure: no
        // dialog appears, the pack is not listed and only the description line reports it.
        QTRY_VERIFY(frame->isHidden());
        QVERIFY(!s.client->isDownloading(PackKind::Continuation, "xu001"));
        QCOMPARE(s.c<QListWidget>(u"续写类型列表框")->count(), 0);
        QVERIFY(s.dialogs.shown.isEmpty());
        QCOMPARE(s.bench.description, QStringLiteral("续写包“xu001”的下载已取消"));
    }

    // Every kind of pack says in one message which pack failed and why.
    void failedDownloadsSaySo_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<test::FakeServer::Mode>("mode");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Five ways to fail, each with the reason the user is to read. Combined with the four
        // kinds of pack they make 20 rows.
        const struct
        {
            const char *tag;
            test::FakeServer::Mode mode;
            QByteArray body;
            const char16_t *reason;
        } failures[] = {
            {"time-out", test::FakeServer::Mode::Stall, {}, u"等待服务器超时"},
            {"cut short", test::FakeServer::Mode::CutShort, "ta::", u"连接中途断开，内容不完整"},
            {"closed", test::FakeServer::Mode::Close, {}, u"服务器没有回复就断开了连接"},
            {"empty reply", test::FakeServer::Mode::Page, {}, u"服务器的回复是空的"},
            {"error page", test::FakeServer::Mode::Page,
             "<!DOCTYPE html>\r\n<html><head><title>404 Not Found</title></head><body></body></html>\r\n",
             u"服务器上没有这个包（查询无数据记录）"},
        };
        const char16_t *packs[] = {u"字段包“zi001”", u"对换包“hu001”", u"续写包“xu001”", u"模板包“mo001古风”"};
        const char *kinds[] = {"field", "swap", "continuation", "template"};
        for (int kind = 0; kind < 4; ++kind) {
            for (const auto &f : failures) {
                // The row "field, time-out", for example, expects "错误|字段包“zi001”下载失败：等待服务器超时。".
                QTest::addRow("%s, %s", kinds[kind], f.tag)
                    << kind << f.mode << f.body
                    << QStringLiteral("错误|") + QString::fromUtf16(packs[kind]) + QStringLiteral("下载失败：")
                           + QString::fromUtf16(f.reason) + u'。';
            }
        }
    }
    void failedDownloadsSaySo()
    {
        QFETCH(int, kind);
        QFETCH(test::FakeServer::Mode, mode);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        test::FakeServer server(test::FakeServer::Mode::Page, "unused");
        routeSignIn(server);
        // All pack addresses contain this part, while those for the sign-in and the catalogue do
        // not; so only the download itself goes wrong.
        server.route("cc_data_", mode, body);
        Settings settings = settingsFor(server.siteRoot());
        settings.connectTimeoutMs = 300;
        // Shorter than usual, so that the rows with a stalled server end after about a second.
        settings.replyTimeoutMs = 1000;
        Setup s(settings);
        signIn(s, QStringLiteral("tester"), QStringLiteral("pw"));
        QVERIFY(s.client->signedIn());
        s.dialogs.shown.clear();
        // Only this reply means that the library has no such pack; the other four failures say
        // nothing about the pack and must leave the boxes alone.
        const bool errorPage = body.startsWith('<');
        QObject context;
        std::optional<Gbk> swapTable;
        switch (kind) {
        case 0:
            s.c<QLineEdit>(u"云字段名框")->setText(QStringLiteral("zi001"));
            QTest::mouseClick(s.c<QPushButton>(u"字段组导入"), Qt::LeftButton);
            break;
        case 1:
            // Asked of the client directly, since the swap page on this bench only records names.
            s.client->fetchSwapPack("hu001", &context, [&swapTable](const Gbk &table) { swapTable = table; });
            break;
        case 2:
            s.c<QLineEdit>(u"续写类型框")->setText(QStringLiteral("xu001"));
            QTest::mouseClick(s.c<QPushButton>(u"云续写载入按钮"), Qt::LeftButton);
            break;
        case 3:
            // A template pack can only be started from a launcher slot, so the catalogue has to be
            // loaded first.
            QTest::mouseClick(s.c<QPushButton>(u"模板载入按钮"), Qt::LeftButton);
            QTest::mouseClick(s.c<QPushButton>(u"启动按钮1"), Qt::LeftButton);
            break;
        }
        // The whole list is compared, so a second message about the same failure would fail the
        // test too.
        QTRY_COMPARE_WITH_TIMEOUT(s.dialogs.messages(), QStringList{message}, 10000);
        QVERIFY(s.c<QFrame>(u"进度条外形框")->isHidden());
        // The box the pack was meant for: "无查询数据" when the library has
        // no such pack, else as it was.
        QCOMPARE(decode(s.bench.importText), kind == 0 && errorPage ? QStringLiteral("无查询数据") : QStringLiteral("before"));
        // The callback runs only for the error page; after any other failure the swap page is not
        // called at all.
        QCOMPARE(swapTable.has_value(), kind == 1 && errorPage);
        QCOMPARE(s.c<QListWidget>(u"续写类型列表框")->count(), 0);
        // A failed pack may leave no folder of its own behind, since an empty one would pass for a
        // pack that is there.
        QVERIFY(!QFileInfo::exists(s.dir.path("\\moban")) || filesBelow(s.dir.path("\\moban")).isEmpty());
        QVERIFY(!QFileInfo::exists(s.dir.path(encode(QStringLiteral("\\moban\\m\\mo001古风")))));
        QVERIFY(!QFileInfo::exists(s.dir.path("\\tmp\\xu001")));
    }

    // A pack of which some files did not come is listed (its other files
    // serve, the failed ones keep any earlier copy), and the message names
    // the files that failed.
    void aPartlyFailedContinuationPack()
    {
        // Requests without a route of their own, among them the one for ta.txt, get this page.
        test::FakeServer server(test::FakeServer::Mode::Page, "ta::他来了\r\n");
        routeSignIn(server);
        server.route("/-.txt", test::FakeServer::Mode::Page, "ta\r\nwu\r\nye");
        server.route("/wu.txt", test::FakeServer::Mode::Close);
        // A page without a body: the empty reply counts as a failed file just as the closed
        // connection of wu does.
        server.route("/ye.txt", test::FakeServer::Mode::Page);
        Setup s(server.siteRoot());
        // An earlier copy of one of the files that will fail.
        QVERIFY(s.dir.put("\\tmp\\xu001\\wu.txt", "wu::旧的"));
        signIn(s, QStringLiteral("tester"), QStringLiteral("pw"));
        s.dialogs.shown.clear();
        s.c<QLineEdit>(u"续写类型框")->setText(QStringLiteral("xu001"));
        QTest::mouseClick(s.c<QPushButton>(u"云续写载入按钮"), Qt::LeftButton);
        QTRY_COMPARE(s.c<QListWidget>(u"续写类型列表框")->count(), 1);
        // Both files go into one message. The reason given is that of wu, the first to fail,
        // although ye failed through an empty reply.
        QCOMPARE(s.dialogs.messages(),
                 QStringList{QStringLiteral("错误|续写包“xu001”有 2 个文件没有下载成功（服务器没有回复就断开了连接）：wu、ye。"
                                            "这些文件原有的内容保留不变。")});
        QCOMPARE(s.dir.get("\\tmp\\xu001\\wu.txt"), QByteArray("wu::旧的"));
        // ye had no earlier copy and must not appear as an empty file.
        QCOMPARE(filesBelow(s.dir.path("\\tmp\\xu001")), (QStringList{QStringLiteral("ta.txt"), QStringLiteral("wu.txt")}));
    }

    void undoRightAfterStartEmptiesTheBox()
    {
        Setup s(m_server->siteRoot());
        // The box starts with the note on using the packs. There is no earlier list to go back to,
        // so undo clears it.
        QTest::mouseClick(s.c<QPushButton>(u"撤回按钮"), Qt::LeftButton);
        QCOMPARE(s.c<QTextEdit>(u"续写框")->toPlainText(), QString());
    }

    void onlineAnnotation()
    {
        // Nobody is signed in here and the text still comes: the client does not ask for a
        // sign-in, the annotation panel does.
        Setup s(m_server->siteRoot());
        QCOMPARE(decode(s.client->annotationFor(encode(QStringLiteral("江湖")))),
                 QStringLiteral("旧时指四方各地，也指隐士的居处，今多指武侠世界。"));
        // A word the server does not know gives empty text and no substitute phrase.
        QCOMPARE(s.client->annotationFor(encode(QStringLiteral("无此词"))), Gbk());
    }

    // A misbehaving server: every path ends without a hang, writes nothing
    // outside its folder and reads the reply as no data.
    void faults_data()
    {
        QTest::addColumn<test::FakeServer::Mode>("mode");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("stalled") << test::FakeServer::Mode::Stall << QByteArray() << QString();
        QTest::newRow("cut short") << test::FakeServer::Mode::CutShort << QByteArray("ta\r\n") << QString();
        QTest::newRow("garbage") << test::FakeServer::Mode::Garbage << QByteArray("\x01\xff") << QString();
        QTest::newRow("error page") << test::FakeServer::Mode::Page << QByteArray("<html>") << QStringLiteral("查询无数据记录！");
        QTest::newRow("oversized") << test::FakeServer::Mode::Page << QByteArray(2 * 1024 * 1024, 'x')
                                   << QStringLiteral("错误|服务器发来的内容过大，已放弃下载！");
        // Of these four index lines only "ta" is a single file name; the others would lead out of
        // the pack's folder.
        QTest::newRow("hostile index") << test::FakeServer::Mode::Page << QByteArray("..\r\n../../evil\r\n\\x\r\nta")
                                       << QString();
    }
    void faults()
    {
        QFETCH(test::FakeServer::Mode, mode);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        test::FakeServer server(mode, body);
        test::TestRunDir dir;
        test::ScriptedDialogs dialogs;
        Bench bench(dir.runDir(), dialogs);
        Settings settings = settingsFor(server.siteRoot());
        // Bounds each wait in the stalled row, which goes through several requests one after the
        // other.
        settings.replyTimeoutMs = 1500;
        CloudClient client(bench, settings);
        QVERIFY(!client.signedIn());
        bench.control<QLineEdit>(QStringLiteral("账号编辑框"))->setText(QStringLiteral("测试员"));
        bench.control<QLineEdit>(QStringLiteral("密码编辑框"))->setText(QString::fromLatin1(m_code));
        QTest::mouseClick(bench.control<QPushButton>(QStringLiteral("登录按钮")), Qt::LeftButton);
        // None of the replies is the digest of the password, so the sign-in must fail in each row.
        QVERIFY(!client.signedIn());

        // The launcher stays empty.
        dialogs.shown.clear();
        QTest::mouseClick(bench.control<QPushButton>(QStringLiteral("模板载入按钮")), Qt::LeftButton);
        // A short page that is no error page is read as a catalogue, and its first line without
        // four characters goes into slot 1. For the index row that line is "..", which is shorter
        // than four and leaves the slot empty as well.
        QCOMPARE(bench.control<QLineEdit>(QStringLiteral("说明框1"))->text(),
                 mode == test::FakeServer::Mode::Page && !body.startsWith('<') && body.size() < 100
                     ? decode(body.split('\r').first().mid(4))
                     : QString());
        QCOMPARE(client.annotationFor(encode(QStringLiteral("江湖"))), Gbk());
        // The swap pack reads as no data or not at all (a page that is a
        // pack deciphers to whatever it holds).
        const std::optional<Gbk> table = fetchSwapPack(client, "hu001");
        // Bytes from a page without "<" are deciphered like a real pack and may give anything, so
        // only the other rows are held to the no-data text.
        if (table && (mode != test::FakeServer::Mode::Page || body.startsWith('<')))
            QCOMPARE(*table, encode(QStringLiteral("无查询数据")));

        // The continuation download, through the logic directly (the sign-in
        // is the real server's business).
        const DownloadResult result = cloud::downloadContinuation(client.http(), dir.runDir(), "xu001");
        // The index row counts as Done because its one usable name was fetched; the rest of the
        // index is passed over. In the other rows the index itself cannot be used and no file is
        // requested.
        QCOMPARE(result.outcome, QByteArray(QTest::currentDataTag()) == "hostile index" ? DownloadOutcome::Done
                                                                                       : DownloadOutcome::IndexFailed);
        const QStringList written = filesBelow(dir.runDir().root());
        // Covers the whole run folder, so a file written through one of the bad names would be
        // found wherever it landed in there.
        for (const QString &file : written)
            QVERIFY2(file == QStringLiteral("tmp/linshi.txt") || file.startsWith(QStringLiteral("tmp/xu001/")), qPrintable(file));
        if (!message.isEmpty() && message != QStringLiteral("查询无数据记录！"))
            QVERIFY(dialogs.messages().contains(message));
    }
};

// Widgets are created here, so the tests need the full QApplication and not just the core one.
QTEST_MAIN(TestCloudPanel)
#include "tst_cloudpanel.moc"
