/*
 * Answers the requests of the pack library's protocol and carries out the admin verbs that fill
 * it. answer() hands a request to answerOnce(), which picks by path the registration page, the
 * sign-in lookup, a list or a pack file. Accounts, lists, settings and event counts go through the
 * Store, while pack files lie below the served folder, where requests and publishing verbs share
 * packPath(). Names stay GBK bytes until a path or a page needs text. open() has to succeed before
 * requests are answered or verbs run.
 */
#include "library.h"

#include "names.h"

#include "common/files.h"
#include "common/pinyin.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace wensi::server {

namespace {

// Both the first part of the URL path and the folder's name on disk; changing it moves the two
// together.
const QByteArray kServedFolder = "wensi_user";
const QByteArray kPlainText = "text/plain; charset=GBK";

Reply textReply(const QByteArray &body)
{
    return {200, kPlainText, body};
}

QByteArray joinLines(const QList<QByteArray> &lines)
{
    return lines.join("\r\n");
}

// An empty text means success, as in the admin verbs that return this result directly. Failed
// leaves the switch for the return at the end.
QString inWords(Store::Added added, const QString &what)
{
    switch (added) {
    case Store::Added::Done:
        return {};
    case Store::Added::Exists:
        return what + QStringLiteral(" exists already");
    case Store::Added::Failed:
        break;
    }
    return QStringLiteral("the database refused ") + what;
}

// The name part and the suffix of "name_suffix", cut at the last "_": the
// suffixes of the protocol ("sn", the type codes) hold none, names may.
std::optional<std::pair<QByteArray, QByteArray>> cutAtLastUnderscore(const QByteArray &text)
{
    // "a_b_sn" gives "a_b" and "sn". Searching from the end also passes over a GBK character in
    // the name whose second byte happens to equal "_" (0x5F).
    const qsizetype at = text.lastIndexOf('_');
    if (at < 0)
        return std::nullopt;
    return std::pair{text.left(at), text.mid(at + 1)};
}

// Works on the bytes without decoding them. The four characters replaced all lie below 0x40, where
// the second bytes of GBK characters begin, so no half of a character is mistaken for markup.
QByteArray htmlEscaped(const QByteArray &gbk)
{
    QByteArray out;
    for (char c : gbk) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Title and body go in as markup, so a caller must escape any outside text first. encode() brings
// both to the charset that the head declares.
QByteArray page(const QString &title, const QString &body)
{
    return "<!DOCTYPE html>\r\n<html><head><meta charset=\"gbk\"><title>" + encode(title) + "</title></head>\r\n<body>\r\n"
        + encode(body) + "\r\n</body></html>\r\n";
}

// The note is markup shown above the form, empty on the first visit. Because the page is GBK, a
// browser posts the name in GBK too, which is the form answerRegistration() checks. The maxlength
// attribute counts characters, not bytes, so the byte limit is left to that check.
QByteArray registrationForm(const QString &note)
{
    return page(QStringLiteral("注册文思宝云库账户"),
                QStringLiteral("<h1>注册文思宝云库账户</h1>\r\n") + note
                    + QStringLiteral("<form method=\"post\" action=\"wensi_zu.php\">\r\n"
                                     "<label>用户名：<input name=\"name\" maxlength=\"32\" required></label>\r\n"
                                     "<button type=\"submit\">注册</button>\r\n</form>\r\n"
                                     "<p>用户名可用汉字、字母、数字和 _ - .，最长 32 个字节（一个汉字算两个）。</p>\r\n"
                                     "<p>注册后本页给出一个访问码，它就是登录密码：在软件“密  码”框里输入它。"
                                     "密码不能自选。登录只是打开软件的云功能，不是访问控制：云库里的服务包谁都能下载。</p>"));
}

} // namespace

QByteArray newAccessCode()
{
    // No i, l, o, 0 or 1: the code is read off a page and typed.
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    // Leaves out the terminating zero: the array has 32 bytes, the alphabet 31 characters, and
    // bounded(31) gives an index from 0 to 30.
    constexpr int size = sizeof(alphabet) - 1;
    QByteArray code;
    for (int i = 0; i < 20; ++i)
        code.append(alphabet[QRandomGenerator::system()->bounded(size)]);
    return code;
}

// addAccount() and resetAccount() store this text, and answerRecordQuery() sends the stored text
// as its whole reply. After a change of its form, accounts stored earlier would still hold the old
// one.
QByteArray passwordDigest(const QByteArray &password)
{
    return QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex();
}

namespace {

// The driver keeps its default, SQLite, so the path is all that has to be set.
DatabaseLocation sqliteIn(const QString &root)
{
    DatabaseLocation location;
    location.path = root + QStringLiteral("/library.sqlite");
    return location;
}

} // namespace

// m_root is declared before m_store and therefore initialised first, which sqliteIn(m_root)
// depends on. The root is made absolute here, so a later change of the working directory does not
// move the library.
Library::Library(QString root, std::optional<DatabaseLocation> database)
    : m_root(QDir::cleanPath(QDir(root).absolutePath()))
    , m_store(database ? *database : sqliteIn(m_root))
    , m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
}

