/*
 * Builds the controls for automatic layout and reads them into one set of options at the moment of
 * use. Two paths use these: the button lays out the whole text, and an event filter on the editor
 * adds to each plain Enter. Without its frame the panel has no controls, no connection and no
 * filter, and options() returns the defaults.
 */
#include "layoutpanel.h"

#include "common/ui/editorops.h"
#include "common/ui/workbench.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>


namespace wensi::document {

namespace {

QCheckBox *addCheck(QWidget *parent, const QString &name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QLineEdit *addBox(QWidget *parent, const QString &name, const QString &text)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setFixedWidth(28);
    return box;
}

} // namespace

LayoutPanel::LayoutPanel(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_editor(workbench.editor())
{
    QWidget *frame = workbench.frame(QStringLiteral("排版外形框"));
    if (!frame)
        return;
    m_indentOn = addCheck(frame, QStringLiteral("空格选择框"), QStringLiteral("空格"));
    m_indent = addBox(frame, QStringLiteral("自动排版_空格框"), QStringLiteral("0"));
    m_breaksOn = addCheck(frame, QStringLiteral("换行选择框"), QStringLiteral("换行"));
    m_breaks = addBox(frame, QStringLiteral("自动排版_换行框"), QStringLiteral("1"));
    m_separatorOn = addCheck(frame, QStringLiteral("分段框"), QStringLiteral("分段符"));
    m_separator = addBox(frame, QStringLiteral("排版框1"), QStringLiteral("，"));
    auto *button = new QPushButton(QStringLiteral("一键排版"), frame);
    button->setObjectName(QStringLiteral("一键排版按钮"));
    button->setFocusPolicy(Qt::NoFocus);

    auto *grid = new QGridLayout(frame);
    // The shell places and sizes the frame; the controls fit into it.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(2, 1, 2, 1);
    grid->setSpacing(1);
    grid->addWidget(m_indentOn, 0, 0);
    grid->addWidget(m_indent, 0, 1);
    grid->addWidget(m_breaksOn, 0, 2);
    grid->addWidget(m_breaks, 0, 3);
    grid->addWidget(m_separatorOn, 1, 0);
    grid->addWidget(m_separator, 1, 1);
    grid->addWidget(button, 1, 2, 1, 2);

    connect(button, &QPushButton::clicked, this, &LayoutPanel::layoutAll);
    m_editor->installEventFilter(this);
}

layout::Options LayoutPanel::options() const
{
    layout::Options o;
    // The constructor makes the controls together or not at all, so this one check covers the
    // pointers read below.
    if (!m_indentOn)
        return o;
    o.indentOn = m_indentOn->isChecked();
    o.indent = layout::countFromBox(m_indent->text());
    o.breaksOn = m_breaksOn->isChecked();
    o.breaks = layout::countFromBox(m_breaks->text());
    o.separatorOn = m_separatorOn->isChecked();
    o.separator = encode(m_separator->text());
    return o;
}

void LayoutPanel::layoutAll()
{
    const Gbk before = editorops::text(m_editor);
    const Gbk after = layout::layoutText(before, options());
    // A text that is already laid out is not written back to the editor.
    if (after != before)
        editorops::replaceText(m_editor, after);
}

bool LayoutPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false hands the event on to the editor, so a read-only editor handles Enter in its
    // own way.
    if (watched != m_editor || event->type() != QEvent::KeyPress || m_editor->isReadOnly())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Shift is not in this mask, so Shift+Enter is treated like Enter.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const Gbk inserted = layout::enterInsertion(options());
    // With nothing to add, the editor gets the key and makes its break itself.
    if (inserted.isEmpty())
        return false;
    // The Enter's own line break first, as the editor makes it; the chosen
    // line breaks and the indent follow, so the new paragraph starts after
    // them. Making the break here rather than passing the key on keeps
    // every other watcher of the editor seeing one Enter.
    QTextCursor cursor = m_editor->textCursor();
    cursor.insertBlock();
    // textCursor() gave a copy; setting it back puts the editor's cursor behind the new break,
    // where the insertion must land.
    m_editor->setTextCursor(cursor);
    editorops::insertThroughClipboard(m_editor, inserted);
    // The break is already made; passing the key on would add a second one.
    return true;
}

} // namespace wensi::document
