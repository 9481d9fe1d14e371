// Comparing two versions of a 500 KB chapter (GBK, about 250 000
// characters in paragraphs of 60 to 300) of which 1 % of the characters were
// changed in small edits scattered over the text. Covers the author's path
// in the window 快照与备份: choosing a version until both texts are shown
// with their changes marked (reading the version, decoding, comparing on the
// worker thread, filling and marking the two views, one repaint), and the
// comparison alone, beside
//   - reading both files and decoding them, the least any comparison costs;
//   - GNU diff on the same two texts split one character per line, its
//     output written to a pipe,
// all in the same run. Target: the window's figure within 200 ms.
#include "benchutil.h"

#include "common/files.h"
#include "common/gbk.h"
#include "common/lineends.h"
#include "common/ui/qtdialogs.h"
#include "common/ui/seams/openchapter.h"
#include "revisions/chardiff.h"
#include "revisions/snapshots.h"
#include "revisions/ui/historywindow.h"
#include "revisions/ui/revisiondesk.h"
#include "shell/ui/mainwindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cstdio>

using namespace wensi;

namespace {

QString chapter(QRandomGenerator &random, int characters)
{
    // Common characters, a comma or a full stop now and then.
    QString text;
    text.reserve(characters + characters / 100);
    int paragraph = 60 + int(random.bounded(240));
    for (int i = 0; i < characters; ++i) {
        if (--paragraph == 0) {
            text += u'\n';
            paragraph = 60 + int(random.bounded(240));
        } else if (random.bounded(12) == 0) {
            text += random.bounded(3) == 0 ? u'。' : u'，';
        } else {
            text += QChar(char16_t(0x4E00 + random.bounded(3500)));
        }
    }
    return text;
}

// Changes about one character in a hundred: replacements, insertions and
// removals of 1 to 10 characters.
QString edited(QRandomGenerator &random, QString text)
{
    const qsizetype target = text.size() / 100;
    qsizetype changed = 0;
    while (changed < target) {
        const int length = 1 + int(random.bounded(10));
        const qsizetype at = random.bounded(text.size() - length);
        QString came;
        for (int i = 0; i < length; ++i)
            came += QChar(char16_t(0x4E00 + random.bounded(3500)));
        switch (random.bounded(3)) {
        case 0: text.replace(at, length, came); break;
        case 1: text.insert(at, came); break;
        default: text.remove(at, length); break;
        }
        changed += length;
    }
    return text;
}

Gbk asFile(const QString &text)
{
    QString crlf = text;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    return encode(crlf);
}

QByteArray oneCharacterPerLine(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 4);
    for (const QChar c : text) {
        out += QString(c).toUtf8();
        out += '\n';
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QRandomGenerator random(500);
    const QString older = chapter(random, 250000);
    const QString newer = edited(random, older);
    const Gbk olderFile = asFile(older);
    const Gbk newerFile = asFile(newer);
    const QString olderPath = dir.filePath(QStringLiteral("older.txt"));
    const QString newerPath = dir.filePath(QStringLiteral("newer.txt"));
    writeFileAtomically(olderPath, olderFile);
    writeFileAtomically(newerPath, newerFile);
    writeFileAtomically(dir.filePath(QStringLiteral("older.chars")), oneCharacterPerLine(older));
    writeFileAtomically(dir.filePath(QStringLiteral("newer.chars")), oneCharacterPerLine(newer));
    std::printf("chapters: %lld and %lld bytes, %lld and %lld characters\n", qlonglong(olderFile.size()),
                qlonglong(newerFile.size()), qlonglong(older.size()), qlonglong(newer.size()));

    const double reading = bench::bestOf(5, [&] {
        const Gbk a = readFile(olderPath).value_or(Gbk());
        const Gbk b = readFile(newerPath).value_or(Gbk());
        const QString da = lineends::toEditor(a, lineends::detect(a));
        const QString db = lineends::toEditor(b, lineends::detect(b));
        if (da.size() + db.size() == 0)
            std::printf("?");
    });
    revisions::Comparison comparison;
    const double comparing = bench::bestOf(5, [&] { comparison = revisions::compare(older, newer); });
    const double diffing = bench::bestOfCommand(
        3, QStringLiteral("cd '%1' && diff older.chars newer.chars | cat").arg(dir.path()));

    // The window: the newer text in the editor, two older versions (each
    // 1 % away from it) as snapshots, chosen in turn. The first choice fills
    // both views; each later one fills the version's view again, the current
    // text staying as it is.
    QTemporaryDir runDir;
    QtDialogs dialogs;
    shell::MainWindow window{RunDir(runDir.path()), dialogs};
    window.show();
    window.editor()->setPlainText(newer);
    const Gbk chapterPath = gbkPath(window.service<OpenChapter>()->chapterPath());
    revisions::SnapshotStore store{RunDir(runDir.path())};
    store.take(chapterPath, QStringLiteral("甲"), olderFile);
    store.take(chapterPath, QStringLiteral("乙"), asFile(edited(random, newer)));
    auto *desk = window.findChild<revisions::RevisionDesk *>();
    desk->openHistory();
    revisions::HistoryWindow *history = desk->historyWindow();
    {
        QEventLoop loop;
        QObject::connect(history, &revisions::HistoryWindow::listed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    int row = 0;
    const auto choose = [&] {
        QEventLoop loop;
        QObject::connect(history, &revisions::HistoryWindow::compared, &loop, &QEventLoop::quit);
        history->selectEntry(row);
        row = 1 - row;
        loop.exec();
        for (auto *view : history->findChildren<QPlainTextEdit *>())
            view->repaint();
    };
    const double first = bench::bestOf(1, choose);
    const double shown = bench::bestOf(7, choose);

    std::printf("changes: %lld, %lld characters added, %lld removed\n", qlonglong(comparison.changes.size()),
                qlonglong(comparison.added), qlonglong(comparison.removed));
    std::printf("%-56s %9.2f ms\n", "reference: reading and decoding both files", reading);
    std::printf("%-56s %9.2f ms\n", "reference: diff, one character per line, to a pipe", diffing);
    std::printf("%-56s %9.2f ms   (%.1f x reading, %.2f x diff)\n", "comparison alone", comparing,
                comparing / reading, comparing / diffing);
    std::printf("%-56s %9.2f ms   target <= 200 ms %s\n", "window: first version chosen, both views filled", first,
                first <= 200 ? "ok" : "MISSED");
    std::printf("%-56s %9.2f ms   target <= 200 ms %s\n", "window: another version chosen", shown,
                shown <= 200 ? "ok" : "MISSED");
    return 0;
}
