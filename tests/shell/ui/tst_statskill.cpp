// Kills the program two seconds after the author typed and checks that the
// day's figure is on disk, and that a window of the program already open
// shows what the other one wrote.
#include "shell/ui/mainwindow.h"
#include "stats/diary.h"
#include "stats/ui/statspanel.h"

#include "scripteddialogs.h"
#include "testrundir.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTextEdit>

#include <csignal>

using namespace wensi;

namespace {

const QString kTyped = QStringLiteral("天下无双 好文章");
constexpr qint64 kCount = 7; // the space is no character

// The child: the program on the run directory, the text typed into its
// editor, then nothing until it is killed.
int typeAndWait(const QString &root)
{
    test::ScriptedDialogs dialogs;
    shell::MainWindow window{RunDir(root), dialogs};
    window.show();
    window.editor()->setFocus();
    for (const QChar c : kTyped)
        QTest::sendKeyEvent(QTest::Click, window.editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    fputs("typed\n", stdout);
    fflush(stdout);
    return QApplication::exec();
}

qint64 addedLately(const stats::Diary &diary)
{
    // Around midnight the typing may have fallen on either day.
    const QDate today = QDate::currentDate();
    return diary.dayTotal(today).added + diary.dayTotal(today.addDays(-1)).added;
}

} // namespace

class TestStatsKill : public QObject
{
    Q_OBJECT
private slots:
    void figuresOutliveAKillTwoSecondsAfterTyping();
};

void TestStatsKill::figuresOutliveAKillTwoSecondsAfterTyping()
{
    test::TestRunDir dir(test::TestRunDir::BundledData);
    // A first window, open all the while.
    test::ScriptedDialogs dialogs;
    shell::MainWindow first{dir.runDir(), dialogs};
    first.show();
    auto *stats = first.findChild<stats::StatsPanel *>();
    QVERIFY(stats);
    auto *progress = first.findChild<QLabel *>(QStringLiteral("日更进度标签"));
    QCOMPARE(progress->text(), QStringLiteral("今日 0/3000 字"));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--type-and-wait"), dir.root()});
    QVERIFY(child.waitForStarted());
    while (!child.canReadLine())
        QVERIFY2(child.waitForReadyRead(120000), "the child never typed");
    QCOMPARE(child.readLine(), QByteArray("typed\n"));
    QTest::qWait(2000);
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const stats::Diary onDisk(dir.path("\\db\\rigeng.db"));
    QCOMPARE(addedLately(onDisk), kCount);

    // The first window reads what the other wrote at its next look at the
    // file (every half minute) and shows it.
    stats->reload();
    QCOMPARE(progress->text(), QStringLiteral("今日 %1/3000 字").arg(kCount));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--type-and-wait") == 0)
        return typeAndWait(QString::fromLocal8Bit(argv[2]));
    TestStatsKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statskill.moc"
