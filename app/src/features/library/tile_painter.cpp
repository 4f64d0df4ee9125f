/*
 * Draws the parts of a library tile with a painter the caller supplies: card backgrounds, chips,
 * icon values and shortened text. The functions that change pen, brush, font or hints save the
 * painter first and restore it at the end, so they can be combined in any order. paintElidedText
 * changes no painter state and writes with the pen and font already set. It gets its lines from
 * elidedLines, which does the breaking and shortening without painting anything.
 */
#include "tile_painter.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextLayout>

#include "library_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::library {

QColor alpha(QRgb argb, double opacity)
{
    QColor color = QColor::fromRgba(argb);
    // Scales the alpha the colour already has instead of replacing it: a half-transparent colour
    // at opacity 0.5 ends up at about 0.25.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor tileAccent(TileLook look, std::uint32_t color)
{
    switch (look) {
    case TileLook::Papyrus:
        return QColor::fromRgba(kPapyrusGold);
    case TileLook::Minimal:
        return QColor::fromRgba(kMinimalText);
    // Only glass leaves the switch and uses `color`; the other two looks ignore it.
    case TileLook::Glass:
        break;
    }
    return QColor::fromRgba(color);
}

void paintGlassLayer(QPainter& painter, const QRectF& front, const GlassLayer& layer)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // With the default offset of 18, a front of 200 by 100 at the origin gives a back sheet from
    // (18, 18) to (182, 109): narrower on both sides and 9 lower at the bottom.
    const QRectF back = front.adjusted(layer.offset, layer.offset, -layer.offset, layer.offset / 2);
    QColor glow = layer.glow;
    // The alpha of the given glow is overwritten here and again for the front sheet, so only its
    // colour counts.
    glow.setAlphaF(0.10f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawRoundedRect(back.translated(0, 10), layer.radius, layer.radius);
    QLinearGradient backFill(back.topLeft(), back.bottomRight());
    backFill.setColorAt(0, layer.backTop);
    backFill.setColorAt(1, layer.backBottom);
    painter.setBrush(backFill);
    painter.setPen(QPen(QColor(255, 255, 255, 82), 1));
    painter.drawRoundedRect(back, layer.radius, layer.radius);
    // Painting runs from back to front. The front sheet's glow comes after the back sheet so that
    // it falls on it, and the front sheet then covers the middle of both.
    glow.setAlphaF(0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawRoundedRect(front.translated(0, 6), layer.radius, layer.radius);
    QLinearGradient frontFill(front.topLeft(), front.bottomRight());
    frontFill.setColorAt(0, layer.frontTop);
    frontFill.setColorAt(1, layer.frontBottom);
    painter.setBrush(frontFill);
    painter.setPen(QPen(QColor(255, 255, 255, 166), 1));
    // Moving the edge in by half a pixel puts the one-pixel border on pixel centres; on whole
    // coordinates antialiasing would smear it over two rows.
    painter.drawRoundedRect(front.adjusted(0.5, 0.5, -0.5, -0.5), layer.radius, layer.radius);
    painter.restore();
}

void paintPapyrusFrame(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(alpha(kPapyrusDeepGold, 0.18));
    painter.drawRoundedRect(rect.translated(0, 6), 12, 12);
    painter.setBrush(QColor::fromRgba(kPapyrusParchment));
    painter.setPen(QPen(alpha(kPapyrusGold, 0.35), 1));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // The bar is 18 high, which caps its corner radius of 12 at 9. The rectangle over its inner
    // half therefore fills both inner corners exactly: the lower half for the upper roller, the
    // upper half for the lower one.
    const auto roller = [&](double top, bool upper) {
        const QRectF bar(rect.left(), top, rect.width(), kPapyrusRoller);
        QPainterPath path;
        path.addRoundedRect(bar, 12, 12);
        // Rounded on the outer side only.
        QPainterPath square;
        square.addRect(upper ? bar.adjusted(0, bar.height() / 2, 0, 0)
                             : bar.adjusted(0, 0, 0, -bar.height() / 2));
        // The card's border pen is still set when the first roller is drawn; without clearing it
        // the bar and its end circles would get an outline.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kPapyrusRollerLight));
        painter.drawPath(path.united(square));
        painter.setBrush(QColor::fromRgba(kPapyrusRollerDark));
        painter.drawEllipse(QRectF(bar.left(), top, kPapyrusRoller, kPapyrusRoller));
        painter.drawEllipse(
            QRectF(bar.right() - kPapyrusRoller, top, kPapyrusRoller, kPapyrusRoller));
    };
    roller(rect.top(), true);
    roller(rect.bottom() - kPapyrusRoller, false);
    painter.restore();
}

void paintMinimalCard(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor::fromRgba(kMinimalBorder), 1));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.restore();
}

