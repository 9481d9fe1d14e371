#pragma once

#include "common/rundir.h"

#include <QPointer>
#include <QString>

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

class QAction;
class QMenu;
class QTextEdit;
class QWidget;

namespace wensi {

class Dialogs;

// What the shell offers the subsystems' panels. The shell owns the main
// window, its frames and the editor; each subsystem fills its own frames
// and pages through this interface and never reaches into the shell.
//
// Beyond the frames, subsystems meet through services: small typed
// interfaces (common/ui/seams/) that one subsystem provides at its start-up
// step and the others ask for by type. A panel looks up its own controls by
// name, never those of another subsystem.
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

    // A menu of the menu tree by its title ("文件", "编辑框右键", "字段编辑",
    // "透明模式" ...): a subsystem adds its items or pops it up; nullptr for
    // an unknown title.
    virtual QMenu *menu(const QString &title) const = 0;

    // The status bar's description field.
    virtual void setDescription(const QString &text) = 0;
    // Shows tip in the description field while the mouse moves over control.
    virtual void addTip(QWidget *control, const QString &tip) = 0;

    // The service T, or nullptr while no subsystem offers it: the caller
    // then goes without it quietly. Ask when it is needed, not once at
    // construction, so that the order of the start-up steps does not matter.
    template<class T>
    T *service() const
    {
        const auto found = m_services.find(std::type_index(typeid(T)));
        if (found == m_services.end() || (found->second.guarded && !found->second.owner))
            return nullptr;
        return static_cast<T *>(found->second.service);
    }

    // Offers provider as the service T, replacing an earlier one; nullptr
    // withdraws it. A provider that is a QObject is withdrawn when it is
    // destroyed.
    template<class T>
    void provide(T *provider)
    {
        const std::type_index key(typeid(T));
        if (!provider) {
            m_services.erase(key);
            return;
        }
        QObject *owner = dynamic_cast<QObject *>(provider);
        m_services[key] = Entry{provider, owner, owner != nullptr};
    }

private:
    struct Entry
    {
        void *service = nullptr;
        QPointer<QObject> owner;
        bool guarded = false;
    };
    std::unordered_map<std::type_index, Entry> m_services;
};

} // namespace wensi
