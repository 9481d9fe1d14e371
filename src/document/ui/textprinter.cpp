#include "textprinter.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

namespace wensi::document {

int paintPages(const QString &text, const QFont &font, QPainter &painter, const QRectF &page,
               const std::function<bool()> &newPage)
{
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    // Measured on the device it is painted on, so that a point is a point
    // on paper.
    document.documentLayout()->setPaintDevice(painter.device());
    document.setPlainText(text);
    // With a page size the layout moves a line that would cross the bottom
    // of a page onto the next one.
    document.setPageSize(page.size());
    const int pages = document.pageCount();
    int painted = 0;
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !newPage())
            break;
        const QRectF band(0, i * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(page.left(), page.top() - band.top());
        // The layout paints every line that touches the band, the last line
        // of the page before and the first of the next included; a band a
        // hair smaller holds only this page's lines.
        constexpr qreal hair = 0.01;
        document.drawContents(&painter, band.adjusted(0, hair, 0, -hair));
        painter.restore();
        ++painted;
    }
    return painted;
}

bool printText(const QString &text, const QFont &font, QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // The painter's origin is already the top-left of the paintable area.
    paintPages(text, font, painter, QRectF(QPointF(0, 0), page.size()), [&device] { return device.newPage(); });
    return painter.end();
}

} // namespace wensi::document
