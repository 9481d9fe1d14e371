// Legacy octal literals: packs are written for a script dialect that reads
// 012 as 10, which ECMAScript engines refuse in new code.
#include "expression.h"

#include <algorithm>

namespace wensi::templates {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A character that may continue a name (or a number written against it).
bool isNameChar(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$'
           || c.unicode() >= 0x80;
}

// Whether a "/" at this point begins a regular expression rather than a
// division: after an operator, an opening bracket, a comma or nothing.
bool regexMayStart(const QString &out)
{
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        const QChar c = out.at(i);
        if (c.isSpace())
            continue;
        return !(isNameChar(c) || c == u')' || c == u']' || c == u'}' || c == u'"' || c == u'\'');
    }
    return true;
}

// Copies a quoted string, a comment or a regular expression that begins at
// i unchanged; returns the position after it, or i when none begins there.
qsizetype skipLiteral(const QString &s, qsizetype i, const QString &out)
{
    const QChar c = s.at(i);
    const QChar next = i + 1 < s.size() ? s.at(i + 1) : QChar();
    if (c == u'"' || c == u'\'' || c == u'`') {
        qsizetype j = i + 1;
        while (j < s.size() && s.at(j) != c) {
            if (s.at(j) == u'\\')
                ++j;
            else if (c != u'`' && (s.at(j) == u'\n' || s.at(j) == u'\r'))
                break;
            ++j;
        }
        return std::min(j + 1, s.size());
    }
    if (c == u'/' && next == u'/') {
        const qsizetype end = s.indexOf(u'\n', i);
        return end < 0 ? s.size() : end;
    }
    if (c == u'/' && next == u'*') {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? s.size() : end + 2;
    }
    if (c == u'/' && regexMayStart(out)) {
        qsizetype j = i + 1;
        bool inClass = false;
        while (j < s.size() && s.at(j) != u'\n') {
            const QChar d = s.at(j);
            if (d == u'\\')
                ++j;
            else if (d == u'[')
                inClass = true;
            else if (d == u']')
                inClass = false;
            else if (d == u'/' && !inClass)
                break;
            ++j;
        }
        return std::min(j + 1, s.size());
    }
    return i;
}

} // namespace

QString decimalOctalLiterals(const QString &s)
{
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype after = skipLiteral(s, i, out);
        if (after > i) {
            out += QStringView(s).mid(i, after - i);
            i = after;
            continue;
        }
        const QChar c = s.at(i);
        const bool startsNumber = isDigit(c) && (i == 0 || (!isNameChar(s.at(i - 1)) && s.at(i - 1) != u'.'));
        if (!startsNumber) {
            // A name, or the digits of a fraction, are copied whole.
            qsizetype j = i + 1;
            if (isNameChar(c) || c == u'.') {
                while (j < s.size() && isNameChar(s.at(j)))
                    ++j;
            }
            out += QStringView(s).mid(i, j - i);
            i = j;
            continue;
        }
        qsizetype j = i;
        while (j < s.size() && isDigit(s.at(j)))
            ++j;
        const QStringView digits = QStringView(s).mid(i, j - i);
        const QChar following = j < s.size() ? s.at(j) : QChar();
        const QChar afterDot = j + 1 < s.size() ? s.at(j + 1) : QChar();
        const bool leadingZero = digits.size() > 1 && digits.front() == u'0';
        const bool octal = leadingZero && digits.size() <= 21
                           && std::all_of(digits.begin(), digits.end(), [](QChar d) { return d <= u'7'; });
        if (octal && !isNameChar(following) && !(following == u'.' && isDigit(afterDot))) {
            quint64 value = 0;
            for (const QChar d : digits)
                value = value * 8 + (d.unicode() - u'0');
            const QString decimal = QString::number(value);
            // 012.toString(): a decimal number before the dot needs brackets.
            out += following == u'.' ? QStringLiteral("(") + decimal + QStringLiteral(")") : decimal;
        } else if (leadingZero && std::any_of(digits.begin(), digits.end(), [](QChar d) { return d >= u'8'; })) {
            // 08, 019: decimal with leading zeros, which engines refuse too.
            qsizetype first = 0;
            while (first + 1 < digits.size() && digits.at(first) == u'0')
                ++first;
            out += digits.mid(first);
        } else {
            out += digits;
        }
        i = j;
        if (octal || leadingZero)
            continue;
        // The rest of the number (fraction, exponent, hex digits) unchanged.
        while (i < s.size() && (isNameChar(s.at(i)) || s.at(i) == u'.'
                                || ((s.at(i) == u'+' || s.at(i) == u'-') && (s.at(i - 1) == u'e' || s.at(i - 1) == u'E')))) {
            out += s.at(i);
            ++i;
        }
    }
    return out;
}

} // namespace wensi::templates
