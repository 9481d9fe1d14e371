#pragma once

#include <QDialog>

class QSpinBox;

namespace wensi::stats {

class StatsPanel;

// "日更目标": the characters to write each day, 0 for none.
class TargetDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TargetDialog(StatsPanel &panel, QWidget *parent = nullptr);

    void setValue(int target);

private:
    StatsPanel &m_panel;
    QSpinBox *m_box;
};

} // namespace wensi::stats
