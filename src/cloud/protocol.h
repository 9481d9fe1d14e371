#pragma once

#include "common/gbk.h"

#include <QList>

namespace wensi::cloud {

// The requests of the cloud library and the reading of its replies. URLs
// are GBK text with the values inserted as they are; Http encodes them.

// The pack types as their codes: "zi", "hu", "xu", "mo", "fa".
Gbk recordQueryUrl(const QByteArray &baseUrl, const Gbk &account, const Gbk &field);
Gbk accountListUrl(const QByteArray &baseUrl, const Gbk &account, const Gbk &type);
Gbk catalogueUrl(const QByteArray &baseUrl, const Gbk &type, const Gbk &series);
Gbk annotationUrl(const QByteArray &baseUrl, const Gbk &caption);
Gbk fieldPackUrl(const QByteArray &baseUrl, const Gbk &pack);
Gbk swapPackUrl(const QByteArray &baseUrl, const Gbk &pack);
Gbk continuationIndexUrl(const QByteArray &baseUrl, const Gbk &pack);
Gbk continuationFileUrl(const QByteArray &baseUrl, const Gbk &pack, const Gbk &file);
Gbk templatePackUrl(const QByteArray &baseUrl, const Gbk &code);

// The server's error page: the first byte is "<".
bool isErrorReply(const QByteArray &reply);

// The stored digest is the MD5 of the password's bytes in lowercase hex,
// exactly.
bool passwordMatches(const QByteArray &storedDigest, const Gbk &password);

// The second "::" field of each line that has one, in reply order.
QList<Gbk> accountPackNames(const QByteArray &reply);

// The entry descriptions of a catalogue: each line without its first four
// bytes; an error reply is an empty catalogue.
QList<Gbk> catalogueEntries(const QByteArray &reply);
// The pack code of an entry: its first five bytes.
Gbk packCode(const Gbk &description);

// The annotation lines of a reply for caption, each without its prefix
// (pinyin key) "::" caption "::", joined by "\r\n"; an error reply gives
// nothing.
Gbk annotationFrom(const QByteArray &reply, const Gbk &caption);

// A name the server hands out that is to become one file or folder inside
// a folder of ours: not empty, no "\" or "/", not "." or "..", no NUL.
bool isSingleName(const Gbk &name);

} // namespace wensi::cloud
