#include "documentcontroller.h"

#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/activework.h"
#include "common/ui/seams/documentchrome.h"
#include "common/ui/seams/picturedroptarget.h"
#include "common/ui/seams/statusfields.h"
#include "common/ui/workbench.h"
#include "textprinter.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTextEdit>

#include <utility>

namespace wensi::document {

namespace {

const QString kFilter = QStringLiteral("文本文件(*.txt)");

} // namespace

DocumentController::DocumentController(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_editor(workbench.editor())
    , m_state(initialState(workbench.runDir()))
    , m_mirror(TextMirror::of(m_editor->document()))
{
    setMonitorDriven(false);
    // Before any watcher: each edit is told apart as writing or not first.
    if (m_mirror)
        connect(m_mirror, &TextMirror::edited, this, &DocumentController::classifyEdit);
    connect(&m_writer, &TextWriter::finished, this, &DocumentController::takeAutoSaveResults, Qt::QueuedConnection);
    workbench.provide<CurrentDocument>(this);
    workbench.provide<ChangeSaving>(this);
    workbench.provide<TextEdits>(this);
    workbench.provide<ChapterSaves>(this);
    workbench.provide<OpenChapter>(this);
}

void DocumentController::watchEdits(QObject *context, Watcher watcher)
{
    if (!m_mirror)
        return;
    // The mirror lives as long as the editor's document, which may outlast
    // this controller.
    connect(m_mirror, &TextMirror::edited, context,
            [self = QPointer(this), watcher = std::move(watcher)](QStringView went, QStringView came) {
                if (self && !self->m_quietEdit)
                    watcher(went, came);
            });
}

void DocumentController::classifyEdit(QStringView went, QStringView came)
{
    m_quietEdit = m_loading;
    if (m_loading)
        return;
    if (editorops::isRewriting(m_editor->document())) {
        m_quietEdit = true;
        if (m_rewrites.size() >= kRememberedRewrites)
            m_rewrites.removeFirst();
        m_rewrites.append(Rewrite{went.size(), came.size(), qHash(went), qHash(came)});
        return;
    }
    // The undo of a rewrite brings back the text it took, and its redo
    // does it again: the same two texts, one way or the other.
    for (const Rewrite &rewrite : m_rewrites) {
        if (went.size() == rewrite.cameSize && came.size() == rewrite.wentSize && qHash(went) == rewrite.cameHash
            && qHash(came) == rewrite.wentHash) {
            m_quietEdit = true;
            return;
        }
        if (went.size() == rewrite.wentSize && came.size() == rewrite.cameSize && qHash(went) == rewrite.wentHash
            && qHash(came) == rewrite.cameHash) {
            m_quietEdit = true;
            return;
        }
    }
}

void DocumentController::watchSaves(QObject *context, std::function<void()> saved)
{
    connect(this, &DocumentController::chapterSaved, context, std::move(saved));
}

void DocumentController::setMonitorDriven(bool driven)
{
    disconnect(m_onTextChange);
    if (!driven)
        m_onTextChange = connect(m_editor, &QTextEdit::textChanged, this, &DocumentController::textChanged);
}

DocumentController::~DocumentController() = default;

bool DocumentController::askToSave()
{
    settleAutoSaves();
    if (!m_editor->document()->isModified())
        return false;
    const Answer answer = m_workbench.dialogs().question(QStringLiteral("询问"), QStringLiteral("文件已经被修改，是否保存？"),
                                                         {Answer::Yes, Answer::No, Answer::Cancel});
    switch (answer) {
    case Answer::No: return false;
    case Answer::Yes:
        // The operation that asked is not carried out: the author repeats
        // it and, the text being saved, is not asked again. A save that
        // failed has said so, and the text stays.
        if (save(false))
            m_workbench.setDescription(savedByQuestionMessage());
        return true;
    default: return true;
    }
}

void DocumentController::newDocument()
{
    if (askToSave())
        return;
    setEditorText(Gbk(), lineends::Style::CrLf);
    m_state.lineEnd = lineends::Style::CrLf;
    m_state.encoding = encoding::Encoding();
    becomeNewText();
}

void DocumentController::becomeNewText()
{
    m_state.name = QStringLiteral("未命名文本.txt");
    setNameLabel(m_state.name);
    setTitle(titleAfterNew());
    if (m_state.mode == SaveMode::File)
        m_state.path = temporaryTextPath(m_workbench.runDir());
    // A new text has no file of its own yet: its first Save keeps whatever
    // text the target holds, and in works mode it goes into the activated
    // work.
    m_state.ownFile.clear();
    m_state.chapterFile.clear();
    m_state.chapterWork.clear();
    m_loadedPath.clear();
    ++m_generation;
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
    openChosen(*path);
}

void DocumentController::openNamed(const QString &path)
{
    if (askToSave())
        return;
    openChosen(path);
}

void DocumentController::openChosen(const QString &path)
{
    if (load(path)) {
        m_state.name = fileName(path);
        m_state.mode = SaveMode::File;
    }
}

bool DocumentController::save(bool fromCommand)
{
    // An automatic save still on its way holds older text: it goes first.
    settleAutoSaves();
    const QString target = saveTarget(m_state, worksFolder());
    const QByteArray content = fileContent();
    const bool written = keepEarlierTextOf(target, content) && writeText(target, content);
    if (written) {
        m_state.ownFile = target;
        setTitle(savedTitle(m_state));
        m_editor->document()->setModified(false);
        m_autoSaveFailing = false;
        if (fromCommand)
            setSaveButtonShown(false);
        emit chapterSaved();
    } else {
        // A failed save must not look like one that worked: the button
        // stays, the title and flag stay as they were.
        setSaveButtonShown(true);
        reportSaveFailure(target);
    }
    return written;
}

void DocumentController::saveAs()
{
    const std::optional<QString> path =
        m_workbench.dialogs().saveFileName(QStringLiteral("请输入欲另存到的文本文件名："), kFilter, QString());
    if (!path)
        return;
    settleAutoSaves();
    const QString before = chapterPath();
    // A chapter that came in UTF-8 or UTF-16 stays in it under its new name.
    const bool written = writeText(*path, fileContent());
    if (written) {
        m_state.ownFile = *path;
        m_editor->document()->setModified(false);
        setTitle(titleAfterLoadOrSave(*path));
    } else {
        m_workbench.dialogs().error(QStringLiteral("错误"), QStringLiteral("保存文件失败！"));
    }
    m_state.mode = SaveMode::File;
    m_state.path = *path;
    m_state.chapterFile.clear();
    m_state.chapterWork.clear();
    m_loadedPath.clear();
    ++m_generation;
    setNameLabel(fileName(*path));
    if (written)
        emit chapterSaved();
    if (written && before != *path)
        emit chapterRenamed(before, *path);
}

void DocumentController::print()
{
    // Without a printer the job does not start.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return;
    QPrinter printer(info);
    // Paragraph ends and the CR and LF bytes kept in the text all end a line
    // on paper.
    printText(decode(editorops::text(m_editor)), m_editor->font(), printer);
}

bool DocumentController::load(const QString &path)
{
    // Read first, so that the editor changes once: a load leaves one backup,
    // of the text as loaded.
    const ReadResult file = readText(path);
    if (!file.content) {
        setEditorText(Gbk(), m_state.lineEnd);
        // The editor no longer holds the text of the document it showed:
        // it is a new text now, so that no Save puts what is typed next
        // into that file.
        becomeNewText();
        m_workbench.dialogs().error(QStringLiteral("错误"), openFailedMessage(file.error));
        m_state.changedSinceLoad = false;
        return false;
    }
    const encoding::Text read = encoding::readText(*file.content);
    const lineends::Style style = lineends::detect(read.text);
    setEditorText(read.text, style);
    m_state.lineEnd = style;
    m_state.encoding = read.encoding;
    showEncodingRead(read.encoding);
    m_state.path = path;
    m_state.ownFile = path;
    m_state.chapterFile.clear();
    m_state.chapterWork.clear();
    m_loadedPath = path;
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
    // The chapter just loaded is saved back to its own file, in the work it
    // came from, even after another work is activated.
    m_state.chapterFile = std::exchange(m_loadedPath, QString());
    const auto *work = m_workbench.service<ActiveWork>();
    m_state.chapterWork = m_state.chapterFile.isEmpty() || !work ? Gbk() : work->name();
    ++m_generation;
}

void DocumentController::setFileMode()
{
    m_state.mode = SaveMode::File;
    m_state.chapterFile.clear();
    m_state.chapterWork.clear();
    ++m_generation;
}

QString DocumentController::work() const
{
    if (m_state.mode != SaveMode::Works)
        return QString();
    if (!m_state.chapterFile.isEmpty())
        return decode(m_state.chapterWork);
    const auto *work = m_workbench.service<ActiveWork>();
    return work && !work->folder().isEmpty() ? decode(work->name()) : QString();
}

bool DocumentController::keepEarlierTextOf(const QString &target, const QByteArray &content)
{
    if (target.isEmpty() || target == m_state.ownFile)
        return true;
    const std::optional<QString> kept = keepEarlierText(target, content, QDateTime::currentDateTime());
    if (!kept)
        return false;
    if (!kept->isEmpty())
        m_workbench.setDescription(keptEarlierMessage(*kept));
    return true;
}

void DocumentController::setDocumentName(const QString &name)
{
    m_state.name = name;
    ++m_generation;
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
    m_autoSaveFailing = false;
}

void DocumentController::textChanged()
{
    if (m_loading)
        return;
    ++m_generation;
    m_state.changedSinceLoad = true;
    setSaveButtonShown(true);
    if (autoSave())
        submitAutoSave();
}

void DocumentController::submitAutoSave()
{
    TextWriter::Job job;
    job.kind = TextWriter::Kind::Save;
    job.path = saveTarget(m_state, worksFolder());
    if (job.path != m_state.ownFile && !job.path.isEmpty()) {
        // The first automatic save of a new text: whatever the target holds
        // is kept first (once; a rename, not a copy).
        settleAutoSaves();
        if (!keepEarlierTextOf(job.path, fileContent())) {
            reportSaveFailure(job.path);
            setAutoSave(false);
            return;
        }
        m_state.ownFile = job.path;
    }
    job.text = m_mirror ? m_mirror->chunks() : QList<QString>{m_editor->document()->toRawText()};
    job.style = m_state.lineEnd;
    job.encoding = m_state.encoding;
    job.tag = m_generation;
    m_autoSaveTitles.insert(m_generation, savedTitle(m_state));
    m_writer.submit(std::move(job));
}

void DocumentController::settleAutoSaves()
{
    m_writer.flush();
    takeAutoSaveResults();
}

void DocumentController::takeAutoSaveResults()
{
    for (const TextWriter::Result &result : m_writer.takeResults()) {
        if (result.kind == TextWriter::Kind::Check) {
            // The copy had gone out of step: it starts again from the
            // editor's text as it is now.
            if (result.outcome == TextWriter::Outcome::Failed && m_mirror)
                m_mirror->verify(m_editor->document()->toRawText());
            continue;
        }
        const QString title = m_autoSaveTitles.take(result.tag);
        switch (result.outcome) {
        case TextWriter::Outcome::Overtaken: break;
        case TextWriter::Outcome::Written:
            m_autoSaveFailing = false;
            // Text typed after the snapshot is not on disk yet.
            if (result.tag == m_generation) {
                m_editor->document()->setModified(false);
                setTitle(title);
            }
            break;
        case TextWriter::Outcome::Failed:
            // Typing goes on while saving fails: one message box for a row of
            // failures, the status bar for each.
            if (std::exchange(m_autoSaveFailing, true))
                m_workbench.setDescription(QStringLiteral("保存失败，文本没有写入：") + result.path);
            else
                reportSaveFailure(result.path);
            break;
        }
    }
}

void DocumentController::reportSaveFailure(const QString &target)
{
    m_workbench.setDescription(QStringLiteral("保存失败，文本没有写入：") + target);
    m_workbench.dialogs().error(QStringLiteral("错误"), saveFailedMessage(target));
}

QByteArray DocumentController::fileContent()
{
    const QString raw = m_editor->document()->toRawText();
    // The copy the automatic save and the backups write from is checked
    // against the whole text while it is at hand anyway, on the writer's
    // thread: the save does not wait for the comparison.
    if (m_mirror) {
        TextWriter::Job check;
        check.kind = TextWriter::Kind::Check;
        check.text = m_mirror->chunks();
        check.reference = raw;
        m_writer.submit(std::move(check));
    }
    return fileBytes(raw, m_state.lineEnd, m_state.encoding);
}

void DocumentController::showEncodingRead(encoding::Encoding encoding)
{
    if (encoding.kind != encoding::Kind::Gbk) {
        m_workbench.setDescription(encodingReadMessage(encoding));
        return;
    }
    // A GBK file says nothing, but must not leave the word of the file
    // before it standing.
    const auto *status = m_workbench.service<StatusFields>();
    if (status && isEncodingReadMessage(status->field(StatusField::Description)))
        m_workbench.setDescription(QString());
}

void DocumentController::showCurrentLine()
{
    const int line = m_editor->textCursor().blockNumber() + 1;
    if (auto *status = m_workbench.service<StatusFields>())
        status->setField(StatusField::CurrentLine, QString::number(line));
}

void DocumentController::setEditorText(const Gbk &text, lineends::Style style)
{
    // Replacing the text is no edit by the author.
    m_loading = true;
    ++m_generation;
    m_editor->setPlainText(lineends::toEditor(text, style));
    m_editor->document()->setModified(false);
    // The undo history went with the text.
    m_rewrites.clear();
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

QString DocumentController::chapterPath() const
{
    return saveTarget(m_state, worksFolder());
}

void DocumentController::watchRenames(QObject *context, std::function<void(const QString &, const QString &)> renamed)
{
    connect(this, &DocumentController::chapterRenamed, context, std::move(renamed));
}

Gbk DocumentController::worksFolder() const
{
    const auto *work = m_workbench.service<ActiveWork>();
    return work ? work->folder() : Gbk();
}

} // namespace wensi::document
