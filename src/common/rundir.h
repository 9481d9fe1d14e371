#pragma once

#include "gbk.h"

#include <QString>

namespace wensi {

// The folder that holds the program and every data file below it. Tests
// inject a temporary folder; the program uses its own folder. Nothing is
// ever resolved against the current working directory.
class RunDir
{
public:
    explicit RunDir(QString root);
    static RunDir ofApplication();

    // The root without a trailing separator.
    QString root() const { return m_root; }

    // The file-system path of a data path: the root followed by a relative
    // GBK path that begins with "\" or "/". Both separators are mapped after
    // decoding, so a trail byte 0x5C inside a character is never taken for
    // one.
    QString path(const Gbk &relative) const;

    // The root as the GBK text that the system shows and stores.
    Gbk rootGbk() const;

private:
    QString m_root;
};

// A full path given as GBK text (a stored setting, a label): decoded, with
// "\" mapped to "/".
QString nativePath(const Gbk &fullPath);

// The GBK form of a file-system path, as shown to the author.
Gbk gbkPath(const QString &path);

} // namespace wensi
