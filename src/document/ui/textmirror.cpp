#include "textmirror.h"

#include <QLoggingCategory>
#include <QMetaMethod>
#include <QTextCursor>
#include <QTextDocument>

namespace wensi::document {

namespace {
Q_LOGGING_CATEGORY(lcDocument, "wensi.document")
} // namespace

TextMirror *TextMirror::of(QTextDocument *document)
{
    if (auto *mirror = document->findChild<TextMirror *>(QString(), Qt::FindDirectChildrenOnly))
        return mirror;
    return new TextMirror(document);
}

TextMirror::TextMirror(QTextDocument *document)
    : QObject(document)
    , m_document(document)
{
    // The document reports its changes only once it has a layout.
    document->documentLayout();
    m_text.assign(document->toRawText());
    connect(document, &QTextDocument::contentsChange, this, &TextMirror::changed);
}

void TextMirror::changed(int position, int removed, int added)
{
    // The counts of a change that reaches the end of the document include
    // the final paragraph end, which the raw text leaves out; the sizes
    // before and after say how much really went and came.
    const qsizetype size = m_document->characterCount() - 1;
    // Clearing the document reports the first block of the empty document
    // before the removal of the old text.
    const bool watched = isSignalConnected(QMetaMethod::fromSignal(&TextMirror::edited));
    if (size == 0) {
        const QString went = watched ? m_text.text() : QString();
        m_text.assign(QStringView());
        if (watched && !went.isEmpty())
            emit edited(went, QStringView());
        return;
    }
    const qsizetype came = std::min<qsizetype>(added, size - position);
    const qsizetype went = m_text.size() + came - size;
    if (position < 0 || came < 0 || went < 0 || went > std::max<qsizetype>(removed, 0) + 1 || position + went > m_text.size()) {
        qCWarning(lcDocument) << "editor change out of step; reading the whole text again";
        m_text.assign(m_document->toRawText());
        return;
    }
    const QString cameText = read(position, came);
    const QString wentText = watched && went > 0 ? m_text.mid(position, went) : QString();
    m_text.replace(position, went, cameText);
    // A change of format alone reports its stretch as gone and come again.
    if (watched && wentText != cameText)
        emit edited(wentText, cameText);
}

QString TextMirror::read(qsizetype position, qsizetype length) const
{
    if (length <= 0)
        return QString();
    if (length <= 64) {
        QString s(length, Qt::Uninitialized);
        for (qsizetype i = 0; i < length; ++i)
            s[i] = m_document->characterAt(int(position + i));
        return s;
    }
    QTextCursor cursor(m_document);
    cursor.setPosition(int(position));
    cursor.setPosition(int(position + length), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

bool TextMirror::verify(const QString &rawText)
{
    if (m_text.size() == rawText.size() && ChunkedText::equals(m_text.chunks(), rawText))
        return true;
    qCWarning(lcDocument) << "editor copy differed from the editor; taking the editor's text";
    m_text.assign(rawText);
    return false;
}

} // namespace wensi::document