QString Library::setSetting(const QString &key, const QString &value)
{
    const QString wrong = checkLimitSetting(key, value);
    if (!wrong.isEmpty())
        return wrong;
    // The value is checked as given but stored without the spaces around it.
    return m_store.setSetting(key, value.trimmed()) ? QString() : QStringLiteral("the database refused the setting");
}

// Read for every request that needs them: another instance may have
// changed them.
Limits Library::currentLimits() const
{
    QMap<QString, QString> settings;
    for (const auto &[key, value] : m_store.settings())
        settings.insert(key, value);
    return Limits::from(settings);
}

std::optional<Reply> Library::overLimit(const QString &kind, const QString &address, qint64 limit, qint64 window,
                                        const Reply &refusal)
{
    // A limit of zero or less switches the check off, and nothing is counted. With a positive
    // limit the window must not be zero, as it divides the time below.
    if (limit <= 0)
        return std::nullopt;
    // A slot is named by the time its window starts: the names keep their
    // order when the window's length is changed.
    const auto hits = m_store.countEvent(kind, address, m_clock() / window * window);
    // Without a count the request is refused, not let through uncounted.
    if (!hits)
        return errorPage(500);
    // The present request is already in the count. With a limit of 3 the third request passes and
    // the fourth is refused, and refused requests go on counting until the next window.
    if (*hits > limit)
        return refusal;
    return std::nullopt;
}

bool Library::open()
{
    // Creates the root as well, being the parent of the served folder. This comes before the store
    // is opened because SQLite creates its file but not the folder around it.
    if (!QDir().mkpath(servedRoot())) {
        m_error = QStringLiteral("cannot create the folder %1").arg(servedRoot());
        return false;
    }
    if (!m_store.open()) {
        m_error = m_store.errorText();
        return false;
    }
    return true;
}

QString Library::servedRoot() const
{
    return m_root + u'/' + QString::fromLatin1(kServedFolder);
}

Reply Library::answer(const Request &request)
{
    // Discards a mark left by earlier work, so that the check after the answer concerns this
    // request alone.
    Store::takeConnectionLost();
    const Reply reply = answerOnce(request);
    if (!Store::takeConnectionLost())
        return reply;
    // One retry only: its reply is returned whatever happens. The whole request runs again, the
    // counting for the limits included.
    return answerOnce(request);
}

