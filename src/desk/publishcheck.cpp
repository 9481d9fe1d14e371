#include "publishcheck.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <memory>

namespace wensi::desk {

namespace {

constexpr char kHalfWidth[] = ",.;:?!\"'";

// The full-width form of each half-width mark of kHalfWidth; quotation marks
// have an opening and a closing form.
Gbk fullWidth(char c, bool opening)
{
    switch (c) {
    case ',': return Gbk("\xA3\xAC");
    case '.': return Gbk("\xA1\xA3");
    case ';': return Gbk("\xA3\xBB");
    case ':': return Gbk("\xA3\xBA");
    case '?': return Gbk("\xA3\xBF");
    case '!': return Gbk("\xA3\xA1");
    case '"': return opening ? Gbk("\xA1\xB0") : Gbk("\xA1\xB1");
    case '\'': return opening ? Gbk("\xA1\xAE") : Gbk("\xA1\xAF");
    }
    return Gbk(1, c);
}

bool isHalfWidthMark(char c)
{
    return c != '\0' && std::strchr(kHalfWidth, c) != nullptr;
}

// Full-width marks that are never doubled on purpose (unlike ？？ or ！！).
bool isNeverDoubled(const char *unit)
{
    const auto a = uchar(unit[0]);
    const auto b = uchar(unit[1]);
    return (a == 0xA1 && (b == 0xA3 || b == 0xA2)) || (a == 0xA3 && (b == 0xAC || b == 0xBB || b == 0xBA));
}

// Opening marks and their partners: “” ‘’ 「」 『』 （） 《》 【】.
struct Pair
{
    quint16 open;
    quint16 close;
};
constexpr Pair kPairs[] = {{0xA1B0, 0xA1B1}, {0xA1AE, 0xA1AF}, {0xA1B8, 0xA1B9}, {0xA1BA, 0xA1BB},
                           {0xA3A8, 0xA3A9}, {0xA1B6, 0xA1B7}, {0xA1BE, 0xA1BF}};

quint16 code(const char *unit)
{
    return quint16(uchar(unit[0]) << 8 | uchar(unit[1]));
}

// The length of the blank (space, tab, full-width space) at pos, 0 for none.
qsizetype blankAt(const char *data, qsizetype pos, qsizetype end)
{
    if (pos >= end)
        return 0;
    const auto b = uchar(data[pos]);
    if (b == ' ' || b == '\t')
        return 1;
    if (b == 0xA1 && pos + 1 < end && uchar(data[pos + 1]) == 0xA1)
        return 2;
    return 0;
}

qsizetype leadingBlanks(const char *data, qsizetype begin, qsizetype end)
{
    qsizetype at = begin;
    while (qsizetype n = blankAt(data, at, end))
        at += n;
    return at - begin;
}

struct Line
{
    qsizetype begin;   // first byte
    qsizetype end;     // end of the content, before "\r\n" or "\n"
    qsizetype next;    // first byte of the next line
};

// The lines of the text; bytes after the last line end form a line only
// when there are any.
template<typename F>
void forEachLine(const Gbk &text, F &&f)
{
    const char *data = text.constData();
    const qsizetype size = text.size();
    qsizetype begin = 0;
    qsizetype number = 1;
    while (begin < size) {
        const void *feed = std::memchr(data + begin, '\n', size_t(size - begin));
        const qsizetype lineFeed = feed ? static_cast<const char *>(feed) - data : size;
        qsizetype end = lineFeed;
        if (feed && end > begin && data[end - 1] == '\r')
            --end;
        const Line line{begin, end, feed ? lineFeed + 1 : size};
        f(line, number);
        begin = line.next;
        ++number;
    }
}

// A chapter's title line: 第十二章 风起青萍, 第3节, 楔子, 尾声 and the like,
// short, with or without a title after the number. It is no paragraph and
// takes no indent.
bool isTitleLine(const char *data, qsizetype begin, qsizetype end)
{
    constexpr qsizetype kMaxTitleBytes = 100;
    if (end - begin > kMaxTitleBytes)
        return false;
    static const QRegularExpression title(QStringLiteral(
        "^(第[0-9０-９〇零一二三四五六七八九十百千万两]+[章节回卷集部篇幕话]|序章|序言|楔子|引子|尾声|后记|番外)"
        "([\\s　:：、.．]|$)"));
    return title.match(decode(QByteArray(data + begin, end - begin))).hasMatch();
}

// Whether the next paragraph after pos (blank lines and leading blanks
// passed) begins with the opening mark open: a quotation that runs over
// several paragraphs opens each of them and closes only in the last.
bool nextParagraphOpensWith(const char *data, qsizetype size, qsizetype pos, quint16 open)
{
    for (;;) {
        while (pos < size && (data[pos] == '\r' || data[pos] == '\n'))
            ++pos;
        while (qsizetype n = blankAt(data, pos, size))
            pos += n;
        if (pos >= size)
            return false;
        if (data[pos] != '\r' && data[pos] != '\n')
            return pos + 1 < size && quint16(uchar(data[pos]) << 8 | uchar(data[pos + 1])) == open;
    }
}

bool isQuotationMark(quint16 open)
{
    return open == 0xA1B0 || open == 0xA1AE || open == 0xA1B8 || open == 0xA1BA; // “ ‘ 「 『
}

// A Chinese character, for the check: any character of two or four bytes
// (hanzi and full-width punctuation) but the full-width space, which is a
// blank.
bool isChinese(const char *data, qsizetype pos, qsizetype length)
{
    return length >= 2 && !(length == 2 && uchar(data[pos]) == 0xA1 && uchar(data[pos + 1]) == 0xA1);
}

// The end of the run of half-width marks that begins at pos.
qsizetype markRunEnd(const char *data, qsizetype pos, qsizetype lineEnd)
{
    while (pos < lineEnd && isHalfWidthMark(data[pos]))
        ++pos;
    return pos;
}

// Whether the run of half-width marks [begin, end) stands in Chinese text:
// beside a Chinese character on one side (prevChinese tells of the one
// before) and a Chinese character or the paragraph's start or end on the
// other, so that "好!" at a paragraph's end and the opening quotation mark of
// "\"谁?\"" count. Full stops in a row are an ellipsis, the author's to write
// as they like.
bool isMarkRunToMend(const char *data, qsizetype begin, qsizetype end, bool prevChinese, qsizetype contentBegin,
                     qsizetype lineEnd)
{
    const bool nextChinese = end < lineEnd && isChinese(data, end, unitLength(data, lineEnd, end));
    if (!(prevChinese || begin == contentBegin) || !(nextChinese || end == lineEnd) || !(prevChinese || nextChinese))
        return false;
    return !QByteArrayView(data + begin, end - begin).contains("..");
}

// The characters of a paragraph: blanks (full-width ones too), carriage
// returns and backspaces do not count, every other character counts once.
qsizetype countCharacters(const char *data, qsizetype begin, qsizetype end)
{
    qsizetype count = 0;
    for (qsizetype at = begin; at < end;) {
        const char c = data[at];
        if (uchar(c) < 0x80) {
            if (c != ' ' && c != '\r' && c != '\t' && c != 8)
                ++count;
            ++at;
        } else {
            const qsizetype length = unitLength(data, end, at);
            if (isChinese(data, at, length) || length == 1)
                ++count;
            at += length;
        }
    }
    return count;
}

// The sensitive words, found by their first two bytes (or their one byte).
class WordIndex
{
public:
    explicit WordIndex(const QList<Gbk> &words)
    {
        for (const Gbk &word : words) {
            if (word.isEmpty())
                continue;
            const quint32 k = key(word.constData(), word.size());
            m_present.set(k);
            m_words[k].append(word);
        }
        // The longest word that matches is the one reported.
        for (QList<Gbk> &list : m_words)
            std::sort(list.begin(), list.end(), [](const Gbk &a, const Gbk &b) { return a.size() > b.size(); });
    }

