/*
 * Downloads packs without holding up the user interface and brings their results back to it. An
 * entry method gathers what the work needs, startDownload runs it as a Background job, and the
 * work writes into a shared result that the done function reads after the job has finished. The
 * list m_downloads ties this together: it stops the same pack from being fetched twice, feeds the
 * progress display and tells cancelDownload what to stop. Annotations are the exception, fetched
 * directly while the caller waits.
 */
#include "cloudclient.h"

#include "clientparts.h"

#include "common/ui/seams/firstshown.h"

#include "cloud/continuation.h"
#include "cloud/protocol.h"

#include "assist/scrambler.h"
#include "common/ui/dialogs.h"
#include "common/ui/seams/importbox.h"
#include "common/ui/workbench.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace wensi::cloud {

using namespace clientparts;

// Every pack download runs on a thread of its own with a client of its own,
// so the author types on while it waits for the server; the whole download
// has one deadline, and 取消 stops it within a few milliseconds.

bool CloudClient::isDownloading(PackKind kind, const Gbk &name) const
{
    // Kind and name count together: a field pack and a swap pack of the same name may be on their
    // way at once.
    return std::any_of(m_downloads.cbegin(), m_downloads.cend(),
                       [&](const Download &d) { return d.kind == kind && d.name == name; });
}

// The one way into m_downloads. When it returns false, neither work nor done is ever called, so a
// caller must not count on done to finish its own state.
bool CloudClient::startDownload(PackKind kind, const Gbk &name, Background::Work work,
                                std::function<void(bool cancelled)> done)
{
    if (isDownloading(kind, name)) {
        m_workbench.setDescription(kindName(kind) + u'“' + decode(name) + QStringLiteral("”正在下载中"));
        return false;
    }
    auto *job = new Background(std::move(work), this);
    m_downloads.append({kind, name, job});
    // The entry is found by its job and not by a position kept from the start, because positions
    // shift when an earlier download finishes.
    connect(job, &Background::progressed, this, [this, job](int done, int total) {
        for (Download &d : m_downloads) {
            if (d.job == job) {
                d.done = done;
                d.total = total;
            }
        }
        showDownloads();
    });
    connect(job, &Background::finished, this, [this, job, done = std::move(done)] {
        // Taken off the list before done runs, so that done may start the same pack again and the
        // progress frame already shows the next download or is hidden.
        m_downloads.removeIf([job](const Download &d) { return d.job == job; });
        showDownloads();
        const bool cancelled = job->isCancelled();
        // This lambda goes with the job; what runs after must not be part of it.
        const auto finish = done;
        job->deleteLater();
        finish(cancelled);
    });
    // Started only after both connections are made, so no progress or finish is missed.
    job->start();
    showDownloads();
    return true;
}

void CloudClient::showDownloads()
{
    // Only the frame is hidden here; the description line is left to the done functions, which
    // clear it or put a message there.
    if (m_downloads.isEmpty()) {
        if (m_progressFrame)
            m_progressFrame->hide();
        return;
    }
    // The newest download is shown. When it finishes, the one started before it comes back into
    // view with the counts kept in its entry.
    const Download &shown = m_downloads.constLast();
    const QString what = kindName(shown.kind) + u'“' + decode(shown.name) + u'”';
    m_workbench.setDescription(QStringLiteral("正在下载") + what
                               + (shown.total > 0 ? QStringLiteral("（%1/%2）").arg(shown.done).arg(shown.total) : QString()));
    // The label and the bar below are used untested, so they must exist whenever the frame does.
    if (!m_progressFrame)
        return;
    m_downloadLabel->setText(decode(shown.name));
    // Busy until the number of files is known.
    m_syncProgress->setRange(0, shown.total);
    m_syncProgress->setValue(shown.done);
    m_progressFrame->show();
    m_progressFrame->raise();
}

void CloudClient::cancelDownload()
{
    m_controls->ensure();
    // The entry stays in m_downloads until the job reports that it has finished. Until then the
    // same pack cannot be started again, and a second cancel reaches the same job.
    if (!m_downloads.isEmpty())
        m_downloads.constLast().job->cancel();
}

