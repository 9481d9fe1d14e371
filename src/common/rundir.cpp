/*
 * Joins GBK data paths to a fixed root folder and converts full paths between GBK text and
 * QString.
 */
#include "rundir.h"

#include <QCoreApplication>
#include <QDir>

namespace wensi {

RunDir::RunDir(QString root)
    : m_root(std::move(root))
{
    // "/data//" becomes "/data", while a lone "/" stays.
    while (m_root.size() > 1 && m_root.endsWith(u'/'))
        m_root.chop(1);
}

RunDir RunDir::ofApplication()
{
    return RunDir(QCoreApplication::applicationDirPath());
}

QString RunDir::path(const Gbk &relative) const
{
    QString rel = decode(relative);
    rel.replace(u'\\', u'/');
    // An empty path gives the bare root, without a separator.
    if (!rel.isEmpty() && !rel.startsWith(u'/'))
        rel.prepend(u'/');
    return m_root + rel;
}

Gbk RunDir::rootGbk() const
{
    return encode(m_root);
}

QString nativePath(const Gbk &fullPath)
{
    QString path = decode(fullPath);
    path.replace(u'\\', u'/');
    return path;
}

Gbk gbkPath(const QString &path)
{
    return encode(QDir::fromNativeSeparators(path));
}

} // namespace wensi
