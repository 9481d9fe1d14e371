/*
 * Draws the writer's daily figures from the panel's diary as a chart, a summary line and a table.
 * Everything shown is filled by refresh, which the two combo boxes trigger and which the panel
 * calls on opening and while the window is visible. It also leaves the table's text in m_rows, and
 * the CSV export writes those rows, not a fresh reading of the diary. The panel is held by
 * reference and has to outlive the window; its destructor deletes the window.
 */
#include "statswindow.h"

#include "statspanel.h"

#include "common/files.h"
#include "common/ui/dialogs.h"
#include "common/ui/workbench.h"
#include "stats/csv.h"
#include "stats/table.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace wensi::stats {

namespace {

// Entry 0 of the works box, and also the name put in the table and the export when no single work
// is chosen.
const QString kAllWorks = QStringLiteral("全部作品");

// The time axis counts milliseconds, so a day is placed at its local start. The axis range uses
// startOfDay too, which puts the first and last points exactly on its ends.
qint64 msecsOf(QDate day)
{
    return day.startOfDay().toMSecsSinceEpoch();
}

} // namespace

// Builds the controls but leaves chart and table empty, so refresh has to run before the window is
// first shown. Qt::Window keeps it a window of its own even when given a parent.
StatsWindow::StatsWindow(StatsPanel &panel, Workbench &workbench, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_panel(panel)
    , m_workbench(workbench)
{
    setObjectName(QStringLiteral("日更统计窗口"));
    setWindowTitle(QStringLiteral("日更统计"));
    resize(900, 640);

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_range = new QComboBox(this);
    m_range->setObjectName(QStringLiteral("日更范围框"));
    // The number of days travels as the item's data, where refresh reads it; the caption can
    // change without touching the calculation.
    m_range->addItem(QStringLiteral("最近30天"), 30);
    m_range->addItem(QStringLiteral("最近365天"), 365);
    m_works = new QComboBox(this);
    m_works->setObjectName(QStringLiteral("日更作品框"));
    m_works->addItem(kAllWorks);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("日更连续标签"));
    auto *exportButton = new QPushButton(QStringLiteral("导出CSV"), this);
    exportButton->setObjectName(QStringLiteral("导出CSV按钮"));
    bar->addWidget(m_range);
    bar->addWidget(m_works);
    bar->addWidget(m_summary, 1);
    bar->addWidget(exportButton);
    layout->addLayout(bar);

    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("每日字数与日更目标"));
    m_characters = new QLineSeries(chart);
    m_characters->setName(QStringLiteral("每日字数"));
    m_target = new QLineSeries(chart);
    m_target->setName(QStringLiteral("日更目标"));
    QPen dashed(Qt::red);
    dashed.setStyle(Qt::DashLine);
    m_target->setPen(dashed);
    m_speed = new QLineSeries(chart);
    m_speed->setName(QStringLiteral("时速(字/小时)"));
    chart->addSeries(m_characters);
    chart->addSeries(m_target);
    chart->addSeries(m_speed);
    m_days = new QDateTimeAxis(chart);
    m_days->setFormat(QStringLiteral("MM-dd"));
    m_days->setTitleText(QStringLiteral("日期"));
    m_count = new QValueAxis(chart);
    m_count->setTitleText(QStringLiteral("字数"));
    m_count->setLabelFormat(QStringLiteral("%d"));
    m_perHour = new QValueAxis(chart);
    m_perHour->setTitleText(QStringLiteral("字/小时"));
    m_perHour->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(m_days, Qt::AlignBottom);
    chart->addAxis(m_count, Qt::AlignLeft);
    chart->addAxis(m_perHour, Qt::AlignRight);
    // A series can be attached only to an axis of the same chart, so this follows addSeries and
    // addAxis. Characters and target share the left axis to be comparable by height.
    for (QLineSeries *series : {m_characters, m_target, m_speed})
        series->attachAxis(m_days);
    m_characters->attachAxis(m_count);
    m_target->attachAxis(m_count);
    m_speed->attachAxis(m_perHour);
    m_view = new QChartView(chart, this);
    m_view->setObjectName(QStringLiteral("日更图表"));
    m_view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_view, 3);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("日更统计表"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(m_table, 2);

    // Connected last: adding the first item to an empty box already changes its index, which would
    // run refresh before the chart and table exist.
    connect(m_range, &QComboBox::currentIndexChanged, this, &StatsWindow::refresh);
    connect(m_works, &QComboBox::currentIndexChanged, this, &StatsWindow::refresh);
    connect(exportButton, &QPushButton::clicked, this, &StatsWindow::exportCsv);
}

// Index 0 is the entry for all works and -1 an empty box; both give the empty string that stands
// for every work.
QString StatsWindow::work() const
{
    return m_works->currentIndex() <= 0 ? QString() : m_works->currentText();
}

