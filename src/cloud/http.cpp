#include "http.h"

#include "common/events.h"

#include <QDeadlineTimer>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>
#include <optional>

namespace wensi::cloud {

QByteArray encodeUrl(const QByteArray &url)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(url.size());
    for (const char c : url) {
        const auto b = uchar(c);
        if (b > 0x20 && b < 0x7F) {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xF];
        }
    }
    return out;
}

namespace {

// How long one wait for the server lasts before pending events run again:
// the window repaints at least this often during a request.
constexpr int kSliceMs = 10;

// What arrives for one request.
struct Transfer
{
    QByteArray body;
    qint64 limit = 0;
    bool answered = false; // the server has said something
    bool tooLarge = false;
};

size_t receiveHeader(char *, size_t size, size_t count, void *user)
{
    static_cast<Transfer *>(user)->answered = true;
    return size * count;
}

size_t receiveBody(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t length = size * count;
    transfer->answered = true;
    if (transfer->body.size() + qint64(length) > transfer->limit) {
        transfer->tooLarge = true;
        return 0; // ends the transfer
    }
    transfer->body.append(data, qsizetype(length));
    return length;
}

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

Http::Http(Settings settings, Waiting waiting)
    : m_settings(std::move(settings))
    , m_waiting(waiting)
{
    initialiseOnce();
    m_multi = curl_multi_init();
}

Http::~Http()
{
    curl_multi_cleanup(static_cast<CURLM *>(m_multi));
}

Reply Http::get(const QByteArray &url, const Bounds &bounds)
{
    Reply result;
    const QUrl target = QUrl::fromEncoded(encodeUrl(url), QUrl::TolerantMode);
    const bool secure = target.scheme() == QStringLiteral("https");
    if (!target.isValid() || (target.scheme() != QStringLiteral("http") && !secure) || !m_multi)
        return result;
    CURL *easy = curl_easy_init();
    if (!easy)
        return result;

    Transfer transfer;
    transfer.limit = m_settings.sizeLimit;
    const QByteArray sent = target.toEncoded();
    curl_easy_setopt(easy, CURLOPT_URL, sent.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, but never from https to http.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    // The library is named by the settings alone; a proxy of the
    // environment would stand between the client and a local server.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(m_settings.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(m_settings.replyTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_settings.sizeLimit));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);

    auto *multi = static_cast<CURLM *>(m_multi);
    curl_multi_add_handle(multi, easy);
    // The server must have answered within the connect time-out, and the
    // whole reply be in within the reply time-out.
    const QDeadlineTimer answerDeadline(m_settings.connectTimeoutMs);
    const QDeadlineTimer replyDeadline(m_settings.replyTimeoutMs);
    std::optional<CURLcode> code;
    bool timedOut = false;
    bool cancelled = false;
    qint64 reported = 0;
    for (;;) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE)
                m_finished.insert(message->easy_handle, int(message->data.result));
        }
        if (const auto done = m_finished.constFind(easy); done != m_finished.constEnd()) {
            code = CURLcode(*done);
            m_finished.erase(done);
            break;
        }
        if (bounds.cancelled && bounds.cancelled->load()) {
            cancelled = true;
            break;
        }
        if (replyDeadline.hasExpired() || bounds.deadline.hasExpired()
            || (!transfer.answered && answerDeadline.hasExpired())) {
            timedOut = true;
            break;
        }
        if (onProgress && transfer.body.size() != reported) {
            reported = transfer.body.size();
            onProgress(reported);
        }
        curl_multi_poll(multi, nullptr, 0, kSliceMs, nullptr);
        if (m_waiting == Waiting::LettingEventsRun)
            letPendingEventsRun();
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);

    if (cancelled) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.outcome = Outcome::TooLarge;
        return result;
    }
    if (timedOut || code == CURLE_OPERATION_TIMEDOUT) {
        result.outcome = Outcome::TimedOut;
        return result;
    }
    if (code != CURLE_OK) {
        // A server that stopped in the middle cut its reply short; one that
        // closed before saying anything closed the connection; one that was
        // never reached is no connection.
        const bool unreached = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST
                            || code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_URL_MALFORMAT
                            || code == CURLE_UNSUPPORTED_PROTOCOL;
        if (transfer.answered && code != CURLE_GOT_NOTHING)
            result.outcome = Outcome::CutShort;
        else
            result.outcome = unreached ? Outcome::NoConnection : Outcome::Closed;
        return result;
    }
    if (onProgress && transfer.body.size() != reported)
        onProgress(transfer.body.size());
    result.outcome = Outcome::Ok;
    result.body = std::move(transfer.body);
    return result;
}

} // namespace wensi::cloud
