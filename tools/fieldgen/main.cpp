// wensi-fieldgen DEST OUTLINE...: writes each outline as a field group
// DEST/<outline's base name>.z. An outline is UTF-8 text, one field per
// line, two spaces of indent per level below a root field; blank lines and
// lines that begin with "#" are skipped. A tab after the caption starts
// its attributes, separated by spaces: i=N (image), s=N (selected image),
// v=N (value), bold, open (expanded).

#include "common/files.h"
#include "common/gbk.h"
#include "fields/treecontent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace wensi;

namespace {

// Works line by line and stops at the first bad one: the result is then null, error names the
// line, and the records gathered so far are dropped. A text without fields gives an empty list,
// which is not a failure.
std::optional<QList<fields::TreeRecord>> parseOutline(const QString &text, QString &error)
{
    QList<fields::TreeRecord> records;
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The "#" must stand in the first column; after an indent it is part of a caption. Skipped
        // lines still count in n, so error messages match the line numbers an editor shows.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == u' ')
            ++indent;
        if (indent % 2 != 0) {
            error = QStringLiteral("line %1: odd indent").arg(n + 1);
            return std::nullopt;
        }
        fields::TreeRecord r;
        // Root fields have depth 1, so four spaces give 4 / 2 + 1 = 3.
        r.depth = int(indent / 2) + 1;
        // Starting from 0 forces the first field to be a root. After a field of depth 2, the next
        // may have depth 1, 2 or 3, but 4 would leave it without a parent.
        const int previous = records.isEmpty() ? 0 : records.last().depth;
        if (r.depth > previous + 1) {
            error = QStringLiteral("line %1: indented more than one level").arg(n + 1);
            return std::nullopt;
        }
        const QStringList parts = line.mid(indent).split(u'\t');
        r.caption = encode(parts[0]);
        // Without a tab, value(1) yields an empty string and the loop does not run, where parts[1]
        // would be out of range.
        for (const QString &attribute : parts.value(1).split(u' ', Qt::SkipEmptyParts)) {
            if (attribute == u"bold")
                r.bold = true;
            else if (attribute == u"open")
                r.expanded = true;
            else if (attribute.startsWith(u"i="))
                r.image = attribute.mid(2).toInt();
            else if (attribute.startsWith(u"s="))
                r.selectedImage = attribute.mid(2).toInt();
            else if (attribute.startsWith(u"v="))
                r.value = attribute.mid(2).toInt();
            else {
                error = QStringLiteral("line %1: unknown attribute %2").arg(n + 1).arg(attribute);
                return std::nullopt;
            }
        }
        records.append(r);
    }
    return records;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs("usage: wensi-fieldgen DEST OUTLINE...\n", stderr);
        return 2;
    }
    const QString dest = args[1];
    QDir().mkpath(dest);
    int failures = 0;
    for (const QString &source : args.mid(2)) {
        const auto content = readFile(source);
        QString error;
        // An unreadable source leaves error empty, so the message below is chosen by content.
        const auto records = content ? parseOutline(QString::fromUtf8(*content), error) : std::nullopt;
        if (!records) {
            std::fprintf(stderr, "wensi-fieldgen: %s: %s\n", qPrintable(source),
                         qPrintable(content ? error : QStringLiteral("cannot read")));
            ++failures;
            continue;
        }
        // Only the last suffix is dropped: "a.b.txt" becomes "a.b.z".
        const QString target = dest + u'/' + QFileInfo(source).completeBaseName() + QStringLiteral(".z");
        const Gbk bytes = fields::writeTreeContent(*records);
        // An unchanged target is not rewritten and keeps its timestamp; a missing one compares
        // unequal and is written.
        if (readFile(target) != bytes && !writeFileAtomically(target, bytes))
            ++failures;
    }
    return failures ? 1 : 0;
}
