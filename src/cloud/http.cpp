#include "http.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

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

Http::Http(Settings settings)
    : m_settings(std::move(settings))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
    // The library is named by the settings alone; a proxy of the
    // environment would stand between the client and a local server.
    m_manager->setProxy(QNetworkProxy::NoProxy);
}

Http::~Http() = default;

namespace {

// Errors of the connection itself; the others (4xx, 5xx) still carry the
// server's page, which the protocol reads like any reply.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code > 0 && code < 200) || (code >= 300 && code < 400);
}

} // namespace

Reply Http::get(const QByteArray &url)
{
    Reply result;
    const QUrl target = QUrl::fromEncoded(encodeUrl(url), QUrl::TolerantMode);
    if (!target.isValid() || (target.scheme() != QStringLiteral("http") && target.scheme() != QStringLiteral("https")))
        return result;

    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);

    QEventLoop loop;
    QByteArray body;
    bool answered = false;
    bool tooLarge = false;
    bool timedOut = false;
    const qint64 limit = m_settings.sizeLimit;

    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QTimer replyTimer;
    replyTimer.setSingleShot(true);
    const auto giveUp = [&] {
        timedOut = true;
        reply->abort();
    };
    QObject::connect(&connectTimer, &QTimer::timeout, reply, giveUp);
    QObject::connect(&replyTimer, &QTimer::timeout, reply, giveUp);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectTimer, [&] {
        answered = true;
        connectTimer.stop();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        answered = true;
        connectTimer.stop();
        body += reply->readAll();
        if (body.size() > limit) {
            tooLarge = true;
            reply->abort();
            return;
        }
        if (onProgress)
            onProgress(body.size());
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    connectTimer.start(m_settings.connectTimeoutMs);
    replyTimer.start(m_settings.replyTimeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    connectTimer.stop();
    replyTimer.stop();

    if (!tooLarge && !timedOut)
        body += reply->readAll();
    const auto error = reply->error();
    reply->disconnect();
    reply->deleteLater();
    // Closed connections are freed when the event loop runs next; the
    // reply object goes with the manager at the latest.

    if (tooLarge || body.size() > limit) {
        result.outcome = Outcome::TooLarge;
        return result;
    }
    if (timedOut) {
        result.outcome = Outcome::TimedOut;
        return result;
    }
    if (error == QNetworkReply::RemoteHostClosedError && answered) {
        result.outcome = Outcome::CutShort;
        return result;
    }
    if (isTransportError(error)) {
        result.outcome = answered ? Outcome::CutShort : Outcome::NoConnection;
        return result;
    }
    result.outcome = Outcome::Ok;
    result.body = body;
    return result;
}

} // namespace wensi::cloud
