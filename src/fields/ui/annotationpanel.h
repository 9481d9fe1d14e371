#pragma once

#include "common/gbk.h"
#include "common/ui/seams/fieldannotations.h"
#include "common/ui/seams/picturedroptarget.h"

#include <QObject>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace wensi {
class Workbench;
}

namespace wensi::fields {

class PictureBox;

// The annotation view on the auxiliary page "注释": a field's note and its
// pictures 1 to 6 in one of the three group classes, the enlarged picture
// frame 放大画框 on the main window, pictures dropped on the main window,
// and the editor pop-up item "复制并打开注释".
class AnnotationPanel : public QObject, public FieldAnnotations, public PictureDropTarget
{
    Q_OBJECT
public:
    AnnotationPanel(Workbench &workbench, QObject *parent = nullptr);
    ~AnnotationPanel() override;

    // The operations behind the controls.
    void load(const Gbk &name, const Gbk &groupClass);
    void showPicture(int slot);
    void save();
    void clear();
    void enlarge();
    void copyAndOpen();
    void pasteText();
    void lookUpOnline();

    void showAnnotationFor(const Gbk &caption) override;
    void hideEnlargedPicture() override;
    void dropPicture(const QString &path) override;

    PictureBox *pictureBox() const { return m_picture; }
    PictureBox *enlargedBox() const { return m_enlarged; }

private:
    void buildPage(QWidget *page);
    void wireMenus();
    Gbk currentName() const;
    Gbk currentClass() const;

    Workbench &m_workbench;
    QLineEdit *m_name = nullptr;
    QComboBox *m_class = nullptr;
    QTextEdit *m_text = nullptr;
    PictureBox *m_picture = nullptr;
    QLabel *m_slot = nullptr;
    QPushButton *m_lookUp = nullptr;
    QProgressBar *m_progress = nullptr;
    PictureBox *m_enlarged = nullptr;
    QMenu *m_textMenu = nullptr;
    QMenu *m_ownTextMenu = nullptr;
};

} // namespace wensi::fields