    bool isEmpty() const { return m_words.isEmpty(); }

    // The length of the longest word at pos that ends by end, 0 for none.
    qsizetype match(const char *data, qsizetype pos, qsizetype end) const
    {
        const qsizetype left = end - pos;
        for (const qsizetype n : {qsizetype(2), qsizetype(1)}) {
            if (left < n)
                continue;
            const quint32 k = key(data + pos, n);
            if (!m_present.test(k))
                continue;
            for (const Gbk &word : m_words.value(k)) {
                if (word.size() <= left && std::memcmp(data + pos, word.constData(), size_t(word.size())) == 0)
                    return word.size();
            }
        }
        return 0;
    }

private:
    // Words of one byte are keyed apart from those of two or more.
    static quint32 key(const char *bytes, qsizetype size)
    {
        if (size == 1)
            return 0x10000u | uchar(bytes[0]);
        return quint32(uchar(bytes[0])) << 8 | uchar(bytes[1]);
    }

    std::bitset<0x10100> m_present;
    QHash<quint32, QList<Gbk>> m_words;
};

} // namespace

bool isMechanical(FindingKind kind)
{
    return kind == FindingKind::HalfWidthPunctuation || kind == FindingKind::Indent
           || kind == FindingKind::BlankLines;
}

QList<Finding> check(const Gbk &text, const CheckOptions &options)
{
    QList<Finding> findings;
    const char *data = text.constData();
    const auto words = std::make_unique<WordIndex>(options.words);
    struct Open
    {
        quint16 close;
        qsizetype offset;
        qsizetype column;
    };
    QList<Open> open;
    qsizetype blankRun = 0;
    Line blankSecond{};
    qsizetype blankSecondNumber = 0;

    const auto endBlankRun = [&](qsizetype runEnd) {
        if (blankRun > 1)
            findings.append({FindingKind::BlankLines, blankSecondNumber, 1, blankSecond.begin, runEnd - blankSecond.begin});
        blankRun = 0;
    };

    forEachLine(text, [&](const Line &line, qsizetype number) {
        const qsizetype blanks = leadingBlanks(data, line.begin, line.end);
        if (line.begin + blanks == line.end) {
            if (++blankRun == 2) {
                blankSecond = line;
                blankSecondNumber = number;
            }
            return;
        }
        endBlankRun(line.begin);

        if (QByteArrayView(data + line.begin, blanks) != options.indent
            && !isTitleLine(data, line.begin + blanks, line.end)) {
            const qsizetype length = blanks > 0 ? blanks : unitLength(data, line.end, line.begin);
            findings.append({FindingKind::Indent, number, 1, line.begin, length});
        }

        open.clear();
        qsizetype column = 1;
        qsizetype prevLength = 0;
        bool prevChinese = false;
        qsizetype skipWordsUntil = line.begin;
        qsizetype runEnd = line.begin;
        for (qsizetype at = line.begin; at < line.end;) {
            const char c = data[at];
            const qsizetype length = uchar(c) < 0x80 ? 1 : unitLength(data, line.end, at);
            if (length == 1) {
                if (at >= runEnd && isHalfWidthMark(c)) {
                    runEnd = markRunEnd(data, at, line.end);
                    if (isMarkRunToMend(data, at, runEnd, prevChinese, line.begin + blanks, line.end))
                        findings.append({FindingKind::HalfWidthPunctuation, number, column, at, runEnd - at});
                }
            } else if (length == 2) {
                const char *unit = data + at;
                if (isNeverDoubled(unit) && !(prevLength == 2 && std::memcmp(unit - 2, unit, 2) == 0)) {
                    qsizetype runEnd = at + 2;
                    while (runEnd + 2 <= line.end && std::memcmp(data + runEnd, unit, 2) == 0)
                        runEnd += 2;
                    if (runEnd - at > 2)
                        findings.append({FindingKind::DoubledPunctuation, number, column, at, runEnd - at});
                }
                const quint16 u = code(unit);
                for (const Pair &pair : kPairs) {
                    if (u == pair.open) {
                        open.append({pair.close, at, column});
                        break;
                    }
                    if (u == pair.close) {
                        // A closing mark closes the nearest open mark of its
                        // kind; marks opened after that one stay unpaired.
                        qsizetype i = open.size() - 1;
                        while (i >= 0 && open.at(i).close != u)
                            --i;
                        if (i < 0) {
                            findings.append({FindingKind::UnpairedMark, number, column, at, 2});
                        } else {
                            for (qsizetype j = i + 1; j < open.size(); ++j)
                                findings.append({FindingKind::UnpairedMark, number, open.at(j).column, open.at(j).offset, 2});
                            open.resize(i);
                        }
                        break;
                    }
                }
            }
            if (!words->isEmpty() && at >= skipWordsUntil) {
                if (const qsizetype n = words->match(data, at, line.end)) {
                    findings.append({FindingKind::SensitiveWord, number, column, at, n});
                    skipWordsUntil = at + n;
                }
            }
            prevLength = length;
            prevChinese = isChinese(data, at, length);
            at += length;
            ++column;
        }
        for (const Open &o : open) {
            const quint16 opening = code(data + o.offset);
            if (isQuotationMark(opening) && nextParagraphOpensWith(data, text.size(), line.next, opening))
                continue;
            findings.append({FindingKind::UnpairedMark, number, o.column, o.offset, 2});
        }
        // A paragraph holds no more characters than bytes.
        if (options.longParagraph > 0 && line.end - line.begin > options.longParagraph
            && countCharacters(data, line.begin, line.end) > options.longParagraph)
            findings.append({FindingKind::LongParagraph, number, 1, line.begin, line.end - line.begin});
    });
    endBlankRun(text.size());

    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding &a, const Finding &b) { return a.offset < b.offset; });
    return findings;
}

