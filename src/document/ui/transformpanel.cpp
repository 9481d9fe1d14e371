/*
 * Fills a frame supplied by the workbench with a grid of push buttons, one for each row of a
 * constant table. A click takes the whole editor text as GBK, runs that row's transform on it and
 * puts the result back if it differs. No text is kept between clicks, so each transform starts
 * from what the editor holds at that moment.
 */
#include "transformpanel.h"

#include "common/ui/editorops.h"
#include "common/ui/workbench.h"
#include "document/transforms.h"

#include <QGridLayout>
#include <QPushButton>
#include <QTextEdit>

namespace wensi::document {

namespace {

struct Entry
{
    const char16_t *name;
    const char16_t *caption;
    Transform transform;
};

const Entry kButtons[] = {
    {u"清理空行按钮", u"清理空行", Transform::CleanLines},
    {u"清理空格按钮", u"清理空格", Transform::CleanSpaces},
    {u"到大写按钮", u"到大写", Transform::Upper},
    {u"到小写按钮", u"到小写", Transform::Lower},
    {u"到全角按钮", u"到全角", Transform::FullWidth},
    {u"到半角按钮", u"到半角", Transform::HalfWidth},
};

} // namespace

TransformPanel::TransformPanel(Workbench &workbench, QObject *parent)
    : QObject(parent)
{
    // Without the frame the object still exists, but has no buttons.
    QWidget *frame = workbench.frame(QStringLiteral("转换外形框"));
    if (!frame)
        return;
    auto *grid = new QGridLayout(frame);
    // The shell places and sizes the frame; the controls fit into it.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    int index = 0;
    for (const Entry &entry : kButtons) {
        auto *button = new QPushButton(QString::fromUtf16(entry.caption), frame);
        button->setObjectName(QString::fromUtf16(entry.name));
        // A click leaves the keyboard focus where it was, so typing can go on in the editor.
        button->setFocusPolicy(Qt::NoFocus);
        // Three buttons to a row: index 4 lands in row 1, column 1.
        grid->addWidget(button, index / 3, index % 3);
        ++index;
        QTextEdit *editor = workbench.editor();
        const Transform transform = entry.transform;
        connect(button, &QPushButton::clicked, this, [editor, transform] {
            const Gbk before = editorops::text(editor);
            const Gbk after = apply(transform, before);
            // A text the transform leaves alone is not replaced, which would add an undo step that
            // changes nothing.
            if (after != before)
                editorops::replaceText(editor, after);
        });
    }
}

} // namespace wensi::document
