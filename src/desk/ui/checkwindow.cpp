/*
 * Checks the chapter in the editor for publishing problems and shows the findings as a clickable
 * list. Each check keeps the text it read in m_checked and puts a finding's place on its list
 * item; a click turns that place into an editor selection as long as the editor still holds the
 * same text. A changed setting is written to the settings file before the new check, which takes
 * its options from the run directory and not from the boxes. Mending ends in a new check too, so
 * the list, summary and button follow the editor.
 */
#include "checkwindow.h"

#include "desk/checksettings.h"
#include "desk/publishcheck.h"

#include "common/gbktext.h"
#include "common/ui/editorops.h"
#include "common/ui/workbench.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace wensi::desk {

namespace {

// Both roles hold byte counts in m_checked, not editor positions, so selectFinding() has to
// convert them.
constexpr int kOffsetRole = Qt::UserRole;
constexpr int kLengthRole = Qt::UserRole + 1;

// Puts the caret back near where it was after the whole text was replaced.
void keepCaret(QTextEdit *editor, int caret)
{
    QTextCursor cursor(editor->document());
    // characterCount() includes the document's final paragraph separator, so the last valid
    // position is one less: caret 120 in a text cut to a count of 101 lands on 100. QTextCursor
    // refuses a position past the end, which would leave the new cursor at 0.
    cursor.setPosition(qMin(caret, editor->document()->characterCount() - 1));
    editor->setTextCursor(cursor);
}

} // namespace

void CheckWindow::keyPressEvent(QKeyEvent *event)
{
    // A plain QWidget, unlike QDialog, does not close on Escape by itself.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

CheckWindow::CheckWindow(Workbench &workbench)
    : QWidget(workbench.mainWindow(), Qt::Tool)
    , m_workbench(workbench)
{
    setObjectName(QStringLiteral("发布前检查窗口"));
    setWindowTitle(QStringLiteral("发布前检查"));
    resize(460, 520);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("检查摘要标签"));
    m_summary->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("检查结果列表"));
    m_recheck = new QPushButton(QStringLiteral("重新检查"), this);
    m_recheck->setObjectName(QStringLiteral("重新检查按钮"));
    m_fix = new QPushButton(QStringLiteral("全部修正"), this);
    m_fix->setObjectName(QStringLiteral("全部修正按钮"));
    m_fix->setToolTip(QStringLiteral("修正半角标点、段首缩进和多余的空行，可一次撤销"));

    const CheckSettings settings = readCheckSettings(workbench.runDir());
    m_indentCount = new QSpinBox(this);
    m_indentCount->setObjectName(QStringLiteral("缩进字数框"));
    m_indentCount->setRange(0, 16);
    m_indentCount->setValue(settings.indent.count);
    m_indentKind = new QComboBox(this);
    m_indentKind->setObjectName(QStringLiteral("缩进字符框"));
    // The order matters: saveSettings() reads index 0 as full-width and the other as half-width.
    m_indentKind->addItems({QStringLiteral("全角空格"), QStringLiteral("半角空格")});
    m_indentKind->setCurrentIndex(settings.indent.fullWidth ? 0 : 1);
    m_limit = new QSpinBox(this);
    m_limit->setObjectName(QStringLiteral("段落上限框"));
    m_limit->setRange(0, 1000000);
    // The special text stands in for the minimum, 0, which means no limit to check().
    m_limit->setSpecialValueText(QStringLiteral("不限"));
    m_limit->setValue(int(qMin(settings.longParagraph, qsizetype(1000000))));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("段首缩进"), this), 0, 0);
    grid->addWidget(m_indentCount, 0, 1);
    grid->addWidget(m_indentKind, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("段落字数上限"), this), 1, 0);
    grid->addWidget(m_limit, 1, 1, 1, 2);
    grid->addWidget(m_summary, 2, 0, 1, 3);
    grid->addWidget(m_list, 3, 0, 1, 3);
    grid->addWidget(m_recheck, 4, 1);
    grid->addWidget(m_fix, 4, 2);
    grid->setColumnStretch(2, 1);

    connect(m_recheck, &QPushButton::clicked, this, &CheckWindow::runCheck);
    connect(m_fix, &QPushButton::clicked, this, &CheckWindow::fixAll);
    connect(m_list, &QListWidget::itemClicked, this, &CheckWindow::selectFinding);
    connect(m_list, &QListWidget::itemActivated, this, &CheckWindow::selectFinding);
    // Connected only after the boxes are filled; otherwise loading the settings would already call
    // saveSettings() and write them back.
    connect(m_indentCount, &QSpinBox::valueChanged, this, &CheckWindow::saveSettings);
    connect(m_indentKind, &QComboBox::currentIndexChanged, this, &CheckWindow::saveSettings);
    connect(m_limit, &QSpinBox::valueChanged, this, &CheckWindow::saveSettings);
}

