// wensi-artgen DEST: draws the bundled pictures of the run directory
// (toolbar and button-bar icons, tree icons, panel pictures, backgrounds).
// Every picture is made here; nothing is copied from an icon set.

#include "gifwriter.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cstdio>

namespace {

// Set once in main before the first drawing call, since the output paths are built from it.
QString g_dest;
// A failed write is counted here and the run goes on with the next picture; main turns a non-zero
// count into exit code 1.
int g_failures = 0;

QColor hue(int i, int count, int s = 150, int v = 200)
{
    // The remainder lets i run past count and wrap round the colour wheel: hue(8, 7) is 411 % 360
    // = 51 degrees, the same as hue(1, 7).
    return QColor::fromHsv((i * 360 / qMax(count, 1)) % 360, s, v);
}

QFont glyphFont(int pixelSize)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setBold(true);
    return f;
}

// A rounded tile in a colour with one glyph on it.
QImage tile(int size, const QColor &color, const QString &glyph, bool hover = false)
{
    QImage img(size, size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so without this fill the corners outside the rounded
    // tile would show garbage instead of transparency.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(0, 0, 0, size);
    const QColor top = hover ? color.lighter(135) : color.lighter(115);
    grad.setColorAt(0, top);
    grad.setColorAt(1, hover ? color : color.darker(125));
    p.setBrush(grad);
    p.setPen(QPen(color.darker(160), size >= 24 ? 1.5 : 1));
    const qreal r = size / 5.0;
    // The half-pixel inset puts the outline on the centres of the edge pixels, so a one-pixel pen
    // stays sharp and is not cut off.
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), r, r);
    p.setPen(Qt::white);
    p.setFont(glyphFont(int(size * 0.72)));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return img;
}

void save(const QImage &img, const QString &relative, const char *format)
{
    const QString path = g_dest + u'/' + relative;
    // Section 0 to -2 is the path without its file name. A directory that cannot be made shows up
    // as a failed save just below.
    QDir().mkpath(path.section(u'/', 0, -2));
    if (!img.save(path, format)) {
        std::fprintf(stderr, "wensi-artgen: cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
}

void toolbarIcons()
{
    // Image numbers as the toolbar uses them: 0-22 for the buttons in
    // table order, 23 unused, 24-26 for 底纹, 版权, 官网; 27 keeps the count
    // even (the strip is built two icons at a time).
    const QString glyphs = QStringLiteral("服字目监续界透新打保另激印体转排搜距缩色快用任备纹版网宝");
    // The position in the string is both the file number (00 to 27) and the hue step, so inserting
    // a glyph renumbers the icons after it. Tiles are drawn at 32 pixels and smoothed down to 16.
    for (int i = 0; i < glyphs.size(); ++i)
        save(tile(32, hue(i, glyphs.size()), glyphs.mid(i, 1)).scaled(16, 16, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation),
             QStringLiteral("img/daohan/%1.ico").arg(i, 2, 10, QLatin1Char('0')), "ICO");
}

void buttonBarIcons()
{
    struct Button
    {
        const char *file;
        const char16_t *glyph;
    };
    const Button buttons[] = {{"cun", u"存"},   {"zicun", u"自"}, {"dakai", u"开"}, {"ce", u"撤"},
                              {"jianq", u"剪"}, {"fu", u"复"},    {"zhang", u"贴"}, {"zuo", u"左"},
                              {"zhong", u"中"}, {"you", u"右"},   {"quan", u"全"}};
    int i = 0;
    for (const Button &b : buttons) {
        // The 11 matches the number of rows above and spreads their hues over the whole wheel. The
        // index advances once per button, so both sizes and both states share one colour.
        const QColor c = hue(i++, 11, 120, 170);
        const QString glyph = QString::fromUtf16(b.glyph);
        for (int size : {16, 32}) {
            const QString folder = QStringLiteral("img/pz/bianji%1/").arg(size == 16 ? 1 : 2);
            // "zicun" is the automatic-save button: "zicun1" normal, "zicun"
            // pressed; the others: plain normal, "1" under the mouse.
            save(tile(size, c, glyph), folder + QString::fromLatin1(b.file) + QStringLiteral(".ico"), "ICO");
            save(tile(size, c, glyph, true), folder + QString::fromLatin1(b.file) + QStringLiteral("1.ico"),
                 "ICO");
        }
    }
}

// Numbers the icons from 00 in glyph order and spaces their hues evenly: with 16 glyphs, number 4
// gets 12 * 360 / 48 = 90 degrees. The folder must end in a slash, because the file name is
// appended directly.
void treeIcons(const QString &folder, const QString &glyphs, int saturation)
{
    for (int i = 0; i < glyphs.size(); ++i)
        save(tile(16, hue(i * 3, glyphs.size() * 3, saturation, 190), glyphs.mid(i, 1)),
             folder + QStringLiteral("%1.ico").arg(i, 2, 10, QLatin1Char('0')), "ICO");
}

// Paints a sky and three sine-shaped hill lines. The seed picks the colours and shifts the hills
// sideways, while phase moves the waves alone, which is what animates the GIF frames.
QImage landscape(int w, int h, int seed, qreal phase = 0)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, hue(seed, 7, 60, 250));
    sky.setColorAt(1, hue(seed + 2, 7, 30, 255));
    p.fillRect(img.rect(), sky);
    // Layers go from far to near, each covering part of the one before. Their mean height drops
    // from 0.55 to 0.67 to 0.79 of h, and their brightness falls from 170 to 100.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        hills.moveTo(0, h);
        for (int x = 0; x <= w; x += 8) {
            // For h = 100 the farthest line swings 8 pixels either side of 55, between 47 and 63.
            const qreal y = h * (0.55 + 0.12 * layer) +
                            h * 0.08 * qSin((x + seed * 37 + layer * 90) / (60.0 + layer * 25) + phase);
            hills.lineTo(x, y);
        }
        hills.lineTo(w, h);
        p.fillPath(hills, hue(seed + layer, 9, 90 + layer * 40, 170 - layer * 35));
    }
    return img;
}

