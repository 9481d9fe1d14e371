#include "charactertally.h"

#include "common/gbktext.h"
#include "common/lineends.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

namespace wensi::assist {

namespace {

CharacterTally::Share &operator+=(CharacterTally::Share &a, const CharacterTally::Share &b)
{
    a.single += b.single;
    a.high += b.high;
    return a;
}

CharacterTally::Share &operator-=(CharacterTally::Share &a, const CharacterTally::Share &b)
{
    a.single -= b.single;
    a.high -= b.high;
    return a;
}

bool counts(char16_t c)
{
    return c != u' ' && c != u'\r' && c != 8;
}

} // namespace

CharacterTally::CharacterTally(QTextDocument *document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    // The document reports its changes only once it has a layout.
    document->documentLayout();
    recount();
    connect(document, &QTextDocument::contentsChange, this, &CharacterTally::changed);
}

qsizetype CharacterTally::count() const
{
    // A table's borders are characters of the text that belong to no
    // paragraph; a text with tables (pasted in as formatted text, which
    // is rare) is counted whole.
    if (!m_document->rootFrame()->childFrames().isEmpty())
        return text::characterCount(lineends::fromEditor(m_document->toRawText(), lineends::Style::CrLf));
    // Each paragraph end but the last is a line feed.
    const qsizetype lineFeeds = qsizetype(m_blocks.size()) - 1;
    return m_total.single + lineFeeds + m_total.high / 2;
}

CharacterTally::Share CharacterTally::share(QStringView text)
{
    Share s;
    bool plain = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == u'\r' || u == u'\n') {
            plain = false;
            break;
        }
        if (counts(u))
            ++s.single;
    }
    if (plain)
        return s;
    s = {};
    for (const char b : lineends::fromEditor(text, lineends::Style::CrLf)) {
        const uchar u = uchar(b);
        if (u >= 0x80)
            ++s.high;
        else if (counts(u))
            ++s.single;
    }
    return s;
}

void CharacterTally::recount()
{
    m_blocks.clear();
    m_total = {};
    m_blocks.reserve(size_t(m_document->blockCount()));
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        m_blocks.push_back(share(block.text()));
        m_total += m_blocks.back();
    }
}

void CharacterTally::changed(int position, int /*removed*/, int added)
{
    // The paragraphs from the one that holds the start of the change to the
    // one that holds its end replace as many old ones as the paragraph
    // count says; those before and after are untouched.
    const int blocks = m_document->blockCount();
    const int grown = blocks - int(m_blocks.size());
    QTextBlock first = m_document->findBlock(position);
    QTextBlock last = m_document->findBlock(position + std::max(added, 0));
    if (!last.isValid())
        last = m_document->lastBlock();
    if (!first.isValid())
        first = last;
    const int firstNumber = first.blockNumber();
    const int lastNumber = last.blockNumber();
    const int oldLast = lastNumber - grown;
    if (firstNumber < 0 || lastNumber < firstNumber || oldLast < firstNumber || oldLast >= int(m_blocks.size())) {
        recount();
        return;
    }
    for (int i = firstNumber; i <= oldLast; ++i)
        m_total -= m_blocks[size_t(i)];
    const auto from = m_blocks.begin() + firstNumber;
    if (grown > 0)
        m_blocks.insert(from, size_t(grown), Share{});
    else if (grown < 0)
        m_blocks.erase(from, from + (-grown));
    int number = firstNumber;
    for (QTextBlock block = first; number <= lastNumber; block = block.next(), ++number) {
        m_blocks[size_t(number)] = share(block.text());
        m_total += m_blocks[size_t(number)];
    }
}

} // namespace wensi::assist