void CheckWindow::saveSettings()
{
    const CheckSettings settings{IndentSetting{m_indentCount->value(), m_indentKind->currentIndex() == 0},
                                 m_limit->value()};
    writeCheckSettings(m_workbench.runDir(), settings);
    // m_checked is null until the first check, so a change made before that is saved without
    // starting one.
    if (!m_checked.isNull())
        runCheck();
}

void CheckWindow::runCheck()
{
    m_checked = editorops::text(m_workbench.editor());
    // The word list is read each time: the author may have edited it.
    const QList<Finding> findings = check(m_checked, loadCheckOptions(m_workbench.runDir()));
    m_list->clear();
    qsizetype mechanical = 0;
    for (const Finding &f : findings) {
        auto *item = new QListWidgetItem(
            QStringLiteral("第%1行第%2字：%3").arg(f.line).arg(f.column).arg(describe(f, m_checked)), m_list);
        item->setData(kOffsetRole, f.offset);
        item->setData(kLengthRole, f.length);
        if (isMechanical(f.kind))
            ++mechanical;
    }
    if (findings.isEmpty())
        m_summary->setText(QStringLiteral("未发现问题。"));
    else
        m_summary->setText(QStringLiteral("共发现%1处，其中%2处可由“全部修正”修正。").arg(findings.size()).arg(mechanical));
    m_fix->setEnabled(mechanical > 0);
}

void CheckWindow::fixAll()
{
    QTextEdit *editor = m_workbench.editor();
    const Gbk text = editorops::text(editor);
    // Works on the text as it is now, not on m_checked, so edits made since the last check are
    // kept and mended as well.
    const Gbk fixed = fixMechanical(text, loadCheckOptions(m_workbench.runDir()));
    if (fixed != text) {
        const int caret = editor->textCursor().position();
        editorops::replaceText(editor, fixed);
        keepCaret(editor, caret);
    }
    runCheck();
}

void CheckWindow::selectFinding(QListWidgetItem *item)
{
    if (!item)
        return;
    QTextEdit *editor = m_workbench.editor();
    // The places belong to the text that was checked; after an edit they
    // may point anywhere, so the chapter is checked again instead.
    if (editorops::text(editor) != m_checked) {
        // This deletes the list's items, the clicked one among them, so item must not be used
        // afterwards. It also sets the summary, which is why the notice is put in front only after
        // the call.
        runCheck();
        m_summary->setText(QStringLiteral("文本已改动，已重新检查。") + m_summary->text());
        return;
    }
    const qsizetype offset = item->data(kOffsetRole).toLongLong();
    const qsizetype length = item->data(kLengthRole).toLongLong();
    QTextCursor cursor(editor->document());
    // A full-width space is two bytes in GBK but one position in the document: a finding at byte
    // 4, after an indent of two such spaces on the first line, starts at position 2.
    cursor.setPosition(int(text::editorPosOf(m_checked, offset)));
    cursor.setPosition(int(text::editorPosOf(m_checked, offset + length)), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    editor->setFocus();
}

} // namespace wensi::desk
