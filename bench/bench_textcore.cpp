// Character-aligned search and the line filter over a 20 MB GBK corpus,
// beside grep -F over the same file in the same run; decoding beside the
// bare GB18030 codec; and the hostile inputs of the aligned searches (a long
// paragraph of 蛋担 holding 暗 only misaligned) beside a plain byte search
// visiting the same candidates.

#include "benchutil.h"

#include "common/files.h"
#include "common/gbk.h"
#include "common/gbktext.h"
#include "common/random.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace wensi;

namespace {

// Lines of random common hanzi with some ASCII and punctuation, "\r\n"
// ended, about 40 characters each; the key occurs in roughly one line in
// 200, and its bytes also occur misaligned across character pairs.
Gbk corpus(qsizetype bytes, const Gbk &key)
{
    Random::instance().seed(1);
    Gbk text;
    text.reserve(bytes + 256);
    while (text.size() < bytes) {
        const int chars = int(random(20, 60));
        for (int i = 0; i < chars; ++i) {
            const int kind = int(random(0, 30));
            if (kind == 0)
                text += char('a' + random(0, 25));
            else if (kind == 1)
                text += "\xa3\xac"; // ，
            else {
                text += char(0xB0 + random(0, 0x27));
                text += char(0xA1 + random(0, 0x5D));
            }
        }
        if (random(0, 199) == 0)
            text += key;
        text += "\r\n";
    }
    return text;
}

// The whole corpus decoded and encoded back, beside the bare codec on the
// same bytes; then the same corpus with a stray byte in every line.
bool benchDecode(const Gbk &text)
{
    QString decoded;
    const double ours = bench::bestOf(5, [&] { decoded = decode(text); });
    const double theirs = bench::bestOf(5, [&] {
        QStringDecoder codec("GB18030", QStringDecoder::Flag::Stateless);
        decoded = codec.decode(text);
    });
    bool ok = bench::report("decode 20 MB", ours, "QStringDecoder GB18030", theirs, 1.5);
    Gbk encoded;
    const double oursEncode = bench::bestOf(5, [&] { encoded = encode(decoded); });
    const double theirsEncode = bench::bestOf(5, [&] {
        QStringEncoder codec("GB18030", QStringEncoder::Flag::Stateless);
        encoded = codec.encode(decoded);
    });
    ok = bench::report("encode 20 MB", oursEncode, "QStringEncoder GB18030", theirsEncode, 1.5) && ok;

    Gbk stray = text;
    for (qsizetype at = stray.indexOf('\n'); at >= 0; at = stray.indexOf('\n', at + 2))
        stray.insert(at, char(0xFF));
    const double oursStray = bench::bestOf(5, [&] { decoded = decode(stray); });
    ok = bench::report("decode 20 MB, a stray byte per line", oursStray, "QStringDecoder GB18030", theirs, 1.5) && ok;
    const double oursStrayEncode = bench::bestOf(5, [&] { encoded = encode(decoded); });
    if (encoded != stray)
        std::printf("decode of stray bytes did not round-trip\n");
    ok = bench::report("encode it back", oursStrayEncode, "QStringEncoder GB18030", theirsEncode, 1.5) && ok;
    return ok && encoded == stray;
}

// One paragraph of 蛋担 (b5 b0 b5 a3), with no line feed: 暗 (b0 b5) occurs
// at every fourth byte, never on a character. Searched up from the end and
// replaced all, beside plain byte searches that visit the same candidates.
bool benchHostileParagraph(qsizetype size)
{
    const Gbk dan = encode(QStringLiteral("蛋担"));
    const Gbk an = encode(QStringLiteral("暗"));
    const Gbk paragraph = dan.repeated(size / dan.size());
    const QByteArray label = QByteArray::number(size / 1024) + " KB";

    qsizetype found = 0;
    const double up = bench::bestOf(3, [&] { found = text::findLast(paragraph, an); });
    qsizetype candidates = 0;
    const double byteUp = bench::bestOf(3, [&] {
        candidates = 0;
        for (qsizetype m = paragraph.lastIndexOf(an); m >= 0; m = m > 0 ? paragraph.lastIndexOf(an, m - 1) : -1)
            ++candidates;
    });
    std::printf("%s paragraph: %lld byte candidates, found up at %lld\n", label.constData(), qlonglong(candidates),
                qlonglong(found));
    bool ok = bench::report(("find up, " + label).constData(), up, "lastIndexOf every candidate", byteUp, 10.0);

    // Replace all of 担 (aligned every fourth byte) by 暗.
    const Gbk dam = encode(QStringLiteral("担"));
    Gbk replaced;
    const double all = bench::bestOf(3, [&] { replaced = text::replaceAll(paragraph, dam, an); });
    const double byteAll = bench::bestOf(3, [&] { replaced = Gbk(paragraph).replace(dam, an); });
    ok = bench::report(("replace all, " + label).constData(), all, "QByteArray::replace", byteAll, 10.0) && ok;
    return ok && found < 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Gbk key = encode(QStringLiteral("暗夜"));
    const Gbk text = corpus(20 * 1024 * 1024, key);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/corpus.txt");
    const QString keyPath = dir.path() + QStringLiteral("/key.txt");
    writeFileAtomically(path, text);
    writeFileAtomically(keyPath, key);

    qsizetype found = 0;
    // As grep does: map the file, then scan it.
    const double ours = bench::bestOf(5, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const uchar *mapped = file.map(0, file.size());
        const Gbk data = Gbk::fromRawData(reinterpret_cast<const char *>(mapped), file.size());
        Gbk out;
        text::filterLines(data, key, out);
        found = out.size();
    });
    // The keystroke case: the collection buffer is already in memory.
    const double inMemory = bench::bestOf(5, [&] {
        Gbk out;
        text::filterLines(text, key, out);
    });
    // grep -F with the key read from a file in the C locale: plain bytes,
    // the fastest grep there is (and not character-aligned).
    const QString grep = QStringLiteral("LC_ALL=C grep -F -f '%1' '%2'").arg(keyPath, path);
    const double theirs = bench::bestOfCommand(5, grep);
    std::printf("corpus %lld bytes, %lld bytes of matching lines\n", qlonglong(text.size()), qlonglong(found));
    bool ok = bench::report("line filter (map + filter)", ours, "grep -F (C locale)", theirs, 1.0);
    ok = bench::report("line filter (buffer in memory)", inMemory, "grep -F (C locale)", theirs, 1.0) && ok;

    qsizetype hits = 0;
    const double findAll = bench::bestOf(5, [&] { hits = text::findAll(text, key).size(); });
    const QString grepCount = QStringLiteral("LC_ALL=C grep -F -o -f '%1' '%2'").arg(keyPath, path);
    const double theirsCount = bench::bestOfCommand(5, grepCount);
    std::printf("%lld aligned occurrences\n", qlonglong(hits));
    ok = bench::report("character-aligned find all (in memory)", findAll, "grep -F -o (C locale)", theirsCount, 1.0) && ok;

    ok = benchDecode(text) && ok;
    for (const qsizetype size : {128 * 1024, 512 * 1024})
        ok = benchHostileParagraph(size) && ok;
    return ok ? 0 : 1;
}
