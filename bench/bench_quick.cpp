// The quick conversion of a 200 KB chapter under a field tree of 50 code
// rules and 200 word rules with 9 tag passes, against its budget of 1 s.
// Then one code rule over a chapter dense with its code, at n and at 4n
// codes: each code is one draw, so four times the codes take about four
// times as long (sixteen, were each draw to search the text from its start).

#include "benchutil.h"

#include "common/files.h"
#include "common/gbk.h"
#include "fields/quickconvert.h"
#include "fields/quicklibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace wensi;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const RunDir runDir(dir.path());

    QList<Gbk> rules;
    for (int c = 0; c < 50; ++c) {
        const Gbk name = "k" + Gbk::number(c);
        Gbk library;
        for (int l = 0; l < 20; ++l)
            library += encode(QStringLiteral("替换")) + Gbk::number(l) + (l % 5 == 0 ? "&19-&" : "") + "\r\n";
        fields::saveLibrary(runDir, name, library);
        rules.append(encode(QStringLiteral("【")) + name + encode(QStringLiteral("】")) + "|[" + name + "]");
    }
    for (int w = 0; w < 200; ++w)
        rules.append(encode(QStringLiteral("词")) + Gbk::number(w) + "|" + encode(QStringLiteral("换")) +
                     Gbk::number(w));
    const Gbk rulesText = rules.join("\r\n");

    // 200 KB: ordinary text with 20 codes of each rule and the words.
    Gbk chapter;
    const Gbk filler = encode(QStringLiteral("他走进屋里，看了看窗外的天色。"));
    int n = 0;
    while (chapter.size() < 200 * 1024) {
        chapter += filler;
        if (n % 2 == 0 && n / 2 < 1000)
            chapter += encode(QStringLiteral("【k")) + Gbk::number((n / 2) % 50) + encode(QStringLiteral("】"));
        else
            chapter += encode(QStringLiteral("词")) + Gbk::number(n % 200);
        if (n % 10 == 0)
            chapter += "\r\n";
        ++n;
    }

    fields::ConvertOptions options;
    options.passes = 9;
    const double ms = bench::bestOf(3, [&] { fields::convertText(runDir, rulesText, chapter, options); });
    bool ok = bench::report("quick conversion, 200 KB, 50+200 rules, 9 passes", ms, "budget 1 s", 1000.0, 1.0);

    const auto dense = [&](int codes) {
        Gbk text;
        for (int i = 0; i < codes; ++i)
            text += encode(QStringLiteral("他说【k7】")) + (i % 8 == 7 ? "\r\n" : "");
        return text;
    };
    const Gbk codeRule = encode(QStringLiteral("【k7】|[k7]"));
    fields::ConvertOptions noPasses;
    noPasses.passes = 0;
    const int fewer = 5000;
    const Gbk small = dense(fewer);
    const Gbk large = dense(4 * fewer);
    const double smallMs = bench::bestOf(3, [&] { fields::convertText(runDir, codeRule, small, noPasses); });
    const double largeMs = bench::bestOf(3, [&] { fields::convertText(runDir, codeRule, large, noPasses); });
    ok = bench::report("one code rule, 20000 codes", largeMs, "the same, 5000 codes", smallMs, 6.0) && ok;
    return ok ? 0 : 1;
}
