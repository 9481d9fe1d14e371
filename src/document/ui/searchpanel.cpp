/*
 * Connects the search box, the replacement box and their buttons to the search functions. Each
 * action reads the whole editor text and the search box anew, so nothing is kept between two
 * searches except the editor's selection, which marks the last hit and is where the next search
 * starts. Hits come back as stretches that are used directly as document positions. Without its
 * frame the panel has no boxes, and its search text is empty.
 */
#include "searchpanel.h"

#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/workbench.h"
#include "document/search.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>

namespace wensi::document {

namespace {

QPushButton *addButton(QWidget *frame, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, frame);
    button->setObjectName(name);
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Puts the anchor at the start of the hit and the cursor at its end. A stretch with start 4 and
// length 2 selects 4 to 6, and the next search in either direction is given 4, the selection's
// start.
void select(QTextEdit *editor, const search::Stretch &stretch)
{
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(int(stretch.start));
    cursor.setPosition(int(stretch.start + stretch.length), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

} // namespace

SearchPanel::SearchPanel(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_editor(workbench.editor())
{
    QWidget *frame = workbench.frame(QStringLiteral("搜索外形框"));
    if (!frame)
        return;
    m_searchBox = new QTextEdit(frame);
    m_searchBox->setObjectName(QStringLiteral("查找框"));
    m_searchBox->setFont(QFont(QStringLiteral("宋体"), 9));
    // The box is a QTextEdit made to act as a single line: plain text only, no wrapping, no scroll
    // bars, a fixed height, and Enter swallowed by the event filter.
    m_searchBox->setAcceptRichText(false);
    m_searchBox->setLineWrapMode(QTextEdit::NoWrap);
    m_searchBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_searchBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_searchBox->setFixedHeight(20);
    m_searchBox->setContextMenuPolicy(Qt::CustomContextMenu);
    m_searchBox->installEventFilter(this);
    m_replaceBox = new QLineEdit(frame);
    m_replaceBox->setObjectName(QStringLiteral("替换框"));
    m_replaceBox->setFixedHeight(20);

    auto *grid = new QGridLayout(frame);
    // The shell places and sizes the frame; the controls fit into it.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    grid->addWidget(m_searchBox, 0, 0);
    grid->addWidget(m_replaceBox, 1, 0);
    QPushButton *up = addButton(frame, QStringLiteral("上查找按钮"), QStringLiteral("上查"));
    QPushButton *down = addButton(frame, QStringLiteral("下查找按钮"), QStringLiteral("下查"));
    QPushButton *count = addButton(frame, QStringLiteral("查次按钮"), QStringLiteral("查次"));
    QPushButton *replace = addButton(frame, QStringLiteral("替换按钮"), QStringLiteral("全文替换"));
    grid->addWidget(up, 0, 1);
    grid->addWidget(down, 0, 2);
    grid->addWidget(count, 1, 1);
    grid->addWidget(replace, 1, 2);
    grid->setColumnStretch(0, 1);

    connect(up, &QPushButton::clicked, this, &SearchPanel::findUp);
    connect(down, &QPushButton::clicked, this, &SearchPanel::findDown);
    connect(count, &QPushButton::clicked, this, &SearchPanel::count);
    connect(replace, &QPushButton::clicked, this, &SearchPanel::replaceAll);

    // The window's menu tree holds 查找框右键; without one the panel keeps
    // its own.
    const QString menuTitle = QStringLiteral("查找框右键");
    const QString pasteCaption = QStringLiteral("粘贴内容");
    m_menu = workbench.menu(menuTitle);
    if (!m_menu) {
        m_menu = new QMenu(menuTitle, frame);
        m_menu->setObjectName(menuTitle);
    }
    QAction *paste = nullptr;
    // An entry with this caption already in the menu is reused, so the menu does not show it
    // twice; if several match, the last one is connected.
    for (QAction *action : m_menu->actions()) {
        if (action->text() == pasteCaption)
            paste = action;
    }
    if (!paste)
        paste = m_menu->addAction(pasteCaption);
    connect(paste, &QAction::triggered, this, &SearchPanel::pasteIntoSearchBox);
    // For a scroll area such as QTextEdit the signal gives the point in viewport coordinates, so
    // the viewport has to map it to the screen.
    connect(m_searchBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->popup(m_searchBox->viewport()->mapToGlobal(at)); });
}

Gbk SearchPanel::searchText() const
{
    return m_searchBox ? editorops::fromEditorText(m_searchBox->toPlainText()) : Gbk();
}

void SearchPanel::setSearchText(const Gbk &text)
{
    if (m_searchBox)
        m_searchBox->setPlainText(editorops::toEditorText(text));
}

// Searches from the start of the selection, or from the cursor if nothing is selected. Without a
// hit the selection stays as it is and only the description changes.
void SearchPanel::findDown()
{
    const Gbk text = editorops::text(m_editor);
    if (const auto found = search::findDown(text, searchText(), m_editor->textCursor().selectionStart()))
        select(m_editor, *found);
    else
        m_workbench.setDescription(QStringLiteral("未找到"));
    // The focus goes to the editor with or without a hit, also when it was in the search box.
    m_editor->setFocus();
}

void SearchPanel::findUp()
{
    const int start = m_editor->textCursor().selectionStart();
    const Gbk text = editorops::text(m_editor);
    if (const auto found = search::findUp(text, searchText(), start)) {
        select(m_editor, *found);
    } else {
        // Unlike findDown, a failed search upwards drops the selection and leaves the cursor at
        // its start.
        QTextCursor cursor = m_editor->textCursor();
        cursor.setPosition(start);
        m_editor->setTextCursor(cursor);
        m_workbench.setDescription(QStringLiteral("未找到"));
    }
    m_editor->setFocus();
}

void SearchPanel::count()
{
    const Gbk needle = searchText();
    const qsizetype n = search::countBytewise(editorops::text(m_editor), needle);
    m_workbench.dialogs().information(QStringLiteral("信息："), search::countMessage(needle, n));
}

void SearchPanel::replaceAll()
{
    const Gbk before = editorops::text(m_editor);
    QString error;
    const auto after = search::replaceAllRegex(before, searchText(), encode(m_replaceBox->text()), &error);
    // No result means that the expression could not be used; the editor has not been touched by
    // then.
    if (!after) {
        m_workbench.dialogs().error(QStringLiteral("错误"),
                                    QStringLiteral("查找框里的正则表达式无效，文本未改动：") + error);
        return;
    }
    // If the replacement changes nothing, the editor's text is not written again.
    if (*after != before)
        editorops::replaceText(m_editor, *after);
}

void SearchPanel::pasteIntoSearchBox()
{
    QString text = QApplication::clipboard()->text();
    // Keeps pasted text on one line: "a\r\nb" becomes "a b", as the line feed turns into a space
    // and the carriage return goes. The insertion replaces whatever is selected in the box.
    text.replace(u'\n', u' ');
    text.remove(u'\r');
    m_searchBox->textCursor().insertText(text);
}

bool SearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // True stops the key here; other keys go on to the box.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace wensi::document