Reply Library::answerOnce(const Request &request)
{
    const Target target = splitTarget(request.target);
    // Tested before the method check because this page also takes POST. When registration is
    // closed the path falls through: a GET ends at the error page below, a POST at 405.
    if (target.path == "/wensi_zu.php" && m_registrationOpen)
        return answerRegistration(request);
    if (request.method != "GET" && request.method != "HEAD")
        return errorPage(405);
    if (!target.path.startsWith("/" + kServedFolder + "/"))
        return errorPage();
    // The 2 stands for the slashes on both sides of the folder name: "/wensi_user/id_qu.php" loses
    // 12 bytes and leaves "id_qu.php".
    const QByteArray inside = target.path.mid(kServedFolder.size() + 2);
    if (inside == "id_qu_end.php") {
        const Limits limits = currentLimits();
        // Counted before the account is looked up, so queries with a wrong name use up the
        // allowance too. Lists and files are not counted.
        if (auto refused = overLimit(QStringLiteral("signin"), limits.clientAddress(request.peer, request.forwardedFor),
                                     limits.signIns, limits.signInWindow, errorPage(429)))
            return *refused;
        return answerRecordQuery(target.rawQuery);
    }
    if (inside == "id_qu.php")
        return answerListQuery(target.rawQuery);
    return answerFile(inside);
}

// id_qu_end.php?qu=<first four bytes of the name>&id=<name>_<field>&lei=cc
Reply Library::answerRecordQuery(const QByteArray &rawQuery)
{
    const auto qu = queryValue(rawQuery, "qu");
    const auto id = queryValue(rawQuery, "id");
    const auto lei = queryValue(rawQuery, "lei");
    // lei is an optional here: a missing value compares unequal to "cc" and is refused like a
    // wrong one.
    if (!qu || !id || lei != QByteArray("cc"))
        return errorPage();
    const auto cut = cutAtLastUnderscore(*id);
    // For the name "abcdef" the query must be qu=abcd&id=abcdef_sn. A name shorter than four bytes
    // is repeated whole in qu.
    if (!cut || cut->second != "sn" || cut->first.left(4) != *qu)
        return errorPage();
    // An unknown account gets the same error page as a malformed query.
    const auto digest = m_store.digestOf(cut->first);
    if (!digest)
        return errorPage();
    return textReply(*digest);
}

// id_qu.php answers three lists, told apart by lei:
//   cc       the packs of an account:  qu=<Q>_<t>&id=<name>_<t>
//   cc_biao  a catalogue:              qu=<t>_<series>&id=<t>
//   cc_shi   annotations:              qu=<pinyin of the first character>&id=<pinyin key>
// An empty list is the error page: the client reads it as "nothing there".
Reply Library::answerListQuery(const QByteArray &rawQuery)
{
    const auto qu = queryValue(rawQuery, "qu");
    const auto id = queryValue(rawQuery, "id");
    const auto lei = queryValue(rawQuery, "lei");
    if (!qu || !id || !lei)
        return errorPage();

    QList<QByteArray> lines;
    if (*lei == "cc") {
        const auto account = cutAtLastUnderscore(*id);
        // For the field packs of "abcdef", id is "abcdef_zi" and qu must be "abcd_zi"; each line
        // of the reply then reads "zi::" and the pack's name.
        if (!account || !isAccountPackType(account->second)
            || *qu != account->first.left(4) + '_' + account->second)
            return errorPage();
        for (const Gbk &pack : m_store.packsOf(account->first, account->second))
            lines.append(account->second + "::" + pack);
    } else if (*lei == "cc_biao") {
        // Cut at the first "_", unlike the account names: qu=zi_a1 with id=zi asks for series "a1"
        // of type "zi". What follows the "_" goes to the store as sent, and a series without
        // entries ends at the error page.
        const qsizetype at = qu->indexOf('_');
        if (at < 0 || qu->left(at) != *id || !isCatalogueType(*id))
            return errorPage();
        const QList<Gbk> entries = m_store.catalogue(*id, qu->mid(at + 1));
        // Each line starts with four bytes the client skips: its number.
        for (qsizetype i = 0; i < entries.size(); ++i)
            lines.append(QByteArray::number((i + 1) % 10000).rightJustified(4, '0') + entries.at(i));
    } else if (*lei == "cc_shi") {
        // qu and id must equal the two keys that addAnnotation() computed with pinyinKey() when
        // the annotation was stored.
        for (const Annotation &a : m_store.annotations(*qu, *id))
            lines.append(a.key + "::" + a.caption + "::" + a.text);
    } else {
        return errorPage();
    }
    if (lines.isEmpty())
        return errorPage();
    return textReply(joinLines(lines));
}

