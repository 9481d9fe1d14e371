#include "chineseconversion.h"

#include <QDir>
#include <QLoggingCategory>

#include <opencc/Config.hpp>
#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/DictEntry.hpp>
#include <opencc/DictGroup.hpp>
#include <opencc/Exception.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MaxMatchSegmentation.hpp>

#include <algorithm>
#include <exception>
#include <map>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcDesk, "wensi.desk")

namespace wensi::desk {

namespace {

constexpr ProfileInfo kProfiles[] = {
    {Profile::S2T, "s2t", u"简体到繁体"},
    {Profile::T2S, "t2s", u"繁体到简体"},
    {Profile::S2TW, "s2tw", u"简体到台湾正体"},
    {Profile::TW2S, "tw2s", u"台湾正体到简体"},
    {Profile::S2HK, "s2hk", u"简体到香港繁体"},
    {Profile::HK2S, "hk2s", u"香港繁体到简体"},
};

} // namespace

std::span<const ProfileInfo> profiles()
{
    return kProfiles;
}

const ProfileInfo &profileInfo(Profile profile)
{
    for (const ProfileInfo &info : kProfiles) {
        if (info.profile == profile)
            return info;
    }
    return kProfiles[0];
}

std::optional<Profile> profileNamed(QStringView name)
{
    for (const ProfileInfo &info : kProfiles) {
        if (name == QLatin1StringView(info.name))
            return info.profile;
    }
    return std::nullopt;
}

namespace {

// Units of the code point that starts at pos: two for a surrogate pair.
inline qsizetype pointLength(const char16_t *text, qsizetype pos, qsizetype end)
{
    return QChar::isHighSurrogate(text[pos]) && pos + 1 < end && QChar::isLowSurrogate(text[pos + 1]) ? 2 : 1;
}

// The dictionaries of one step, in the order OpenCC asks them: a group
// answers with the longest key of its first dictionary that has any key
// at the place, so a longer key of a later dictionary never wins over a
// shorter one of an earlier. Laid out as a trie over UTF-16 units: the
// first unit indexes a table, the rest are sorted children.
class PrefixTable
{
public:
    explicit PrefixTable(const std::vector<opencc::DictPtr> &dictionaries);

    struct Match
    {
        qsizetype length = 0; // units; 0: no key starts here
        const char16_t *value = nullptr;
        qsizetype valueLength = 0;
    };
    // Most places are answered by their first character alone, here; the
    // rest walk the trie.
    Match match(const char16_t *text, qsizetype pos, qsizetype end) const
    {
        const First &first = m_first[text[pos]];
        if (first.node == 0)
            return {};
        if (!first.hasChildren || pos + 1 >= end || !mayContinue(text[pos], text[pos + 1])) {
            // No longer key starts here: the character's own, if it is one.
            if (first.hasSingle)
                return {1, &first.single, 1};
            if (!first.hasKey)
                return {};
        }
        return walk(first.node, text, pos, end);
    }
    // Asks the memory for what a place further on will need.
    void prefetch(const char16_t *text, qsizetype pos) const
    {
        __builtin_prefetch(&m_first[text[pos]]);
        if (pos > 0) {
            const quint32 h = pairHash(text[pos - 1], text[pos]);
            __builtin_prefetch(&m_pairs[h / 64]);
        }
    }
    // Whether every key of the dictionaries after the first is a single
    // character, and whether every key at all is.
    bool laterKeysAreSingle() const { return m_laterKeysAreSingle; }
    bool keysAreSingle() const { return m_keysAreSingle; }
    const std::vector<opencc::DictPtr> &dictionaries() const { return m_dictionaries; }

private:
    // The longest key from a place whose first character has a node.
    Match walk(quint32 at, const char16_t *text, qsizetype pos, qsizetype end) const;

