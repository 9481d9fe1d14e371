/*
 * Carries the text of a field from the tree to the editor. A double click puts the caption into
 * m_content, may replace it by a drawn line and by the result of each tag pass, and finally
 * inserts whatever m_content holds through the clipboard. setContent is the one place where that
 * text changes, so the label and the contentChanged signal follow every stage. The tree may be
 * created later than this object, so the constructor looks for it at once and, if needed, once
 * more from the event loop.
 */
#include "insertfield.h"

#include "quickpanel.h"

#include "fields/treemodel.h"
#include "templates/tagpass.h"
#include "templates/tagsources.h"

#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/fieldannotations.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/seams/searchboxes.h"
#include "common/ui/workbench.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>

namespace wensi::fields {

namespace {

const QString kTreeName = QStringLiteral("字段树型框");
// These captions are also the state of the lock: insertField and toggleLock compare the button's
// text with them, so nothing else may change that text.
const QString kInsertCaption = QStringLiteral("插");
const QString kLockedCaption = QStringLiteral("锁");

} // namespace

FieldInsertion::FieldInsertion(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
{
    // Without the frame there is no button, and insertField then shows captions but inserts
    // nothing.
    if (QWidget *frame = workbench.frame(QStringLiteral("字段插入外形框"))) {
        m_lock = new QPushButton(kInsertCaption, frame);
        m_lock->setObjectName(QStringLiteral("插入锁定按钮"));
        m_lock->setGeometry(2, 270, 22, 22);
        workbench.addTip(m_lock, QStringLiteral("插：双击字段可进入文章区域！ 锁：无法插入文章区域！"));
        connect(m_lock, &QPushButton::clicked, this, &FieldInsertion::toggleLock);
    }
    if (QMenu *menu = workbench.menu(QStringLiteral("编辑框右键"))) {
        // The shell lists the item; this gives it its action.
        const QString text = QStringLiteral("复制并加入字段组");
        QAction *copy = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                copy = action;
        }
        if (!copy)
            copy = menu->addAction(text);
        connect(copy, &QAction::triggered, this, &FieldInsertion::copySelectionIntoTree);
    }

    // Looks inside the field frame first and searches the whole window only if the frame or the
    // tree in it is missing.
    auto findTree = [this]() -> QAbstractItemView * {
        QWidget *f = m_workbench.frame(QStringLiteral("字段插入外形框"));
        auto *tree = f ? f->findChild<QAbstractItemView *>(kTreeName) : nullptr;
        return tree ? tree : m_workbench.mainWindow()->findChild<QAbstractItemView *>(kTreeName);
    };
    if (QAbstractItemView *tree = findTree())
        attach(tree);
    else
        QMetaObject::invokeMethod(
            this,
            [this, findTree] {
                // attach may have been called from elsewhere before this queued call runs; that
                // tree is then kept.
                if (!m_tree)
                    if (QAbstractItemView *tree = findTree())
                        attach(tree);
            },
            Qt::QueuedConnection);
}

void FieldInsertion::attach(QAbstractItemView *tree)
{
    // Attaching the same tree again would connect its signals twice, and one double click would
    // insert the field twice.
    if (!tree || m_tree == tree)
        return;
    m_tree = tree;
    // The field panel that owns the tree usually brings the label too.
    QWidget *frame = m_workbench.frame(QStringLiteral("字段插入外形框"));
    QWidget *holder = frame ? frame : tree->parentWidget();
    m_label = holder ? holder->findChild<QLabel *>(QStringLiteral("字段内容标签")) : nullptr;
    if (!m_label && holder) {
        m_label = new QLabel(holder);
        m_label->setObjectName(QStringLiteral("字段内容标签"));
        // Placed from the right edge as it is now: a holder 400 wide puts the label at x 260 to
        // 370. It does not move when the holder is resized.
        m_label->setGeometry(holder->width() - 140, 3, 110, 20);
        m_label->show();
        if (auto *controls = m_workbench.service<PanelControls>())
            controls->registerControl(PanelControl::FieldContentLabel, m_label);
    }
    connect(tree, &QAbstractItemView::doubleClicked, this, &FieldInsertion::insertField);
    // A view gets a new selection model with each setModel, so the tree needs its model before it
    // is attached; otherwise selections are not followed.
    if (QItemSelectionModel *selection = tree->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) { fieldSelected(current); });
}

