#pragma once

#include "desk/chineseconversion.h"

#include <QObject>

#include <map>

class QMenu;

namespace wensi {
class Workbench;
}

namespace wensi::desk {

// The submenu 繁简转换 of 写作: each profile converts the selection, or the
// whole chapter when nothing is selected, as one undoable step.
class ConversionActions : public QObject
{
    Q_OBJECT
public:
    // profileFolder: where OpenCC's profiles are looked for; empty for the
    // library's own.
    ConversionActions(Workbench &workbench, QMenu *menu, const QString &profileFolder, QObject *parent = nullptr);

    void convert(Profile profile);

private:
    const Converter *converter(Profile profile);

    Workbench &m_workbench;
    QString m_profileFolder;
    // Loaded profiles, kept: loading reads the dictionaries.
    std::map<Profile, Converter> m_converters;
};

} // namespace wensi::desk
