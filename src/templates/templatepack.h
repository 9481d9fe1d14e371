#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <QList>

// Template packs: folders below "\moban\m\", each holding templates
// (".txt"), the list folders of its tags and variables, block files and a
// settings table. Every path here is a data path relative to the run
// directory.
namespace wensi::templates {

inline const Gbk kPacksFolder = QByteArrayLiteral("\\moban\\m\\");

// A pack name is a folder name: not empty, no separator, not "." or "..".
// Names arrive from the cloud list, so anything else names no pack.
bool isPackName(const Gbk &pack);

// "\moban\m\" + pack + "\" and its sub-folders, each ending with "\".
Gbk packFolder(const Gbk &pack);
Gbk tagListFolder(const Gbk &pack);   // and\   values of &...-& tags
Gbk causeFolder(const Gbk &pack);     // cause\ values of variable tags
Gbk resultsFolder(const Gbk &pack);   // results\ values of references
Gbk blockFolder(const Gbk &pack);     // kuai\  block files

// The packs present, in file-name order.
QList<Gbk> packNames(const RunDir &runDir);

// The template names of a pack (its ".txt" files without the extension),
// in file-name order; only files directly in the pack folder.
QList<Gbk> templateNames(const RunDir &runDir, const Gbk &pack);

// The text of a template; empty when it is missing or the names are not
// safe.
Gbk templateText(const RunDir &runDir, const Gbk &pack, const Gbk &name);

// The text of a template after the category expansion of its pack, drawn
// afresh on every call.
Gbk loadTemplate(const RunDir &runDir, const Gbk &pack, const Gbk &name, bool categorySameOrder, int depth);

} // namespace wensi::templates
