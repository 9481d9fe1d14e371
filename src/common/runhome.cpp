/*
 * Picks the run directory and fills it from the bundled tree. prepareThisProgram() asks
 * ofThisProgram() for a Place, which choose() decides from the folders and the environment, and
 * calls layOut() only when that Place names a seed. layOut() adds what is missing and reports
 * failures instead of stopping at the first entry that fails.
 */
#include "runhome.h"

#include "files.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace wensi::runhome {

namespace {

// Exists as anything at all, a link to nowhere included.
bool taken(const QString &path)
{
    // exists() follows links and is false for a dangling one, so the link itself is asked for too.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

Place choose(const QString &programDir, const QString &seedDir, const QString &envHome, const QString &userHome)
{
    const bool laidOutBeside = QFileInfo::exists(programDir + QStringLiteral("/配置.ini"));
    // The empty seed tells prepareThisProgram() to lay nothing out.
    if (laidOutBeside || !QFileInfo(seedDir).isDir())
        return {programDir, QString()};
    const QString root = envHome.isEmpty() ? userHome + QStringLiteral("/wensibao") : envHome;
    return {QDir::cleanPath(QDir(root).absolutePath()), QDir::cleanPath(seedDir)};
}

Place ofThisProgram(const QString &seedFromProgram)
{
    // Needs the QCoreApplication object to exist already.
    const QString programDir = QCoreApplication::applicationDirPath();
    return choose(programDir, programDir + u'/' + seedFromProgram, qEnvironmentVariable("WENSIBAO_HOME"),
                  QDir::homePath());
}

LayOutReport layOut(const QString &seed, const QString &root)
{
    LayOutReport report;
    const QDir seedDir(seed);
    if (!taken(root)) {
        if (!QDir().mkpath(root)) {
            report.failed.append(QStringLiteral("."));
            return report;
        }
        report.added.append(QStringLiteral("."));
    } else if (!QFileInfo(root).isDir()) {
        // "." stands for the root itself; without a folder there, no entry could be made.
        report.failed.append(QStringLiteral("."));
        return report;
    }

    QStringList entries;
    QDirIterator it(seed, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(seedDir.relativeFilePath(it.next()));
    // Parents before their children, and the same order on every machine.
    entries.sort();

    for (const QString &relative : std::as_const(entries)) {
        const QString source = seed + u'/' + relative;
        const QString target = root + u'/' + relative;
        if (taken(target))
            continue;
        const QFileInfo info(source);
        bool made = false;
        if (info.isDir()) {
            made = QDir().mkpath(target);
        } else if (info.isFile()) {
            const std::optional<QByteArray> content = readFile(source);
            // The parent may be missing though parents come first: where the author has a file in
            // place of a seed folder, that file is kept and each entry below it ends in failed.
            made = content && QFileInfo(target).dir().exists() && writeFileAtomically(target, *content);
        } else {
            continue; // a device or a pipe is no part of a data tree
        }
        (made ? report.added : report.failed).append(relative);
    }
    return report;
}

QString prepareThisProgram(const QString &seedFromProgram, QStringList *failed)
{
    const Place place = ofThisProgram(seedFromProgram);
    if (!place.seed.isEmpty()) {
        const LayOutReport report = layOut(place.seed, place.root);
        // cleanPath() also turns the "." entry into the root's own path. Entries already in the
        // caller's list stay.
        for (const QString &relative : report.failed)
            failed->append(QDir::cleanPath(place.root + u'/' + relative));
    }
    return place.root;
}

} // namespace wensi::runhome
