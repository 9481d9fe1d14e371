#pragma once

#include "cloud/background.h"
#include "cloud/http.h"
#include "cloud/packs.h"
#include "common/gbk.h"
#include "common/ui/seams/cloudaccount.h"
#include "common/ui/seams/cloudlibrary.h"
#include "common/ui/seams/typingfollowers.h"

#include <QList>
#include <QObject>

#include <array>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace wensi {
class WhenNeeded;
class Workbench;
}

namespace wensi::cloud {

// The cloud client's panels: the sign-in panel 登录图片框, the account panel
// 用户管理框, the account pack lists and the pack pages of 列表选择夹, the
// launcher on its first page, and the continuation panel 续写外形框. It
// offers the sign-in (CloudAccount), the lookups other panels show
// (CloudLibrary) and the continuation box that follows the typing.
//
// One concern a file: signin.cpp (sign-in, account panel, account lists),
// packpages.cpp (the pack pages), launcher.cpp, downloads.cpp (every pack
// download, each on a thread of its own) and continuationpanel.cpp.
class CloudClient : public QObject, public CloudAccount, public CloudLibrary, public ContinuationFollower
{
    Q_OBJECT
public:
    // Reads the settings of "\配置.ini" (start-up step 16).
    CloudClient(Workbench &workbench, QObject *parent = nullptr);
    CloudClient(Workbench &workbench, Settings settings, QObject *parent = nullptr);
    ~CloudClient() override;

    bool signedIn() const override { return m_signedIn; }
    Gbk accountName() const { return m_account; }

    Gbk annotationFor(const Gbk &caption) override;
    void fetchSwapPack(const Gbk &name, QObject *context, std::function<void(const Gbk &table)> show) override;
    void followTyping(const Gbk &preceding) override;

    void signIn();
    void refreshAll();
    void refreshList(int type);
    void showType(int type);
    void nextPage();
    void previousPage();
    void launchSlot(int slot);
    void importFieldPack();
    void downloadContinuation();
    void clickContinuationLine();
    // Cancels the download the progress frame shows.
    void cancelDownload();
    bool isDownloading(PackKind kind, const Gbk &name) const;

    // The client of the user-interface thread, made at its first request:
    // the library's set-up (TLS included) is not paid for at start.
    Http &http();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QByteArray get(const Gbk &url);
    void buildSignIn();
    void buildAccountPanel();
    void buildPages();
    void buildLauncher();
    void buildContinuationPanel();
    void resetPage();
    void fillPage();
    void markLocalTemplates();
    void listLocalTemplates();
    void importTemplate(int slot);
    // Fetches and unpacks the template pack of a launcher entry into
    // "\moban\m\" + description; the page marks it when it is there.
    void downloadTemplate(const Gbk &description);
    // Runs work on a thread of its own as the download of the pack name;
    // done runs here afterwards. False (and nothing started) when the same
    // pack is on its way already.
    bool startDownload(PackKind kind, const Gbk &name, Background::Work work, std::function<void(bool cancelled)> done);
    void showDownloads();
    void reportFailure(PackKind kind, const Gbk &name, Failure failure);

    Workbench &m_workbench;
    Settings m_settings;
    // The controls of the panels, built when first needed.
    WhenNeeded *m_controls = nullptr;
    std::unique_ptr<Http> m_http;
    bool m_signedIn = false;
    Gbk m_account;

    // Sign-in panel and account panel.
    QLineEdit *m_accountBox = nullptr;
    QLineEdit *m_passwordBox = nullptr;
    QPushButton *m_signInButton = nullptr;
    QProgressBar *m_signInProgress = nullptr;
    QLabel *m_signInText = nullptr;
    QList<QWidget *> m_signInEntry;

    // Account lists by type (zi, hu, xu, mo).
    std::array<QListWidget *, 4> m_lists{};
    QLineEdit *m_fieldPackName = nullptr;

    // Launcher.
    int m_type = -1;
    QList<Gbk> m_catalogue;
    int m_offset = 0;
    QList<Gbk> m_localTemplates;
    QLineEdit *m_series = nullptr;
    std::array<QLineEdit *, 20> m_descriptions{};
    std::array<QFrame *, 20> m_bars{};
    std::array<QPushButton *, 20> m_slotButtons{};
    std::array<bool, 20> m_blue{};

    // Continuation packs.
    QLineEdit *m_continuationName = nullptr;
    QPushButton *m_continuationButton = nullptr;
    QListWidget *m_continuationPacks = nullptr;
    QLabel *m_activeLabel = nullptr;
    QWidget *m_progressFrame = nullptr;
    QProgressBar *m_syncProgress = nullptr;
    QLabel *m_downloadLabel = nullptr;

    // Downloads on their way, in the order they started; the progress frame
    // shows the last.
    struct Download
    {
        PackKind kind;
        Gbk name;
        Background *job;
        int done = 0;
        int total = 0;
    };
    QList<Download> m_downloads;
    QTextEdit *m_continuationBox = nullptr;
    QLabel *m_packLabel = nullptr;
    Gbk m_undoText;
    bool m_follow = true;
};

} // namespace wensi::cloud
