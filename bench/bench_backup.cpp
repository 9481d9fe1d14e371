// What a backup adds to one keystroke on a 500 KB chapter: reading the
// editor text out as GBK and writing it to the next numbered file. Beside
// it, a bare QFile write of the same bytes (the floor), and for contrast
// the same write with a sync to disk, which a keystroke must never pay.

#include "benchutil.h"

#include "common/gbk.h"
#include "common/random.h"
#include "common/ui/editorops.h"
#include "document/backups.h"

#include <QApplication>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace wensi;

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Random::instance().seed(9);
    Gbk text;
    while (text.size() < 500 * 1024) {
        for (int i = 0; i < 40; ++i) {
            text += char(0xB0 + random(0, 0x27));
            text += char(0xA1 + random(0, 0x5D));
        }
        text += "\r\n";
    }
    QTemporaryDir dir;
    document::Backups backups{RunDir(dir.path())};
    backups.advanceRotation();
    QTextEdit editor;
    editor.setPlainText(editorops::toEditorText(text));

    const int keystrokes = 50;
    auto perKeystroke = [&](const std::function<void()> &work) {
        return bench::bestOf(3, [&] {
                   for (int i = 0; i < keystrokes; ++i)
                       work();
               })
               / keystrokes;
    };
    const double write = perKeystroke([&] { backups.write(text); });
    const double readAndWrite = perKeystroke([&] { backups.write(editorops::text(&editor)); });
    // The floor: a bare write of the same bytes to a new file each time,
    // as most backups are (the folder's files of ten runs ago aside).
    int plainCount = 0;
    const double plain = perKeystroke([&] {
        QFile f(dir.path() + QStringLiteral("/plain%1.txt").arg(plainCount++));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    });
    const double synced = bench::bestOf(3, [&] {
        QSaveFile f(dir.path() + QStringLiteral("/synced.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        f.commit();
    });
    std::printf("\nchapter %lld bytes; %lld backups written\n", qlonglong(text.size()), qlonglong(backups.counter()));
    bool ok = bench::report("backup write per keystroke", write, "bare QFile write", plain, 1.5);
    std::printf("editor text read out + backup write: %.2f ms per keystroke (the read-out is shared with the typing monitor)\n",
                readAndWrite);
    std::printf("for contrast, the same write synced to disk (QSaveFile): %.2f ms\n", synced);
    return ok ? 0 : 1;
}
