// Kills a process while it saves a large chapter over and over, and checks
// that the chapter always holds one whole version: never a truncated or
// empty file.
#include "document/document.h"

#include "testrundir.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>

using namespace wensi;

namespace {

constexpr qsizetype kSize = 5 * 1024 * 1024;

Gbk version(char which)
{
    // Two texts of different lengths, so that a mix would show.
    const Gbk line = encode(which == 'a' ? QStringLiteral("天下无双，乗风破浪。\r\n") : QStringLiteral("第二版：风起云涌！\r\n"));
    Gbk text;
    text.reserve(kSize + line.size());
    while (text.size() < (which == 'a' ? kSize : kSize - 1000))
        text += line;
    return text;
}

// The child: saves the two versions in turn until it is killed.
int saveForever(const QString &path)
{
    const Gbk a = version('a');
    const Gbk b = version('b');
    if (!document::writeText(path, a))
        return 2;
    fputs("ready\n", stdout);
    fflush(stdout);
    for (int i = 0;; ++i) {
        if (!document::writeText(path, i % 2 ? a : b))
            return 3;
    }
}

} // namespace

class TestDocumentKill : public QObject
{
    Q_OBJECT
private slots:
    void killedWhileSavingLeavesAWholeVersion();
};

void TestDocumentKill::killedWhileSavingLeavesAWholeVersion()
{
    test::TestRunDir dir;
    const QString path = dir.root() + QStringLiteral("/第一章.txt");
    const Gbk a = version('a');
    const Gbk b = version('b');
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--save-forever"), path});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(60000));
        // Somewhere inside one of the next writes.
        QTest::qWait(20 + QRandomGenerator::global()->bounded(200));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY2(content == a || content == b,
                 qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(content.size())));
    }
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--save-forever") == 0) {
        QCoreApplication app(argc, argv);
        return saveForever(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestDocumentKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documentkill.moc"