// Checks nothing itself: each segment must have passed the naming rules or be a fixed name before
// it comes here, since it becomes part of a path on disk.
QString Library::packPath(const QList<Gbk> &segments) const
{
    QString path = servedRoot();
    for (const Gbk &segment : segments)
        path += u'/' + decode(segment);
    return path;
}

// Only the four kinds of pack file are served, each name checked against
// the library's naming rules before it touches the disk, and the file found
// must lie inside the served folder once links are resolved.
Reply Library::answerFile(const QByteArray &path)
{
    const QList<QByteArray> segments = path.split('/');
    // Gives the name without its extension, or nullopt when the extension differs. A bare ".txt"
    // gives an empty stem, which is left to the name check.
    auto stem = [](const QByteArray &name, const QByteArray &extension) -> std::optional<QByteArray> {
        if (!name.endsWith(extension))
            return std::nullopt;
        return name.chopped(extension.size());
    };
    bool known = false;
    if (segments.size() == 3 && (segments[0] == "cc_data_zi" || segments[0] == "cc_data_hu") && segments[1] == "quan") {
        const auto name = stem(segments[2], ".txt");
        known = name && isPackName(*name);
    } else if (segments.size() == 4 && segments[0] == "cc_data_xu" && segments[1] == "quan") {
        const auto name = stem(segments[3], ".txt");
        // "-" is the index that publishContinuation() writes beside the files of the pack; other
        // names must be valid keys.
        known = isPackName(segments[2]) && name && (*name == "-" || isContinuationFileName(*name));
    } else if (segments.size() == 2 && segments[0] == "cc_data_mo") {
        const auto code = stem(segments[1], ".zip");
        known = code && isPackName(*code);
    }
    if (!known)
        return errorPage();

    const QString file = packPath(segments);
    // The root is resolved as well, so a library that is itself reached through a link still
    // matches. canonicalFilePath() is empty for a path that does not exist, which makes a missing
    // file end at the error page.
    const QString canonicalRoot = QFileInfo(servedRoot()).canonicalFilePath();
    const QString canonical = QFileInfo(file).canonicalFilePath();
    // The slash added to the root keeps a neighbouring folder out whose name merely begins the
    // same, such as "wensi_user2".
    if (canonicalRoot.isEmpty() || canonical.isEmpty() || !canonical.startsWith(canonicalRoot + u'/'))
        return errorPage();
    const ReadResult read = readRegularFile(canonical, kMaxServedFile);
    if (!read.content)
        return errorPage();
    return {200, path.endsWith(".zip") ? QByteArray("application/zip") : kPlainText, *read.content};
}

