#pragma once

#include "common/gbk.h"
#include "common/rundir.h"
#include "fields/treecontent.h"

#include <QList>
#include <QString>

#include <optional>

// The field library on disk: the folder that holds the field groups (".z"
// files of tree content), its list of groups, loading and saving a group.
namespace wensi::fields {

// The built-in library folder below the run directory.
inline constexpr char kBuiltInFolder[] = "\\ziduan\\";
inline constexpr char kGroupExtension[] = "z";

// Where the group list comes from: the folder to list and the text for the
// path box (empty while the built-in folder is in use).
struct LibraryFolder
{
    QString folder;
    Gbk pathBoxText;
};

// From "资料路径" of section "界面" of "\配置.ini": "内置" or empty
// names the built-in folder.
LibraryFolder resolveLibraryFolder(const RunDir &runDir);

// The folder used for loading and saving, from the text of the path box:
// the built-in folder when it is empty. Ends with "/".
QString loadingFolder(const RunDir &runDir, const Gbk &pathBoxText);

// The base names of the groups in a folder, in the file system's order.
QList<Gbk> listGroups(const QString &folder);

// A group name names a file inside the library folder: it holds no "\" or
// "/" and is not "..". The empty name is allowed (the file ".z").
bool isValidGroupName(const Gbk &name);
// The file of a group, or nothing for a name that is not valid.
std::optional<QString> groupFile(const QString &folder, const Gbk &name);

// A missing or unreadable file loads as an empty tree.
QList<TreeRecord> loadGroup(const QString &file);
// Writes atomically; false when the file could not be written.
bool saveGroup(const QString &file, const QList<TreeRecord> &records);

// A path box text names a folder by a complete path without "..": anything
// else would resolve against wherever the program happens to run.
bool isValidLibraryFolder(const Gbk &pathBoxText);
// Stores the folder as "资料路径" ("内置" for the empty text) and creates it
// with its sub-folder "ziliao". False (and nothing changed) for a text that
// is not a valid library folder.
bool changeLibraryFolder(const RunDir &runDir, const Gbk &pathBoxText);

// Messages of the library.
QString invalidGroupNameText();
QString invalidLibraryFolderText();

} // namespace wensi::fields