// A cancelled download gets a line in the description, since the author asked for it; other
// failures open an error dialog. The description is cleared first so that "正在下载" does not stay
// behind that dialog.
void CloudClient::reportFailure(PackKind kind, const Gbk &name, Failure failure)
{
    m_workbench.setDescription(QString());
    if (failure == Failure::Cancelled) {
        m_workbench.setDescription(kindName(kind) + u'“' + decode(name) + QStringLiteral("”的下载已取消"));
        return;
    }
    m_workbench.dialogs().error(QStringLiteral("错误"), failureMessage(kind, decode(name), failure));
}

// ---- Field and swap packs ------------------------------------------------------

namespace {

// Fetches a scrambled pack on the download's thread; the result is read on
// this one once the download has finished.
Background::Work scrambledWork(const Settings &settings, const QByteArray &url, const RunDir &runDir, const Gbk &key,
                               const std::shared_ptr<ScrambledPack> &result)
{
    // Made on the calling thread, so the time limit runs from the request and not from the moment
    // the thread gets going. The cancel flag is known only once the work is called and is filled
    // in there.
    const Bounds bounds{QDeadlineTimer(settings.downloadTimeoutMs), nullptr};
    // The capture copies the settings, URL, folder and key, although they came in as references:
    // the work outlives this call. Only the result is shared, through its pointer.
    return [=](const std::atomic_bool &cancelled, const Background::Progress &) {
        Http http(settings, Http::Waiting::Quietly);
        // Captured values are const inside the lambda, so the flag goes into a copy.
        Bounds b = bounds;
        b.cancelled = &cancelled;
        *result = fetchScrambledPack(http, url, runDir, key, b);
    };
}

} // namespace

void CloudClient::importFieldPack()
{
    m_controls->ensure();
    if (!m_signedIn) {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("请先登录账户！"));
        return;
    }
    const Gbk name = m_fieldPackName ? encode(m_fieldPackName->text()) : Gbk();
    const RunDir &runDir = m_workbench.runDir();
    auto result = std::make_shared<ScrambledPack>();
    const Settings &settings = m_settings;
    startDownload(PackKind::Field, name,
                  scrambledWork(settings, fieldPackUrl(settings.baseUrl(), name), runDir,
                                assist::scrambleKey(runDir, assist::ScrambleKey::FieldPack), result),
                  [this, name, result](bool) {
                      // A failed or cancelled download leaves the import box as it was. A pack the
                      // library does not have counts as an answer: failure is None, missing is
                      // set, and the code below puts "无查询数据" into the box before it reports the
                      // error.
                      if (result->failure != Failure::None) {
                          reportFailure(PackKind::Field, name, result->failure);
                          return;
                      }
                      m_workbench.setDescription(QString());
                      if (auto *box = m_workbench.service<ImportBox>())
                          box->setText(result->missing ? encode(QStringLiteral("无查询数据")) : result->text);
                      if (result->missing)
                          reportFailure(PackKind::Field, name, Failure::ErrorPage);
                  });
}

void CloudClient::fetchSwapPack(const Gbk &name, QObject *context, std::function<void(const Gbk &)> show)
{
    m_controls->ensure();
    const RunDir &runDir = m_workbench.runDir();
    auto result = std::make_shared<ScrambledPack>();
    const Settings &settings = m_settings;
    // The asking object may be destroyed while the download runs. The QPointer then turns null and
    // show is not called, while errors are still reported. A null context likewise means that show
    // is never called.
    const QPointer<QObject> receiver(context);
    startDownload(PackKind::Swap, name,
                  scrambledWork(settings, swapPackUrl(settings.baseUrl(), name), runDir,
                                assist::scrambleKey(runDir, assist::ScrambleKey::SwapPack), result),
                  [this, name, result, receiver, show = std::move(show)](bool) {
                      // On failure show is not called at all, so the caller keeps what it
                      // displayed before.
                      if (result->failure != Failure::None) {
                          reportFailure(PackKind::Swap, name, result->failure);
                          return;
                      }
                      m_workbench.setDescription(QString());
                      if (receiver)
                          show(result->missing ? encode(QStringLiteral("无查询数据")) : result->text);
                      if (result->missing)
                          reportFailure(PackKind::Swap, name, Failure::ErrorPage);
                  });
}

Gbk CloudClient::annotationFor(const Gbk &caption)
{
    // Runs on the calling thread and returns only when the reply is in or has failed.
    return annotationFrom(get(annotationUrl(m_settings.baseUrl(), caption)), caption);
}

// ---- Template packs --------------------------------------------------------------

