// The settings reader and writer on any file content: reading never fails,
// and a key written with a plain name and value reads back as written.
// Input: content 0x00 section 0x00 key 0x00 value.

#include "support.h"

#include "common/ini.h"

using namespace wensi;

namespace {

// Names and values the program writes: whole characters, letters, digits
// and GBK characters (whose trail bytes may be "[", "]", "=" or "\\").
bool isPlain(const Gbk &text)
{
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype n = unitLength(text, pos);
        const uchar b = uchar(text.at(pos));
        const bool plain = n > 1 || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (!plain)
            return false;
        pos += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), '\0', 4);
    const Gbk content = p.value(0);
    const Gbk section = p.value(1);
    const Gbk key = p.value(2);
    const Gbk value = p.value(3);

    ini::readFrom(content, section, key, "fallback");
    const Gbk written = ini::writeInto(content, section, key, value);
    if (!section.isEmpty() && !key.isEmpty() && isPlain(section) && isPlain(key) && isPlain(value))
        fuzz::check(ini::readFrom(written, section, key) == value, "a written key reads back");
    return 0;
}
