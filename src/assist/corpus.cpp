#include "corpus.h"

#include "common/files.h"
#include "common/gbktext.h"
#include "common/listers.h"

#include <QFileInfo>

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
    // The buffer is allocated once, at the size of the files, and each file
    // goes in as it is read: a category of tens of megabytes never has its
    // texts held twice, nor a buffer that doubled along the way.
    qint64 total = 0;
    for (const Gbk &name : names)
        total += kLineBreak.size() + QFileInfo(filePath(category, name)).size();
    m_buffer = Gbk();
    m_buffer.reserve(qsizetype(qMin(total, kMaxReadSize)));
    for (const Gbk &name : names)
        appendFile(category, name);
    m_active = category;
    return names;
}

QString Corpus::filePath(const Gbk &category, const Gbk &file) const
{
    return categoryFolder(category) + u'/' + decode(file) + QStringLiteral(".txt");
}

void Corpus::appendFile(const Gbk &category, const Gbk &file)
{
    const auto content = readFile(filePath(category, file));
    m_buffer += kLineBreak;
    if (content)
        m_buffer += corpusText(*content);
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

LineScan::LineScan(Gbk source, Gbk key)
    : m_source(std::move(source))
    , m_key(std::move(key))
{
}

qsizetype LineScan::next(Gbk &out, qsizetype maxLines)
{
    const qsizetype size = m_source.size();
    const char *data = m_source.constData();
    qsizetype appended = 0;
    while (appended < maxLines && !atEnd()) {
        // The next aligned occurrence from a line start on; the line around
        // it is listed unless the key reaches into that line's end.
        const qsizetype at = text::find(m_source, m_key, m_at);
        if (at < 0) {
            m_at = size;
            break;
        }
        const qsizetype newline = m_source.indexOf('\n', at);
        const qsizetype end = newline < 0 ? size : newline + 1;
        qsizetype contentEnd = newline < 0 ? size : newline;
        if (newline >= 0 && contentEnd > 0 && data[contentEnd - 1] == '\r')
            --contentEnd;
        if (at + m_key.size() <= contentEnd) {
            const qsizetype begin = at > m_at ? m_source.lastIndexOf('\n', at - 1) + 1 : m_at;
            out.append(data + qMax(begin, m_at), end - qMax(begin, m_at));
            ++appended;
        }
        m_at = end;
    }
    return appended;
}

Gbk LineScan::rest()
{
    Gbk out;
    next(out, std::numeric_limits<qsizetype>::max());
    return out;
}

} // namespace wensi::assist
