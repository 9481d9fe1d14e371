#include "corpus.h"

#include "common/files.h"
#include "common/listers.h"
#include "common/nativepath.h"
#include "plain/linefilter.h"

#include <cstring>
#include <sys/stat.h>

#include <limits>

namespace wensi::assist {

namespace {

const Gbk kLineBreak = QByteArrayLiteral("\r\n");

} // namespace

Corpus::Corpus(RunDir runDir)
    : m_runDir(std::move(runDir))
{
}

QString Corpus::categoryFolder(const Gbk &category) const
{
    return m_runDir.path(kCollectionRoot + category);
}

QList<Gbk> Corpus::categories() const
{
    return listers::folders(m_runDir.path(kCollectionRoot));
}

QList<Gbk> Corpus::files(const Gbk &category) const
{
    return listers::files(categoryFolder(category), QByteArrayLiteral("txt"));
}

QList<Gbk> Corpus::loadCategory(const Gbk &category)
{
    const QList<Gbk> names = files(category);
    if (category == m_active)
        return names;
    // One buffer, allocated once at the size of the files as they stand, and
    // each file read straight into its place: no file is held twice, and the
    // buffer is never regrown (which copied everything it held, again and
    // again, on a category of hundreds of megabytes).
    QList<QString> paths;
    paths.reserve(names.size());
    qsizetype total = 0;
    for (const Gbk &name : names) {
        paths.append(filePath(category, name));
        struct stat st;
        const QByteArray native = native::resolve(paths.constLast());
        const bool counted = !native.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)
                             && st.st_size <= kMaxReadSize;
        total += kLineBreak.size() + (counted ? qsizetype(st.st_size) : 0);
    }
    m_buffer = Gbk();
    m_buffer.resize(total);
    qsizetype used = 0;
    for (const QString &path : std::as_const(paths))
        used = appendAt(path, used);
    m_buffer.truncate(used);
    m_active = category;
    return names;
}

QString Corpus::filePath(const Gbk &category, const Gbk &file) const
{
    return categoryFolder(category) + u'/' + decode(file) + QStringLiteral(".txt");
}

void Corpus::appendFile(const Gbk &category, const Gbk &file)
{
    m_buffer.truncate(appendAt(filePath(category, file), m_buffer.size()));
}

qsizetype Corpus::appendAt(const QString &path, qsizetype used)
{
    const CorpusFile file(path);
    // A file that grew since its size was taken (or one appended by hand)
    // gets room here.
    const qsizetype needed = used + kLineBreak.size() + file.size;
    if (needed > m_buffer.size())
        m_buffer.resize(needed);
    char *room = m_buffer.data() + used;
    memcpy(room, kLineBreak.constData(), size_t(kLineBreak.size()));
    room += kLineBreak.size();
    const qsizetype got = file.readInto(room, file.size);
    // The text ends at the file's first zero byte.
    const void *zero = memchr(room, 0, size_t(got));
    return used + kLineBreak.size() + (zero ? static_cast<const char *>(zero) - room : got);
}

CorpusFile::CorpusFile(const QString &path)
    : plain::RegularFile(native::resolve(path).constData())
{
}

Gbk corpusText(const QByteArray &content)
{
    const qsizetype zero = content.indexOf('\0');
    return zero < 0 ? content : content.left(zero);
}

Gbk collectionKey(const Gbk &preceding, int length)
{
    if (length <= 0)
        return {};
    return preceding.right(qMin(qsizetype(length) * 2, preceding.size()));
}

LineScan::LineScan(Gbk source, Gbk key, std::shared_ptr<const CorpusIndex> index)
    : m_source(std::move(source))
    , m_key(std::move(key))
{
    // An index of another text (or of this one before it changed) is of no use.
    if (index && index->isOf(m_source) && !m_key.isEmpty()) {
        if (auto candidates = index->candidates(m_key)) {
            m_index = std::move(index);
            m_candidates = *candidates;
        }
    }
}

bool LineScan::atEnd() const
{
    if (m_key.isEmpty())
        return true;
    return m_index ? m_indexDone : m_at >= m_source.size();
}

qsizetype scanLines(QByteArrayView text, QByteArrayView key, qsizetype &at, qsizetype maxLines, LineSink sink,
                    void *context)
{
    struct Forward
    {
        LineSink sink;
        void *context;
    } forward{sink, context};
    const plain::LineSink toSink = [](void *f, const char *line, long long length) {
        auto *to = static_cast<Forward *>(f);
        to->sink(to->context, QByteArrayView(line, length));
    };
    return plain::scanLines(text.data(), text.size(), key.data(), key.size(), at, maxLines, toSink, &forward);
}

qsizetype LineScan::next(Gbk &out, qsizetype maxLines)
{
    return scan(&out, nullptr, maxLines);
}

qsizetype LineScan::next(QList<QByteArrayView> &out, qsizetype maxLines)
{
    return scan(nullptr, &out, maxLines);
}

qsizetype LineScan::scan(Gbk *bytes, QList<QByteArrayView> *views, qsizetype maxLines)
{
    struct Out
    {
        Gbk *bytes;
        QList<QByteArrayView> *views;
    } out{bytes, views};
    const LineSink sink = [](void *context, QByteArrayView line) {
        auto *o = static_cast<Out *>(context);
        if (o->bytes)
            o->bytes->append(line);
        else
            o->views->append(line);
    };
    if (m_key.isEmpty())
        return 0;
    if (!m_index)
        return scanLines(m_source, m_key, m_at, maxLines, sink, &out);
    // Through the index: each line that holds every character the index
    // knows the key by is judged by the same filter, on its own.
    qsizetype appended = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
    while (appended < maxLines) {
        if (!m_index->nextLine(m_candidates, begin, end)) {
            m_indexDone = true;
            break;
        }
        qsizetype at = 0;
        appended += scanLines(QByteArrayView(m_source.constData() + begin, end - begin), m_key, at, 1, sink, &out);
    }
    return appended;
}

Gbk LineScan::rest()
{
    // Room for the whole remaining source up front: only the pages written
    // are ever touched, while growing the result step by step costs many
    // times the scan itself on a list of megabytes.
    Gbk out;
    out.reserve(m_index ? 0 : m_source.size() - m_at);
    next(out, std::numeric_limits<qsizetype>::max());
    return out;
}

} // namespace wensi::assist
