#pragma once

#include "common/gbk.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace wensi::server {

// One request as it came off the wire: the method and the target exactly as
// sent ("/wensi_user/id_qu.php?qu=..."), and the body of a form post.
struct Request
{
    Request(QByteArray method_ = "GET", QByteArray target_ = {}, QByteArray body_ = {}, QByteArray peer_ = {},
            QByteArray forwardedFor_ = {})
        : method(std::move(method_))
        , target(std::move(target_))
        , body(std::move(body_))
        , peer(std::move(peer_))
        , forwardedFor(std::move(forwardedFor_))
    {
    }

    QByteArray method;
    QByteArray target;
    QByteArray body;
    // The address the request came from, and the client's address as a
    // proxy in front says it (X-Real-IP), believed only from the proxies
    // the library trusts.
    QByteArray peer;
    QByteArray forwardedFor;
};

struct Reply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
};

// The target split into its path and its query, each percent-decoded to the
// bytes the client meant (GBK for names). A "+" stays a "+": the client
// inserts values as they are and escapes only bytes outside printable ASCII.
struct Target
{
    QByteArray path;
    QByteArray rawQuery;
};
Target splitTarget(const QByteArray &target);

// Every "%XY" with two hex digits becomes its byte; a "%" that is not
// followed by two hex digits stays as it is. With plusIsSpace, "+" becomes
// a space, as in the bodies of HTML forms.
QByteArray percentDecode(const QByteArray &text, bool plusIsSpace = false);

// The value of key in a query of "key=value" parts joined by "&"; the first
// part with that key wins. Values are percent-decoded; nullopt when absent.
std::optional<QByteArray> queryValue(const QByteArray &rawQuery, const QByteArray &key, bool plusIsSpace = false);

// The page that answers anything the library does not hold. The client
// takes a reply that begins with "<" for "no such record or file".
Reply errorPage(int status = 404);

// True when every byte from 0x80 up belongs to a GBK (or GB18030) character,
// so that the text decodes to real characters and back to the same bytes.
bool isCleanGbk(const Gbk &text);

// Splits at every occurrence of separator; an empty text gives no parts and
// a separator at the very end gives no empty last part.
QList<QByteArray> splitText(const QByteArray &text, const QByteArray &separator);

} // namespace wensi::server