// Brings the works box in line with the diary while keeping the choice by name, since a new work
// may shift the positions.
void StatsWindow::refreshWorks()
{
    const QString chosen = m_works->currentText();
    QStringList names{kAllWorks};
    names += m_panel.diary().works();
    QStringList shown;
    for (int i = 0; i < m_works->count(); ++i)
        shown.append(m_works->itemText(i));
    // An unchanged list is left alone, so that the refreshes during typing do not rebuild the box
    // under the user's hand.
    if (shown == names)
        return;
    // Refilling changes the current index, which is connected to refresh, which calls this method
    // again; the blocker prevents that loop.
    const QSignalBlocker blocker(m_works);
    m_works->clear();
    m_works->addItems(names);
    // A chosen work that is gone gives -1, which is raised to 0, all works.
    m_works->setCurrentIndex(std::max(0, int(names.indexOf(chosen))));
}

// The works box is updated first, because the choice read from it decides which figures are
// fetched.
void StatsWindow::refresh()
{
    refreshWorks();
    const Diary &diary = m_panel.diary();
    const QDate today = m_panel.now().date();
    const int count = m_range->currentData().toInt();
    const QString chosen = work();
    // The code below needs at least one row, for first() and for the smallest value, and the
    // oldest day in front: it starts the axis, and the table walks the list backwards.
    const QList<DayRow> days = diary.days(today, count, chosen);

    QList<QPointF> characters;
    QList<QPointF> targets;
    QList<QPointF> speeds;
    // Starting at 100 keeps the axes from collapsing when nothing was written; they then run from
    // 0 to about 110.
    qreal highest = 100;
    qreal fastest = 100;
    for (const DayRow &row : days) {
        const qreal x = qreal(msecsOf(row.day));
        characters.append(QPointF(x, qreal(row.figures.net())));
        targets.append(QPointF(x, row.target));
        const double speed = perHour(row.figures);
        speeds.append(QPointF(x, speed));
        // The target counts too, so its line stays in view on days that miss it: 2000 characters
        // against a target of 3000 give an axis up to about 3300.
        highest = std::max({highest, qreal(row.figures.net()), qreal(row.target)});
        fastest = std::max(fastest, qreal(speed));
    }
    m_characters->replace(characters);
    m_target->replace(targets);
    m_speed->replace(speeds);
    m_days->setRange(days.first().day.startOfDay(), today.startOfDay());
    // Both ends carry a tick, so 13 ticks cut a year into 12 stretches of about a month, and 11
    // cut 30 days into 10 of about three days.
    m_days->setTickCount(count > 31 ? 13 : 11);
    // A day's net is negative when more was deleted than written. With a worst day of -500 the
    // axis starts at -500; without such a day it starts at 0.
    const qreal lowest = std::min<qreal>(0, std::min_element(characters.cbegin(), characters.cend(), [](const QPointF &a, const QPointF &b) {
                                                return a.y() < b.y();
                                            })->y());
    m_count->setRange(lowest, highest * 1.1);
    m_perHour->setRange(0, fastest * 1.1);

    // Asked without the chosen work, so these figures do not follow the works box.
    m_summary->setText(QStringLiteral("今日 %1 字　连续达标 %2 天　最长 %3 天")
                           .arg(diary.dayTotal(today).net())
                           .arg(diary.streak(today))
                           .arg(diary.longestStreak()));

    // The table lists the days written, the newest first.
    m_rows = {tableHeader()};
    const QString workLabel = chosen.isEmpty() ? kAllWorks : chosen;
    for (auto it = days.crbegin(); it != days.crend(); ++it) {
        if (!it->figures.isEmpty())
            m_rows.append(tableRow(*it, workLabel));
    }
    // clear() drops the header labels as well, so they are set anew each time. Row 0 of m_rows is
    // the header, hence one table row fewer, and none when no day was written.
    m_table->clear();
    m_table->setColumnCount(int(m_rows.first().size()));
    m_table->setHorizontalHeaderLabels(m_rows.first());
    m_table->setRowCount(int(m_rows.size() - 1));
    for (int r = 1; r < m_rows.size(); ++r) {
        for (int c = 0; c < m_rows.at(r).size(); ++c)
            m_table->setItem(r - 1, c, new QTableWidgetItem(m_rows.at(r).at(c)));
    }
}

// Writes the rows of the last refresh, so the file matches the range and work on screen. A
// cancelled file dialog ends it without a message.
void StatsWindow::exportCsv()
{
    const std::optional<QString> path =
        m_workbench.dialogs().saveFileName(QStringLiteral("导出日更统计"), QStringLiteral("CSV 文件(*.csv)"), QString());
    if (!path)
        return;
    if (writeFileAtomically(*path, toCsv(m_rows)))
        m_workbench.setDescription(QStringLiteral("日更统计已导出到 ") + *path);
    else
        m_workbench.dialogs().error(QStringLiteral("错误"), QStringLiteral("导出失败，无法写入文件：") + *path);
}

} // namespace wensi::stats
