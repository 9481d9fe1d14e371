/*
 * Orders names so that the numbers inside them compare by value. less() turns both names into keys
 * and compares those, going back to the text only when the keys are equal. key() walks a name from
 * left to right: digit runs, and Chinese numerals in a chapter's place, go through appendNumber(),
 * while other characters are moved above the number marker. chineseValue() works out the numerals
 * with add() and multiply(), which stop at the largest 64-bit value.
 */
#include "naturalorder.h"

#include <limits>

namespace wensi::natural {

namespace {

// Key code points: a number is kNumber, its count of digits, its digits
// (no leading zeros); a character is its code point moved above them.
constexpr char32_t kNumber = 1;
constexpr char32_t kCharacterBase = 0x100;

const QStringView kChapterUnits = u"章节回卷集部篇幕话";

// The digit a Chinese numeral stands for, -1 for a unit or none.
int chineseDigit(char16_t c)
{
    switch (c) {
    case u'零': case u'〇': return 0;
    case u'一': case u'壹': return 1;
    case u'二': case u'两': case u'贰': return 2;
    case u'三': case u'叁': return 3;
    case u'四': case u'肆': return 4;
    case u'五': case u'伍': return 5;
    case u'六': case u'陆': return 6;
    case u'七': case u'柒': return 7;
    case u'八': case u'捌': return 8;
    case u'九': case u'玖': return 9;
    default: return -1;
    }
}

// The value of a unit numeral, 0 for none.
quint64 chineseUnit(char16_t c)
{
    switch (c) {
    case u'十': case u'拾': return 10;
    case u'百': case u'佰': return 100;
    case u'千': case u'仟': return 1000;
    case u'万': return 10000;
    case u'亿': return 100000000;
    default: return 0;
    }
}

bool isChineseNumeral(char16_t c)
{
    return chineseDigit(c) >= 0 || chineseUnit(c) > 0;
}

// Full-width digits give the same values as ASCII ones, so ５ and 5 are both 5; -1 for anything
// else.
int asciiDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'０' && c <= u'９')
        return c - u'０';
    return -1;
}

constexpr quint64 kMax = std::numeric_limits<quint64>::max();

// The test subtracts because a + b itself would wrap around before it could be compared.
quint64 add(quint64 a, quint64 b)
{
    return a > kMax - b ? kMax : a + b;
}

quint64 multiply(quint64 a, quint64 b)
{
    return b != 0 && a > kMax / b ? kMax : a * b;
}

// The count of digits goes before the digits so that plain element order is order by value: 2
// becomes 1, 1, '2' and 10 becomes 1, 2, '1', '0', where the count 1 < 2 decides. The digits must
// be ASCII, since only u'0' is dropped as a leading zero.
void appendNumber(std::u32string &key, QStringView digits)
{
    qsizetype first = 0;
    // Stops before the last digit, so 000 keeps one zero.
    while (first + 1 < digits.size() && digits[first] == u'0')
        ++first;
    key.push_back(kNumber);
    key.push_back(char32_t(digits.size() - first));
    for (qsizetype i = first; i < digits.size(); ++i)
        key.push_back(char32_t(u'0' + asciiDigit(digits[i].unicode())));
}

} // namespace

quint64 chineseValue(QStringView numerals)
{
    bool hasUnit = false;
    for (const QChar c : numerals)
        hasUnit = hasUnit || chineseUnit(c.unicode()) > 0;
    quint64 value = 0;
    if (!hasUnit) {
        // Digit by digit, as years are written: 二〇二四.
        for (const QChar c : numerals)
            value = add(multiply(value, 10), quint64(std::max(0, chineseDigit(c.unicode()))));
        return value;
    }
    quint64 total = 0;   // whole 亿
    quint64 wan = 0;     // whole 万 below them
    quint64 section = 0; // below 万
    quint64 digit = 0;
    bool digitSeen = false;
    for (const QChar c : numerals) {
        const int d = chineseDigit(c.unicode());
        if (d >= 0) {
            digit = quint64(d);
            digitSeen = true;
            continue;
        }
        const quint64 unit = chineseUnit(c.unicode());
        // 十二, 万: a unit without a digit before it is one of it.
        const quint64 count = section == 0 && !digitSeen ? 1 : add(section, digit);
        if (unit == 100000000) {
            total = multiply(add(total, add(wan, count)), unit);
            wan = 0;
            section = 0;
        } else if (unit == 10000) {
            // 三万五千: what stands before 万 counts in 万.
            wan = add(wan, multiply(count, unit));
            // Already counted in wan: left at 20, 二十万五千 would come out 20 too large.
            section = 0;
        } else {
            section = add(section, multiply(digitSeen ? digit : 1, unit));
        }
        // The digit is used up by its unit; kept, 二十 would end as 20 + 2.
        digit = 0;
        digitSeen = false;
    }
    return add(total, add(wan, add(section, digit)));
}

std::u32string key(QStringView name)
{
    std::u32string result;
    result.reserve(size_t(name.size()) + 4);
    qsizetype i = 0;
    while (i < name.size()) {
        const char16_t c = name[i].unicode();
        if (asciiDigit(c) >= 0) {
            qsizetype end = i;
            while (end < name.size() && asciiDigit(name[end].unicode()) >= 0)
                ++end;
            QString digits;
            for (qsizetype k = i; k < end; ++k)
                digits.append(QChar(u'0' + asciiDigit(name[k].unicode())));
            appendNumber(result, digits);
            i = end;
            continue;
        }
        if (isChineseNumeral(c)) {
            qsizetype end = i;
            while (end < name.size() && isChineseNumeral(name[end].unicode()))
                ++end;
            const bool afterDi = i > 0 && name[i - 1] == u'第';
            const bool beforeUnit = end < name.size() && kChapterUnits.contains(name[end]);
            // A run in neither place falls through as characters, one per turn. The rest of the
            // run is tested again with the same outcome, as its end is the same and a numeral, not
            // 第, now stands before it.
            if (afterDi || beforeUnit) {
                // Written in decimal, so 第十章 gets the key of 第10章.
                appendNumber(result, QString::number(chineseValue(name.sliced(i, end - i))));
                i = end;
                continue;
            }
        }
        char32_t point = c;
        // A surrogate pair becomes one code point, as UTF-16 units would sort it below
        // U+E000..U+FFFF. A lone surrogate keeps its own value.
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(c, name[i + 1].unicode());
            ++i;
        }
        result.push_back(kCharacterBase + point);
        ++i;
    }
    return result;
}

bool less(QStringView a, QStringView b)
{
    const std::u32string ka = key(a);
    const std::u32string kb = key(b);
    if (ka != kb)
        return ka < kb;
    // Tells 第01章 from 第1章, whose keys are equal; identical names give false both ways, as sorting
    // needs.
    return a.compare(b) < 0;
}

} // namespace wensi::natural
