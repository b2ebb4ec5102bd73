// Draws the program's icon, the drawing of simps.svg, into PNG files of the
// sizes given: IconPainter OUTPUT_DIR SIZE... (scripts/render-icon.sh).
#include <cstdio>
#include <cstdlib>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace {

// Shapes are painted back to front, so each later one covers what lies under it. `size` must be
// positive, which main checks before the call.
QImage PaintIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; the corners outside the rounded square keep this
    // fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);  // drawn on the 64 × 64 grid of simps.svg

    // The 2-unit pen is centred on the edge, so the outline spans 1 to 63 and stays inside the
    // grid.
    painter.setPen(QPen(QColor(0x00, 0x40, 0x40), 2));
    painter.setBrush(QColor(0x00, 0x80, 0x80));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 9, 9);

    QPainterPath integral;
    integral.moveTo(46, 15);
    integral.cubicTo(46, 8, 36, 5, 34.5, 16);
    integral.lineTo(30.5, 48);
    integral.cubicTo(29, 59, 19, 56, 19, 50);
    painter.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this, drawPath would also fill the open curve with the square's brush.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(integral);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xff, 0x00));
    painter.drawRect(QRectF(41, 49, 13, 3));  // lower limit
    painter.drawRect(QRectF(10, 12, 13, 3));  // upper limit
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        // Text that is not a number gives 0, which the check below rejects.
        const int size = std::atoi(argv[i]);
        const QString file = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/simps-%1.png").arg(size);
        // The first failure ends the run; files already written stay.
        if (size <= 0 || !PaintIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