QImage panel(int w, int h, const QString &title, int seed)
{
    QImage img = landscape(w, h, seed);
    QPainter p(&img);
    // A partly transparent white veil fades the landscape so that the dark title stays readable.
    p.fillRect(img.rect(), QColor(255, 255, 255, 150));
    p.setPen(QColor(60, 60, 60));
    p.setFont(glyphFont(18));
    p.drawText(QRect(0, 6, w, 30), Qt::AlignHCenter | Qt::AlignTop, title);
    return img;
}

void pictures()
{
    save(panel(420, 320, QStringLiteral("云服务"), 1), QStringLiteral("img/pz/jiemian/fuwu.jpg"), "JPG");
    save(panel(200, 240, QStringLiteral("登录"), 3), QStringLiteral("img/pz/jiemian/denglu.jpg"), "JPG");
    save(panel(200, 200, QStringLiteral("快捷键"), 5), QStringLiteral("img/pz/jiemian/kuaijie.jpg"), "JPG");
    for (int i = 1; i <= 3; ++i) {
        save(landscape(640, 400, i), QStringLiteral("img/ditu/jingtai/jpg/%1.jpg").arg(i), "JPG");
        // Seeds 4 to 6 keep the PNG pictures different from the JPG ones of the same number.
        save(landscape(640, 400, i + 3), QStringLiteral("img/ditu/jingtai/png/%1.png").arg(i), "PNG");
    }
    for (int i = 1; i <= 2; ++i) {
        QList<QImage> frames;
        // Eight steps of a quarter pi make one full wave, so a ninth frame would equal the first
        // and the loop has no jump. At 12 hundredths of a second each, a round takes 0.96 seconds.
        for (int f = 0; f < 8; ++f)
            frames.append(landscape(160, 100, i * 2, f * M_PI / 4));
        const QByteArray gif = writeGif(frames, 12);
        // The same bytes go to both folders. They are written through QFile, as save() relies on
        // QImage, and a short write counts as a failure too.
        for (const QString &rel : {QStringLiteral("img/ditu/dongtai/%1.gif").arg(i),
                                   QStringLiteral("img/ditu/jingtai/gif/%1.gif").arg(i)}) {
            const QString path = g_dest + u'/' + rel;
            QDir().mkpath(path.section(u'/', 0, -2));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(gif) != gif.size())
                ++g_failures;
        }
    }
}

// The sample annotation of the field 脸庞: a round face and a long face.
QImage face(int w, int h, qreal widthShare, qreal heightShare, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(hue(seed, 7, 30, 245));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the head by splitting the remaining space: shares 0.55 and 0.8 of 240 x 180 give a
    // head of 132 x 144 at (54, 18). Eyes and mouth are placed relative to this rectangle, so they
    // follow its shape.
    const QRectF head(w * (1 - widthShare) / 2, h * (1 - heightShare) / 2, w * widthShare, h * heightShare);
    p.setPen(QPen(QColor(90, 60, 40), 3));
    p.setBrush(QColor(250, 220, 190));
    p.drawEllipse(head);
    const qreal eyeY = head.top() + head.height() * 0.4;
    p.setBrush(QColor(60, 40, 30));
    for (const qreal share : {0.32, 0.68})
        p.drawEllipse(QPointF(head.left() + head.width() * share, eyeY), w * 0.025, w * 0.025);
    p.setBrush(Qt::NoBrush);
    const QRectF mouth(head.left() + head.width() * 0.35, head.top() + head.height() * 0.6, head.width() * 0.3,
                       head.height() * 0.15);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock; 200 to 340
    // degrees is the lower part of the ellipse, a smile.
    p.drawArc(mouth, 200 * 16, 140 * 16);
    return img;
}

void annotationPictures()
{
    save(face(240, 180, 0.55, 0.8, 1), QStringLiteral("db/zhutu1/脸庞_1.jpg"), "JPG");
    save(face(240, 180, 0.35, 0.9, 4), QStringLiteral("db/zhutu1/脸庞_2.jpg"), "JPG");
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the application object, which picks its platform plugin when constructed;
    // offscreen lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The arguments include the program name, so two means exactly one DEST. Wrong usage exits
    // with 2, failed writes with 1.
    if (app.arguments().size() != 2) {
        std::fputs("usage: wensi-artgen DEST\n", stderr);
        return 2;
    }
    g_dest = app.arguments().at(1);
    toolbarIcons();
    buttonBarIcons();
    treeIcons(QStringLiteral("img/ziduan/"), QStringLiteral("书卷人物地景事情器兽法宝言句段章"), 110);
    treeIcons(QStringLiteral("img/mulu/"), QStringLiteral("书卷章节稿备"), 90);
    pictures();
    annotationPictures();
    return g_failures ? 1 : 0;
}
