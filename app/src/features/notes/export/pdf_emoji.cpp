/*
 * Breaks text into grapheme clusters and writes it into a text document, with raster images in
 * place of emoji that the text face cannot serve. insertText drives the work: needsPicture picks
 * the clusters, picture draws and caches them, and the stretches between them go in as ordinary
 * text. Without the emoji family installed, text passes through unchanged, and a cluster that
 * leaves no mark when drawn stays text as well. The cache and the picture counter last as long as
 * the object, across calls of insertText.
 */
#include "pdf_emoji.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <cmath>

#include "pdf_theme.h"

namespace tavora::notes::exporting {

namespace {

const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");
constexpr double kPixelsPerPoint = 4;
// Pictures beyond this many per text are left as text; each costs an embedded image.
constexpr int kMaxEmojiPictures = 512;

bool isEmojiCodePoint(char32_t c)
{
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) ||
           (c >= 0x2B00 && c <= 0x2BFF) || (c >= 0x2300 && c <= 0x23FF) || c == 0x00A9 ||
           c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 ||
           (c >= 0x2194 && c <= 0x21AA) || c == 0x3030 || c == 0x303D;
}

} // namespace

// The raw face is only asked which characters it supports, so the size 12 has no effect on the
// result.
PdfEmojiPictures::PdfEmojiPictures(const PdfTheme& theme)
    : m_textFace(QRawFont::fromFont(theme.sans(12)))
{
    if (QFontDatabase::families().contains(kEmojiFamily))
        m_emojiFamily = kEmojiFamily;
}

bool PdfEmojiPictures::needsPicture(QStringView cluster) const
{
    if (m_emojiFamily.isEmpty() || cluster.isEmpty())
        return false;
    const QList<uint> codes = cluster.toUcs4();
    if (codes.isEmpty() || !isEmojiCodePoint(char32_t(codes.first())))
        return false;
    // Keycaps and presentation selectors ask for the colour form even where the face has a
    // plain glyph.
    if (codes.contains(0xFE0F) || codes.contains(0x200D) || codes.size() > 1)
        return true;
    // The face itself, not the fallbacks the font engine would reach for.
    return !m_textFace.supportsCharacter(codes.first());
}

QImage PdfEmojiPictures::picture(const QString& cluster, double points)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes,
    // such as the -1 that a font sized in pixels reports.
    if (m_emojiFamily.isEmpty() || !(points > 0) || !std::isfinite(points))
        return {};
    const QString key = cluster + QLatin1Char('@') + QString::number(points);
    const auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd())
        return *cached;
    QFont font(m_emojiFamily);
    // A 12-point run is drawn with a 48-pixel font; very small runs still get 4 pixels.
    font.setPixelSize(std::max(4, int(std::lround(points * kPixelsPerPoint))));
    const QFontMetricsF metrics(font);
    const QSize size(std::max(1, int(std::ceil(metrics.horizontalAdvance(cluster)))),
                     std::max(1, int(std::ceil(metrics.height()))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that drawing has ended before the pixels are read
        // below.
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(QPointF(0, metrics.ascent()), cluster);
    }
    // A fully transparent result means that nothing was drawn. The null image that replaces it is
    // cached too, so the same cluster and size are not tried again.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = qAlpha(image.pixel(x, y)) != 0;
    if (!drawn)
        image = QImage();
    m_cache.insert(key, image);
    return image;
}

void PdfEmojiPictures::insertText(QTextCursor& cursor, const QString& text,
                                  const QTextCharFormat& format)
{
    if (m_emojiFamily.isEmpty()) {
        cursor.insertText(text, format);
        return;
    }
    // Deferred layout: one pass at the end instead of one per piece.
    cursor.beginEditBlock();
    // plainFrom marks the start of text not yet inserted. With two letters, an emoji of two UTF-16
    // units and a full stop, the emoji spans 2 to 4: the letters go in first, then the picture,
    // plainFrom becomes 4, and the full stop follows after the loop.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype plainFrom = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        // The finder returns -1 when it has no further boundary; taking the rest of the text keeps
        // the loop moving to its end.
        if (end < 0 || end <= start)
            end = text.size();
        const QStringView cluster = QStringView(text).mid(start, end - start);
        // m_next is not reset between calls, so the limit counts over the object's life and
        // resource names do not repeat.
        if (m_next < kMaxEmojiPictures && needsPicture(cluster)) {
            const double points =
                format.fontPointSize() > 0 ? format.fontPointSize() : format.font().pointSizeF();
            const QImage image = picture(cluster.toString(), points);
            if (!image.isNull()) {
                if (start > plainFrom)
                    cursor.insertText(text.mid(plainFrom, start - plainFrom), format);
                const QString name = QStringLiteral("pdf-emoji:%1").arg(m_next++);
                cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
                QTextImageFormat imageFormat;
                imageFormat.setName(name);
                // Undoes the oversampling: 58 pixels become a width of 14.5.
                imageFormat.setWidth(image.width() / kPixelsPerPoint);
                imageFormat.setHeight(image.height() / kPixelsPerPoint);
                imageFormat.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                cursor.insertImage(imageFormat);
                plainFrom = end;
            }
        }
        start = end;
    }
    if (plainFrom < text.size())
        cursor.insertText(text.mid(plainFrom), format);
    cursor.endEditBlock();
}

} // namespace tavora::notes::exporting
