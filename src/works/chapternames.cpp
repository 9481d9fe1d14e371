/*
 * Works out what a new chapter is called and makes its file. A caption is decoded, split around
 * its number, counted one up and encoded again; nextChapterName picks the caption to count from,
 * followingName steps on from a given one. Both go through numbered and renumbered, and two
 * functions convert between Chinese numerals and int. createEmptyFile stands apart and tells the
 * caller whether the name was free.
 */
#include "chapternames.h"

#include "common/nativepath.h"

#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wensi::works {

namespace {

// The largest number handled, two groups of four digits, which is as far as chineseNumeral can
// write.
constexpr int kMaxNumber = 99999999;
const QString kDigits = QStringLiteral("零一二三四五六七八九");

// The lazy prefix makes the first 第 with a number and a unit after it count: 第2卷第5章 is read as 卷
// 2, not 章 5. A title after the unit falls outside the captures.
const QRegularExpression &numberedPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(.*?)第([0-9]+|[０-９]+|[零〇一二两三四五六七八九十百千万]+)([章节回卷集部篇话幕])"));
    return pattern;
}

// The lazy prefix leaves the whole run of digits to the second group: 卷012 gives 卷 and 012.
const QRegularExpression &trailingPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(.*?)([0-9]+|[０-９]+)$"));
    return pattern;
}

// The first character speaks for the rest, since the patterns capture runs of one width.
bool isFullWidth(const QString &digits)
{
    return !digits.isEmpty() && digits.front() >= u'０' && digits.front() <= u'９';
}

QString halfWidth(QString digits)
{
    for (QChar &c : digits) {
        if (c >= u'０' && c <= u'９')
            c = QChar(u'0' + (c.unicode() - u'０'));
    }
    return digits;
}

// The digits of number in the style of the digits it follows: half or full
// width, zero-padded to the same width.
QString digitsLike(const QString &model, int number)
{
    // Padding widens but does not cut: 012 gives 013, 099 gives 100, and 99 grows to 100.
    QString digits = QString::number(number).rightJustified(int(model.size()), u'0');
    if (isFullWidth(model)) {
        for (QChar &c : digits)
            c = QChar(u'０' + (c.unicode() - u'0'));
    }
    return digits;
}

struct Numbered
{
    QString prefix;
    QString numeral;
    QString unit;
    int value = 0;
};

std::optional<Numbered> numbered(const QString &caption)
{
    const QRegularExpressionMatch m = numberedPattern().match(caption);
    if (!m.hasMatch())
        return std::nullopt;
    const QString numeral = m.captured(2);
    std::optional<int> value;
    // isDigit holds for half- and full-width digits but not for Chinese numerals, so it tells the
    // two kinds apart.
    if (numeral.front().isDigit()) {
        bool ok = false;
        const int n = halfWidth(numeral).toInt(&ok);
        if (ok)
            value = n;
    } else {
        value = chineseNumber(numeral);
    }
    // The limit itself is refused too, so that value + 1 still fits.
    if (!value || *value >= kMaxNumber)
        return std::nullopt;
    return Numbered{m.captured(1), numeral, m.captured(3), *value};
}

// A Chinese numeral is written afresh with units, whatever form was read: 第一二章 is followed by
// 第十三章.
QString renumbered(const Numbered &n, int value)
{
    const QString numeral = n.numeral.front().isDigit() ? digitsLike(n.numeral, value) : chineseNumeral(value);
    return n.prefix + u'第' + numeral + n.unit;
}

// Captions that would not come back the same through the editor's
// characters are not used as a model.
std::optional<QString> text(const Gbk &caption)
{
    const QString decoded = decode(caption);
    if (encode(decoded) != caption)
        return std::nullopt;
    return decoded;
}

} // namespace

