#include "statspanel.h"

#include "statswindow.h"
#include "targetdialog.h"

#include "common/rundir.h"
#include "common/ui/seams/chaptersaves.h"
#include "common/ui/seams/statusbarwidgets.h"
#include "common/ui/seams/textedits.h"
#include "common/ui/workbench.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>

#include <optional>

namespace wensi::stats {

namespace {

// Figures written by another window of the program are read at this pace.
constexpr int kReloadIntervalMs = 30 * 1000;
// An edit reaches the file this long after it at the latest, so that a
// crash loses no more than this of the figures.
constexpr int kWriteDelayMs = 1000;
// Today's figure follows the typing at this pace rather than per keystroke.
constexpr int kProgressDelayMs = 400;

// The local time of every edit, read without asking the time-zone rules
// each time (that costs more than the rest of an edit's figures): the
// distance from UTC is looked up again once a minute, so a change of
// summer time is taken within a minute.
class LocalClock
{
public:
    QDateTime operator()()
    {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        if (!m_offset || ms < m_checked || ms - m_checked >= 60 * 1000) {
            m_offset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
            m_checked = ms;
        }
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, *m_offset);
    }

private:
    std::optional<int> m_offset;
    qint64 m_checked = 0;
};

} // namespace

StatsPanel::StatsPanel(Workbench &workbench, QObject *parent, Clock clock)
    : QObject(parent)
    , m_workbench(workbench)
    , m_clock(clock ? std::move(clock) : Clock(LocalClock()))
    , m_diary(workbench.runDir().path("\\db\\rigeng.db"))
{
    m_progress = new QLabel;
    m_progress->setObjectName(QStringLiteral("日更进度标签"));
    m_progress->setToolTip(QStringLiteral("今日净增字数与日更目标；点击“写作”菜单中的“日更统计…”查看详情"));
    if (auto *bar = workbench.service<StatusBarWidgets>())
        bar->addToStatusBar(m_progress);
    else
        m_progress->setParent(workbench.mainWindow());

    setRecording(true);
    if (auto *saves = workbench.service<ChapterSaves>())
        saves->watchSaves(this, [this] { saved(); });

    if (QMenu *menu = workbench.menu(QStringLiteral("写作"))) {
        QAction *statistics = menu->addAction(QStringLiteral("日更统计…"));
        statistics->setObjectName(QStringLiteral("日更统计"));
        connect(statistics, &QAction::triggered, this, &StatsPanel::openStatistics);
        QAction *target = menu->addAction(QStringLiteral("日更目标…"));
        target->setObjectName(QStringLiteral("日更目标"));
        connect(target, &QAction::triggered, this, &StatsPanel::openTarget);
    }

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kWriteDelayMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &StatsPanel::flush);
    m_reloadTimer.setInterval(kReloadIntervalMs);
    connect(&m_reloadTimer, &QTimer::timeout, this, &StatsPanel::reload);
    m_reloadTimer.start();
    m_progressTimer.setSingleShot(true);
    m_progressTimer.setInterval(kProgressDelayMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &StatsPanel::showProgress);
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &StatsPanel::flush);

    // A target met before the program started is no news.
    const QDate today = now().date();
    if (m_diary.met(today))
        m_noticed = today;
    showProgress();
}

StatsPanel::~StatsPanel()
{
    flush();
    delete m_window;
    delete m_targetDialog;
    // The label belongs to the status bar, which may already be gone.
}

void StatsPanel::setRecording(bool on)
{
    m_recording = on;
    if (!on) {
        delete m_editWatch;
        return;
    }
    auto *edits = m_workbench.service<TextEdits>();
    if (m_editWatch || !edits)
        return;
    m_editWatch = new QObject(this);
    edits->watchEdits(m_editWatch, [this](QStringView went, QStringView came) { edited(went, came); });
}

QString StatsPanel::currentWork() const
{
    // The work by its name in the works list: two works may keep their
    // chapters in folders of the same name.
    const auto *saves = m_workbench.service<ChapterSaves>();
    const QString work = saves && saves->worksMode() ? saves->work() : QString();
    return work.isEmpty() ? unfiledWork() : work;
}

void StatsPanel::edited(QStringView went, QStringView came)
{
    m_diary.edit(now(), currentWork(), writtenCount(came), writtenCount(went));
    if (!m_progressTimer.isActive())
        m_progressTimer.start();
    // Not restarted by the next edit: steady typing is written too.
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void StatsPanel::reload()
{
    flush();
    if (m_diary.reload())
        showProgress();
}

void StatsPanel::saved()
{
    if (!m_recording)
        return;
    m_diary.saved(now(), currentWork());
    flush();
    showProgress();
}

bool StatsPanel::flush()
{
    m_flushTimer.stop();
    return m_diary.flush();
}

void StatsPanel::setTarget(int target)
{
    const QDate today = now().date();
    m_diary.setTarget(target, today);
    // A new target may be met already: no notice for it.
    if (m_diary.met(today))
        m_noticed = today;
    flush();
    showProgress();
}

QString StatsPanel::progressText() const
{
    const QDate today = now().date();
    const qint64 net = m_diary.dayTotal(today).net();
    const int target = m_diary.targetOn(today);
    QString text = target > 0 ? QStringLiteral("今日 %1/%2 字").arg(net).arg(target) : QStringLiteral("今日 %1 字").arg(net);
    const int streak = m_diary.streak(today);
    if (streak > 0)
        text += QStringLiteral(" 连续%1天").arg(streak);
    return text;
}

void StatsPanel::showProgress()
{
    m_progressTimer.stop();
    if (m_progress)
        m_progress->setText(progressText());
    const QDate today = now().date();
    if (m_noticed != today && m_diary.met(today)) {
        m_noticed = today;
        m_workbench.setDescription(QStringLiteral("今日日更目标 %1 字已完成，连续达标 %2 天。")
                                       .arg(m_diary.targetOn(today))
                                       .arg(m_diary.streak(today)));
    }
    if (m_window && m_window->isVisible())
        m_window->refresh();
}

void StatsPanel::openStatistics()
{
    if (!m_window)
        m_window = new StatsWindow(*this, m_workbench);
    m_window->refresh();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void StatsPanel::openTarget()
{
    if (!m_targetDialog)
        m_targetDialog = new TargetDialog(*this);
    m_targetDialog->setValue(m_diary.target());
    m_targetDialog->show();
    m_targetDialog->raise();
    m_targetDialog->activateWindow();
}

} // namespace wensi::stats
