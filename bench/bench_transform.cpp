// One-click layout and each transform on a 5 MB text, beside the floor of
// one decode plus one encode of that text (what any tool that turned the
// text into Unicode and back would pay at least).

#include "benchutil.h"

#include "common/gbk.h"
#include "common/random.h"
#include "document/autolayout.h"
#include "document/transforms.h"

#include <QCoreApplication>

using namespace wensi;

namespace {

// Chinese text with ASCII words, full-width signs, spaces, blank lines and
// indents: something for every transform to do.
Gbk sample(qsizetype bytes)
{
    Random::instance().seed(3);
    Gbk text;
    text.reserve(bytes + 256);
    while (text.size() < bytes) {
        text += Gbk(int(random(0, 4)), ' ');
        const int chars = int(random(20, 80));
        for (int i = 0; i < chars; ++i) {
            const int kind = int(random(0, 20));
            if (kind == 0)
                text += "Word ";
            else if (kind == 1)
                text += "\xA3\xAC"; // ，
            else if (kind == 2)
                text += "\xA3\xC1"; // Ａ
            else {
                text += char(0xB0 + random(0, 0x27));
                text += char(0xA1 + random(0, 0x5D));
            }
        }
        text += random(0, 3) == 0 ? "\r\n\r\n" : "\r\n";
    }
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Gbk text = sample(5 * 1024 * 1024);
    qsizetype sink = 0;
    const double floor = bench::bestOf(5, [&] { sink += encode(decode(text)).size(); });

    struct Case
    {
        const char *name;
        std::function<Gbk()> run;
    };
    document::layout::Options layout;
    layout.indentOn = true;
    layout.indent = 4;
    layout.breaksOn = true;
    layout.breaks = 2;
    layout.separatorOn = true;
    layout.separator = "\xA3\xAC";
    using document::Transform;
    const Case cases[] = {
        {"one-click layout (all options)", [&] { return document::layout::layoutText(text, layout); }},
        {"清理空行 clean empty lines", [&] { return document::apply(Transform::CleanLines, text); }},
        {"清理空格 remove spaces", [&] { return document::apply(Transform::CleanSpaces, text); }},
        {"到大写 upper", [&] { return document::apply(Transform::Upper, text); }},
        {"到小写 lower", [&] { return document::apply(Transform::Lower, text); }},
        {"到全角 full width", [&] { return document::apply(Transform::FullWidth, text); }},
        {"到半角 half width", [&] { return document::apply(Transform::HalfWidth, text); }},
    };
    std::printf("text %lld bytes\n", qlonglong(text.size()));
    bool ok = true;
    for (const Case &c : cases) {
        const double ours = bench::bestOf(5, [&] { sink += c.run().size(); });
        ok = bench::report(c.name, ours, "decode + encode", floor, 2.0) && ok;
    }
    return ok && sink > 0 ? 0 : 1;
}
