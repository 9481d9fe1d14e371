// The decipher of suggestion libraries and cloud packs on any bytes under
// any key, and the round trip of the cipher.
// Input: key 0x00 bytes.

#include "support.h"

#include "assist/scrambler.h"

using namespace wensi;
using namespace wensi::assist;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), '\0', 2);
    const Gbk key = p.value(0);
    const QByteArray bytes = p.value(1);

    const QByteArray plain = decipher(bytes, key);
    if (bytes.size() <= 8 || key.isEmpty())
        fuzz::check(plain.isEmpty(), "nothing comes of a header alone or an empty key");
    else
        fuzz::check(plain.size() == bytes.size() - 8, "the data is the file without its header");

    for (const Gbk &k : {key, defaultScrambleKey(ScrambleKey::Library)}) {
        if (k.isEmpty() || bytes.isEmpty())
            continue;
        Salt salt;
        salt.salt = quint32(size) * 2654435761u;
        salt.mask = quint8(2 + size % 254);
        fuzz::check(decipher(encipher(bytes, k, salt), k) == bytes, "decipher undoes encipher");
    }
    return 0;
}
