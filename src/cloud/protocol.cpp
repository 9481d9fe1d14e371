/*
 * Builds the request URLs of the cloud library and takes its replies apart, without any network
 * access or state of its own. Queries go to PHP scripts with the parameters qu, id and lei, while
 * packs are plain files below one directory per type. The list readers first rule out the error
 * page, then split the reply at "\r\n" and, where needed, at "::".
 */
#include "protocol.h"

#include "common/gbktext.h"
#include "common/pinyin.h"

#include <QCryptographicHash>

namespace wensi::cloud {

namespace {

const Gbk kProduct = "cc";

Gbk firstFourBytes(const Gbk &account)
{
    // Counts bytes, not characters: four ASCII letters or two double-byte characters. A shorter
    // account is taken whole.
    return account.left(4);
}

} // namespace

Gbk recordQueryUrl(const QByteArray &baseUrl, const Gbk &account, const Gbk &field)
{
    // Account "abcdef" with field "x" gives qu=abcd&id=abcdef_x&lei=cc.
    return baseUrl + "id_qu_end.php?qu=" + firstFourBytes(account) + "&id=" + account + '_' + field + "&lei=" + kProduct;
}

Gbk accountListUrl(const QByteArray &baseUrl, const Gbk &account, const Gbk &type)
{
    // Unlike in the record query, the type is added to qu as well: "abcdef" with "zi" gives
    // qu=abcd_zi&id=abcdef_zi.
    return baseUrl + "id_qu.php?qu=" + firstFourBytes(account) + '_' + type + "&id=" + account + '_' + type + "&lei=" + kProduct;
}

Gbk catalogueUrl(const QByteArray &baseUrl, const Gbk &type, const Gbk &series)
{
    return baseUrl + "id_qu.php?qu=" + type + '_' + series + "&id=" + type + "&lei=cc_biao";
}

Gbk annotationUrl(const QByteArray &baseUrl, const Gbk &caption)
{
    // The size test guards at(1); a caption of fewer than two bytes leaves qu empty.
    const Gbk first = caption.size() >= 2 ? pinyinOf(uchar(caption.at(0)), uchar(caption.at(1))) : Gbk();
    return baseUrl + "id_qu.php?qu=" + first + "&id=" + pinyinKey(caption) + "&lei=cc_shi";
}

Gbk fieldPackUrl(const QByteArray &baseUrl, const Gbk &pack)
{
    return baseUrl + "cc_data_zi/quan/" + pack + ".txt";
}

Gbk swapPackUrl(const QByteArray &baseUrl, const Gbk &pack)
{
    return baseUrl + "cc_data_hu/quan/" + pack + ".txt";
}

Gbk continuationIndexUrl(const QByteArray &baseUrl, const Gbk &pack)
{
    return baseUrl + "cc_data_xu/quan/" + pack + "/-.txt";
}

Gbk continuationFileUrl(const QByteArray &baseUrl, const Gbk &pack, const Gbk &file)
{
    return baseUrl + "cc_data_xu/quan/" + pack + '/' + file + ".txt";
}

Gbk templatePackUrl(const QByteArray &baseUrl, const Gbk &code)
{
    return baseUrl + "cc_data_mo/" + code + ".zip";
}

bool isErrorReply(const QByteArray &reply)
{
    // An empty reply is not an error reply. This suits ZIP archives, which begin with "PK", but
    // not scrambled packs, which may begin with "<".
    return reply.startsWith('<');
}

bool passwordMatches(const QByteArray &storedDigest, const Gbk &password)
{
    // toHex writes lowercase, and the comparison is byte for byte, so a digest in capitals or with
    // a line break behind it does not match.
    return storedDigest == QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex();
}

QList<Gbk> accountPackNames(const QByteArray &reply)
{
    QList<Gbk> names;
    if (isErrorReply(reply))
        return names;
    for (const Gbk &line : text::split(reply, "\r\n")) {
        const QList<Gbk> fields = text::split(line, "::");
        // Guards at(1). The line "a::b::c" yields "b", and a line without "::" is skipped.
        if (fields.size() >= 2)
            names.append(fields.at(1));
    }
    return names;
}

QList<Gbk> catalogueEntries(const QByteArray &reply)
{
    QList<Gbk> entries;
    if (isErrorReply(reply))
        return entries;
    // A line of four bytes or fewer becomes an empty entry instead of being dropped, so entry
    // numbers stay in step with the lines.
    for (const Gbk &line : text::split(reply, "\r\n"))
        entries.append(line.mid(4));
    return entries;
}

Gbk packCode(const Gbk &description)
{
    return description.left(5);
}

Gbk annotationFrom(const QByteArray &reply, const Gbk &caption)
{
    Gbk out;
    if (isErrorReply(reply) || caption.isEmpty())
        return out;
    const Gbk prefix = pinyinKey(caption) + "::" + caption + "::";
    bool first = true;
    for (const Gbk &line : text::split(reply, "\r\n")) {
        if (text::find(line, caption) < 0)
            continue;
        // A line of another form is shown from just behind the caption.
        Gbk shown;
        if (line.startsWith(prefix)) {
            shown = line.mid(prefix.size());
        } else {
            const qsizetype at = text::find(line, caption + "::");
            // The 2 is the length of "::". For caption "ab" the line "x::ab::note" has at = 3, so
            // the text from byte 7, "note", is shown. Without "::" behind the caption the whole
            // line is shown.
            shown = at >= 0 ? line.mid(at + caption.size() + 2) : line;
        }
        // A flag and not out.isEmpty(), because the first line shown may itself be empty and still
        // needs the separator after it.
        if (!first)
            out += "\r\n";
        out += shown;
        first = false;
    }
    return out;
}

bool isSingleName(const Gbk &name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('\0'))
        return false;
    // Tested byte by byte: a "\" that is the trail byte of a character
    // is refused too, since some systems read it as a separator.
    return !name.contains('/') && !name.contains('\\');
}

} // namespace wensi::cloud
