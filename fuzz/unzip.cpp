// The unpacking of a downloaded template pack: any bytes as a ZIP archive.
// Whatever the entries' names, sizes and kinds, nothing is written outside
// the pack's folder and no link is made inside it.

#include "support.h"

#include "cloud/unpack.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace wensi;
using namespace wensi::cloud;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const RunDir runDir = fuzz::freshRunDir();
    // The pack folder lies three levels down: an entry "../x" would land in moban/m and
    // "../../../x" in the run directory itself, the two places listed after the unpacking.
    const QString archive = runDir.root() + QStringLiteral("/pack.zip");
    const QString folder = runDir.root() + QStringLiteral("/moban/m/pack");
    {
        // The inner block closes the file, which flushes QFile's buffer, before the unpacker opens
        // the archive by its path.
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            fuzz::fail("cannot write the archive");
    }
    // Made before the unpacking because the listings below expect moban and pack even when the
    // archive is refused at once.
    QDir().mkpath(folder);

    UnpackLimits limits;
    limits.totalBytes = 16 * 1024 * 1024;
    int calls = 0;
    const UnpackResult result = unpackArchive(archive, folder, limits, [&](int done, int total) {
        // Each call must report one more than the last, starting at 1; a skipped or repeated entry
        // fails here.
        fuzz::check(done == ++calls && done <= total, "progress counts the entries");
    });
    // TooLarge is the one failure that may leave files behind; every other one must have written
    // none.
    if (result.outcome != UnpackOutcome::Done)
        fuzz::check(result.written == 0 || result.outcome == UnpackOutcome::TooLarge, "a bad archive writes nothing");

    // The run directory holds the archive and the folder, nothing beside.
    const QStringList top = QDir(runDir.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // The comparison relies on entryList sorting by name. Hidden and System make dot files and
    // dangling links show up too.
    fuzz::check(top == QStringList({QStringLiteral("moban"), QStringLiteral("pack.zip")}), "nothing lands beside the folder");
    const QStringList packs = QDir(runDir.root() + QStringLiteral("/moban/m"))
                                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    fuzz::check(packs == QStringList({QStringLiteral("pack")}), "nothing lands beside the folder");
    qint64 total = 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The link test is needed because isFile and isDir answer for a link's target, so a link
        // to a file would pass as a file.
        fuzz::check(!info.isSymLink() && (info.isFile() || info.isDir()), "only files and folders are made");
        if (info.isFile())
            total += info.size();
    }
    fuzz::check(total <= limits.totalBytes, "the files keep to the size limit");
    return 0;
}