    static constexpr quint16 kNoKey = 0xFFFF;
    struct Node
    {
        quint32 firstChild = 0;
        quint32 childCount = 0;
        quint32 value = 0;          // where its value starts in the pool
        quint16 valueLength = 0;
        quint16 rank = kNoKey;      // the first dictionary that has this key
    };
    std::vector<opencc::DictPtr> m_dictionaries;
    // What the first unit of a place says: its node (0 for none) and, for
    // a character that is a key with a value of one unit, that value, so
    // that a place no longer key starts at is answered from here alone.
    struct First
    {
        quint32 node = 0;
        char16_t single = 0;
        bool hasKey = false;
        bool hasSingle = false; // a key, its value one unit
        bool hasChildren = false;
    };
    std::vector<First> m_first;
    std::vector<Node> m_nodes;
    std::vector<char16_t> m_unit;      // the unit that leads to each node; a
                                       // node's children follow each other,
                                       // sorted by it
    std::vector<char16_t> m_pool;
    // One bit for each pair of first and second unit of a key, hashed: a
    // clear bit says no key goes on from the first character with the
    // second, without the search among the first character's children
    // (most places of a text start no phrase).
    static constexpr int kPairBits = 21;
    static quint32 pairHash(char16_t first, char16_t second)
    {
        return (quint32(first) * 0x9E3779B1u ^ quint32(second) * 0x85EBCA77u) >> (32 - kPairBits);
    }
    bool mayContinue(char16_t first, char16_t second) const
    {
        const quint32 h = pairHash(first, second);
        return (m_pairs[h / 64] >> (h % 64)) & 1;
    }
    std::vector<quint64> m_pairs;
    bool m_laterKeysAreSingle = true;
    bool m_keysAreSingle = true;
};

// Groups inside groups answer like the flat list of their dictionaries.
void flatten(const opencc::DictPtr &dict, std::vector<opencc::DictPtr> &into)
{
    if (const auto group = std::dynamic_pointer_cast<opencc::DictGroup>(dict)) {
        for (const opencc::DictPtr &inner : group->GetDicts())
            flatten(inner, into);
    } else {
        into.push_back(dict);
    }
}

PrefixTable::PrefixTable(const std::vector<opencc::DictPtr> &dictionaries)
    : m_dictionaries(dictionaries)
    , m_first(0x10000)
    , m_pairs((size_t(1) << kPairBits) / 64, 0)
{
    // Built as nodes with ordered children, then laid out flat.
    struct BuildNode
    {
        std::map<char16_t, quint32> children;
        int rank = kNoKey;
        QString value;
    };
    std::vector<BuildNode> build(1); // the root
    const int ranks = int(std::min<size_t>(dictionaries.size(), kNoKey));
    for (int rank = 0; rank < ranks; ++rank) {
        const opencc::LexiconPtr lexicon = dictionaries[size_t(rank)]->GetLexicon();
        for (const std::unique_ptr<opencc::DictEntry> &entry : *lexicon) {
            const std::string keyBytes = entry->Key();
            const QString key = QString::fromUtf8(keyBytes.data(), qsizetype(keyBytes.size()));
            if (key.isEmpty())
                continue;
            const bool single = key.size() == pointLength(reinterpret_cast<const char16_t *>(key.constData()), 0, key.size());
            m_keysAreSingle = m_keysAreSingle && single;
            if (rank > 0)
                m_laterKeysAreSingle = m_laterKeysAreSingle && single;
            quint32 node = 0;
            for (const QChar unit : key) {
                const auto found = build[node].children.find(unit.unicode());
                if (found != build[node].children.end()) {
                    node = found->second;
                } else {
                    const quint32 added = quint32(build.size());
                    build[node].children.emplace(unit.unicode(), added);
                    build.emplace_back();
                    node = added;
                }
            }
            if (rank < build[node].rank) {
                const std::string valueBytes = entry->GetDefault();
                const QString value = QString::fromUtf8(valueBytes.data(), qsizetype(valueBytes.size()));
                if (value.size() < kNoKey) {
                    build[node].rank = rank;
                    build[node].value = value;
                }
            }
        }
    }
    // Laid out breadth first: the children of a node are neighbours, and
    // the nodes of the first characters, which every place of the text
    // asks, lie together at the front.
    std::vector<quint32> order{0};
    order.reserve(build.size());
    std::vector<char16_t> unitOf(build.size(), 0);
    for (size_t i = 0; i < order.size(); ++i) {
        for (const auto &[unit, child] : build[order[i]].children) {
            unitOf[child] = unit;
            order.push_back(child);
        }
    }
    m_nodes.resize(order.size());
    m_unit.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        m_unit[i] = unitOf[order[i]];
    quint32 nextChild = 1;
    for (size_t i = 0; i < order.size(); ++i) {
        const BuildNode &built = build[order[i]];
        Node &node = m_nodes[i];
        node.rank = quint16(built.rank);
        node.value = quint32(m_pool.size());
        node.valueLength = quint16(built.value.size());
        for (const QChar unit : built.value)
            m_pool.push_back(unit.unicode());
        node.firstChild = nextChild;
        node.childCount = quint32(built.children.size());
        nextChild += node.childCount;
        if (i == 0) {
            for (quint32 child = node.firstChild; child < nextChild; ++child)
                m_first[m_unit[child]].node = child;
        }
        if (i > 0 && i <= build[0].children.size()) {
            for (quint32 child = node.firstChild; child < nextChild; ++child) {
                const quint32 h = pairHash(m_unit[i], m_unit[child]);
                m_pairs[h / 64] |= quint64(1) << (h % 64);
            }
            First &first = m_first[m_unit[i]];
            first.hasChildren = node.childCount > 0;
            first.hasKey = node.rank != kNoKey;
            first.hasSingle = first.hasKey && node.valueLength == 1;
            first.single = first.hasSingle ? m_pool[node.value] : 0;
        }
    }
}

PrefixTable::Match PrefixTable::walk(quint32 at, const char16_t *text, qsizetype pos, qsizetype end) const
{
    Match best;
    quint16 bestRank = kNoKey;
    qsizetype depth = 1;
    for (;;) {
        const Node &node = m_nodes[at];
        if (node.rank <= bestRank && node.rank != kNoKey) {
            bestRank = node.rank;
            best = {depth, m_pool.data() + node.value, node.valueLength};
        }
        if (node.childCount == 0 || pos + depth >= end)
            break;
        if (depth == 1 && !mayContinue(text[pos], text[pos + 1]))
            break;
        const char16_t wanted = text[pos + depth];
        const char16_t *children = m_unit.data() + node.firstChild;
        // Without branches on the units, which the processor cannot guess:
        // the search halves the range by conditional moves.
        const char16_t *child = children;
        for (quint32 n = node.childCount; n > 1;) {
            const quint32 half = n / 2;
            child = child[half] <= wanted ? child + half : child;
            n -= half;
        }
        if (*child != wanted)
            break;
        at = node.firstChild + quint32(child - children);
        ++depth;
    }
    return best;
}

// Segment ends: each segment is converted on its own, so no key of a later
// step reaches across the end of a phrase the segmentation found.
using Ends = std::vector<qsizetype>;

} // namespace

class Engine
{
public:
    explicit Engine(const opencc::Converter &converter);

