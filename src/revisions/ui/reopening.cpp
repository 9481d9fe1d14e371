#include "reopening.h"

#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/chaptersaves.h"
#include "common/ui/seams/currentdocument.h"
#include "common/ui/seams/openchapter.h"
#include "common/ui/seams/workswitch.h"
#include "common/ui/workbench.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace wensi::revisions {

namespace {

// The new text every start and every New in file mode write to: nothing to
// reopen.
const Gbk kTemporaryText = QByteArrayLiteral("\\\xC1\xD9\xCA\xB1\xCE\xC4\xBC\xFE\xB4\xE6\xB4\xA2\xCE\xBB\\\xC1\xD9\xCA\xB1\xCE\xC4\xB1\xBE.txt"); // \临时文件存储位\临时文本.txt

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

const QList<QString> &Reopening::panelButtons()
{
    static const QList<QString> buttons = {QStringLiteral("字段"), QStringLiteral("目录"), QStringLiteral("监控"),
                                           QStringLiteral("续写")};
    return buttons;
}

Reopening::Reopening(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
{
    if (auto *saves = workbench.service<ChapterSaves>())
        saves->watchSaves(this, [this] { keep(); });
    m_window = workbench.mainWindow();
    if (m_window)
        m_window->installEventFilter(this);
}

bool Reopening::restoresAtStart() const
{
    return revisions::restoresAtStart(m_workbench.runDir());
}

void Reopening::setRestoresAtStart(bool on)
{
    revisions::setRestoresAtStart(m_workbench.runDir(), on);
}

bool Reopening::eventFilter(QObject *watched, QEvent *event)
{
    // Taken when the main window is asked to close, while it still shows
    // everything: should the author go on working after the save question,
    // the next save or close keeps the state again.
    if (event->type() == QEvent::Close && watched == m_window)
        keep();
    return QObject::eventFilter(watched, event);
}

LastState Reopening::current() const
{
    LastState state;
    if (const auto *works = m_workbench.service<WorkSwitch>())
        state.work = works->activeWorkName();
    if (const auto *saves = m_workbench.service<ChapterSaves>())
        state.worksMode = saves->worksMode();
    if (const auto *chapter = m_workbench.service<OpenChapter>()) {
        // A chapter never written (New in works mode) has nothing to reopen.
        const QString path = chapter->chapterPath();
        if (QFileInfo(path).isFile() && QFileInfo(path) != QFileInfo(m_workbench.runDir().path(kTemporaryText)))
            state.chapter = gbkPath(path);
    }
    if (QTextEdit *editor = m_workbench.editor())
        state.caret = editor->textCursor().position();
    if (QWidget *window = m_workbench.mainWindow()) {
        state.maximised = window->isMaximized();
        state.window = state.maximised ? window->normalGeometry().size() : window->size();
    }
    for (const QString &button : panelButtons()) {
        const QAction *action = m_workbench.toolbarAction(button);
        if (action && action->isCheckable() && action->isChecked())
            state.panels.append(button);
    }
    if (const auto *auxiliary = m_workbench.service<AuxiliaryPanel>())
        state.auxiliaryPage = auxiliary->shownPage();
    return state;
}

void Reopening::keep()
{
    writeLastState(m_workbench.runDir(), current());
}

void Reopening::restore()
{
    if (!restoresAtStart())
        return;
    if (const std::optional<LastState> state = readLastState(m_workbench.runDir()))
        apply(*state);
}

void Reopening::apply(const LastState &state)
{
    if (QWidget *window = m_workbench.mainWindow()) {
        // Never larger than the screen the window is on now.
        const QScreen *screen = window->screen();
        const QSize room = screen ? screen->availableGeometry().size() : state.window;
        window->resize(state.window.boundedTo(room));
        if (state.maximised)
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
    for (const QString &button : panelButtons()) {
        QAction *action = m_workbench.toolbarAction(button);
        if (action && action->isCheckable())
            action->setChecked(state.panels.contains(button));
    }
    if (state.auxiliaryPage >= 0) {
        if (auto *auxiliary = m_workbench.service<AuxiliaryPanel>())
            auxiliary->showPage(state.auxiliaryPage);
    }

    auto *works = m_workbench.service<WorkSwitch>();
    const bool workKept = !state.work.isEmpty()
                          && QFileInfo(m_workbench.runDir().path("\\db\\mulu\\" + state.work + ".txt")).isFile();
    if (works && workKept)
        works->activateWork(state.work);

    if (state.chapter.isEmpty())
        return;
    const QString path = nativePath(state.chapter);
    auto *document = m_workbench.service<CurrentDocument>();
    if (!document)
        return;
    if (!QFileInfo(path).isFile()) {
        const QString note = QStringLiteral("上次打开的章节已不存在，已新建文本：") + decode(state.chapter);
        m_workbench.setDescription(note);
        // Said again once the window is up: the tip of the control under
        // the mouse takes the field as the window appears.
        QTimer::singleShot(1500, this, [this, note] { m_workbench.setDescription(note); });
        return;
    }
    if (!document->load(path))
        return;
    // Works mode only where a save would write the same file again.
    const auto *chapter = m_workbench.service<OpenChapter>();
    document->setWorksMode(fileNameOf(path));
    if (!state.worksMode || !chapter || QFileInfo(chapter->chapterPath()) != QFileInfo(path))
        document->setFileMode();
    if (QTextEdit *editor = m_workbench.editor()) {
        QTextCursor cursor(editor->document());
        cursor.setPosition(int(std::min<qsizetype>(state.caret, editor->document()->characterCount() - 1)));
        editor->setTextCursor(cursor);
        editor->ensureCursorVisible();
        // Typing goes on at the caret.
        editor->setFocus();
    }
}

} // namespace wensi::revisions
