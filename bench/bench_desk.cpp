// The pre-publish check of a 500 KB chapter, and the simplified to
// traditional conversion of 5 MB, each beside the floor of one decode plus
// one encode of the same text from the same run.

#include "benchutil.h"

#include "common/gbk.h"
#include "common/random.h"
#include "desk/chineseconversion.h"
#include "desk/publishcheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <opencc/opencc.h>

using namespace wensi;

namespace {

// A GB2312 hanzi.
Gbk hanzi()
{
    Gbk c;
    c += char(0xB0 + random(0, 0x27));
    c += char(0xA1 + random(0, 0x5D));
    return c;
}

// Paragraphs of 30 to 200 characters as a web chapter has them: indented,
// with full-width punctuation, dialogue in quotation marks, now and then a
// half-width comma, a doubled full stop or a missing indent, and a blank
// line between paragraphs.
Gbk chapter(qsizetype bytes)
{
    Gbk text;
    text.reserve(bytes + 512);
    while (text.size() < bytes) {
        if (random(0, 20) != 0)
            text += "\xA1\xA1\xA1\xA1";
        const bool dialogue = random(0, 3) == 0;
        if (dialogue)
            text += "\xA1\xB0";
        const int chars = int(random(30, 200));
        for (int i = 0; i < chars; ++i) {
            switch (random(0, 40)) {
            case 0: text += ","; break;
            case 1: text += "\xA3\xAC"; break;
            case 2: text += "\xA1\xA3"; break;
            case 3: text += random(0, 10) == 0 ? "\xA1\xA3\xA1\xA3" : "\xA3\xBF"; break;
            default: text += hanzi();
            }
        }
        text += dialogue ? "\xA1\xA3\xA1\xB1\r\n\r\n" : "\xA1\xA3\r\n\r\n";
    }
    return text;
}

QList<Gbk> words(int count)
{
    QList<Gbk> list;
    for (int i = 0; i < count; ++i)
        list.append(hanzi() + hanzi());
    return list;
}

double floorOf(const Gbk &text)
{
    return bench::bestOf(5, [&] {
        const Gbk back = encode(decode(text));
        if (back.size() != text.size())
            std::printf("the codec lost bytes\n");
    });
}

bool checkBench()
{
    const Gbk text = chapter(500 * 1024);
    desk::CheckOptions options;
    options.words = words(300);
    qsizetype found = 0;
    const double ours = bench::bestOf(5, [&] { found = desk::check(text, options).size(); });
    const double theirs = floorOf(text);
    std::printf("chapter %lld bytes, 300 sensitive words: %lld findings\n", qlonglong(text.size()), qlonglong(found));
    return bench::report("pre-publish check, 500 KB", ours, "decode + encode", theirs, 2.0);
}

bool conversionBench()
{
    const Gbk text = chapter(5 * 1024 * 1024);
    QElapsedTimer loading;
    loading.start();
    const desk::Converter converter(desk::Profile::S2T);
    const double loaded = double(loading.nsecsElapsed()) / 1e6;
    if (!converter.isValid()) {
        std::printf("s2t cannot be loaded: %s\n", qPrintable(converter.error()));
        return false;
    }
    Gbk result;
    const double ours = bench::bestOf(3, [&] { result = converter.convert(text).value_or(Gbk()); });
    const double theirs = floorOf(text);

    // Where the time goes: the library itself on the same UTF-8 bytes.
    const QByteArray utf8 = decode(text).toUtf8();
    opencc_t handle = opencc_open("s2t.json");
    const double library = bench::bestOf(3, [&] {
        char *converted = opencc_convert_utf8(handle, utf8.constData(), size_t(utf8.size()));
        opencc_convert_utf8_free(converted);
    });
    opencc_close(handle);
    std::printf("text %lld bytes, %lld after; loading the profile took %.2f ms; OpenCC's own conversion takes %.2f ms\n",
                qlonglong(text.size()), qlonglong(result.size()), loaded, library);
    return bench::report("s2t conversion, 5 MB", ours, "decode + encode", theirs, 3.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Random::instance().seed(14);
    const bool check = checkBench();
    const bool conversion = conversionBench();
    return check && conversion ? 0 : 1;
}
