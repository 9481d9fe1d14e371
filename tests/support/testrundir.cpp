#include "testrundir.h"

#include "common/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace wensi::test {

namespace {

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + u'/' + QDir(from).relativeFilePath(info.filePath());
        if (info.isDir())
            QDir().mkpath(target);
        else if (info.suffix() != u"" || !info.isExecutable())
            QFile::copy(info.filePath(), target);
    }
}

} // namespace

TestRunDir::TestRunDir(Content content)
{
    if (content == BundledData)
        copyTree(bundledTree(), m_dir.path());
}

QString TestRunDir::bundledTree()
{
    return QStringLiteral(WENSI_BUNDLED_TREE);
}

bool TestRunDir::put(const Gbk &relative, const QByteArray &content) const
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).path());
    return writeFileAtomically(file, content);
}

QByteArray TestRunDir::get(const Gbk &relative) const
{
    return readFile(path(relative)).value_or(QByteArray());
}

bool TestRunDir::makeFolder(const Gbk &relative) const
{
    return QDir().mkpath(path(relative));
}

} // namespace wensi::test
