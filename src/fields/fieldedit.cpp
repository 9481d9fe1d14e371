/*
 * Supplies the default caption for a new field and reads numbers typed as text.
 */
#include "fieldedit.h"

namespace wensi::fields {

Gbk newFieldCaption(const TreeModel &tree, int parent, bool sameNameAllowed)
{
    const Gbk base = encode(QStringLiteral("新分组"));
    if (sameNameAllowed)
        return base;
    const QModelIndex parentIndex = tree.modelIndex(parent);
    int count = 0;
    const int rows = tree.rowCount(parentIndex);
    for (int row = 0; row < rows; ++row) {
        // Compares the beginning only, so the bare base counts too: children "新分组" and "新分组7" make
        // the next one "新分组3".
        if (tree.index(row, 0, parentIndex).data(TreeModel::CaptionRole).toByteArray().startsWith(base))
            ++count;
    }
    return base + Gbk::number(count + 1);
}

qint32 fieldNumber(const QString &text)
{
    bool ok = false;
    // A number beyond 32 bits fails the conversion as well.
    const qint32 value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace wensi::fields
