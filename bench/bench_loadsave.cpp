// Load and Save of a 5 MB GBK chapter through the document operations,
// beside the floor of the same steps done bare on the same editor: reading
// the bytes, decoding and setPlainText for Load; toPlainText, encoding and an atomic write
// through QSaveFile (a temporary file, synced and renamed) for Save, since a save the author
// would miss must be atomic. Ours also keeps the file's line ends.
//
// The same chapter in UTF-8 beside the same floor with a UTF-8 decode and
// encode: ours also tells the encoding, converts to the program's GB18030
// bytes and back, and checks at load that the file would be written back
// byte for byte. A UTF-8 save goes from the editor's text to the file's
// bytes in one pass, line ends included (through the GB18030 bytes only
// when the text holds a character that stands for a single byte): its
// target is 1.5. Telling the encoding of the GBK chapter is timed alone: it
// is all a GBK load pays for the other encodings.
//
// Saves take turns with their floor, n rounds, so that a busy machine weighs
// on both alike; each save also runs what it leaves to the event loop. The
// comparison of the automatic save's copy of the text with the editor's,
// which a save hands to the writer's thread, is timed apart: the save does
// not wait for it.
#include "benchutil.h"

#include "common/files.h"
#include "common/gbk.h"
#include "common/lineends.h"
#include "common/textencoding.h"
#include "document/document.h"
#include "document/ui/documentcontroller.h"
#include "shell/ui/mainwindow.h"

#include "common/ui/qtdialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kSaveRounds = 9;

struct SaveRuns
{
    wensi::bench::Runs ours;
    wensi::bench::Runs floor;
    wensi::bench::Runs check;

    bool report(const char *name, const char *reference, double target) const
    {
        std::printf("%s: best %.2f ms (median %.2f) beside %s best %.2f ms (median %.2f): ratio of the best %.2f, of the "
                    "medians %.2f (target <= %.2f); the copy's check on the writer's thread %.2f ms (median %.2f)\n",
                    name, ours.best, ours.median, reference, floor.best, floor.median, ours.best / floor.best,
                    ours.median / floor.median, target, check.best, check.median);
        return wensi::bench::report(name, ours.best, reference, floor.best, target);
    }
};

wensi::bench::Runs summary(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

// Our save and the floor by turns; encode is the floor's encoding.
SaveRuns timeSaves(wensi::document::DocumentController &doc, QTextEdit &plain, const QString &bare,
                   const std::function<QByteArray(const QString &)> &encode)
{
    std::vector<double> ours;
    std::vector<double> floor;
    std::vector<double> check;
    for (int i = 0; i < kSaveRounds; ++i) {
        QElapsedTimer t;
        t.start();
        doc.save();
        QCoreApplication::processEvents();
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        doc.settleAutoSaves();
        check.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        QSaveFile file(bare);
        file.open(QIODevice::WriteOnly);
        file.write(encode(plain.toPlainText()));
        file.commit();
        floor.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return {summary(ours), summary(floor), summary(check)};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString chapter = dir.path() + QStringLiteral("/chapter.txt");
    const QString bare = dir.path() + QStringLiteral("/bare.txt");
    wensi::Gbk text;
    const wensi::Gbk line = wensi::encode(QStringLiteral("天下无双，乗风破浪，第一章的一行字。\r\n"));
    while (text.size() < 5 * 1024 * 1024)
        text += line;
    wensi::writeFileAtomically(chapter, text);

    wensi::QtDialogs dialogs;
    wensi::shell::MainWindow window{wensi::RunDir(dir.path()), dialogs};
    wensi::document::DocumentController *doc = window.document();
    // The floor uses the same editor, so both pay for its font and layout.
    QTextEdit &plain = *window.editor();

    const double load = wensi::bench::bestOf(3, [&] { doc->load(chapter); });
    const double loadFloor = wensi::bench::bestOf(3, [&] {
        QFile file(chapter);
        file.open(QIODevice::ReadOnly);
        plain.setPlainText(wensi::decode(file.readAll()));
    });
    doc->load(chapter);
    // Save writes the loaded path.
    const SaveRuns gbkSave = timeSaves(*doc, plain, bare, [](const QString &text) { return wensi::encode(text); });
    // Where Save's time goes: the text out of the editor, and the atomic write.
    wensi::Gbk out;
    const double extract = wensi::bench::bestOf(3, [&] { out = wensi::document::fileBytes(plain.document()->toRawText(), wensi::lineends::Style::CrLf, {}); });
    const double atomic = wensi::bench::bestOf(3, [&] { wensi::writeFileAtomically(bare, out); });
    std::printf("  of which: text out of the editor %.2f ms, atomic write %.2f ms\n", extract, atomic);
    const double detect = wensi::bench::bestOf(3, [&] { (void)wensi::encoding::readText(text); });
    std::printf("  of which: telling the encoding of the GBK chapter %.3f ms\n", detect);

    const QString utf8Chapter = dir.path() + QStringLiteral("/chapter-utf8.txt");
    const QByteArray utf8 = wensi::decode(text).toUtf8();
    wensi::writeFileAtomically(utf8Chapter, utf8);
    const double load8 = wensi::bench::bestOf(3, [&] { doc->load(utf8Chapter); });
    const double loadFloor8 = wensi::bench::bestOf(3, [&] {
        QFile file(utf8Chapter);
        file.open(QIODevice::ReadOnly);
        plain.setPlainText(QString::fromUtf8(file.readAll()));
    });
    doc->load(utf8Chapter);
    const SaveRuns utf8Save = timeSaves(*doc, plain, bare, [](const QString &text) { return text.toUtf8(); });

    const bool a = wensi::bench::report("Load of a 5 MB chapter", load, "read+decode+setPlainText", loadFloor, 1.3);
    const bool c = wensi::bench::report("Load of a 5 MB chapter in UTF-8", load8, "read+fromUtf8+setPlainText", loadFloor8, 1.6);
    const bool b = gbkSave.report("Save of a 5 MB chapter", "toPlainText+encode+QSaveFile", 1.3);
    const bool d = utf8Save.report("Save of a 5 MB chapter in UTF-8", "toPlainText+toUtf8+QSaveFile", 1.5);
    return a && b && c && d ? 0 : 1;
}