void CloudClient::downloadTemplate(const Gbk &description)
{
    // The description becomes a folder name below "\moban\m\"; one such as ".." or "a\b" would
    // name a different place, so nothing is started for it.
    if (!isSingleName(description))
        return;
    const QString folder = m_workbench.runDir().path("\\moban\\m\\" + description + "\\");
    const Settings settings = m_settings;
    const Bounds bounds{QDeadlineTimer(settings.downloadTimeoutMs), nullptr};
    // The server is asked by the five-byte code, while the folder bears the whole description:
    // "mo001 demo" is requested as "mo001" and unpacked into "\moban\m\mo001 demo\".
    // markLocalTemplates compares the whole description with the folder names.
    const Gbk code = packCode(description);
    auto failure = std::make_shared<Failure>(Failure::None);
    startDownload(
        PackKind::Template, description,
        [settings, bounds, code, folder, failure](const std::atomic_bool &cancelled, const Background::Progress &progress) {
            Http http(settings, Http::Waiting::Quietly);
            Bounds b = bounds;
            b.cancelled = &cancelled;
            *failure = fetchTemplatePack(http, code, folder, b, progress);
        },
        [this, description, failure](bool) {
            if (*failure != Failure::None)
                reportFailure(PackKind::Template, description, *failure);
            else
                m_workbench.setDescription(QString());
            // Done after a failure too: the marks follow the folders found on disk, not the
            // outcome of this download.
            listLocalTemplates();
            markLocalTemplates();
        });
}

// ---- Continuation packs ---------------------------------------------------------

void CloudClient::downloadContinuation()
{
    m_controls->ensure();
    if (!m_signedIn) {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("请先登录账户！"));
        return;
    }
    if (!m_continuationName)
        return;
    const Gbk pack = encode(m_continuationName->text());
    // An empty path means that the name gives no folder to download into; nothing is started and
    // no message appears.
    if (continuationFolder(m_workbench.runDir(), pack).isEmpty())
        return;
    const Settings settings = m_settings;
    const RunDir runDir = m_workbench.runDir();
    const Bounds bounds{QDeadlineTimer(settings.downloadTimeoutMs), nullptr};
    auto result = std::make_shared<DownloadResult>();
    startDownload(
        PackKind::Continuation, pack,
        [settings, runDir, bounds, pack, result](const std::atomic_bool &cancelled, const Background::Progress &progress) {
            Http http(settings, Http::Waiting::Quietly);
            Bounds b = bounds;
            b.cancelled = &cancelled;
            *result = cloud::downloadContinuation(http, runDir, pack, b, progress);
        },
        [this, pack, result](bool) {
            // Only Done goes on below the switch, and it does not mean that every file came:
            // failedFiles may still hold names.
            switch (result->outcome) {
            case DownloadOutcome::BadName:
                return;
            case DownloadOutcome::Cancelled:
                reportFailure(PackKind::Continuation, pack, Failure::Cancelled);
                return;
            case DownloadOutcome::IndexFailed:
                reportFailure(PackKind::Continuation, pack, result->indexFailure);
                return;
            case DownloadOutcome::Done:
                break;
            }
            m_workbench.setDescription(QString());
            // Listed even when some files failed, so the author can select the pack and use the
            // files that did come.
            if (m_continuationPacks)
                m_continuationPacks->addItem(decode(pack));
            if (result->failedFiles.isEmpty())
                return;
            // The files that came are in use; those that did not keep any
            // earlier copy.
            QStringList names;
            // At most ten names are spelled out. With 12 failed files the message gives the count
            // 12, the first ten names and then "等".
            for (const Gbk &file : std::as_const(result->failedFiles).first(qMin<qsizetype>(10, result->failedFiles.size())))
                names.append(decode(file));
            QString list = names.join(u'、');
            if (result->failedFiles.size() > names.size())
                list += QStringLiteral("等");
            // The list of names goes in with the last arg call, so a "%1" inside a file name is
            // not taken for a placeholder.
            m_workbench.dialogs().error(
                QStringLiteral("错误"),
                QStringLiteral("续写包“%1”有 %2 个文件没有下载成功（%3）：%4。这些文件原有的内容保留不变。")
                    .arg(decode(pack))
                    .arg(result->failedFiles.size())
                    .arg(failureReason(result->fileFailure), list));
        });
}

} // namespace wensi::cloud
