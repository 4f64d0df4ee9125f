/*
 * Holds colours and style sheets of the focus screens, so that painters and widgets take them from
 * one place. pageLookFor turns a backdrop id into a look, and pageColours and paintPageBackground
 * turn that look into colours and a ground. The style functions select widgets by object name, so
 * a widget must carry the name in the selector or the rule passes it by. The growth palettes are
 * read by the painters, which put some slots to a use of their own.
 */
#include "focus_look.h"

#include <QLinearGradient>
#include <algorithm>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

namespace tavora::focus {

QColor withOpacity(QColor colour, double opacity)
{
    // Multiplies the colour's own alpha instead of replacing it: a colour at alpha 0.5 with
    // opacity 0.5 ends at 0.25. Opacity outside 0 to 1 is clamped first.
    colour.setAlphaF(std::clamp(opacity, 0.0, 1.0) * colour.alphaF());
    return colour;
}

QColor withOpacity(QRgb rgb, double opacity)
{
    // fromRgba keeps the alpha byte; QColor's constructor from a QRgb would drop it and make the
    // colour opaque.
    return withOpacity(QColor::fromRgba(rgb), opacity);
}

PhaseColours phaseColours(const QString& phase)
{
    if (phase == u"work")
        return {QColor::fromRgba(kWorkFirst), QColor::fromRgba(kWorkSecond)};
    if (phase == u"shortBreak")
        return {QColor::fromRgba(kShortFirst), QColor::fromRgba(kShortSecond)};
    return {QColor::fromRgba(kLongFirst), QColor::fromRgba(kLongSecond)};
}

PageLook pageLookFor(const QString& backdropId)
{
    if (backdropId == u"mirel_pure")
        return PageLook::parchment;
    if (backdropId == u"mirel_minimal")
        return PageLook::plain;
    return PageLook::standard;
}

// Plain and standard share one set of colours here and differ in the background alone. The
// returned lists are positional, so they must follow the field order of PageColours; the last
// value is `shadows`, which is off for parchment.
PageColours pageColours(PageLook look)
{
    const QColor navy = QColor::fromRgba(kNavy);
    QColor navyHalf = navy;
    navyHalf.setAlphaF(0.5);
    if (look == PageLook::parchment)
        return {QColor::fromRgba(0xFF3D2010), QColor::fromRgba(0xFF7A5A38),
                QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFFC8AA6A),
                QColor::fromRgba(0xFFF4E8CC), QColor::fromRgba(0xFFC8922A), false};
    QColor fill = QColor::fromRgba(kWhite);
    fill.setAlphaF(0.72);
    QColor border = navy;
    border.setAlphaF(0.08);
    QColor button = QColor::fromRgba(kWhite);
    button.setAlphaF(0.8);
    return {navy, navyHalf, fill, border, button, border, true};
}

void paintPageBackground(QPainter& painter, const QRectF& rect, PageLook look)
{
    if (look == PageLook::plain) {
        painter.fillRect(rect, QColor::fromRgba(0xFFE9E7E2));
        return;
    }
    // Runs from corner to corner. Parchment ends on the tone it starts with, so its darker band
    // lies across the middle.
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    if (look == PageLook::parchment) {
        gradient.setColorAt(0, QColor::fromRgba(0xFFF5EDD6));
        gradient.setColorAt(0.5, QColor::fromRgba(0xFFEDD9B0));
        gradient.setColorAt(1, QColor::fromRgba(0xFFF5EDD6));
    } else {
        gradient.setColorAt(0, QColor::fromRgba(0xFFF4F7FF));
        gradient.setColorAt(0.5, QColor::fromRgba(0xFFEEF2FF));
        gradient.setColorAt(1, QColor::fromRgba(0xFFF0F5FF));
    }
    painter.fillRect(rect, gradient);
}

void styleDueHeader(QWidget* panel, const PageColours& colours)
{
    // setAlphaF replaces the alpha, giving the badge the text colour at 8%. HexArgb carries that
    // alpha into the style sheet; the plain name() would leave it out.
    QColor badge = colours.text;
    badge.setAlphaF(0.08);
    panel->setStyleSheet(
        QStringLiteral("QLabel#focusDueTitle { color: %1; background: transparent; }"
                       "QLabel#focusDueBadge { color: %1; background: %2; border-radius: 8px;"
                       " padding: 1px 7px; font-size: 11px; font-weight: 600; }")
            .arg(colours.text.name(QColor::HexArgb), badge.name(QColor::HexArgb)));
}

// The scroll area, its viewport and the strip may each paint a ground, so all three are made
// see-through; one left opaque would hide the page behind it. The zero-width add-line and sub-line
// take away the scroll bar's arrow buttons.
void styleDueScroll(QScrollArea* scroll, QWidget* strip)
{
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea#focusDueScroll { background: transparent; border: none; }"
        "QWidget#focusDueStrip { background: transparent; }"
        "QScrollBar:horizontal { height: 6px; background: transparent; }"
        "QScrollBar::handle:horizontal { background: rgba(30, 39, 66, 40); border-radius: 3px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }"));
    scroll->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
}

void styleApplyButton(QPushButton* button)
{
    button->setStyleSheet(QStringLiteral(
        "QPushButton#focusApply { background: #356CFF; color: white; border: none;"
        " border-radius: 14px; font-size: 15px; font-weight: 600; }"
        "QPushButton#focusApply:hover { background: #2F5FE6; }"));
}