Gbk FieldInsertion::captionOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    const QVariant caption = index.data(TreeModel::CaptionRole);
    // The caption role hands over the GBK bytes as stored. A model without that role offers only
    // display text, which has to be encoded.
    if (caption.typeId() == QMetaType::QByteArray)
        return caption.toByteArray();
    return encode(index.data(Qt::DisplayRole).toString());
}

void FieldInsertion::setContent(const Gbk &text)
{
    m_content = text;
    // The label may belong to another object and vanish; the guarded pointer is then null, while
    // m_content still holds the text.
    if (m_label)
        m_label->setText(decode(text));
    emit contentChanged(text);
}

void FieldInsertion::insertField(const QModelIndex &index)
{
    // Done before the lock is asked, so a locked double click still shows the caption.
    setContent(captionOf(index));
    if (!m_lock || m_lock->text() != kInsertCaption)
        return;

    QWidget *window = m_workbench.mainWindow();
    Gbk text = m_content;
    const int passes = QuickPanel::passCount(window);
    const bool draws = text.startsWith('[');
    // A caption that begins with neither sign skips this block and is inserted unchanged, even if
    // it has tags further on.
    if (draws || text.startsWith('&')) {
        // The drawn line goes through the tag passes whatever it begins with, because draws was
        // settled from the caption.
        if (draws)
            text = QuickPanel::drawAndShow(m_workbench, text);
        templates::TagPassOptions options;
        options.listFolder = templates::kFieldListFolder;
        options.mode = QuickPanel::orderMode(m_workbench);
        options.listTags = [this](const QList<Gbk> &tags) { QuickPanel::showWorkingList(m_workbench, tags); };
        // Shows the drawn line before the first pass. It also makes it the text to insert if no
        // pass delivers a result.
        if (draws)
            setContent(text);
        const templates::Expansion expansion = templates::tagPasses(
            m_workbench.runDir(), text, options, passes, [this](int, const Gbk &result) { setContent(result); });
        // The passes before the one that stopped stand, as for any other
        // failure of the expansion.
        if (expansion.stoppedAt)
            m_workbench.dialogs().error(QStringLiteral("错误"), templates::tooLongText(*expansion.stoppedAt));
    }
    // Inserts m_content and not text, because the passes deliver their results through setContent.
    editorops::insertThroughClipboard(m_workbench.editor(), m_content);
    m_workbench.editor()->setFocus();
}

void FieldInsertion::fieldSelected(const QModelIndex &index)
{
    // When the tree's current item is cleared the index is invalid, and the empty caption empties
    // the label and the search text as well.
    const Gbk caption = captionOf(index);
    setContent(caption);
    if (auto *boxes = m_workbench.service<SearchBoxes>())
        boxes->setSearchText(caption);
    // The annotation page follows the field only while it is shown.
    const auto *auxiliary = m_workbench.service<AuxiliaryPanel>();
    if (auxiliary && auxiliary->shownPage() == AuxiliaryPanel::Annotations) {
        if (auto *annotations = m_workbench.service<FieldAnnotations>())
            annotations->showAnnotationFor(caption);
    }
    m_workbench.editor()->setFocus();
}

void FieldInsertion::toggleLock()
{
    if (!m_lock)
        return;
    if (m_lock->text() == kLockedCaption)
        m_lock->setText(kInsertCaption);
    else if (m_lock->text() == kInsertCaption)
        m_lock->setText(kLockedCaption);
}

void FieldInsertion::copySelectionIntoTree()
{
    QTextEdit *editor = m_workbench.editor();
    // Without a selection the clipboard is left alone, and the text already on it becomes the new
    // field.
    if (editor->textCursor().hasSelection())
        editor->copy();
    // Works only if the tree shows a TreeModel directly; with no tree or another model the step
    // ends here, after the copy to the clipboard.
    auto *model = m_tree ? qobject_cast<TreeModel *>(m_tree->model()) : nullptr;
    if (!model)
        return;
    TreeRecord record;
    // The clipboard carries editor text, which has to be converted before it can serve as a
    // caption.
    record.caption = editorops::fromEditorText(QApplication::clipboard()->text());
    model->appendChild(-1, record);
}

} // namespace wensi::fields
