// Printing puts the text on paper and nothing else: no page numbers.
#include "document/ui/textprinter.h"

#include <QFile>
#include <QFont>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextItem>

using namespace wensi;

namespace {

// A page that records the text painted on it, run by run.
class RecordingEngine final : public QPaintEngine
{
public:
    // Not owned. The device points it at the current page, and it must be set before any text is
    // painted.
    QStringList *page = nullptr;
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override { page->append(item.text()); }
    Type type() const override { return User; }
};

class RecordingDevice final : public QPaintDevice
{
public:
    QList<QStringList> pages{QStringList()};
    // The list starts with one empty page, because painting begins without a call to newPage().
    RecordingDevice() { m_engine.page = &pages.last(); }
    void newPage()
    {
        pages.append(QStringList());
        // Appending may move the list's elements, so the engine's old pointer cannot be kept and
        // is taken afresh.
        m_engine.page = &pages.last();
    }
    // The base class declares this function const but wants a mutable engine, hence the cast.
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&m_engine); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 600;
        case PdmHeight: return 800;
        // At 72 dots per inch a point equals one unit, so the page is 600 by 800 points. The
        // millimetres below follow from that: 600 / 72 * 25.4 is 211 when cut off.
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 72;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmWidthMM: return 211;
        case PdmHeightMM: return 282;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    RecordingEngine m_engine;
};

// Lines of Chinese text only, so that any digit on paper is one the
// printing added.
QString chapter(int lines)
{
    QStringList out;
    // The marker is the character i % 10 code points after 甲, so it repeats every ten lines.
    for (int i = 0; i < lines; ++i)
        out.append(QStringLiteral("第%1行：天下无双，乗风破浪。").arg(QChar(u'甲' + i % 10)));
    return out.join(u'\n');
}

} // namespace

class TestTextPrinter : public QObject
{
    Q_OBJECT
private slots:
    void pagesHoldTheTextAndNothingElse();
    void pdfHasOnePagePerPageOfText();
};

void TestTextPrinter::pagesHoldTheTextAndNothingElse()
{
    // At 12 points, 120 lines need some 1440 units of height against 800 on a page, which forces a
    // page change.
    const QString text = chapter(120);
    RecordingDevice device;
    QPainter painter(&device);
    const int pages = document::paintPages(text, QFont(QStringLiteral("宋体"), 12), painter, QRectF(0, 0, 600, 800), [&device] {
        device.newPage();
        return true;
    });
    painter.end();
    QVERIFY(pages > 1);
    // The device gains a page at each callback, so the returned count must include the first page,
    // which needs none.
    QCOMPARE(device.pages.size(), pages);
    QString printed;
    for (const QStringList &page : std::as_const(device.pages)) {
        QVERIFY(!page.isEmpty());
        printed += page.join(QString());
    }
    // Every line once, in order, and not a single digit or page number.
    QString expected = text;
    // Line breaks are not painted as characters, so they are taken out of the expected text.
    expected.remove(u'\n');
    // Runs are joined without regard to spacing; the source has no spaces, so removing them hides
    // no lost text.
    QCOMPARE(printed.simplified().remove(u' '), expected);
    QVERIFY(!printed.contains(QRegularExpression(QStringLiteral("[0-9]"))));
}

void TestTextPrinter::pdfHasOnePagePerPageOfText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    int pages = 0;
    {
        // The block ends before the file is read: the painter is destroyed first, then the writer,
        // which completes the PDF.
        QPdfWriter pdf(path);
        QPainter painter(&pdf);
        const QRectF page(QPointF(0, 0), pdf.pageLayout().paintRectPixels(pdf.resolution()).size());
        pages = document::paintPages(chapter(200), QFont(QStringLiteral("宋体"), 12), painter, page, [&pdf] { return pdf.newPage(); });
    }
    QVERIFY(pages > 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The character after Page is part of each pattern, so that the page tree's /Type /Pages entry
    // is not counted as a page.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), qsizetype(pages));

    QPdfWriter empty(dir.filePath(QStringLiteral("empty.pdf")));
    // Printing an empty text must still report success.
    QVERIFY(document::printText(QString(), QFont(), empty));
}

QTEST_MAIN(TestTextPrinter)
#include "tst_textprinter.moc"
