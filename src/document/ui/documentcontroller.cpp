#include "documentcontroller.h"

#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/activework.h"
#include "common/ui/seams/documentchrome.h"
#include "common/ui/seams/picturedroptarget.h"
#include "common/ui/seams/statusfields.h"
#include "common/ui/workbench.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace wensi::document {

namespace {

const QString kFilter = QStringLiteral("文本文件(*.txt)");

} // namespace

DocumentController::DocumentController(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_editor(workbench.editor())
    , m_state(initialState(workbench.runDir()))
{
    connect(m_editor, &QTextEdit::textChanged, this, &DocumentController::textChanged);
    workbench.provide<CurrentDocument>(this);
}

bool DocumentController::askToSave()
{
    if (!m_editor->document()->isModified())
        return false;
    const Answer answer = m_workbench.dialogs().question(QStringLiteral("询问"), QStringLiteral("文件已经被修改，是否保存？"),
                                                         {Answer::Yes, Answer::No, Answer::Cancel});
    switch (answer) {
    case Answer::No: return false;
    case Answer::Yes:
        // The operation that asked is not carried out: the author repeats
        // it and, the text being saved, is not asked again.
        save(false);
        return true;
    default: return true;
    }
}

void DocumentController::newDocument()
{
    if (askToSave())
        return;
    setEditorText(Gbk());
    m_state.name = QStringLiteral("未命名文本.txt");
    setNameLabel(m_state.name);
    setTitle(titleAfterNew());
    if (m_state.mode == SaveMode::File)
        m_state.path = temporaryTextPath(m_workbench.runDir());
}

void DocumentController::open()
{
    setAutoSave(false);
    if (askToSave())
        return;
    const std::optional<QString> path =
        m_workbench.dialogs().openFileName(QStringLiteral("请输入欲打开的文本文件名："), kFilter, QString());
    if (!path)
        return;
    if (load(*path)) {
        m_state.name = fileName(*path);
        m_state.mode = SaveMode::File;
    }
}

bool DocumentController::save(bool fromCommand)
{
    const QString target = saveTarget(m_state, worksFolder());
    const bool written = writeText(target, encodeLines(m_editor->document()->toRawText()));
    if (written) {
        setTitle(savedTitle(m_state));
        m_editor->document()->setModified(false);
        if (fromCommand)
            setSaveButtonShown(false);
    } else {
        // A failed save must not look like one that worked: the button
        // stays and the status bar says so; title and flag stay as they were.
        setSaveButtonShown(true);
        m_workbench.setDescription(QStringLiteral("保存失败，文本没有写入：") + target);
    }
    return written;
}

void DocumentController::saveAs()
{
    const std::optional<QString> path =
        m_workbench.dialogs().saveFileName(QStringLiteral("请输入欲另存到的文本文件名："), kFilter, QString());
    if (!path)
        return;
    if (writeText(*path, encodeLines(m_editor->document()->toRawText()))) {
        m_editor->document()->setModified(false);
        setTitle(titleAfterLoadOrSave(*path));
    } else {
        m_workbench.dialogs().error(QStringLiteral("错误"), QStringLiteral("保存文件失败！"));
    }
    m_state.mode = SaveMode::File;
    m_state.path = *path;
    setNameLabel(fileName(*path));
}

void DocumentController::print()
{
    // Without a printer the job does not start.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return;
    QPrinter printer(info);
    QTextDocument plain;
    plain.setPlainText(m_editor->toPlainText());
    plain.print(&printer);
}

bool DocumentController::load(const QString &path)
{
    setEditorText(Gbk());
    const std::optional<Gbk> content = readText(path);
    if (!content) {
        m_workbench.dialogs().error(QStringLiteral("错误"), QStringLiteral("打开文件失败！"));
        m_state.changedSinceLoad = false;
        return false;
    }
    setEditorText(*content);
    m_state.path = path;
    setTitle(titleAfterLoadOrSave(path));
    setNameLabel(fileName(path));
    m_state.changedSinceLoad = false;
    return true;
}

void DocumentController::openDropped(const QString &path)
{
    if (isDroppedText(path)) {
        if (askToSave())
            return;
        if (load(path))
            m_state.name = fileName(path);
    } else if (isDroppedPicture(path)) {
        if (auto *target = m_workbench.service<PictureDropTarget>())
            target->dropPicture(path);
    }
}

void DocumentController::setWorksMode(const QString &documentName)
{
    m_state.mode = SaveMode::Works;
    m_state.name = documentName;
}

void DocumentController::setFileMode()
{
    m_state.mode = SaveMode::File;
}

bool DocumentController::autoSave() const
{
    const auto *chrome = m_workbench.service<DocumentChrome>();
    return chrome && chrome->autoSave();
}

void DocumentController::setAutoSave(bool on)
{
    if (auto *chrome = m_workbench.service<DocumentChrome>())
        chrome->setAutoSave(on);
}

void DocumentController::textChanged()
{
    if (m_loading)
        return;
    m_state.changedSinceLoad = true;
    setSaveButtonShown(true);
    if (autoSave())
        save(false);
}

void DocumentController::showCurrentLine()
{
    const int line = m_editor->textCursor().blockNumber() + 1;
    if (auto *status = m_workbench.service<StatusFields>())
        status->setField(StatusField::CurrentLine, QString::number(line));
}

void DocumentController::setEditorText(const Gbk &text)
{
    // Replacing the text is no edit by the author.
    m_loading = true;
    m_editor->setPlainText(editorops::toEditorText(text));
    m_editor->document()->setModified(false);
    m_loading = false;
}

void DocumentController::setNameLabel(const QString &name)
{
    if (auto *chrome = m_workbench.service<DocumentChrome>())
        chrome->setNameLabel(nameLabel(name));
}

void DocumentController::setSaveButtonShown(bool shown)
{
    if (auto *chrome = m_workbench.service<DocumentChrome>())
        chrome->setSaveButtonShown(shown);
}

void DocumentController::setTitle(const QString &title)
{
    m_workbench.mainWindow()->setWindowTitle(title);
}

Gbk DocumentController::worksFolder() const
{
    const auto *work = m_workbench.service<ActiveWork>();
    return work ? work->folder() : Gbk();
}

} // namespace wensi::document
