// The replies of the pack server: account lists, catalogues, annotation
// lists, the index of a continuation pack and its files. Every reply is read
// by every parser; the names a reply hands out that pass the name check are
// single names.
// Input: caption (also the continuation key) 0x00 reply.

#include "support.h"

#include "cloud/continuation.h"
#include "cloud/protocol.h"
#include "common/gbktext.h"

using namespace wensi;
using namespace wensi::cloud;

namespace {

// What the check promises: a name is one file or folder inside ours.
void checkSingleName(const Gbk &name)
{
    if (!isSingleName(name))
        return;
    const QString decoded = decode(name);
    fuzz::check(!decoded.isEmpty() && !decoded.contains(QLatin1Char('/')) && !decoded.contains(QLatin1Char('\\'))
                    && decoded != QLatin1String(".") && decoded != QLatin1String("..") && !decoded.contains(QChar(0)),
                "a single name names one entry");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), '\0', 2);
    const Gbk caption = p.value(0);
    const QByteArray reply = p.value(1);

    isErrorReply(reply);
    for (const Gbk &name : accountPackNames(reply))
        checkSingleName(name);
    for (const Gbk &entry : catalogueEntries(reply))
        checkSingleName(packCode(entry));
    annotationFrom(reply, caption);
    for (const Gbk &name : text::split(reply, "\r\n"))
        checkSingleName(name);
    continuationLines(reply, caption);
    return 0;
}