void styleSettingsScroll(QScrollArea* scroll)
{
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea#focusSettingsScroll, QWidget#focusSettingsPanel { background: white; }"
        "QWidget#focusSettingsPanel QLabel { color: #1E2742; }"));
}

void stylePicker(QWidget* picker)
{
    picker->setStyleSheet(QStringLiteral(
        "QWidget#ambientSoundPicker { background: white; }"
        "QWidget#ambientSoundPicker QLabel { color: #1E2742; }"
        "QPushButton#ambientStop { color: #FF6B8A; font-weight: 600; border: none;"
        " padding: 4px 10px; }"));
}

void stylePickerScroll(QScrollArea* scroll)
{
    scroll->setStyleSheet(QStringLiteral("QScrollArea#ambientSoundScroll { background: white; }"));
    scroll->viewport()->setAutoFillBackground(false);
}

namespace {
QColor lookColour(QRgb rgb)
{
    return QColor::fromRgba(rgb);
}
} // namespace

// The values follow the order of GrowthPalette: sky top and bottom, ground and its edge, trunk and
// its dark side, three leaf tones, accent. They are positional, so a field inserted into the
// struct must be added to all six palettes at the same spot.
GrowthPalette saplingPalette()
{
    return {lookColour(0xFFBFE3FF), lookColour(0xFFEAF6FF), lookColour(0xFF7A5534), lookColour(0xFF5E3F25), lookColour(0xFF7B5A3A),
            lookColour(0xFF5C4128), {lookColour(0xFF2E8B57), lookColour(0xFF48B46A), lookColour(0xFF8EDB8A)}, lookColour(0xFFFFD166)};
}

// The leaf slots hold three different hues here instead of shades of one; funTree takes them in
// turn for its puffs.
GrowthPalette funTreePalette()
{
    return {lookColour(0xFFFFE0F0), lookColour(0xFFFFF6E5), lookColour(0xFF8BC34A), lookColour(0xFF689F38), lookColour(0xFF8D6E63),
            lookColour(0xFF6D4C41), {lookColour(0xFFFF6F91), lookColour(0xFFFFC75F), lookColour(0xFF845EC2)}, lookColour(0xFFFFFFFF)};
}

GrowthPalette southernPalette()
{
    return {lookColour(0xFFFFC58A), lookColour(0xFFFFEBD0), lookColour(0xFF9C7A4A), lookColour(0xFF7D5F36), lookColour(0xFF6B4E32),
            lookColour(0xFF4E3823), {lookColour(0xFF3D6B35), lookColour(0xFF5E8C4A), lookColour(0xFFB7C99A)}, lookColour(0xFFF5F0E1)};
}

// The ground tones serve twice: `ground` is also the pale strip at the foot of each fir tier, and
// `groundEdge` colours the stars.
GrowthPalette norsePalette()
{
    return {lookColour(0xFF1B2A49), lookColour(0xFF3C5A80), lookColour(0xFFDCE6F0), lookColour(0xFFB4C3D3), lookColour(0xFF5A4634),
            lookColour(0xFF3E3024), {lookColour(0xFF1F4E3D), lookColour(0xFF2F6F57), lookColour(0xFF7FB8A4)}, lookColour(0xFF9FE2FF)};
}

// leaves[0] paints the body and ear tufts, leaves[2] the belly, the egg and the stars, and accent
// the moon and the irises. skyTop doubles as the colour of the pupils.
GrowthPalette owlPalette()
{
    return {lookColour(0xFF2B2455), lookColour(0xFF5B4A8B), lookColour(0xFF3A3060), lookColour(0xFF2A2248), lookColour(0xFF7A5A3A),
            lookColour(0xFF5A4028), {lookColour(0xFF8A6A4A), lookColour(0xFFB08A62), lookColour(0xFFE8D5B5)}, lookColour(0xFFFFC93C)};
}

// Nothing grows here, so the slots are lent out: sky for the wall, groundEdge for the dark room,
// trunk for the door's steel, leaves for the coins, accent for the final shine.
GrowthPalette vaultPalette()
{
    return {lookColour(0xFF2E3440), lookColour(0xFF4C566A), lookColour(0xFF3B4252), lookColour(0xFF242933), lookColour(0xFF8F9BB3),
            lookColour(0xFF5E6A82), {lookColour(0xFFB8860B), lookColour(0xFFDAA520), lookColour(0xFFFFE08A)}, lookColour(0xFFFFF4C2)};
}

PhaseColours ambientIconColours(int family)
{
    // Families past 5 wrap round: 7 gives 1, the tones. A negative remainder matches no case and
    // lands in the default.
    switch (family % 6) {
    case 0: // rooms
        return {lookColour(0xFFC8922A), lookColour(0xFF7A5A38)};
    case 1: // tones
        return {lookColour(0xFF9B59FF), lookColour(0xFF356CFF)};
    case 2: // water
        return {lookColour(0xFF3FA9F5), lookColour(0xFF11C9A3)};
    case 3: // noise
        return {lookColour(0xFF8892B0), lookColour(0xFF4A5578)};
    case 4: // nature
        return {lookColour(0xFF27D085), lookColour(0xFF2E8B57)};
    default: // weather and journeys
        return {lookColour(0xFFFF9A40), lookColour(0xFFFF6B8A)};
    }
}

} // namespace tavora::focus
