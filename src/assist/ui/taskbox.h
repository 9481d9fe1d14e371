#pragma once

#include <QObject>

class QLineEdit;

namespace wensi {
class Workbench;
}

namespace wensi::assist {

// The writing task 任务框 in the frame 任务图片框 (toolbar button 任务): what
// the author types there goes unchanged into the status bar's task field,
// which the typing monitor counts down.
class TaskBox : public QObject
{
    Q_OBJECT
public:
    TaskBox(Workbench &workbench, QObject *parent = nullptr);

private:
    QLineEdit *m_box = nullptr;
};

} // namespace wensi::assist
