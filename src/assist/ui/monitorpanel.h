#pragma once

#include "common/gbk.h"

#include <QObject>
#include <QString>

class QComboBox;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace wensi {
class WhenNeeded;
class Workbench;
}

namespace wensi::assist {

class LibraryCache;

// The monitor panel 监控外形框: the suggestion box 监控框 with its key label,
// key length, the three modes 监/成/段, the switch 插 and the button 存.
// Fills the box for the typing monitor, saves it into its library, and
// reacts to clicks on its lines.
class MonitorPanel : public QObject
{
    Q_OBJECT
public:
    enum class Mode { None, Monitor, Idiom, Captions };

    MonitorPanel(Workbench &workbench, QObject *parent = nullptr);

    // The monitor pass's step for this panel: while the panel shows, the box
    // is emptied and filled for the preceding text in the current mode.
    void follow(const Gbk &preceding);

    Mode mode() const;
    // The text that was last looked up (监控类标签).
    Gbk key() const;

    // 段选框 and the "段" mode: the field captions that hold the key, appended
    // to the box.
    void searchCaptions();
    // 存: the box into the library of the mode.
    void save();
    // A click on a line of the box.
    void lineClicked();
    // "粘贴内容到这里" of the pop-up menu.
    void pasteIntoBox();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    LibraryCache &libraries();
    void setBoxText(const Gbk &text);
    void appendToBox(const Gbk &text);

    Workbench &m_workbench;
    QWidget *m_frame = nullptr;
    LibraryCache *m_libraries = nullptr;
    // The controls, built when first needed.
    WhenNeeded *m_controls = nullptr;
    QComboBox *m_keyLength = nullptr;
    QRadioButton *m_monitorMode = nullptr;
    QRadioButton *m_idiomMode = nullptr;
    QRadioButton *m_captionMode = nullptr;
    QCheckBox *m_insert = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_keyLabel = nullptr;
    QPlainTextEdit *m_box = nullptr;
    QObject *m_boxViewport = nullptr;
    QMenu *m_popup = nullptr;
    // What the box was last filled with, and the count of the box's edits
    // then and now: the author may have changed it since.
    QString m_filled;
    quint64 m_filledEdits = 0;
    quint64 m_boxEdits = 0;
};

} // namespace wensi::assist
