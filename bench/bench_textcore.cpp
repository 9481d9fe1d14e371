// Character-aligned search and the line filter over a 20 MB GBK corpus,
// beside grep -F over the same file in the same run.

#include "benchutil.h"

#include "common/files.h"
#include "common/gbk.h"
#include "common/gbktext.h"
#include "common/random.h"

#include <QCoreApplication>
#include <QFile>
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
    return ok ? 0 : 1;
}
