/*
 * Reads and changes one value in the text of a settings file by working on byte offsets and never
 * rebuilding the text from parsed parts, so untouched lines keep their bytes. A single scan goes
 * line by line to the first section of the wanted name and records where the key's value lies and
 * where a new key would go. Reading cuts the value out at these offsets; writing replaces it,
 * inserts a line or appends a section. The file functions only wrap this with a load and a save.
 */
#include "ini.h"

#include "files.h"

#include <optional>

namespace wensi::ini {

namespace {

struct Line
{
    qsizetype begin; // first byte of the line
    qsizetype end;   // one past its last byte, before the line end
    qsizetype next;  // first byte of the following line
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A carriage return is dropped only at the back. These bytes all lie below 0x40, under the trail
// bytes of double-byte characters, so trimming cannot cut a character in half. The view still
// points into the caller's buffer, which locate() relies on.
QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && (isBlank(v.back()) || v.back() == '\r'))
        v.chop(1);
    return v;
}

// ASCII case folding only, walking whole characters so that a trail byte in
// the letter range is never folded.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    // Equal lengths keep every index into b below valid.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size();) {
        const qsizetype len = unitLength(a.data(), a.size(), i);
        if (len == 1) {
            char x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z')
                x = char(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z')
                y = char(y - 'A' + 'a');
            if (x != y)
                return false;
        } else if (a.sliced(i, len) != b.sliced(i, len)) {
            return false;
        }
        i += len;
    }
    return true;
}

// Expects at to be a line start. For "a=1\r\nb" the first line is begin 0, end 3, next 5, and the
// second 5, 6, 6. A text that ends in a line feed gives no empty last line.
std::optional<Line> lineAt(const Gbk &content, qsizetype at)
{
    if (at >= content.size())
        return std::nullopt;
    const qsizetype nl = content.indexOf('\n', at);
    const qsizetype next = nl < 0 ? content.size() : nl + 1;
    qsizetype end = nl < 0 ? content.size() : nl;
    if (end > at && content[end - 1] == '\r')
        --end;
    return Line{at, end, next};
}

// The name of a "[section]" line, or nothing for another line.
std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    line = trimmed(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    // The last bracket closes the name and whatever follows it is ignored: "[main] x" names main,
    // and "[]" has an empty name.
    const qsizetype close = line.lastIndexOf(']');
    if (close < 1)
        return std::nullopt;
    return trimmed(line.sliced(1, close - 1));
}

struct Found
{
    qsizetype sectionEnd = -1;  // where a new key of the section goes
    std::optional<Line> keyLine; // the key's line, when present
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
};

Found locate(const Gbk &content, QByteArrayView section, QByteArrayView key)
{
    Found found;
    bool inSection = false;
    for (auto line = lineAt(content, 0); line; line = lineAt(content, line->next)) {
        const QByteArrayView text(content.constData() + line->begin, line->end - line->begin);
        if (const auto name = sectionName(text)) {
            // The next header of any name ends the search, so a later section with the same name
            // is not looked at.
            if (inSection)
                break;
            inSection = sameName(*name, section);
            if (inSection)
                found.sectionEnd = line->next;
            continue;
        }
        if (!inSection)
            continue;
        // Blank lines do not move the insertion point. In "[a]\r\nx=1\r\n\r\n[b]" it stays at 10,
        // so a new key lands before the blank line that separates the sections.
        if (!trimmed(text).isEmpty())
            found.sectionEnd = line->next;
        // The first of several equal keys counts; the scan goes on only to find the section's end.
        if (found.keyLine)
            continue;
        const qsizetype eq = text.indexOf('=');
        if (eq < 0 || !sameName(trimmed(text.first(eq)), key))
            continue;
        found.keyLine = *line;
        const QByteArrayView value = trimmed(text.sliced(eq + 1));
        // The view points into content, so the difference is an offset. For a first line "k = 12"
        // the value would be 4 to 6; an empty value gives two equal offsets.
        found.valueBegin = value.data() - content.constData();
        found.valueEnd = found.valueBegin + value.size();
    }
    return found;
}

Gbk lineEndOf(const Gbk &content)
{
    const qsizetype nl = content.indexOf('\n');
    if (nl > 0 && content[nl - 1] != '\r')
        return "\n";
    return "\r\n";
}

} // namespace

Gbk readFrom(const Gbk &content, const Gbk &section, const Gbk &key, const Gbk &fallback)
{
    const Found found = locate(content, trimmed(section), trimmed(key));
    // A key that is present with an empty value gives an empty text, not the fallback.
    if (!found.keyLine)
        return fallback;
    return content.mid(found.valueBegin, found.valueEnd - found.valueBegin);
}

Gbk writeInto(const Gbk &content, const Gbk &section, const Gbk &key, const Gbk &value)
{
    const QByteArrayView sectionName = trimmed(section);
    const QByteArrayView keyName = trimmed(key);
    const Found found = locate(content, sectionName, keyName);
    const Gbk eol = lineEndOf(content);
    Gbk out = content;
    if (found.keyLine) {
        // The offsets were taken from content and fit out because it is still an unchanged copy.
        // Only the value is replaced, so the key's spelling and the blanks around "=" stay.
        out.replace(found.valueBegin, found.valueEnd - found.valueBegin, value);
        return out;
    }
    const Gbk entry = keyName.toByteArray() + '=' + value + eol;
    if (found.sectionEnd >= 0) {
        Gbk insert = entry;
        // The section's last line may lack its line end at the end of file.
        if (found.sectionEnd == out.size() && !out.isEmpty() && !out.endsWith('\n'))
            insert.prepend(eol);
        out.insert(found.sectionEnd, insert);
        return out;
    }
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += eol;
    out += '[' + sectionName.toByteArray() + ']' + eol + entry;
    return out;
}

Gbk read(const QString &file, const Gbk &section, const Gbk &key, const Gbk &fallback)
{
    const auto content = readFile(file);
    if (!content)
        return fallback;
    return readFrom(*content, section, key, fallback);
}

bool write(const QString &file, const Gbk &section, const Gbk &key, const Gbk &value)
{
    const Gbk content = readFile(file).value_or(Gbk());
    return writeFileAtomically(file, writeInto(content, section, key, value));
}

} // namespace wensi::ini
