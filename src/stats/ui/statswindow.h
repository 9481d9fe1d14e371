#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QTableWidget;
class QValueAxis;

namespace wensi {
class Workbench;
}

namespace wensi::stats {

class StatsPanel;

// The window "日更统计": a chart of the last 30 or 365 days (characters per
// day against the target, the speed per hour of typing on its own axis),
// for every work together or one, the streaks, a table of the days written
// and its export as CSV.
class StatsWindow : public QWidget
{
    Q_OBJECT
public:
    StatsWindow(StatsPanel &panel, Workbench &workbench, QWidget *parent = nullptr);

    // Reads the diary again.
    void refresh();

private:
    void refreshWorks();
    void exportCsv();
    // Empty: every work.
    QString work() const;

    StatsPanel &m_panel;
    Workbench &m_workbench;
    QComboBox *m_range;
    QComboBox *m_works;
    QLabel *m_summary;
    QChartView *m_view;
    QTableWidget *m_table;
    QLineSeries *m_characters;
    QLineSeries *m_target;
    QLineSeries *m_speed;
    QDateTimeAxis *m_days;
    QValueAxis *m_count;
    QValueAxis *m_perHour;
    // The table as shown, header first: what the export writes.
    QList<QStringList> m_rows;
};

} // namespace wensi::stats
