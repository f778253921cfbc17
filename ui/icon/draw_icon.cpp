// Draws the tool's icon: an amber tally lamp on a dark tile, sending radio waves.
//   tally-draw-icon <png-out> [<ico-out>]
// The PNG is built into the program; the ICO is the icon file read from the working directory.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

QImage drawLamp(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2b, 0x2a, 0x28));
    painter.drawRoundedRect(QRectF(1, 1, 62, 62), 12, 12);

    // The lamp's housing, then the lit lens.
    painter.setBrush(QColor(0x4a, 0x46, 0x40));
    painter.drawRoundedRect(QRectF(14, 22, 36, 34), 6, 6);
    QRadialGradient glow(QPointF(32, 39), 14, QPointF(28, 35));
    glow.setColorAt(0.0, QColor(0xff, 0xf1, 0xc4));
    glow.setColorAt(0.55, QColor(0xfd, 0xcb, 0x52));
    glow.setColorAt(1.0, QColor(0xc8, 0x8a, 0x10));
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(32, 39), 12, 12);

    // Radio waves above the lamp.
    QPen wave(QColor(0xfd, 0xcb, 0x52), 3.2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(wave);
    painter.setBrush(Qt::NoBrush);
    for (const double radius : {8.0, 15.0}) {
        painter.drawArc(QRectF(32 - radius, 19 - radius, 2 * radius, 2 * radius), 45 * 16, 90 * 16);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tally-draw-icon <png-out> [<ico-out>]\n");
        return 2;
    }
    if (!drawLamp(128).save(QString::fromLocal8Bit(argv[1]), "PNG")) return 1;
    if (argc > 2 && !drawLamp(64).save(QString::fromLocal8Bit(argv[2]), "ICO")) return 1;
    return 0;
}
