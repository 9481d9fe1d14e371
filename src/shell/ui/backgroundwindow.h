#pragma once

#include "common/rundir.h"
#include "shell/backgroundpictures.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace wensi {
class Dialogs;
} // namespace wensi

namespace wensi::shell {

class Backdrop;
class MovingTiles;

// The background configuration window "背景以及透明配置": still and moving
// pictures for the backdrop picture area 背景框 or the barrier 屏障框, and
// their display mode. Owned by the main window, not modal; what it sets
// stays when it is closed.
class BackgroundWindow : public QWidget
{
    Q_OBJECT
public:
    // Seconds 按钮8 stays disabled after a moving picture is started.
    static constexpr int kCoolDownSeconds = 5;

    BackgroundWindow(const RunDir &runDir, Dialogs &dialogs, Backdrop *backdrop, QWidget *parent);
    ~BackgroundWindow() override;

    void stillPicture();
    void movingPicture();
    void setDisplayMode(pictures::DisplayMode mode);

    // The moving picture of the backdrop area (0) or of the barrier (1);
    // nullptr when it shows none.
    MovingTiles *moving(int target) const { return m_moving[target].get(); }

private:
    // 0 for 背景框, 1 for the barrier, -1 when neither is chosen.
    int target() const;
    QLabel *area(int target) const;
    void clearMoving(int target);
    void tick();
    void fillLists();

    RunDir m_runDir;
    Dialogs &m_dialogs;
    Backdrop *m_backdrop;
    QRadioButton *m_toBackground;
    QRadioButton *m_toBarrier;
    QPushButton *m_movingButton;
    QCheckBox *m_movingRandom;
    QLineEdit *m_movingNumber;
    QProgressBar *m_progress;
    QTimer *m_timer;
    QCheckBox *m_stillRandom;
    QLineEdit *m_stillNumber;
    QRadioButton *m_jpg;
    QRadioButton *m_png;
    QRadioButton *m_gif;
    QListWidget *m_movingList;
    QListWidget *m_jpgList;
    QListWidget *m_pngList;
    QListWidget *m_gifList;
    std::unique_ptr<MovingTiles> m_moving[2];
};

} // namespace wensi::shell
