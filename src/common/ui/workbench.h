#pragma once

#include "common/rundir.h"

#include <QString>

class QAction;
class QTextEdit;
class QWidget;

namespace wensi {

class Dialogs;

// What the shell offers the subsystems' panels. The shell owns the main
// window, its frames and the editor; each subsystem fills its own frames
// and pages through this interface and never reaches into the shell.
class Workbench
{
public:
    virtual ~Workbench() = default;

    virtual const RunDir &runDir() const = 0;
    virtual Dialogs &dialogs() const = 0;
    virtual QWidget *mainWindow() const = 0;

    // The editor 超级编辑框.
    virtual QTextEdit *editor() const = 0;

    // A region of the main window by its objectName (字段插入外形框,
    // 转换外形框, 列表图片框 ...); nullptr for an unknown name.
    virtual QWidget *frame(const QString &objectName) const = 0;

    // Page i of the auxiliary tab control 第二辅助选择夹 (0 字段表, 1 模板,
    // 2 注释, 3 备份, 4 采集, 5 目录, 6 替换) and of the cloud tab control
    // 列表选择夹 (0 information, 1 字段, 2 对换, 3 续写, 4 模板).
    virtual QWidget *auxiliaryPage(int index) const = 0;
    virtual QWidget *cloudPage(int index) const = 0;

    // A button of the main toolbar 上边工具条 by its text ("激活", "转换" ...);
    // nullptr when there is none.
    virtual QAction *toolbarAction(const QString &text) const = 0;

    // The status bar's description field.
    virtual void setDescription(const QString &text) = 0;
    // Shows tip in the description field while the mouse moves over control.
    virtual void addTip(QWidget *control, const QString &tip) = 0;
};

} // namespace wensi