Gbk fixMechanical(const Gbk &text, const CheckOptions &options)
{
    Gbk fixed;
    fixed.reserve(text.size() + text.size() / 16);
    const char *data = text.constData();
    qsizetype blankRun = 0;
    forEachLine(text, [&](const Line &line, qsizetype) {
        const qsizetype blanks = leadingBlanks(data, line.begin, line.end);
        if (line.begin + blanks == line.end) {
            // The first blank line of a run stays as it is.
            if (++blankRun == 1)
                fixed.append(data + line.begin, line.next - line.begin);
            return;
        }
        blankRun = 0;
        if (isTitleLine(data, line.begin + blanks, line.end))
            fixed.append(data + line.begin, blanks);
        else
            fixed += options.indent;
        bool prevChinese = false;
        qsizetype doubleQuotes = 0;
        qsizetype singleQuotes = 0;
        qsizetype copied = line.begin + blanks;
        for (qsizetype at = copied; at < line.end;) {
            const char c = data[at];
            const qsizetype length = uchar(c) < 0x80 ? 1 : unitLength(data, line.end, at);
            if (length == 1 && isHalfWidthMark(c)) {
                const qsizetype runEnd = markRunEnd(data, at, line.end);
                const bool mend = isMarkRunToMend(data, at, runEnd, prevChinese, line.begin + blanks, line.end);
                if (mend)
                    fixed.append(data + copied, at - copied);
                for (; at < runEnd; ++at) {
                    // Quotation marks open and close in turn, counting those
                    // left half-width as well.
                    const char mark = data[at];
                    qsizetype *quotes = mark == '"' ? &doubleQuotes : mark == '\'' ? &singleQuotes : nullptr;
                    const bool opening = quotes && (*quotes)++ % 2 == 0;
                    if (mend)
                        fixed += fullWidth(mark, opening);
                }
                if (mend)
                    copied = runEnd;
                prevChinese = false;
                continue;
            }
            prevChinese = isChinese(data, at, length);
            at += length;
        }
        fixed.append(data + copied, line.next - copied);
    });
    return fixed;
}

QString describe(const Finding &finding, const Gbk &text)
{
    const QString covered = decode(text.mid(finding.offset, finding.length));
    switch (finding.kind) {
    case FindingKind::HalfWidthPunctuation:
        return QStringLiteral("半角标点“%1”夹在汉字之间").arg(covered);
    case FindingKind::Indent:
        return QStringLiteral("段首缩进不合设定");
    case FindingKind::BlankLines:
        return QStringLiteral("多余的空行");
    case FindingKind::DoubledPunctuation:
        return QStringLiteral("重复标点“%1”").arg(covered);
    case FindingKind::UnpairedMark:
        return QStringLiteral("“%1”未配对").arg(covered);
    case FindingKind::LongParagraph:
        return QStringLiteral("段落过长（%1字）")
            .arg(countCharacters(text.constData(), finding.offset, finding.offset + finding.length));
    case FindingKind::SensitiveWord:
        return QStringLiteral("敏感词“%1”").arg(covered);
    }
    return {};
}

} // namespace wensi::desk
