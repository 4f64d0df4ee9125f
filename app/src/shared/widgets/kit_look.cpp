/*
 * Returns hard-coded colours for the floating blobs, the frosted backdrop, the share badge and the
 * toast, and colours one button from the theme's palette. The colour functions hold no state and
 * build a fresh value on each call; the blob set alone varies, by a dark flag that the caller
 * passes in.
 */
#include "src/shared/widgets/kit_look.h"

#include <QPushButton>

#include "src/shared/widgets/theme.h"

namespace tavora::kitlook {

namespace {

QColor kitArgb(QRgb rgb, double opacity)
{
    // fromRgb ignores the alpha byte, so the FF in the literals below has no effect and opacity
    // alone decides how much shows through.
    QColor color = QColor::fromRgb(rgb);
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

FloatingBlobColours floatingBlobColours(bool dark)
{
    // The ribbons fade out to this third colour, while the blobs end in a second colour that is
    // still visible.
    const QColor clear = Qt::transparent;
    if (dark)
        return {
            .firstRibbon = {kitArgb(0xFF1A2444, 0.56), kitArgb(0xFF2E3E6E, 0.28), clear},
            .secondRibbon = {kitArgb(0xFF121A32, 0.62), kitArgb(0xFFE07A36, 0.24), clear},
            .largeBlob = {kitArgb(0xFF18213C, 0.78), kitArgb(0xFF10182C, 0.36)},
            .largestBlob = {kitArgb(0xFFE07A36, 0.42), kitArgb(0xFF3C4A7C, 0.28)},
            .smallBlob = {kitArgb(0xFFF3A85C, 0.46), kitArgb(0xFF1C2A4A, 0.32)},
        };
    return {
        .firstRibbon = {kitArgb(0xFF4D77FF, 0.32), kitArgb(0xFF9F5BFF, 0.18), clear},
        .secondRibbon = {kitArgb(0xFF3FEAD4, 0.40), kitArgb(0xFF39C8F5, 0.16), clear},
        .largeBlob = {kitArgb(0xFF6D8FFF, 0.60), kitArgb(0xFFAFC4FF, 0.20)},
        .largestBlob = {kitArgb(0xFF83FFE6, 0.45), kitArgb(0xFFD9FFF6, 0.20)},
        .smallBlob = {kitArgb(0xFFFFC766, 0.40), kitArgb(0xFFFFE2AA, 0.20)},
    };
}

QColor frostedWarmGlow()
{
    return QColor(0xFFFFA043);
}

QColor frostedPanelEdge()
{
    return withAlpha(Qt::white, 0.7);
}

QColor shareBadgeShadow()
{
    return QColor(0, 0, 0, 20);
}

QColor shareBadgeFill()
{
    return QColor(255, 255, 255, 230);
}

QColor shareBadgeInk()
{
    return QColor::fromRgba(0xFF374151);
}

QColor shareBadgePublishedInk()
{
    return QColor::fromRgba(0xFF1C7C4A);
}

QColor toastShadow()
{
    return QColor(0, 0, 0, 20);
}

void styleSnackAction(QPushButton* button, const Theme& theme)
{
    // name() writes the colour into the sheet as fixed text, so a new theme reaches the button
    // through another call.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; }")
                              .arg(theme.palette.primaryContainer.name()));
}

} // namespace tavora::kitlook
