#include "typingmonitor.h"

#include "charactertally.h"
#include "monitorpanel.h"
#include "taskbox.h"

#include "assist/monitorkeys.h"

#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/changesteps.h"
#include "common/ui/seams/statusfields.h"
#include "common/ui/seams/typingfollowers.h"
#include "common/ui/workbench.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace wensi::assist {

TypingMonitor::TypingMonitor(Workbench &workbench, MonitorPanel &panel, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_panel(panel)
    , m_editor(workbench.editor())
    , m_document(m_editor->document())
    , m_tally(new CharacterTally(m_document, this))
{
    connect(m_document, &QTextDocument::contentsChanged, this, &TypingMonitor::contentsChanged);
    m_editor->installEventFilter(this);
    // The backup and the automatic save become the last steps of the pass.
    if (auto *backup = workbench.service<ChangeBackup>())
        backup->setMonitorDriven(true);
    if (auto *saving = workbench.service<ChangeSaving>())
        saving->setMonitorDriven(true);
}

bool TypingMonitor::composing() const
{
    // An input method's pre-edit text lies in the caret's block layout and
    // is no text yet: the committed text runs the pass.
    const QTextBlock block = m_editor->textCursor().block();
    return block.isValid() && block.layout() && !block.layout()->preeditAreaText().isEmpty();
}

Gbk TypingMonitor::precedingText() const
{
    // While the whole text is replaced the editor's caret is briefly
    // nowhere (-1).
    const int caret = qBound(0, m_editor->textCursor().position(), m_document->characterCount() - 1);
    const int n = qMin(caret, kPrecedingPositions);
    // Character by character: a cursor would lay out the caret's line to
    // place itself.
    QString text(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        text[i] = m_document->characterAt(caret - n + i);
    // Half of a character outside the Basic Multilingual Plane is no text.
    if (!text.isEmpty() && text.front().isLowSurrogate())
        text.remove(0, 1);
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
    return editorops::fromEditorText(text);
}

void TypingMonitor::contentsChanged()
{
    if (m_inInputMethod) {
        m_changedByInputMethod = true;
        return;
    }
    if (!composing())
        runPass();
}

bool TypingMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor || event->type() != QEvent::InputMethod || m_inInputMethod)
        return QObject::eventFilter(watched, event);
    // An input-method event may commit text and start the next pre-edit in
    // one go, or only change or cancel the pre-edit: the committed text
    // runs one pass, a pre-edit alone none.
    const auto *method = static_cast<QInputMethodEvent *>(event);
    const bool commits = !method->commitString().isEmpty() || method->replacementLength() > 0;
    m_inInputMethod = true;
    m_changedByInputMethod = false;
    QCoreApplication::sendEvent(m_editor, event);
    m_inInputMethod = false;
    if (commits && m_changedByInputMethod)
        runPass();
    return true;
}

void TypingMonitor::runPass()
{
    const Gbk preceding = precedingText();
    if (auto *continuation = m_workbench.service<ContinuationFollower>())
        continuation->followTyping(preceding);
    m_panel.follow(preceding);
    auto *status = m_workbench.service<StatusFields>();
    if (status)
        status->setField(StatusField::Monitor, monitorField(lastCharacter(preceding)));
    if (auto *collection = m_workbench.service<CollectionFollower>())
        collection->followTyping(preceding);
    if (status) {
        status->setField(StatusField::LineCount, QString::number(m_document->blockCount()));
        status->setField(StatusField::CurrentLine, QString::number(m_editor->textCursor().blockNumber() + 1));
        countTaskDown();
        if (status->field(StatusField::CharacterCount) != u"关闭")
            status->setField(StatusField::CharacterCount, QString::number(m_tally->count()));
    }
    if (auto *backup = m_workbench.service<ChangeBackup>())
        backup->backUp();
    if (auto *saving = m_workbench.service<ChangeSaving>())
        saving->textChanged();
}

void TypingMonitor::countTaskDown()
{
    auto *status = m_workbench.service<StatusFields>();
    const std::optional<TaskStep> step = countDown(status->field(StatusField::Task));
    if (!step)
        return;
    status->setField(StatusField::Task, step->field);
    if (step->done)
        m_workbench.dialogs().information(QStringLiteral("信息："), QStringLiteral("任务完成！"));
}

void startTypingMonitor(Workbench &workbench, QObject *parent)
{
    auto *panel = new MonitorPanel(workbench, parent);
    new TaskBox(workbench, parent);
    new TypingMonitor(workbench, *panel, parent);
}

} // namespace wensi::assist
