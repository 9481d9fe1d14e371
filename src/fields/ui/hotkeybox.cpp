/*
 * Binds key combinations to numbers that stand for the first items of the field tree. The array
 * m_slots links the parts: position k - 1 holds the system's identifier for number k, or 0 when
 * there is none. registerAll fills it from the settings file at start-up, setHotkey replaces one
 * entry from the controls, and hotkeyPressed searches it to turn an identifier back into a
 * caption. The controls exist only if the workbench has the frame, so registerAll tests for them
 * while setHotkey relies on them.
 */
#include "hotkeybox.h"

#include "systemhotkeys.h"

#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/workbench.h"
#include "fields/treemodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace wensi::fields {

namespace {

const QString kHelp = QStringLiteral("快捷键设置\r\n\r\n左边序号是指字段树形框从上到下20条字段的排序\r\n\r\n"
                                     "选择后再从上方确定快捷键，点击确认即可！");

QCheckBox *checkBox(QWidget *parent, const char16_t *name, const QString &caption, const QRect &geometry)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromUtf16(name));
    box->setGeometry(geometry);
    return box;
}

// Joins the three switches into one bit set, so Ctrl with Alt gives SystemHotkeys::Ctrl |
// SystemHotkeys::Alt, and no switch gives 0.
int modifiersOf(const HotkeyCombination &c)
{
    return (c.ctrl ? SystemHotkeys::Ctrl : 0) | (c.shift ? SystemHotkeys::Shift : 0)
           | (c.alt ? SystemHotkeys::Alt : 0);
}

} // namespace

