/*
 * Joins the paths of a template pack and reads its names and texts through them. The folder
 * functions join whatever they are given, so a caller that takes a name from outside has to check
 * it first, as templateNames and templateText do. loadTemplate feeds the text read by templateText
 * into categoryExpansion.
 */
#include "templatepack.h"

#include "tagpass.h"
#include "tagsources.h"

#include "common/files.h"
#include "common/listers.h"

namespace wensi::templates {

bool isPackName(const Gbk &pack)
{
    // isSafeName accepts the empty name, which would lead to the packs folder itself, so it is
    // ruled out here.
    return !pack.isEmpty() && isSafeName(pack);
}

Gbk packFolder(const Gbk &pack)
{
    return kPacksFolder + pack + '\\';
}

Gbk tagListFolder(const Gbk &pack)
{
    return packFolder(pack) + "and\\";
}

Gbk causeFolder(const Gbk &pack)
{
    return packFolder(pack) + "cause\\";
}

Gbk resultsFolder(const Gbk &pack)
{
    return packFolder(pack) + "results\\";
}

Gbk blockFolder(const Gbk &pack)
{
    return packFolder(pack) + "kuai\\";
}

QList<Gbk> packNames(const RunDir &runDir)
{
    return listers::folders(runDir.path(kPacksFolder));
}

QList<Gbk> templateNames(const RunDir &runDir, const Gbk &pack)
{
    if (!isPackName(pack))
        return {};
    return listers::files(runDir.path(packFolder(pack)), "txt");
}

Gbk templateText(const RunDir &runDir, const Gbk &pack, const Gbk &name)
{
    if (!isPackName(pack) || name.isEmpty() || !isSafeName(name))
        return {};
    return readFile(runDir.path(packFolder(pack) + name + ".txt")).value_or(Gbk());
}

Gbk loadTemplate(const RunDir &runDir, const Gbk &pack, const Gbk &name, bool categorySameOrder, int depth)
{
    CategoryOptions options;
    options.categoryFolder = categoryFolderOf(pack);
    options.sameOrder = categorySameOrder;
    options.depth = depth;
    // maxSize stays 0, so growth is measured from the template as read. If a level is stopped, the
    // text of the levels before it is returned without a sign of the stop.
    return categoryExpansion(runDir, templateText(runDir, pack, name), options);
}

} // namespace wensi::templates
