// wensi-datatree SOURCE DEST: lays the bundled data tree out below DEST.
// Sources are kept in UTF-8 so they can be read and edited; the program's
// text files (by extension) are converted to GBK on the way, everything
// else is copied as it is. The suggestion libraries ("db/jian", "db/cheng")
// are kept as plain text and scrambled under the built-in library key, with
// a salt taken from the file's path so that a rebuild writes the same bytes.

#include "assist/scrambler.h"
#include "common/files.h"
#include "common/gbk.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: wensi-datatree SOURCE DEST\n", stderr);
        return 2;
    }
    const QDir source(args[1]);
    const QString dest = args[2];
    const QSet<QString> textSuffixes = {QStringLiteral("txt"), QStringLiteral("ini"), QStringLiteral("m"),
                                        QStringLiteral("h"),   QStringLiteral("bd"),  QStringLiteral("p"),
                                        QStringLiteral("t")};
    int failures = 0;
    QDirIterator it(source.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = source.relativeFilePath(info.filePath());
        if (relative == u"CMakeLists.txt" || info.fileName() == u".keep")
            continue;
        const QString target = dest + u'/' + relative;
        QDir().mkpath(QFileInfo(target).path());
        auto content = wensi::readFile(info.filePath());
        if (!content) {
            ++failures;
            continue;
        }
        if (textSuffixes.contains(info.suffix()))
            content = wensi::encode(QString::fromUtf8(*content));
        if (info.suffix() == u"t" && (relative.startsWith(u"db/jian/") || relative.startsWith(u"db/cheng/"))) {
            const QByteArray digest = QCryptographicHash::hash(relative.toUtf8(), QCryptographicHash::Md5);
            wensi::assist::Salt salt;
            salt.salt = quint32(quint8(digest[0])) | quint32(quint8(digest[1])) << 8 | quint32(quint8(digest[2])) << 16
                        | quint32(quint8(digest[3])) << 24;
            salt.mask = quint8(2 + quint8(digest[4]) % 254);
            using wensi::assist::ScrambleKey;
            content = wensi::assist::encipher(*content, wensi::assist::defaultScrambleKey(ScrambleKey::Library), salt);
        }
        if (wensi::readFile(target) != content && !wensi::writeFileAtomically(target, *content))
            ++failures;
    }
    // Folders that hold nothing yet are kept in the sources by a ".keep".
    QDirIterator dirs(source.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (dirs.hasNext())
        QDir().mkpath(dest + u'/' + source.relativeFilePath(dirs.next()));
    if (failures)
        std::fprintf(stderr, "wensi-datatree: %d files could not be laid out\n", failures);
    return failures ? 1 : 0;
}
