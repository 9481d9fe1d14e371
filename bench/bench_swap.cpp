// Swap conversion of a 500 KB chapter through 2,000 pairs, beside sed -f
// with the same 2,000 s/source/target/g commands over the same file; and a
// 64 KB line without line feeds through a four-pair table, beside the same
// four byte replacements with QByteArray::replace.

#include "benchutil.h"

#include "common/files.h"
#include "common/gbk.h"
#include "common/random.h"
#include "swap/swaptable.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace wensi;

namespace {

// A GB2312 character whose bytes are both at or above 0xA1: nothing in it
// means anything to sed.
Gbk hanzi()
{
    Gbk c;
    c += char(0xB0 + random(0, 0x27));
    c += char(0xA1 + random(0, 0x5D));
    return c;
}

Gbk chapter(qsizetype bytes)
{
    Gbk text;
    text.reserve(bytes + 256);
    while (text.size() < bytes) {
        const int chars = int(random(20, 60));
        for (int i = 0; i < chars; ++i)
            text += random(0, 15) == 0 ? Gbk("\xA3\xAC") : hanzi();
        text += "\r\n";
    }
    return text;
}

// One line of 64 KB with no line feed, every character a hit of one of the
// four pairs, one source (暗) present only misaligned.
bool longLine()
{
    const QList<std::pair<QString, QString>> pairs = {{QStringLiteral("蛋"), QStringLiteral("旦")},
                                                      {QStringLiteral("担"), QStringLiteral("单")},
                                                      {QStringLiteral("暗"), QStringLiteral("黯")},
                                                      {QStringLiteral("旦单"), QStringLiteral("蛋担")}};
    Gbk table;
    for (const auto &[source, target] : pairs)
        table += encode(source) + '|' + encode(target) + "\r\n";
    const Gbk line = encode(QStringLiteral("蛋担")).repeated(64 * 1024 / 4);
    Gbk result;
    const double ours = bench::bestOf(3, [&] { result = swap::convert(line, table); });
    Gbk bytewise;
    const double theirs = bench::bestOf(3, [&] {
        bytewise = line;
        for (const auto &[source, target] : pairs)
            bytewise.replace(encode(source), encode(target));
    });
    std::printf("64 KB line, 4 pairs: %s\n", result == line ? "back to the same text" : "changed (wrong)");
    return bench::report("swap conversion, 64 KB line, 4 pairs", ours, "QByteArray::replace x4", theirs, 10.0)
           && result == line;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Random::instance().seed(5);
    const Gbk text = chapter(500 * 1024);
    // Half the sources are words taken from the chapter, so that they are
    // found; the other half are random words that mostly are not.
    Gbk table;
    Gbk script;
    for (int i = 0; i < 2000; ++i) {
        Gbk source;
        if (i % 2 == 0) {
            qsizetype at = random(0, text.size() / 2 - 4) * 2;
            source = text.mid(at, 4);
            if (source.contains('\r') || source.contains('\n') || source.contains(char(0xA3)))
                source = hanzi() + hanzi();
        } else {
            source = hanzi() + hanzi();
        }
        const Gbk target = hanzi() + hanzi() + hanzi();
        table += source + '|' + target + "\r\n";
        script += "s/" + source + '/' + target + "/g\n";
    }
    QTemporaryDir dir;
    const QString chapterPath = dir.path() + QStringLiteral("/chapter.txt");
    const QString tablePath = dir.path() + QStringLiteral("/table.txt");
    const QString scriptPath = dir.path() + QStringLiteral("/table.sed");
    const QString outPath = dir.path() + QStringLiteral("/out.txt");
    writeFileAtomically(chapterPath, text);
    writeFileAtomically(tablePath, table);
    writeFileAtomically(scriptPath, script);

    Gbk result;
    // As the command-line verb does it: read both files, convert, write.
    const double ours = bench::bestOf(3, [&] {
        const Gbk chapterText = readFile(chapterPath).value_or(Gbk());
        const Gbk tableText = readFile(tablePath).value_or(Gbk());
        result = swap::convert(chapterText, tableText);
        QFile out(outPath);
        out.open(QIODevice::WriteOnly);
        out.write(result);
    });
    const double theirs =
        bench::bestOfCommand(3, QStringLiteral("LC_ALL=C sed -f '%1' '%2' > '%3.sed'").arg(scriptPath, chapterPath, outPath));
    const bool same = readFile(outPath + QStringLiteral(".sed")).value_or(Gbk()).replace("\r\n", "\n")
                      == Gbk(result).replace("\r\n", "\n");
    std::printf("chapter %lld bytes, 2000 pairs, %lld bytes after; same result as sed: %s\n", qlonglong(text.size()),
                qlonglong(result.size()), same ? "yes" : "no (sed is not character-aligned)");
    const bool ok = bench::report("swap conversion (read, convert, write)", ours, "sed -f, 2000 s///g", theirs, 1.0);
    return longLine() && ok ? 0 : 1;
}