double paintChip(QPainter& painter, const QPointF& topLeft, const QString& glyph,
                 const QString& label, const QColor& ink, const QColor& fill, const QColor& border,
                 double radius, int glyphSize, double labelSize)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    // QFont takes whole pixel sizes only, so the label size is rounded: 12.5 becomes 13.
    font.setPixelSize(int(labelSize + 0.5));
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double height = 28;
    // The glyph's share includes a gap of 4. A 15 pixel glyph and a label 40 wide give 10 + 19 +
    // 40 + 10 = 79; without a glyph it is 60.
    const double glyphWidth = glyph.isEmpty() ? 0 : glyphSize + 4;
    const double width = 10 + glyphWidth + metrics.horizontalAdvance(label) + 10;
    const QRectF chip(topLeft, QSizeF(width, height));
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setPen(ink);
    if (!glyph.isEmpty()) {
        painter.setFont(iconFont(glyphSize));
        painter.drawText(QRectF(chip.left() + 10, chip.top(), glyphSize, height), Qt::AlignCenter,
                         iconText(glyph));
    }
    // The glyph was drawn with the icon font, so the label's font, the one measured above, has to
    // be set after it.
    painter.setFont(font);
    painter.drawText(QRectF(chip.left() + 10 + glyphWidth, chip.top(), width, height),
                     Qt::AlignLeft | Qt::AlignVCenter, label);
    painter.restore();
    return width;
}

void paintIconValue(QPainter& painter, const QRectF& box, const std::optional<QString>& icon,
                    const QColor& color, const QString& fallbackGlyph)
{
    painter.save();
    // A missing value and one of blanks only both become the empty string and end at the fallback
    // glyph.
    const QString value = icon ? icon->trimmed() : QString();
    bool drawn = false;
    if (value.startsWith(u"lib/assets/")) {
        const QPixmap picture(u':' + value);
        if (!picture.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Fits the whole picture into the box and enlarges small ones too: 200 by 100 in a box
            // of 40 by 40 becomes 40 by 20, centred.
            const QSizeF fitted = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(), fitted);
            target.moveCenter(box.center());
            painter.drawPixmap(target, picture, QRectF(picture.rect()));
            drawn = true;
        }
    } else if (!value.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(int(box.height() * 0.85));
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(box, Qt::AlignCenter, value);
        drawn = true;
    }
    if (!drawn) {
        painter.setFont(iconFont(int(box.height())));
        painter.setPen(color);
        painter.drawText(box, Qt::AlignCenter, iconText(fallbackGlyph));
    }
    painter.restore();
}

QStringList elidedLines(const QFont& font, double width, const QString& text, int lines)
{
    const QFontMetricsF metrics(font);
    // A preview holds one paragraph per line: each starts a line of its own, and the last
    // line shown runs the rest together.
    QString shown = text;
    // QTextLayout breaks at a line separator but not at '\n'. The swap is one character for one,
    // so the positions the layout reports fit `shown`.
    shown.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(shown, font);
    layout.beginLayout();
    QStringList out;
    for (int line = 0; line < lines; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        // The width decides where the line ends, so it must be set before the line's start and
        // length are read.
        textLine.setLineWidth(width);
        const bool last = line == lines - 1;
        QString part = shown.mid(textLine.textStart(), textLine.textLength());
        // If text is left after the last allowed line, that line takes all of it, so that
        // elidedText sees the overflow and adds the ellipsis. With one line, "a\nb" becomes "a b"
        // before it is measured.
        if (last && textLine.textStart() + textLine.textLength() < shown.size())
            part = shown.mid(textLine.textStart()).replace(QChar::LineSeparator, u' ');
        if (last)
            part = metrics.elidedText(part.trimmed(), Qt::ElideRight, width);
        out << part.trimmed();
    }
    layout.endLayout();
    return out;
}

void paintElidedText(QPainter& painter, const QRectF& rect, const QString& text, int lines,
                     Qt::Alignment align)
{
    const QFontMetricsF metrics(painter.font());
    double y = rect.top();
    for (const QString& part : elidedLines(painter.font(), rect.width(), text, lines)) {
        // Only the horizontal part of `align` is used. Lines stack down from the top of `rect`,
        // and its height is not checked: `lines` alone limits how far they reach.
        painter.drawText(QRectF(rect.left(), y, rect.width(), metrics.height()),
                         (align & Qt::AlignHorizontal_Mask) | Qt::AlignTop, part);
        y += metrics.lineSpacing();
    }
}

} // namespace tavora::library
