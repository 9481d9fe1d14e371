#pragma once

#include <QObject>
#include <QStringView>

#include <vector>

class QTextDocument;

namespace wensi::assist {

// The character count of the status bar (see text::characterCount) of an
// editor document, kept change by change: each paragraph's share is held
// and only the paragraphs a change touches are counted again, so a
// keystroke costs its paragraph, not the chapter.
//
// The count of the GBK text is the bytes below 128 that count plus half of
// the bytes of 128 and above, so it is the sum of the two over the
// paragraphs, each paragraph end adding its line feed.
class CharacterTally : public QObject
{
    Q_OBJECT
public:
    struct Share
    {
        qsizetype single = 0; // bytes below 128 that count
        qsizetype high = 0;   // bytes of 128 and above
    };

    explicit CharacterTally(QTextDocument *document, QObject *parent = nullptr);

    qsizetype count() const;

    // The share of a piece of raw editor text that holds no paragraph end,
    // as its GBK form with "\r\n" line ends counts it.
    static Share share(QStringView text);

private:
    void changed(int position, int removed, int added);
    void recount();

    QTextDocument *m_document;
    std::vector<Share> m_blocks;
    Share m_total;
};

} // namespace wensi::assist