    QString convert(const QString &text, const std::function<void()> &step) const;
    bool isValid() const { return m_valid; }

private:
    Ends segment(const QString &text) const;
    // With ends, each segment on its own and the ends of the converted
    // segments back in them; without, the whole text as one segment.
    QString apply(const PrefixTable &table, const QString &text, Ends *ends, const std::function<void()> &step) const;

    bool m_valid = false;
    std::unique_ptr<PrefixTable> m_segmentation;
    std::vector<std::unique_ptr<PrefixTable>> m_chain;
    // The segmentation dictionary is the first of the first step's and the
    // others of that step know single characters only: that step over the
    // whole text finds the same phrases the segmentation does.
    bool m_firstStepSegments = false;
    // From which step on every key is a single character, so segments no
    // longer matter.
    size_t m_singleFrom = 0;
};

Engine::Engine(const opencc::Converter &converter)
{
    const auto segmentation = std::dynamic_pointer_cast<opencc::MaxMatchSegmentation>(converter.GetSegmentation());
    if (!segmentation || !converter.GetConversionChain())
        return;
    std::vector<opencc::DictPtr> segmenting;
    flatten(segmentation->GetDict(), segmenting);
    for (const opencc::ConversionPtr &conversion : converter.GetConversionChain()->GetConversions()) {
        std::vector<opencc::DictPtr> dicts;
        flatten(conversion->GetDict(), dicts);
        m_chain.push_back(std::make_unique<PrefixTable>(dicts));
    }
    m_singleFrom = m_chain.size();
    while (m_singleFrom > 0 && m_chain[m_singleFrom - 1]->keysAreSingle())
        --m_singleFrom;
    if (!m_chain.empty()) {
        const PrefixTable &first = *m_chain.front();
        m_firstStepSegments = segmenting.size() == 1 && !first.dictionaries().empty()
            && first.dictionaries().front() == segmenting.front() && first.laterKeysAreSingle() && m_singleFrom <= 1;
    }
    // The segmentation's own table only where it is asked.
    if (!m_firstStepSegments && m_singleFrom > 0)
        m_segmentation = std::make_unique<PrefixTable>(segmenting);
    m_valid = true;
}

Ends Engine::segment(const QString &text) const
{
    Ends ends;
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        const PrefixTable::Match m = m_segmentation->match(units, pos, size);
        if (m.length == 0) {
            pos += pointLength(units, pos, size);
            continue;
        }
        // The characters no phrase matched before this one form a segment.
        if (pos > (ends.empty() ? 0 : ends.back()))
            ends.push_back(pos);
        pos += m.length;
        ends.push_back(pos);
    }
    if (size > (ends.empty() ? 0 : ends.back()))
        ends.push_back(size);
    return ends;
}

