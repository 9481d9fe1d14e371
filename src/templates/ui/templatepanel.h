#pragma once

#include "common/gbk.h"
#include "common/ui/seams/templatepacks.h"
#include "templates/variables.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace wensi {
class WhenNeeded;
class Workbench;
}

namespace wensi::templates {

class SettingsPanel;

// The template generator on the auxiliary page "模板": the packs present
// (模板包选择框), the templates of the current pack (标签模板列表框), the
// run (生成内容按钮, 随机框1, 集合模版进度条) and its output 集合模版生成,
// with the hidden buffers of a run. Offers the packs to the cloud list as
// TemplatePacks.
class TemplatePanel : public QObject, public TemplatePacks, private WorkingLists
{
    Q_OBJECT
public:
    TemplatePanel(Workbench &workbench, QObject *parent = nullptr);

    void openPack(const Gbk &pack) override;
    // Lists the packs present in 模板包选择框 (the current one selected).
    void listPacks();

    // Loads the selected template into 拼凑标签模板框1.
    void loadTemplate();
    // A click on 生成内容按钮: the page shown, then a run. A click while a
    // run is going on is ignored.
    void generate();
    // The generated passage into the chapter at the caret, one undo step.
    void insertIntoChapter();

private:
    void buildPage();
    void run();
    void listTags(const QList<Gbk> &tags) override;
    void clearValues() override;
    void appendValue(const Gbk &value) override;

    Workbench &m_workbench;
    QWidget *m_page = nullptr;
    // The page's controls, built when first needed.
    WhenNeeded *m_controls = nullptr;
    Gbk m_pack;
    bool m_running = false;
    QComboBox *m_packs = nullptr;
    QListWidget *m_templates = nullptr;
    QPushButton *m_generate = nullptr;
    QCheckBox *m_reload = nullptr;
    QProgressBar *m_progress = nullptr;
    QPlainTextEdit *m_output = nullptr;
    QPlainTextEdit *m_expanded = nullptr;    // 拼凑标签模板框1
    QPlainTextEdit *m_blockSource = nullptr; // 拼凑临时框1
    QPlainTextEdit *m_working = nullptr;     // 拼凑临时框2
    QListWidget *m_values = nullptr;         // 执行因果变量列表框
    Gbk m_expandedText;                      // what 拼凑标签模板框1 shows, as bytes
    SettingsPanel *m_settings = nullptr;
};

} // namespace wensi::templates
