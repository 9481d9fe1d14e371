/*
 * Takes requests apart and helps to build replies, all on plain bytes. splitTarget() decodes the
 * path but leaves the query encoded, and queryValue() decodes names and values only after cutting
 * the query at "&" and "=". That order lets an escaped "%26" stay part of a value. isCleanGbk()
 * and splitText() work on the decoded bytes and keep no state, like the rest.
 */
#include "protocol.h"

namespace wensi::server {

namespace {

// Gives -1 for anything but a hex digit, which percentDecode() uses as its test.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QByteArray percentDecode(const QByteArray &text, bool plusIsSpace)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        // Both digits must lie within the text, so a final "%4" is copied as it is. "%B0" gives 11
        // * 16 + 0 = 176. The result is not decoded again: "%2541" becomes "%41".
        if (c == '%' && i + 2 < text.size() && hexValue(text.at(i + 1)) >= 0 && hexValue(text.at(i + 2)) >= 0) {
            out.append(char(hexValue(text.at(i + 1)) * 16 + hexValue(text.at(i + 2))));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.append(' ');
        } else {
            out.append(c);
        }
    }
    return out;
}

Target splitTarget(const QByteArray &target)
{
    // A fragment is never sent by a client; cut it off all the same.
    QByteArray t = target;
    // The fragment goes first, so a "?" behind the "#" does not start a query.
    const qsizetype hash = t.indexOf('#');
    if (hash >= 0)
        t.truncate(hash);
    const qsizetype question = t.indexOf('?');
    if (question < 0)
        return {percentDecode(t), {}};
    return {percentDecode(t.left(question)), t.mid(question + 1)};
}

std::optional<QByteArray> queryValue(const QByteArray &rawQuery, const QByteArray &key, bool plusIsSpace)
{
    for (const QByteArray &part : rawQuery.split('&')) {
        // Only the first "=" divides, so "a=b=c" gives the value "b=c" for "a". A part without "="
        // is a name with an empty value, which differs from nullopt for an absent key.
        const qsizetype eq = part.indexOf('=');
        const QByteArray name = percentDecode(eq < 0 ? part : part.left(eq), plusIsSpace);
        if (name == key)
            return percentDecode(eq < 0 ? QByteArray() : part.mid(eq + 1), plusIsSpace);
    }
    return std::nullopt;
}

Reply errorPage(int status)
{
    const QByteArray code = QByteArray::number(status);
    // A status without a title here still gets its number, with the word "Error".
    const QByteArray title = status == 404 ? QByteArray("Not Found")
                           : status == 400 ? QByteArray("Bad Request")
                           : status == 403 ? QByteArray("Forbidden")
                           : status == 429 ? QByteArray("Too Many Requests")
                           : status == 431 ? QByteArray("Request Header Fields Too Large")
                           : QByteArray("Error");
    return {status, "text/html",
            "<!DOCTYPE html>\r\n<html><head><title>" + code + ' ' + title + "</title></head><body><h1>" + code + ' ' + title
                + "</h1></body></html>\r\n"};
}

bool isCleanGbk(const Gbk &text)
{
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype length = unitLength(text, pos);
        // A high byte that stands as a unit of its own begins no whole character, for instance
        // when the text was cut in the middle of one.
        if (length == 1 && uchar(text.at(pos)) >= 0x80)
            return false;
        pos += length;
    }
    return true;
}

// "a::b::" split at "::" gives "a" and "b", while "a::::b" gives "a", an empty part and "b". The
// separator must not be empty, or start would never move on.
QList<QByteArray> splitText(const QByteArray &text, const QByteArray &separator)
{
    QList<QByteArray> parts;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0) {
            parts.append(text.mid(start));
            break;
        }
        parts.append(text.mid(start, at - start));
        start = at + separator.size();
    }
    return parts;
}

} // namespace wensi::server
