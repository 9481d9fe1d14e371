#pragma once

#include "common/rundir.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QTextEdit;
class QWidget;

namespace wensi {

namespace document {
class DocumentController;
}

// The value fields of the status bar 码字_状态条.
enum class StatusField { User, LineCount, CurrentLine, CharacterCount, Task, Monitor, Description };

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

    // The later additions have defaults so that a test double written
    // against the first form of this interface still compiles.

    // A value field of the status bar; Description is setDescription.
    virtual void setStatusField(StatusField, const QString &) {}
    virtual QString statusField(StatusField) const { return QString(); }

    // A menu of the menu tree by its title ("文件", "编辑框右键", "字段编辑",
    // "透明模式" ...): a subsystem adds its items or pops it up; nullptr for
    // an unknown title.
    virtual QMenu *menu(const QString &) const { return nullptr; }

    // The document operations of the editor: Load, Save, the save question,
    // the save mode and document name (see document/ui/documentcontroller.h).
    virtual document::DocumentController *document() const { return nullptr; }

    // A ".jpg" or ".JPG" file dropped on the main window goes to this
    // handler (the annotation picture); without one it is ignored.
    virtual void setPictureDropHandler(std::function<void(const QString &path)>) {}

    // Whether the author is signed in to the cloud library: decides whether
    // the toolbar button 用户 shows the account or the sign-in panel.
    virtual void setSignedIn(bool) {}
};

} // namespace wensi
