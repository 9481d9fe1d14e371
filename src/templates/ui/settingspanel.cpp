/*
 * Shows the settings of a template pack and lets one at a time be edited, as free text or by
 * picking from its defaults. fill lists the names, choose loads the values of the selected one and
 * locks the list, and saveText stores the result and unlocks it through endEdit. m_target,
 * m_section and m_defaults carry the chosen setting from choose to the later calls. The text
 * widgets and the choice widgets lie over the same area, so choose shows one group and hides the
 * other.
 */
#include "settingspanel.h"

#include "templates/settingstable.h"

#include "common/gbktext.h"
#include "common/ui/dialogs.h"
#include "common/ui/workbench.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace wensi::templates {

namespace {

Gbk joined(const QList<Gbk> &values)
{
    return values.join("\r\n");
}

// The editor separates lines with "\n", the stored values with "\r\n". Together with fromEditor
// this makes a round trip: "a\r\nb" is shown as "a\nb" and saved as "a\r\nb" again.
QString editorText(const Gbk &text)
{
    return decode(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

Gbk fromEditor(const QString &text)
{
    // QString::replace changes the string it is called on, hence the copy.
    return encode(QString(text).replace(u'\n', QStringLiteral("\r\n")));
}

} // namespace

SettingsPanel::SettingsPanel(Workbench &workbench, QWidget *page, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
{
    m_box = new QGroupBox(QStringLiteral("设定表"), page);
    m_box->setObjectName(QStringLiteral("设定位置框"));
    m_box->setGeometry(160, 0, 232, 175);

    m_settings = new QListWidget(m_box);
    m_settings->setObjectName(QStringLiteral("设定框"));
    m_settings->setGeometry(5, 16, 108, 154);
    workbench.addTip(m_settings, QStringLiteral("显示的模板设定表，有些模板会有此类设定！"));

    m_text = new QPlainTextEdit(m_box);
    m_text->setObjectName(QStringLiteral("设定表内容框"));
    m_text->setGeometry(119, 16, 108, 116);
    m_save = new QPushButton(QStringLiteral("保存"), m_box);
    m_save->setObjectName(QStringLiteral("保存钮"));
    m_save->setGeometry(119, 136, 52, 20);
    m_restore = new QPushButton(QStringLiteral("初始化"), m_box);
    m_restore->setObjectName(QStringLiteral("初始钮"));
    m_restore->setGeometry(175, 136, 52, 20);

    m_chosen = new QLineEdit(m_box);
    m_chosen->setObjectName(QStringLiteral("被选中编辑框"));
    m_chosen->setGeometry(116, 16, 108, 20);
    workbench.addTip(m_chosen, QStringLiteral("当前被选择的内容！"));
    m_choices = new QListWidget(m_box);
    m_choices->setObjectName(QStringLiteral("选择列表框"));
    m_choices->setGeometry(116, 40, 108, 105);
    workbench.addTip(m_choices, QStringLiteral("可选内容！"));
    m_saveChoice = new QPushButton(QStringLiteral("保存"), m_box);
    m_saveChoice->setObjectName(QStringLiteral("选择保存钮"));
    m_saveChoice->setGeometry(116, 150, 80, 20);
    // Until a setting is chosen, the text group is the one on view.
    for (QWidget *w : {static_cast<QWidget *>(m_chosen), static_cast<QWidget *>(m_choices),
                       static_cast<QWidget *>(m_saveChoice)})
        w->hide();

    connect(m_settings, &QListWidget::itemSelectionChanged, this, &SettingsPanel::choose);
    // Selecting an entry that is already selected sends no selection change, so the double click
    // is what reopens the same setting after a save.
    connect(m_settings, &QListWidget::itemDoubleClicked, this, &SettingsPanel::choose);
    connect(m_save, &QPushButton::clicked, this,
            [this] { saveText(fromEditor(m_text->toPlainText()), false); });
    connect(m_restore, &QPushButton::clicked, this, &SettingsPanel::restoreDefaults);
    connect(m_saveChoice, &QPushButton::clicked, this,
            [this] { saveText(encode(m_chosen->text()), true); });
    // Ticking an entry's box picks it at once, whichever entry is current.
    connect(m_choices, &QListWidget::currentItemChanged, this, &SettingsPanel::pickDefault);
    connect(m_choices, &QListWidget::itemChanged, this, &SettingsPanel::pickDefault);
}

void SettingsPanel::fill(const Gbk &pack)
{
    m_pack = pack;
    // Clearing a list with a selected entry changes the selection, which would call choose in the
    // middle of the refill.
    const QSignalBlocker blocker(m_settings);
    m_settings->clear();
    for (const Gbk &name : settingNames(m_workbench.runDir(), pack))
        m_settings->addItem(decode(name));
    m_text->setGeometry(119, 16, 108, 116);
    m_choices->setGeometry(116, 40, 108, 105);
    m_saveChoice->setGeometry(116, 150, 80, 20);
}

void SettingsPanel::choose()
{
    const QListWidgetItem *item = m_settings->currentItem();
    // A disabled list means that an edit is open. One double click can send both connected
    // signals, and without this test the second could load the setting again over it.
    if (!item || !m_settings->isEnabled())
        return;
    m_text->clear();
    const Setting s = setting(m_workbench.runDir(), m_pack, encode(item->text()));
    m_target = s.target;
    m_section = s.section;
    m_defaults = s.defaults;
    // For a setting of type Other the group on view stays as it was, but its values are still
    // loaded below.
    if (s.type != SettingType::Other) {
        const bool text = s.type == SettingType::Text;
        m_text->setVisible(text);
        m_save->setVisible(text);
        m_restore->setVisible(text);
        m_chosen->setVisible(!text);
        m_choices->setVisible(!text);
        m_saveChoice->setVisible(!text);
    }
    m_text->setPlainText(editorText(joined(listValues(m_workbench.runDir(), m_target, m_section))));
    // Reads back what the line before put into the editor, so the order matters. Both groups are
    // filled whichever is visible.
    m_chosen->setText(m_text->toPlainText());
    {
        // Clearing and filling the list can send change signals. They are held back so that
        // pickDefault does not run on a half-built list.
        const QSignalBlocker blocker(m_choices);
        m_choices->clear();
        for (const Gbk &value : listValues(m_workbench.runDir(), m_defaults, m_section)) {
            auto *entry = new QListWidgetItem(decode(value), m_choices);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            // Qt draws the box only once the entry has a check state; the flag alone would not
            // show it.
            entry->setCheckState(Qt::Unchecked);
        }
    }
    for (QWidget *w : {static_cast<QWidget *>(m_text), static_cast<QWidget *>(m_save),
                       static_cast<QWidget *>(m_restore), static_cast<QWidget *>(m_saveChoice),
                       static_cast<QWidget *>(m_chosen), static_cast<QWidget *>(m_choices)})
        w->setEnabled(true);
    // The list of settings stays locked until the setting is saved.
    m_settings->setEnabled(false);
}

void SettingsPanel::saveText(const Gbk &text, bool choice)
{
    // m_target is empty as long as no setting with a target has been chosen. Nothing is written
    // then, but the edit still ends below and the list is unlocked.
    if (m_target.isEmpty())
        m_workbench.dialogs().information(QStringLiteral("信息："), QStringLiteral("请确定设定名！"));
    else
        saveList(m_workbench.runDir(), m_target, m_section, text);
    endEdit(choice);
}

// Puts the defaults into the editor and saves from there, so they take the same way to the file as
// typed text and replace the stored values at once.
void SettingsPanel::restoreDefaults()
{
    m_text->clear();
    m_text->setPlainText(editorText(joined(listValues(m_workbench.runDir(), m_defaults, m_section))));
    saveText(fromEditor(m_text->toPlainText()), false);
}

void SettingsPanel::pickDefault(const QListWidgetItem *item)
{
    // The current item may be null, and unticking an entry leaves the chosen text alone. Ticking
    // one entry does not untick the others: after A and then B are ticked, the text is that of B.
    if (item && item->checkState() == Qt::Checked)
        m_chosen->setText(item->text());
}

// Undoes the lock set at the end of choose. choice tells which group the save came from: after a
// text save or a reset it is false, and the choice field and list keep their state.
void SettingsPanel::endEdit(bool choice)
{
    for (QWidget *w : {static_cast<QWidget *>(m_text), static_cast<QWidget *>(m_save),
                       static_cast<QWidget *>(m_restore), static_cast<QWidget *>(m_saveChoice)})
        w->setEnabled(false);
    if (choice) {
        m_chosen->setEnabled(false);
        m_choices->setEnabled(false);
    }
    m_settings->setEnabled(true);
}

} // namespace wensi::templates
