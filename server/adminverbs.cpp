/*
 * Carries out one admin command on a library and turns its outcome into an exit status.
 * runAdminVerb chooses the branch by verb, sub-verb and number of words; what matches no branch
 * ends as BadUsage with nothing printed. Most library calls return an error text, empty on
 * success, which report prints and maps to a status. publish and migrate first resolve and read
 * their sources, then hand them to the library. runScript splits each line with scriptWords and
 * sends it back through runAdminVerb, so scripts and the command line share one dispatch.
 */
#include "adminverbs.h"

#include "library.h"
#include "names.h"
#include "packzip.h"

#include "common/files.h"
#include "common/gbk.h"

#include <QDirIterator>
#include <QFileInfo>

namespace wensi::server {

namespace {

// The numbers are the exit statuses the callers get; they travel as plain int, so reordering the
// names would change them.
enum Status { Done = 0, Failed = 1, BadUsage = 2 };

// Lets a caller wrap a library call directly: an empty text gives Done and prints nothing, any
// other text is printed and gives Failed.
int report(QTextStream &err, const QString &failed)
{
    if (failed.isEmpty())
        return Done;
    err << "wensibao-server: " << failed << '\n';
    return Failed;
}

int publish(Library &library, QStringList args, QTextStream &err, const QDir &base)
{
    // The flag may stand anywhere and is taken out before the words are counted, so "template C F
    // --utf8" still leaves three. Only the continuation and template branches use it.
    const bool fromUtf8 = args.removeAll(QStringLiteral("--utf8")) > 0;
    if (args.size() != 3)
        return BadUsage;
    const QString kind = args.at(0);
    const Gbk name = encode(args.at(1));
    // A relative path is joined to base, while an absolute one stays as it is.
    const QString source = base.absoluteFilePath(args.at(2));
    if (kind == u"field" || kind == u"swap") {
        const auto content = readPackFile(source, false);
        if (!content)
            return report(err, QStringLiteral("cannot read %1").arg(source));
        return report(err, library.publishPack(kind == u"field" ? "zi" : "hu", name, *content));
    }
    if (kind == u"continuation") {
        // Every file is read before the library is called, so one unreadable file means nothing of
        // the pack is published.
        QMap<Gbk, QByteArray> files;
        const QDir folder(source);
        // Only the folder's own files are taken, not those in subfolders. A folder that is missing
        // or holds no match gives an empty map, which still goes to the library.
        for (const QString &file : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            const auto content = readPackFile(folder.filePath(file), fromUtf8);
            if (!content)
                return report(err, QStringLiteral("cannot read %1").arg(folder.filePath(file)));
            // Chopping the four characters of ".txt" leaves the key: "ni.txt" is stored under
            // "ni".
            files.insert(encode(file.chopped(4)), *content);
        }
        return report(err, library.publishContinuation(name, files));
    }
    if (kind == u"template") {
        QString failed;
        // A folder is zipped here, with the conversion if asked for; anything else is read as a
        // finished archive, on which --utf8 has no effect.
        const auto archive = QFileInfo(source).isDir() ? zipFolder(source, fromUtf8, &failed) : readFile(source);
        // The reason zipFolder gives is kept when there is one; the general message covers a
        // failed readFile, which sets none.
        if (!archive)
            return report(err, failed.isEmpty() ? QStringLiteral("cannot read %1").arg(source) : failed);
        return report(err, library.publishTemplate(name, *archive));
    }
    return BadUsage;
}

int migrate(Library &library, const QString &from, QTextStream &out, QTextStream &err)
{
    // The target is checked before the source is touched, so a wrong --database ends the command
    // early.
    if (!library.store().location().isPostgreSQL())
        return report(err, QStringLiteral("migrate copies into PostgreSQL: give --database postgresql://USER@HOST:PORT/DB"));
    DatabaseLocation source;
    // FROM may be a folder or the database file: "/srv/old" as a folder becomes
    // "/srv/old/library.sqlite".
    source.path = QFileInfo(from).isDir() ? QDir(from).filePath(QStringLiteral("library.sqlite")) : from;
    // SQLite by default creates a missing file when opening it; checking first reports a mistyped
    // path instead.
    if (!QFileInfo(source.path).isFile())
        return report(err, QStringLiteral("no library database at %1").arg(source.path));
    Store sqlite(source);
    if (!sqlite.open())
        return report(err, QStringLiteral("cannot open %1: %2").arg(source.path, sqlite.errorText()));
    const QString failed = library.store().copyFrom(sqlite);
    // The count is asked of the target after the copy, not of the source.
    if (failed.isEmpty())
        out << "copied " << library.store().accountCount() << " accounts from " << source.path << " into "
            << library.store().location().display() << '\n';
    return report(err, failed);
}

// Runs the lines in order and stops at the first that fails. Nothing here undoes the lines before
// it, so their changes stay.
int runScript(Library &library, const QString &path, const QDir &base, QTextStream &out, QTextStream &err)
{
    const auto content = readFile(path);
    if (!content)
        return report(err, QStringLiteral("cannot read %1").arg(path));
    int lineNumber = 0;
    // Empty parts are kept by split and counted before they are skipped, so the number in a
    // message matches the file. Trimming also drops the carriage return of CRLF files.
    for (const QString &line : QString::fromUtf8(*content).split(u'\n')) {
        ++lineNumber;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        const QStringList words = scriptWords(trimmed);
        // Tested on the split words, so a quoted "script" is caught too. Without this a script
        // could run itself without end.
        if (!words.isEmpty() && (words.first() == u"script" || words.first() == u"migrate"))
            return report(err, QStringLiteral("%1:%2: %3 is not for scripts").arg(path).arg(lineNumber).arg(words.first()));
        const int status = runAdminVerb(library, words, out, err, base);
        if (status != Done) {
            // Follows the verb's own message with the place in the script; for BadUsage it is the
            // only message, since the verb prints none.
            err << path << ':' << lineNumber << ": " << trimmed << '\n';
            return status;
        }
    }
    return Done;
}

} // namespace

// The dispatch does not read this text, so a new or changed verb has to be entered both here and
// in runAdminVerb.
QString adminUsage()
{
    return QStringLiteral(
        "  account add NAME                      new account; prints its access code (the password)\n"
        "  account reset NAME                    new access code for an account\n"
        "  account remove NAME                   remove an account and its pack list\n"
        "  account list                          the account names\n"
        "  account grant NAME TYPE PACK          add a pack to an account's list (TYPE zi mo xu hu)\n"
        "  account revoke NAME TYPE PACK         take it off again\n"
        "  welcome add TYPE PACK                 a pack every new account starts with\n"
        "  catalogue add TYPE SERIES ENTRY       a catalogue line (TYPE zi hu xu mo fa); ENTRY starts with\n"
        "                                        the five-byte pack code\n"
        "  catalogue list TYPE SERIES            the catalogue as the client gets it\n"
        "  annotation add CAPTION TEXT           an annotation for the online lookup\n"
        "  publish field NAME FILE               an enciphered field pack (wensibao-cli pack field)\n"
        "  publish swap NAME FILE                an enciphered swap pack (wensibao-cli pack swap)\n"
        "  publish continuation NAME FOLDER      a continuation pack: FOLDER holds <pinyin>.txt files\n"
        "  publish template CODE FOLDER|ZIP      a template pack, zipped with GBK entry names\n"
        "                                        (--utf8: the text files are UTF-8, store them as GBK)\n"
        "  setting set KEY VALUE                 a setting of the running servers, shared by every instance:\n"
        "                                        registration-limit registration-window (seconds)\n"
        "                                        signin-limit signin-window account-cap (0: none)\n"
        "                                        trusted-proxies (addresses whose X-Real-IP is believed)\n"
        "  setting list                          the settings that are set\n"
        "  migrate FROM                          copy the library of FROM (a folder or its library.sqlite)\n"
        "                                        into the empty PostgreSQL database of --database\n"
        "  script FILE [BASE]                    run the verbs of FILE, one a line (# starts a comment);\n"
        "                                        paths are relative to BASE, by default FILE's folder\n");
}

// Quotes toggle and are dropped, even inside a word: a"b c"d gives the one word "ab cd". There is
// no escape for a quote, and an unclosed one runs to the end of the line.
QStringList scriptWords(const QString &line)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (const QChar c : line) {
        if (c == u'"') {
            quoted = !quoted;
            // Set by the quote itself, so that "" yields an empty word instead of none.
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    // The last word has no blank after it to end it.
    if (inWord)
        words.append(word);
    return words;
}

int runAdminVerb(Library &library, const QStringList &args, QTextStream &out, QTextStream &err, const QDir &base)
{
    if (args.isEmpty())
        return BadUsage;
    const QString verb = args.at(0);
    // value and mid give an empty string and an empty list when words are missing, so a lone
    // "account" reaches BadUsage without an index out of range.
    const QString sub = args.value(1);
    const QStringList rest = args.mid(2);
    // Needs an index within rest, as at() does no fallback; each branch therefore tests
    // rest.size() before calling it.
    auto gbk = [&rest](int i) { return encode(rest.at(i)); };

    if (verb == u"account") {
        QByteArray code;
        if (sub == u"add" && rest.size() == 1) {
            // The access code is printed only on success and alone on out, while errors go to err,
            // so a caller can capture it.
            const int status = report(err, library.addAccount(gbk(0), &code));
            if (status == Done)
                out << QString::fromLatin1(code) << '\n';
            return status;
        }
        if (sub == u"reset" && rest.size() == 1) {
            const int status = report(err, library.resetAccount(gbk(0), &code));
            if (status == Done)
                out << QString::fromLatin1(code) << '\n';
            return status;
        }
        // The store answers with a bool here, turned into the error text that report expects.
        if (sub == u"remove" && rest.size() == 1)
            return report(err, library.store().removeAccount(gbk(0)) ? QString() : QStringLiteral("no such account"));
        if (sub == u"list" && rest.isEmpty()) {
            for (const Gbk &name : library.store().accounts())
                out << decode(name) << '\n';
            return Done;
        }
        if (sub == u"grant" && rest.size() == 3)
            return report(err, library.grant(gbk(0), gbk(1), gbk(2)));
        if (sub == u"revoke" && rest.size() == 3)
            return report(err, library.revoke(gbk(0), gbk(1), gbk(2)));
        return BadUsage;
    }
    if (verb == u"welcome" && sub == u"add" && rest.size() == 2)
        return report(err, library.addWelcomePack(gbk(0), gbk(1)));
    if (verb == u"catalogue") {
        if (sub == u"add" && rest.size() == 3)
            return report(err, library.addCatalogueLine(gbk(0), gbk(1), gbk(2)));
        if (sub == u"list" && rest.size() == 2) {
            for (const Gbk &line : library.store().catalogue(gbk(0), gbk(1)))
                out << decode(line) << '\n';
            return Done;
        }
        return BadUsage;
    }
    if (verb == u"annotation" && sub == u"add" && rest.size() == 2)
        return report(err, library.addAnnotation(gbk(0), gbk(1)));
    // Drops only the verb, so publish sees the kind, name and source, plus the flag if given.
    if (verb == u"publish")
        return publish(library, args.mid(1), err, base);
    if (verb == u"setting") {
        // Key and value are passed on as they came, without the GBK encoding used for names and
        // packs.
        if (sub == u"set" && rest.size() == 2)
            return report(err, library.setSetting(rest.at(0), rest.at(1)));
        if (sub == u"list" && rest.isEmpty()) {
            for (const auto &[key, value] : library.store().settings())
                out << key << ' ' << value << '\n';
            return Done;
        }
        return BadUsage;
    }
    if (verb == u"migrate" && args.size() == 2)
        return migrate(library, base.absoluteFilePath(args.at(1)), out, err);
    if (verb == u"script" && (args.size() == 2 || args.size() == 3)) {
        const QString path = base.absoluteFilePath(args.at(1));
        // A given BASE is itself taken from the caller's base. Without one, "script /a/run.txt"
        // looks for "x.zip" in /a, wherever the command was started.
        const QDir scriptBase(args.size() == 3 ? base.absoluteFilePath(args.at(2)) : QFileInfo(path).absolutePath());
        return runScript(library, path, scriptBase, out, err);
    }
    return BadUsage;
}

} // namespace wensi::server
