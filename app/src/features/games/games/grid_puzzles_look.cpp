/*
 * Supplies the colours of the grid puzzles' boards and the style of their difficulty pills. The
 * colour functions keep no state and mostly pass a base colour through withAlpha, choosing black
 * or white by the dark flag where the scheme matters.
 */
#include "grid_puzzles_look.h"

#include <QWidget>
#include <array>

#include "shell/games_look.h"

namespace tavora::games::gridlook {

QColor withAlpha(const QColor& colour, int alphaPercent)
{
    QColor c = colour;
    // Percent to fraction: 55 becomes 0.55.
    c.setAlphaF(static_cast<float>(alphaPercent) / 100.0F);
    return c;
}

QColor clash(int alphaPercent)
{
    return withAlpha(QColor(0xFF, 0x6B, 0x6B), alphaPercent);
}

QColor ink(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(0x1F, 0x29, 0x37);
}

QColor shade(bool dark, int darkPercent, int lightPercent)
{
    return withAlpha(QColor(Qt::black), dark ? darkPercent : lightPercent);
}

QColor line(bool dark, int alphaPercent)
{
    return withAlpha(dark ? QColor(Qt::white) : QColor(Qt::black), alphaPercent);
}

QColor queensRegion(int region)
{
    static constexpr std::array<unsigned, 9> kColours = {
        0x5E8BFF, 0xFFA14A, 0x9C6BFF, 0x1EB980, 0xFF7AC3, 0xFFD166, 0x4ECDC4, 0xEF767A, 0x8AC926,
    };
    // The second modulo keeps the index in 0 to 8 for negative regions too: -1 gives 8, and 10
    // gives 1.
    const auto index = static_cast<size_t>(((region % 9) + 9) % 9);
    return QColor::fromRgb(kColours[index]);
}

QColor zipNumberFill(bool dark)
{
    return dark ? withAlpha(QColor(Qt::black), 65) : withAlpha(QColor(Qt::white), 90);
}

QColor tangoMarkFill(bool dark)
{
    return withAlpha(dark ? QColor(Qt::black) : QColor(Qt::white), 85);
}

QColor tangoMarkEdge(bool dark)
{
    return withAlpha(dark ? QColor(Qt::white) : QColor(Qt::black), 80);
}

QColor tangoMarkText(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

void stylePill(QWidget* pill, bool chosen, const AppPalette& palette)
{
    const QColor accent = withAlpha(palette.accent, 85);
    const QColor pale = withAlpha(QColor(Qt::white), palette.dark ? 10 : 70);
    const QColor border = line(palette.dark, 15);
    // Writes a colour in style sheet syntax with its alpha as a fraction, since the plain colour
    // name would drop the transparency.
    const auto rgba = [](const QColor& c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)")
            .arg(c.red())
            .arg(c.green())
            .arg(c.blue())
            .arg(c.alphaF());
    };
    // Replaces the pill's whole style sheet, so nothing of the other state remains. The selector
    // matches QPushButton, so other widget types would stay unstyled.
    pill->setStyleSheet(
        chosen ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold;"
                                " border: none; border-radius: 16px; padding: 6px 18px; }")
                     .arg(rgba(accent))
               : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                " border-radius: 16px; padding: 6px 18px; }")
                     .arg(rgba(pale), rgba(palette.text), rgba(border)));
}

} // namespace tavora::games::gridlook
