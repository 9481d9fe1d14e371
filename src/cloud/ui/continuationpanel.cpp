/*
 * Fills the continuation box with lines from the selected pack and inserts the one the author
 * clicks into the editor. Two paths lead into the box: followTyping looks up the last character
 * typed, and clickContinuationLine looks up what follows the clicked line. The flag m_follow
 * decides between them: a click in the box clears it, and a left press in the editor sets it
 * again. Both paths need a pack that is current and selected in m_continuationPacks.
 */
#include "cloudclient.h"

#include "clientparts.h"

#include "common/ui/seams/firstshown.h"

#include "cloud/continuation.h"

#include "common/ui/editorops.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/workbench.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace wensi::cloud {

using namespace clientparts;

namespace {

const QString kUsageNote = QStringLiteral(
    "#续写包使用须知\n\n#续写包采用云同步数据包，使用时候需要先预载\n\n#如果电脑配置不好或者网络链接不佳，载入周期会较长并有卡顿现象\n\n"
    "#续写包被载入成功后，选择激活即可使用\n\n#使用续写包就如监控一般，输入文字，如果有对应数据就会有调出\n\n"
    "#当有调出内容，请选择适合的点击即可将其插入文本中，如该数据有下一句将会自动展现下一句。\n\n#如果不懂使用续写包，请到官网反复查看对应的演示视频");


} // namespace

// ---- Continuation packs ---------------------------------------------------------

void CloudClient::buildContinuationPanel()
{
    // Without the frame m_continuationBox stays null, and the methods below test for that before
    // they use it.
    QWidget *panel = m_workbench.frame(QStringLiteral("续写外形框"));
    if (!panel)
        return;
    auto *grid = new QGridLayout(panel);
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(2, 2, 2, 2);
    m_packLabel = named(new QLabel(panel), QStringLiteral("续写包名标签"));
    QPushButton *undo = button(panel, u"撤回按钮", u"撤");
    QPushButton *close = button(panel, u"续写取消按钮", u"关");
    m_continuationBox = named(new QTextEdit(panel), QStringLiteral("续写框"));
    m_continuationBox->setReadOnly(true);
    m_continuationBox->setPlainText(kUsageNote);
    grid->addWidget(m_packLabel, 0, 0);
    grid->addWidget(undo, 0, 1);
    grid->addWidget(close, 0, 2);
    grid->addWidget(m_continuationBox, 1, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    if (auto *controls = m_workbench.service<PanelControls>()) {
        controls->registerControl(PanelControl::ContinuationBox, m_continuationBox);
        controls->registerControl(PanelControl::ContinuationTitle, m_packLabel);
    }
    // Mouse events of a QTextEdit arrive at its viewport, so the filter sits there and eventFilter
    // compares against the viewports.
    m_continuationBox->viewport()->installEventFilter(this);
    if (QTextEdit *editor = m_workbench.editor())
        editor->viewport()->installEventFilter(this);

    // One step back only: m_undoText is what the box showed just before the last click replaced
    // it. The text already inserted in the editor stays.
    connect(undo, &QPushButton::clicked, this, [this] { m_continuationBox->setPlainText(editorops::toEditorText(m_undoText)); });
    // Closing deselects the pack and leaves the panel open; activePack then gives an empty name
    // and followTyping stops.
    connect(close, &QPushButton::clicked, this, [this] {
        if (m_continuationPacks) {
            m_continuationPacks->clearSelection();
            m_continuationPacks->setCurrentItem(nullptr);
        }
        m_packLabel->clear();
    });
}

// Only watches: the base class answers false, so the editor and the box still handle the clicks
// themselves.
bool CloudClient::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && m_workbench.editor() && watched == m_workbench.editor()->viewport())
        m_follow = true;
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && m_continuationBox && watched == m_continuationBox->viewport()) {
        // The box moves its caret on the release first.
        const bool handled = QObject::eventFilter(watched, event);
        QMetaObject::invokeMethod(this, &CloudClient::clickContinuationLine, Qt::QueuedConnection);
        return handled;
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// An item can stay current after its selection is cleared, so both are asked for. Empty means that
// no pack is active.
Gbk activePack(QListWidget *packs)
{
    if (!packs || !packs->currentItem() || !packs->currentItem()->isSelected())
        return {};
    return encode(packs->currentItem()->text());
}

} // namespace

void CloudClient::followTyping(const Gbk &preceding)
{
    if (!m_continuationBox || !m_follow)
        return;
    QWidget *panel = m_workbench.frame(QStringLiteral("续写外形框"));
    if (!panel || !panel->isVisible())
        return;
    const Gbk pack = activePack(m_continuationPacks);
    if (pack.isEmpty())
        return;
    // The last character: two bytes when it is a double-byte one.
    Gbk last;
    // Walked from the front, because the second byte of a GBK character can look like an ASCII
    // character or a first byte. For "A中" (41 D6 D0) the steps are one byte, then two, and last
    // ends as D6 D0.
    for (qsizetype i = 0; i < preceding.size();) {
        const qsizetype len = unitLength(preceding, i);
        last = preceding.mid(i, len);
        i += len;
    }
    m_continuationBox->setPlainText(editorops::toEditorText(lookUpByCharacter(m_workbench.runDir(), pack, last)));
}

void CloudClient::clickContinuationLine()
{
    m_controls->ensure();
    if (!m_continuationBox)
        return;
    // From here followTyping leaves the box alone, so the next sentences put there below are not
    // overwritten.
    m_follow = false;
    const QTextBlock block = m_continuationBox->textCursor().block();
    const Gbk text = editorops::fromEditorText(block.text());
    QTextEdit *editor = m_workbench.editor();
    if (text.isEmpty()) {
        if (editor)
            editor->setFocus();
        return;
    }
    // A line with another after it keeps its line break, both for the editor and for the lookup:
    // in a box of "a" and "b", "a" becomes "a\r\n" and "b" stays "b".
    const Gbk line = block.next().isValid() ? text + "\r\n" : text;
    if (editor)
        editorops::insertThroughClipboard(editor, "\r\n" + line);
    const Gbk pack = activePack(m_continuationPacks);
    if (!pack.isEmpty()) {
        // Saved before the box is refilled, since the undo button restores exactly this text.
        m_undoText = editorops::fromEditorText(m_continuationBox->toPlainText());
        m_continuationBox->setPlainText(editorops::toEditorText(lookUpNextSentences(m_workbench.runDir(), pack, line)));
    }
}

} // namespace wensi::cloud