HotkeyBox::HotkeyBox(Workbench &workbench, TreeModel &fields, std::unique_ptr<SystemHotkeys> hotkeys,
                     QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_fields(fields)
    , m_hotkeys(std::move(hotkeys))
{
    // The service must not be null, since every registration goes through it unchecked.
    connect(m_hotkeys.get(), &SystemHotkeys::pressed, this, &HotkeyBox::hotkeyPressed);
    if (QWidget *frame = workbench.frame(QStringLiteral("快捷设定框")))
        build(frame);
}

// The system releases the grabs with the service.
HotkeyBox::~HotkeyBox() = default;

void HotkeyBox::build(QWidget *frame)
{
    m_numbers = new QListWidget(frame);
    m_numbers->setObjectName(QStringLiteral("快捷列表框"));
    m_numbers->setGeometry(8, 32, 44, 160);
    // Row k - 1 shows number k; setHotkey relies on this when it adds 1 to the current row.
    for (int k = 1; k <= kHotkeyCount; ++k)
        m_numbers->addItem(QString::number(k));
    m_ctrl = checkBox(frame, u"快捷选择框1", QStringLiteral("Ctrl"), QRect(60, 32, 70, 20));
    m_shift = checkBox(frame, u"快捷选择框2", QStringLiteral("Shift"), QRect(60, 54, 70, 20));
    m_alt = checkBox(frame, u"快捷选择框3", QStringLiteral("Alt"), QRect(60, 76, 70, 20));
    m_key = new QComboBox(frame);
    m_key->setObjectName(QStringLiteral("快捷组合框"));
    // Editable, so a key outside the list can be typed; setHotkey reads the text and not the
    // chosen row.
    m_key->setEditable(true);
    m_key->setEditText(QStringLiteral("0"));
    m_key->setGeometry(60, 100, 60, 22);
    auto *confirm = new QPushButton(QStringLiteral("确定"), frame);
    confirm->setObjectName(QStringLiteral("确定快捷按钮"));
    confirm->setGeometry(125, 100, 60, 22);
    connect(confirm, &QPushButton::clicked, this, &HotkeyBox::setHotkey);
    m_save = checkBox(frame, u"快捷保存选择框", QStringLiteral("保存"), QRect(60, 128, 70, 20));
    m_feedback = new QLabel(QStringLiteral("+"), frame);
    m_feedback->setObjectName(QStringLiteral("快捷反馈标签"));
    m_feedback->setGeometry(60, 154, 125, 20);
    frame->setToolTip(kHelp);
    for (QWidget *control : {static_cast<QWidget *>(m_numbers), static_cast<QWidget *>(m_key)})
        m_workbench.addTip(control, kHelp);
}

QString HotkeyBox::settingsFile() const
{
    return m_workbench.runDir().path(hotkeyFile());
}

// Returns the identifier, or 0 if the system refused the combination. Callers store the result
// either way, so a refused number counts as empty.
int HotkeyBox::registerCombination(const HotkeyCombination &combination)
{
    const int id = m_hotkeys->registerHotkey(modifiersOf(combination), combination.keyCode());
    if (id != 0)
        m_registered = true;
    return id;
}

void HotkeyBox::registerAll()
{
    if (m_key) {
        // The first item added to an empty combo box becomes current and would replace the edit
        // text with "A", so the text is kept and put back. Each call appends the letters again,
        // which makes this a step to run once.
        const QString typed = m_key->currentText();
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            m_key->addItem(QString(QLatin1Char(letter)));
        m_key->setEditText(typed);
    }
    QStringList registered;
    const QString file = settingsFile();
    for (int k = 1; k <= kHotkeyCount; ++k) {
        const HotkeyCombination combination = readHotkey(file, QByteArray::number(k));
        // A number without a key in the file keeps its slot at 0 and gets no line in the tool tip.
        if (combination.key.isEmpty())
            continue;
        // Number 3, for example, goes to m_slots[2], and its tool tip line begins with "3".
        m_slots[size_t(k - 1)] = registerCombination(combination);
        registered.append(QString::number(k) + (m_slots[size_t(k - 1)] ? QStringLiteral(" 成功") : QStringLiteral(" 失败")));
    }
    if (m_feedback)
        m_feedback->setToolTip(registered.join(u'\n'));
}

void HotkeyBox::setHotkey()
{
    Dialogs &dialogs = m_workbench.dialogs();
    HotkeyCombination combination;
    combination.ctrl = m_ctrl->isChecked();
    combination.shift = m_shift->isChecked();
    combination.alt = m_alt->isChecked();
    // Both checks return before any slot or file is touched, so an incomplete choice leaves the
    // existing hotkey working.
    if (!combination.hasModifier()) {
        dialogs.information(QStringLiteral("信息："), QStringLiteral("必须选择一个功能键。"));
        return;
    }
    combination.key = encode(m_key->currentText());
    if (combination.key.isEmpty()) {
        dialogs.information(QStringLiteral("信息："), QStringLiteral("必须选择字符键。"));
        return;
    }
    // With no row selected currentRow is -1 and number becomes 0. The range test then skips the
    // registration, and the message below reports failure.
    const int number = m_numbers->currentRow() + 1;
    bool registered = false;
    if (number >= 1 && number <= kHotkeyCount) {
        int &slot = m_slots[size_t(number - 1)];
        // The old combination is released before slot is overwritten, because the identifier kept
        // there is the only handle to it.
        if (m_registered)
            m_hotkeys->unregisterHotkey(slot);
        slot = registerCombination(combination);
        registered = slot != 0;
    }
    dialogs.information(QStringLiteral("信息："), QStringLiteral("注册热键") + combination.displayText()
                                                       + (registered ? QStringLiteral("成功。") : QStringLiteral("失败。")));
    // Saved whether or not the system took it: the next start tries again.
    if (m_save->isChecked() && m_numbers->currentItem())
        writeHotkey(settingsFile(), encode(m_numbers->currentItem()->text()), combination);
}

void HotkeyBox::hotkeyPressed(int id)
{
    int number = 0;
    for (int k = 1; k <= kHotkeyCount; ++k) {
        // Empty slots hold 0, so an identifier of 0 must not match them.
        if (id != 0 && m_slots[size_t(k - 1)] == id)
            number = k;
    }
    // Unchanged: no tags expanded, no library drawn, no insert lock.
    const Gbk caption = number > 0 ? m_fields.caption(number - 1) : Gbk();
    editorops::insertThroughClipboard(m_workbench.editor(), caption);
}

} // namespace wensi::fields
