#pragma once

#include "common/gbk.h"

#include <QByteArrayView>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace wensi::assist {

// An index of the collection buffer: for every character (unit) the lines
// that hold it, in buffer order. A lookup goes through the lines of the
// rarest character of the key and judges each by the line filter, so it
// lists exactly the lines the scan lists, in the same order, but reads only
// lines that may match.
//
// A unit's number is its byte for ASCII and stray bytes, lead << 8 | trail
// for a double-byte character, and a slot shared by a few of them for a
// four-byte character; a line is listed once per number. The line numbers
// are kept as the gaps between them in variable-length bytes, so the index
// takes about the size of the text it indexes.
class CorpusIndex
{
public:
    // Builds the index of text, off the user-interface thread. Stops early
    // (nullptr) once cancel is set; progress counts to 1000.
    static std::shared_ptr<const CorpusIndex> build(const Gbk &text, const std::atomic<bool> *cancel = nullptr,
                                                    std::atomic<int> *progress = nullptr);

    // Whether the index was built over this text as it stands.
    bool isOf(const Gbk &text) const { return text.constData() == m_data && text.size() == m_size; }
    // The bytes the index holds.
    qsizetype memoryBytes() const;

    // The lines that may hold key: those holding its rarest character.
    // Nothing when the key has no character the index can vouch for (its
    // only units might read otherwise where the text goes on past the key).
    struct Candidates
    {
        qsizetype at = 0;   // the next byte of the list
        qsizetype end = 0;  // the end of the list
        qsizetype line = -1;
    };
    std::optional<Candidates> candidates(QByteArrayView key) const;
    // The next candidate line, [begin, end) with its line end; false after
    // the last.
    bool nextLine(Candidates &c, qsizetype &begin, qsizetype &end) const;

    static constexpr int kProgressEnd = 1000;

private:
    CorpusIndex() = default;

    const char *m_data = nullptr;
    qsizetype m_size = 0;
    std::vector<qsizetype> m_lineStarts; // and the text's size after the last
    std::vector<qsizetype> m_listStarts; // per unit number, and the end after the last
    std::vector<quint8> m_lists;
};

} // namespace wensi::assist