// The page "wensi_zu.php": a form, and the registration it posts. The
// access code is made here and shown once; only its digest is kept.
Reply Library::answerRegistration(const Request &request)
{
    const QByteArray html = "text/html; charset=GBK";
    // Showing the form is not counted; only posts use up the allowance for registrations.
    if (request.method == "GET" || request.method == "HEAD")
        return {200, html, registrationForm({})};
    if (request.method != "POST")
        return errorPage(405);
    const Limits limits = currentLimits();
    // Counted before the name is looked at, so a post refused for its name counts as well. The
    // refusal carries the form again, so the visitor can retry from the same page.
    if (auto refused = overLimit(QStringLiteral("registration"), limits.clientAddress(request.peer, request.forwardedFor),
                                 limits.registrations, limits.registrationWindow,
                                 {429, html, registrationForm(QStringLiteral("<p><strong>注册太频繁，请过一会儿再试。</strong></p>\r\n"))}))
        return *refused;
    // A missing field is treated as an empty name and left to the name check.
    const Gbk name = queryValue(request.body, "name", true).value_or(QByteArray());
    if (!isAccountName(name))
        return {400, html, registrationForm(QStringLiteral("<p><strong>用户名不合要求，请换一个。</strong></p>\r\n"))};
    // A cap of zero or less means no cap, and the accounts are then not counted at all.
    if (limits.accountCap > 0 && m_store.accountCount() >= limits.accountCap)
        return {429, html, registrationForm(QStringLiteral("<p><strong>云库暂不接受新账户，请联系云库管理员。</strong></p>\r\n"))};
    QByteArray code;
    const QString failed = addAccount(name, &code);
    if (!failed.isEmpty()) {
        // addAccount() reports a failure only in words, so the store is asked whether the name
        // exists: if so the reply is 409, otherwise 500.
        const bool taken = m_store.digestOf(name).has_value();
        return {taken ? 409 : 500, html,
                registrationForm(taken ? QStringLiteral("<p><strong>这个用户名已有人用了，请换一个。</strong></p>\r\n")
                                       : QStringLiteral("<p><strong>注册没有成功，请稍后再试。</strong></p>\r\n"))};
    }
    // Escaped while still GBK, then decoded for the template; page() encodes the finished text
    // again. Name and code are filled in by one arg() call, so text in the name that looks like a
    // marker is not replaced.
    const QString shownName = decode(htmlEscaped(name));
    return {200, html,
            page(QStringLiteral("注册成功"),
                 QStringLiteral("<h1>注册成功</h1>\r\n<p>用户名：<strong>%1</strong></p>\r\n"
                                "<p>访问码（登录密码）：<strong><code>%2</code></strong></p>\r\n"
                                "<p>请现在把访问码抄下来：它只显示这一次，云库只保存它的摘要。</p>")
                     .arg(shownName, QString::fromLatin1(code)))};
}

QString Library::addAccount(const Gbk &name, QByteArray *accessCode)
{
    if (!isAccountName(name))
        return QStringLiteral("not an account name (1 to 32 bytes of characters, letters, digits, _ - .)");
    // The plain code exists only in this call and in the caller's variable; the store receives the
    // digest.
    const QByteArray code = newAccessCode();
    const QString failed = inWords(m_store.addAccount(name, passwordDigest(code)), QStringLiteral("the account"));
    // The caller's variable is left untouched on failure, and a null pointer is allowed.
    if (failed.isEmpty() && accessCode)
        *accessCode = code;
    return failed;
}

QString Library::resetAccount(const Gbk &name, QByteArray *accessCode)
{
    const QByteArray code = newAccessCode();
    // The name needs no check of its own, as one without an account fails here. On success the new
    // digest takes the place of the old one, so the earlier code no longer matches.
    if (!m_store.setDigest(name, passwordDigest(code)))
        return QStringLiteral("no such account");
    if (accessCode)
        *accessCode = code;
    return {};
}

QString Library::grant(const Gbk &name, const QByteArray &type, const Gbk &pack)
{
    if (!isAccountPackType(type))
        return QStringLiteral("the type must be zi, mo, xu or hu");
    if (!isPackName(pack))
        return QStringLiteral("not a pack name");
    // Asked first so that an unknown account gets a message of its own. Whether a file for the
    // pack has been published is not checked.
    if (!m_store.digestOf(name))
        return QStringLiteral("no such account");
    return inWords(m_store.grant(name, type, pack), QStringLiteral("the pack"));
}

QString Library::revoke(const Gbk &name, const QByteArray &type, const Gbk &pack)
{
    return m_store.revoke(name, type, pack) ? QString() : QStringLiteral("the account holds no such pack");
}

QString Library::addWelcomePack(const QByteArray &type, const Gbk &pack)
{
    if (!isAccountPackType(type))
        return QStringLiteral("the type must be zi, mo, xu or hu");
    if (!isPackName(pack))
        return QStringLiteral("not a pack name");
    return inWords(m_store.addWelcomePack(type, pack), QStringLiteral("the welcome pack"));
}

