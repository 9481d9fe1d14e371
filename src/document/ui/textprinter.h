#pragma once

#include <QRectF>
#include <QString>

#include <functional>

class QFont;
class QPagedPaintDevice;
class QPainter;

namespace wensi::document {

// Plain text on paper: the text only, laid out page by page, with no header,
// footer or page number (QTextDocument::print numbers the pages).

// Paints the text in font on pages of the size of page (in the painter's
// device units), one after the other; newPage moves on to a fresh page and
// may refuse. Returns the number of pages painted.
int paintPages(const QString &text, const QFont &font, QPainter &painter, const QRectF &page,
               const std::function<bool()> &newPage);

// The same onto a printer or PDF writer, in the page rectangle its layout
// leaves inside the margins. False when painting could not start.
bool printText(const QString &text, const QFont &font, QPagedPaintDevice &device);

} // namespace wensi::document
