// Load and Save of a 5 MB GBK chapter through the document operations,
// beside the floor of the same steps done bare on the same editor: reading
// the bytes, decoding and setPlainText for Load; toPlainText, encoding and an atomic write
// through QSaveFile (a temporary file, synced and renamed) for Save, since a save the author
// would miss must be atomic. Ours also keeps the file's line ends and checks the copy of the
// text the automatic save and the backups write from.
//
// The same chapter in UTF-8 beside the same floor with a UTF-8 decode and
// encode: ours also tells the encoding, converts to the program's GB18030
// bytes and back, and checks at load that the file would be written back
// byte for byte. A UTF-8 save converts the editor text straight to UTF-8
// (through the GB18030 bytes only when the text holds a character that
// stands for a single byte): its target is 1.5. Telling the encoding of the
// GBK chapter is timed alone: it is all a GBK load pays for the other
// encodings.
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
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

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
    const double saveOurs = wensi::bench::bestOf(3, [&] { doc->save(); });
    const double saveFloor = wensi::bench::bestOf(3, [&] {
        QSaveFile file(bare);
        file.open(QIODevice::WriteOnly);
        file.write(wensi::encode(plain.toPlainText()));
        file.commit();
    });
    // Where Save's time goes: the text out of the editor, and the atomic write.
    wensi::Gbk out;
    const double extract = wensi::bench::bestOf(3, [&] { out = wensi::lineends::fromEditor(plain.document()->toRawText(), wensi::lineends::Style::CrLf); });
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
    const double save8 = wensi::bench::bestOf(3, [&] { doc->save(); });
    const double saveFloor8 = wensi::bench::bestOf(3, [&] {
        QSaveFile file(bare);
        file.open(QIODevice::WriteOnly);
        file.write(plain.toPlainText().toUtf8());
        file.commit();
    });

    const bool a = wensi::bench::report("Load of a 5 MB chapter", load, "read+decode+setPlainText", loadFloor, 1.3);
    const bool b = wensi::bench::report("Save of a 5 MB chapter", saveOurs, "toPlainText+encode+QSaveFile", saveFloor, 1.3);
    const bool c = wensi::bench::report("Load of a 5 MB chapter in UTF-8", load8, "read+fromUtf8+setPlainText", loadFloor8, 1.6);
    const bool d = wensi::bench::report("Save of a 5 MB chapter in UTF-8", save8, "toPlainText+toUtf8+QSaveFile", saveFloor8, 1.5);
    return a && b && c && d ? 0 : 1;
}
