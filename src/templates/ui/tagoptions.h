#pragma once

#include "common/gbk.h"
#include "common/ui/seams/fieldtagoptions.h"
#include "templates/tagpass.h"

#include <QObject>

class QWidget;

namespace wensi {
class Workbench;
}

namespace wensi::templates {

// The tag options on the auxiliary panel's "模板" page: the order mode
// buttons (group "标签选项"), the category options (group "#标签选项", the
// depth box 层级框1 and its stepping buttons 增加按钮 and 减少按钮) and the hidden working list 执行变量列表框.
// Offers the order mode and the working list to the field library as its
// FieldTagOptions.
class TagOptions : public QObject, public FieldTagOptions
{
    Q_OBJECT
public:
    TagOptions(Workbench &workbench, QObject *parent = nullptr);

    // The order mode as the generator reads it: all three buttons.
    static OrderMode generatorMode(const QWidget *scope);
    // The order mode as fields and quick replacement read it: 同序 or else
    // 无序.
    static OrderMode fieldMode(const QWidget *scope);
    // The category options: 分类同序选框 and the depth in 层级框1 (0 when
    // empty or not a number, at most kMaxCategoryDepth; a number beyond the
    // bounds is shown as the bound it counts as).
    static bool categorySameOrder(const QWidget *scope);
    static int categoryDepth(QWidget *scope);
    // Empties the working list and lists tags in it.
    static void showWorkingList(const QWidget *scope, const QList<Gbk> &tags);

    bool sameOrder() const override;
    void listTags(const QList<Gbk> &tags) override;

private:
    QWidget *m_page = nullptr;
};

} // namespace wensi::templates
