#include "support.h"

#include "common/gbk.h"
#include "common/random.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace wensi::fuzz {

namespace {

QCoreApplication *g_application = nullptr;
QTemporaryDir *g_scratch = nullptr;

// Runs at exit before the statics Qt made while the application object was
// built are gone (a static owner of the application would run after them):
// the script engine and the scratch folder go with it.
void tearDown()
{
    delete g_scratch;
    g_scratch = nullptr;
    delete g_application;
    g_application = nullptr;
}

} // namespace

void initialise(int *argc, char ***argv)
{
    if (g_application)
        return;
    g_application = new QCoreApplication(*argc, *argv);
    g_scratch = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/wensi-fuzz-XXXXXX"));
    std::atexit(tearDown);
    if (!g_scratch->isValid())
        fail("no temporary folder");
    Random::instance().seed(1);
}

RunDir freshRunDir()
{
    const QString root = g_scratch->path() + QStringLiteral("/run");
    // The file system directly: a run may leave many small files, and the
    // harness should cost little beside the reader.
    const std::filesystem::path native(QFile::encodeName(root).toStdString());
    std::error_code error;
    std::filesystem::remove_all(native, error);
    if (!std::filesystem::create_directory(native, error))
        fail("cannot make the run directory");
    Random::instance().seed(1);
    return RunDir(root);
}

bool put(const RunDir &runDir, const QByteArray &relative, const QByteArray &content)
{
    const QString path = runDir.path(relative);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
           && file.write(content) == content.size();
}

QList<QByteArray> parts(const QByteArray &input, char separator, int max)
{
    QList<QByteArray> result;
    qsizetype from = 0;
    while (int(result.size()) < max - 1) {
        const qsizetype at = input.indexOf(separator, from);
        if (at < 0)
            break;
        result.append(input.mid(from, at - from));
        from = at + 1;
    }
    result.append(input.mid(from));
    return result;
}

int layOut(const RunDir &runDir, const QList<QByteArray> &files, int maxFiles)
{
    int written = 0;
    for (const QByteArray &file : files) {
        if (written >= maxFiles)
            break;
        const qsizetype lineFeed = file.indexOf('\n');
        if (lineFeed < 0)
            continue;
        const QByteArray relative = file.first(lineFeed);
        // The parts as the file system will see them: decoded, both
        // separators mapped, so a trail byte 0x5C is no separator.
        const QStringList names = decode(relative).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
        bool safe = names.size() >= 2 && names.constFirst().isEmpty();
        for (qsizetype i = 1; safe && i < names.size(); ++i) {
            const QString &name = names.at(i);
            safe = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
                   && !name.contains(QChar(0));
        }
        if (safe && put(runDir, relative, file.sliced(lineFeed + 1)))
            ++written;
    }
    return written;
}

void fail(const char *what)
{
    std::fprintf(stderr, "property failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

} // namespace wensi::fuzz
