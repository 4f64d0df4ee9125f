// Renders one emoji of the installed Noto Color Emoji font (Debian fonts-noto-color-emoji,
// SIL Open Font License 1.1) to a square PNG, centred on a transparent ground.
// Run by the build: render_emoji <code point in hex> <out.png> <size>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: render_emoji <hex code point> <out.png> <size>\n");
        return 2;
    }
    bool ok = false;
    const char32_t codepoint = args[1].toUInt(&ok, 16);
    const int size = args[3].toInt();
    if (!ok || size <= 0) {
        std::fprintf(stderr, "render_emoji: bad arguments\n");
        return 2;
    }
    const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        std::fprintf(stderr, "render_emoji: the emoji font is not installed\n");
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QFont font(families.first());
        font.setPixelSize(size * 3 / 4);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&codepoint, 1));
    }
    if (!image.save(args[2], "PNG")) {
        std::fprintf(stderr, "render_emoji: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
