// wensi-icongen DEST NAME: draws the program's icon into the hicolor theme
// below DEST (DEST/hicolor/<n>x<n>/apps/NAME.png for every size a desktop
// asks for): a sheet of paper with the character 文 in ink and, from 32
// pixels up, a red seal. Drawn here, nothing is copied from an icon set.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QFont glyphFont(qreal pixelSize)
{
    QFont f(QStringLiteral("Noto Serif CJK SC"));
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setBold(true);
    return f;
}

QImage icon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal s = size;

    // The ground: a rounded tile in deep ink blue.
    const QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    QLinearGradient ground(0, 0, 0, s);
    ground.setColorAt(0, QColor(38, 84, 124));
    ground.setColorAt(1, QColor(20, 44, 72));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(tile, s * 0.18, s * 0.18);

    // The sheet, its top right corner folded down.
    const QRectF sheet(s * 0.20, s * 0.13, s * 0.60, s * 0.74);
    const qreal fold = s * 0.16;
    QPainterPath page;
    page.moveTo(sheet.topLeft());
    page.lineTo(sheet.right() - fold, sheet.top());
    page.lineTo(sheet.right(), sheet.top() + fold);
    page.lineTo(sheet.bottomRight());
    page.lineTo(sheet.bottomLeft());
    page.closeSubpath();
    p.setBrush(QColor(250, 246, 234));
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(214, 204, 182));
    p.drawPath(corner);

    // The character in ink.
    p.setPen(QColor(24, 24, 28));
    p.setFont(glyphFont(sheet.width() * 0.86));
    p.drawText(sheet.adjusted(0, sheet.height() * 0.04, 0, -sheet.height() * 0.08), Qt::AlignCenter,
               QStringLiteral("文"));

    // The seal, where there is room for it.
    if (size >= 32) {
        const QRectF seal(s * 0.60, s * 0.62, s * 0.26, s * 0.26);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(190, 30, 36));
        p.drawRoundedRect(seal, s * 0.03, s * 0.03);
        if (size >= 48) {
            p.setPen(QColor(250, 240, 230));
            p.setFont(glyphFont(seal.width() * 0.78));
            p.drawText(seal, Qt::AlignCenter, QStringLiteral("宝"));
        }
    }
    return img;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: wensi-icongen DEST NAME\n");
        return 2;
    }
    int failures = 0;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = args[1] + QStringLiteral("/hicolor/%1x%1/apps").arg(size);
        const QString path = folder + u'/' + args[2] + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !icon(size).save(path, "PNG")) {
            std::fprintf(stderr, "wensi-icongen: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
