// Renders formulas to PNG for comparing the typesetter by eye with a reference TeX.
// Usage: tavora_math_render <out-folder> <size> <display 0|1> <latex>...

#include "src/features/notes/math/math_typesetter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>

// Treats each argument from the fourth on as one formula: typesets it, sizes an image from the
// resulting box, paints the box there and prints its width, ascent and descent. A formula that
// yields no box is reported on stderr and skipped, so exit status 0 does not mean that all were
// rendered.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <out-folder> <size> <display> <latex>...\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const qreal size = QString::fromLatin1(argv[2]).toDouble();
    const bool display = QString::fromLatin1(argv[3]) == QLatin1String("1");
    tavora::notes::math::MathTypesetter typesetter;
    for (int i = 4; i < argc; ++i) {
        const QString latex = QString::fromUtf8(argv[i]);
        QString error;
        const auto box = typesetter.typeset(latex, size, display, &error);
        if (!box) {
            std::fprintf(stderr, "%d rejected: %s\n", i - 4, qPrintable(error));
            continue;
        }
        const int margin = 8;
        // Rounding up keeps a fractional last pixel: a width of 40.2 gives 41 + 16 = 57 pixels.
        QImage image(int(std::ceil(box->width())) + 2 * margin,
                     int(std::ceil(box->ascent() + box->descent())) + 2 * margin, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The y passed is the baseline, an ascent below the top margin.
        box->draw(painter, QPointF(margin, margin + box->ascent()), Qt::black);
        painter.end();
        image.save(QStringLiteral("%1/f%2.png").arg(folder).arg(i - 4));
        std::printf("%d: w=%.2f a=%.2f d=%.2f\n", i - 4, box->width(), box->ascent(), box->descent());
    }
    return 0;
}