QString Library::addCatalogueLine(const QByteArray &type, const Gbk &series, const Gbk &description)
{
    if (!isCatalogueType(type))
        return QStringLiteral("the type must be zi, hu, xu, mo or fa");
    if (!isSeries(series))
        return QStringLiteral("the series must be 1 to 8 letters or digits");
    if (!isCatalogueEntry(type, description))
        return QStringLiteral("an entry is a five-byte pack code (letters, digits, _ -) and a description of one line, "
                              "200 bytes at most; a template entry must be a pack name");
    return m_store.addCatalogueLine(type, series, description) ? QString() : QStringLiteral("the database refused the line");
}

QString Library::addAnnotation(const Gbk &caption, const Gbk &text)
{
    // "::" separates key, caption and text in the list reply and a line break separates entries,
    // so neither may occur inside a value.
    if (!isLineValue(caption, 200))
        return QStringLiteral("the caption must be one line of 1 to 200 bytes without \"::\"");
    if (!isLineValue(text, 4000))
        return QStringLiteral("the annotation must be one line of 1 to 4000 bytes without \"::\"");
    const Gbk key = pinyinKey(caption);
    // The first two bytes are the first Chinese character in GBK. Its key is stored as the one a
    // client sends as qu, the key of the whole caption as the one it sends as id.
    const Gbk first = pinyinKey(caption.left(2));
    return m_store.addAnnotation(first, {key, caption, text}) ? QString() : QStringLiteral("the database refused the annotation");
}

// The segments are used as given, so the publishing verbs check their names first. Missing folders
// are created on the way, which lets the first pack of a kind be published into an empty library.
QString Library::writeServedFile(const QList<Gbk> &segments, const QByteArray &content)
{
    const QString path = packPath(segments);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create the folder of %1").arg(path);
    if (!writeFileAtomically(path, content))
        return QStringLiteral("cannot write %1").arg(path);
    return {};
}

QString Library::publishPack(const QByteArray &type, const Gbk &name, const QByteArray &content)
{
    // The type becomes part of the folder name, "cc_data_zi" or "cc_data_hu", the two that
    // answerFile() serves with this layout.
    if (type != "zi" && type != "hu")
        return QStringLiteral("field (zi) and swap (hu) packs only");
    if (!isPackName(name))
        return QStringLiteral("not a pack name");
    return writeServedFile({"cc_data_" + type, "quan", name + ".txt"}, content);
}

QString Library::publishContinuation(const Gbk &name, const QMap<Gbk, QByteArray> &files)
{
    if (!isPackName(name))
        return QStringLiteral("not a pack name");
    if (files.isEmpty())
        return QStringLiteral("a continuation pack needs at least one file");
    // All keys are checked before the first write, so a bad one leaves the published pack
    // untouched.
    for (auto it = files.begin(); it != files.end(); ++it)
        if (!isContinuationFileName(it.key()))
            return QStringLiteral("%1 is not a pinyin key (lowercase letters)").arg(decode(it.key()));
    const QList<Gbk> folder{"cc_data_xu", "quan", name};
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString failed = writeServedFile(folder + QList<Gbk>{it.key() + ".txt"}, it.value());
        if (!failed.isEmpty())
            return failed;
    }
    // Files of an earlier version of the pack that this one does not hold.
    QDir dir(packPath(folder));
    // Removing the four bytes of ".txt" gives the key, encoded back to GBK to compare with the
    // map. "-" is the index, not a key, and is kept.
    for (const QString &file : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        const Gbk key = encode(file.chopped(4));
        if (key != "-" && !files.contains(key))
            dir.remove(file);
    }
    // The index is written last, so the files it names are already in place, and a failed write
    // above returns before the index is replaced. QMap gives its keys in ascending order: files
    // "ba" and "a" are listed as "a", then "ba".
    return writeServedFile(folder + QList<Gbk>{"-.txt"}, joinLines(files.keys()));
}

QString Library::publishTemplate(const Gbk &code, const QByteArray &archive)
{
    if (!isPackName(code))
        return QStringLiteral("not a pack code");
    // ZIP archives begin with these two letters. Nothing further of the archive is examined.
    if (!archive.startsWith("PK"))
        return QStringLiteral("not a ZIP archive");
    return writeServedFile({"cc_data_mo", code + ".zip"}, archive);
}

} // namespace wensi::server