QString Engine::apply(const PrefixTable &table, const QString &text, Ends *ends, const std::function<void()> &step) const
{
    constexpr qsizetype kStepEvery = 128 * 1024;
    constexpr qsizetype kAhead = 16;
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    // Written straight into the result's units, grown when a value is
    // longer than its key.
    QString out(size + size / 16 + 16, Qt::Uninitialized);
    char16_t *w = reinterpret_cast<char16_t *>(out.data());
    char16_t *limit = w + out.size();
    const auto room = [&](qsizetype n) {
        if (limit - w >= n)
            return;
        const qsizetype written = w - reinterpret_cast<char16_t *>(out.data());
        out.resize(2 * out.size() + n);
        w = reinterpret_cast<char16_t *>(out.data()) + written;
        limit = reinterpret_cast<char16_t *>(out.data()) + out.size();
    };
    const auto writtenSoFar = [&] { return qsizetype(w - reinterpret_cast<const char16_t *>(out.constData())); };
    const Ends whole{size};
    const Ends &bounds = ends ? *ends : whole;
    Ends converted;
    if (ends)
        converted.reserve(ends->size());
    qsizetype pos = 0;
    qsizetype nextStep = kStepEvery;
    for (const qsizetype end : bounds) {
        while (pos < end) {
            if (pos + kAhead < size)
                table.prefetch(units, pos + kAhead);
            const PrefixTable::Match m = table.match(units, pos, end);
            if (m.length > 0) {
                const qsizetype n = m.valueLength;
                room(n);
                for (qsizetype i = 0; i < n; ++i)
                    *w++ = m.value[i];
                pos += m.length;
            } else {
                room(2);
                const qsizetype n = pointLength(units, pos, end);
                w[0] = units[pos];
                if (n == 2)
                    w[1] = units[pos + 1];
                w += n;
                pos += n;
            }
            if (step && pos >= nextStep) {
                step();
                nextStep = pos + kStepEvery;
            }
        }
        if (ends)
            converted.push_back(writtenSoFar());
    }
    out.truncate(writtenSoFar());
    if (ends)
        *ends = std::move(converted);
    return out;
}

QString Engine::convert(const QString &text, const std::function<void()> &step) const
{
    QString result = text;
    size_t from = 0;
    Ends ends;
    if (m_firstStepSegments) {
        result = apply(*m_chain.front(), result, nullptr, step);
        from = 1;
    } else if (m_singleFrom > 0) {
        ends = segment(result);
    }
    for (size_t i = from; i < m_chain.size(); ++i) {
        result = apply(*m_chain[i], result, i < m_singleFrom ? &ends : nullptr, step);
        if (step && i + 1 < m_chain.size())
            step();
    }
    return result;
}

Converter::Converter(Profile profile, const QString &folder)
    : m_profile(profile)
{
    const QString file = QString::fromLatin1(profileInfo(profile).name) + QStringLiteral(".json");
    // OpenCC looks a bare name up in its own data folder.
    const QByteArray config = folder.isEmpty() ? file.toUtf8() : QDir(folder).filePath(file).toUtf8();
    // The library reports what it cannot load by exceptions of its own; none
    // leaves this constructor.
    try {
        opencc::Config loader;
        const opencc::ConverterPtr loaded = loader.NewFromFile(config.toStdString());
        if (loaded) {
            auto engine = std::make_unique<Engine>(*loaded);
            if (engine->isValid())
                m_engine = std::move(engine);
            else
                m_error = QStringLiteral("the profile's segmentation is not one we know");
        }
    } catch (const opencc::Exception &e) {
        m_error = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        m_error = QString::fromUtf8(e.what());
    }
    if (!m_engine) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the profile cannot be loaded");
        qCWarning(lcDesk) << "cannot load conversion profile" << config << m_error;
    }
}

Converter::~Converter() = default;
Converter::Converter(Converter &&other) noexcept = default;
Converter &Converter::operator=(Converter &&other) noexcept = default;

std::optional<QString> Converter::convert(const QString &text, const std::function<void()> &step) const
{
    if (!m_engine)
        return std::nullopt;
    return m_engine->convert(text, step);
}

std::optional<Gbk> Converter::convert(const Gbk &text, const std::function<void()> &step) const
{
    const std::optional<QString> converted = convert(decode(text), step);
    if (!converted)
        return std::nullopt;
    return encode(*converted);
}

} // namespace wensi::desk