std::optional<int> chineseNumber(const QString &numeral)
{
    if (numeral.isEmpty())
        return std::nullopt;
    const auto digit = [](QChar c) -> int {
        if (c == u'〇' || c == u'零')
            return 0;
        if (c == u'两')
            return 2;
        return int(kDigits.indexOf(c));
    };
    bool hasUnit = false;
    for (const QChar c : numeral) {
        if (c == u'十' || c == u'百' || c == u'千' || c == u'万')
            hasUnit = true;
        else if (digit(c) < 0)
            return std::nullopt;
    }
    qint64 total = 0;
    if (!hasUnit) {
        // 一二 read digit by digit.
        for (const QChar c : numeral)
            total = total * 10 + digit(c);
        return total <= kMaxNumber ? std::optional<int>(int(total)) : std::nullopt;
    }
    // section gathers the value below the next 万, number holds the digit waiting for its unit.
    // 一百零五: 一 waits, 百 makes section 100, 零 and then 五 wait, and the end adds 5 to give 105.
    qint64 section = 0;
    qint64 number = 0;
    for (const QChar c : numeral) {
        const int d = digit(c);
        if (d >= 0) {
            number = d;
            continue;
        }
        if (c == u'万') {
            // 万 lifts what was gathered before it: 十二万 is (10 + 2) * 10000.
            total += (section + number) * 10000;
            section = 0;
        } else {
            const int unit = c == u'十' ? 10 : c == u'百' ? 100 : 1000;
            // A unit with no digit before it counts once: 十二 is 10 + 2.
            section += (number == 0 ? 1 : number) * unit;
        }
        number = 0;
        if (total > kMaxNumber)
            return std::nullopt;
    }
    total += section + number;
    return total <= kMaxNumber ? std::optional<int>(int(total)) : std::nullopt;
}

QString chineseNumeral(int number)
{
    if (number <= 0)
        return kDigits.left(1);
    // Below ten thousand, with 零 for the places skipped inside.
    const auto below = [](int n, bool leading) {
        static const QString units[] = {QString(), QStringLiteral("十"), QStringLiteral("百"), QStringLiteral("千")};
        QString out;
        bool zero = false;
        for (int place = 3; place >= 0; --place) {
            int scale = 1;
            for (int i = 0; i < place; ++i)
                scale *= 10;
            const int d = n / scale % 10;
            if (d == 0) {
                // A zero is only noted here and written before the next other digit, so a run
                // gives one 零 and trailing zeros none: 1005 is 一千零五, 110 is 一百一十. After 万 (leading
                // is false) zeros at the front count as well: 10005 is 一万零五.
                zero = !out.isEmpty() || !leading;
                continue;
            }
            if (zero && (!out.isEmpty() || !leading))
                out += kDigits.at(0);
            zero = false;
            // 十二, not 一十二, at the very start.
            if (!(d == 1 && place == 1 && out.isEmpty() && leading))
                out += kDigits.at(d);
            out += units[place];
        }
        return out;
    };
    if (number < 10000)
        return below(number, true);
    const int high = number / 10000;
    const int low = number % 10000;
    QString out = below(high, true) + u'万';
    if (low > 0)
        out += below(low, false);
    return out;
}

Gbk nextChapterName(const QList<Gbk> &captions)
{
    std::optional<Numbered> highest;
    for (const Gbk &caption : captions) {
        const std::optional<QString> t = text(caption);
        if (!t)
            continue;
        // On equal numbers the later caption wins, and its prefix, unit and digit style are
        // carried on.
        if (const std::optional<Numbered> n = numbered(*t); n && (!highest || n->value >= highest->value))
            highest = n;
    }
    if (highest)
        return encode(renumbered(*highest, highest->value + 1));
    // No caption has a usable 第 number here, so followingName can only find a trailing one.
    if (!captions.isEmpty()) {
        if (const std::optional<Gbk> following = followingName(captions.back()))
            return *following;
    }
    return encode(QStringLiteral("第1章"));
}

std::optional<Gbk> followingName(const Gbk &caption)
{
    const std::optional<QString> t = text(caption);
    if (!t)
        return std::nullopt;
    // The 第 form goes first: 第3章12 becomes 第4章, not 第3章13.
    if (const std::optional<Numbered> n = numbered(*t))
        return encode(renumbered(*n, n->value + 1));
    const QRegularExpressionMatch m = trailingPattern().match(*t);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = halfWidth(m.captured(2)).toInt(&ok);
    if (!ok || value >= kMaxNumber)
        return std::nullopt;
    return encode(m.captured(1) + digitsLike(m.captured(2), value + 1));
}

NewFile createEmptyFile(const QString &path)
{
    // By the name on disk: a chapter whose name is GBK bytes is there too.
    const QByteArray native = native::resolve(path);
    if (native.isEmpty())
        return NewFile::Failed;
    // lstat does not follow links, so a dangling link counts as taken too.
    struct stat st;
    if (::lstat(native.constData(), &st) == 0)
        return NewFile::Exists;
    // O_EXCL: a file that appears meanwhile is not truncated.
    const int fd = ::open(native.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? NewFile::Exists : NewFile::Failed;
    return ::close(fd) == 0 ? NewFile::Created : NewFile::Failed;
}

} // namespace wensi::works
