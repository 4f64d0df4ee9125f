// Renders one SVG picture of assets/ to a PNG (or a JPEG, by the suffix) at a given width,
// keeping its aspect ratio.
// Run by the build: render_svg <in.svg> <out.png|out.jpg> <width>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: render_svg <in.svg> <out.png|out.jpg> <width>\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    const int width = args[3].toInt();
    if (!svg.isValid() || width <= 0) {
        std::fprintf(stderr, "render_svg: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    const QSizeF box = svg.viewBoxF().size();
    const int height = qRound(width * box.height() / box.width());
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
    }
    // Photo-like backdrops without transparency are kept small as JPEG.
    const bool jpeg = args[2].endsWith(QLatin1String(".jpg"));
    if (!image.save(args[2], jpeg ? "JPG" : "PNG", jpeg ? 88 : -1)) {
        std::fprintf(stderr, "render_svg: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
