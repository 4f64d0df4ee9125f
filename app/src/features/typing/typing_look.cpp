/*
 * Turns the trainer's colours into Qt style sheets and into the palette that its widgets paint
 * with. The tile helpers tint a single widget from an accent colour. The trainer itself has a
 * light and a dark palette, and its theme function fills one large style sheet from the chosen
 * palette and sets it on the root widget. Widgets pick up their rules through object names and the
 * "typingRole" property, so those strings have to match the ones in the sheet.
 */
#include "typing_look.h"

#include <QWidget>

#include "src/shared/widgets/theme.h"

namespace tavora::typing::typinglook {

namespace {

// Writes a colour as rgba() text with the alpha as a fraction to three places: the opaque
// 0xFF4B6FE4 becomes rgba(75,111,228,1.000). Keeping the alpha is what lets the badge and the pill
// have a tinted, see-through background.
QString typingCssColor(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}

} // namespace

// Lays the accent at 12% behind text in the full accent. The selector is QLabel, so the rule
// reaches the badge if it is a label, and any labels inside it. Setting the sheet replaces one the
// widget had before.
void styleBadge(QWidget* badge, const QColor& accent)
{
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2;"
                                        " border-radius: 14px; }")
                             .arg(typingCssColor(withAlpha(accent, 0.12)), typingCssColor(accent)));
}

void styleSpeedPill(QWidget* pill, const QColor& accent)
{
    pill->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2;"
                                       " border-radius: 13px; padding: 5px 12px; }")
                            .arg(typingCssColor(withAlpha(accent, 0.12)), typingCssColor(accent)));
}

// The hover colour is derived from the accent: darker(112) divides its brightness by 1.12, so any
// accent gets a matching, slightly deeper shade.
void styleStartButton(QWidget* button, const QColor& accent)
{
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                       " border-radius: 12px; padding: 10px 18px; font-weight: 600; }"
                       "QPushButton:hover { background: %2; }")
            .arg(typingCssColor(accent), typingCssColor(accent.darker(112))));
}

} // namespace tavora::typing::typinglook

namespace tavora::typing::trainerlook {

TrainerColors trainerColors(bool dark)
{
    // Both branches set every colour of the struct. One set in only one branch would stay an
    // invalid QColor in the other look, and its name() would put black into the style sheet.
    TrainerColors c;
    c.dark = dark;
    if (dark) {
        c.ink = QColor(0xFFE6E9F0);
        c.subtle = QColor(0xFF9AA3B5);
        c.surface = QColor(0xFF1B2029);
        c.background = QColor(0xFF12151C);
        c.card = QColor(0xFF1B2029);
        c.cardBorder = QColor(0x803A4354);
        c.handFill = QColor(0xFF2A3240);
        c.handEdge = QColor(0xFF3A465A);
        c.heatEmpty = QColor(0xFF2A3240);
        c.unfinishedTrack = QColor(0xFF2A3650);
        c.banner = QColor(0xFF1A2B4A);
        c.openNode = QColor(0xFF2A3242);
        c.gridLine = QColor(0xFF3A4354);
        c.highestSurface = QColor(0xFF2A3242);
    } else {
        c.ink = QColor(0xFF1A2B4A);
        c.subtle = QColor(0xFF5F6B80);
        c.surface = QColor(0xFFFFFFFF);
        c.background = QColor(0xFFF4F6FB);
        c.card = QColor(0xFFFFFFFF);
        c.cardBorder = QColor(0x80C4CBD8);
        c.handFill = QColor(0xFFE3E8F2);
        c.handEdge = QColor(0xFFC7D0E2);
        c.heatEmpty = QColor(0xFFEDF1F8);
        c.unfinishedTrack = QColor(0xFFDDE1EC);
        // The light banner is the brand colour itself, while the dark look uses a deep blue of its
        // own.
        c.banner = QColor(kBrand);
        c.openNode = QColor(0xFFFFFFFF);
        c.gridLine = QColor(0xFFD5DBE6);
        c.highestSurface = QColor(0xFFE3E8F2);
    }
    return c;
}

// The sheet cascades from the root to the widgets below it, so one call themes the whole trainer.
// The colours are written in as text, so a change between light and dark needs another call. A
// widget with a sheet of its own, such as a heat chip, overrides these rules where the two
// conflict.
void applyTrainerTheme(QWidget* root, bool dark)
{
    const TrainerColors c = trainerColors(dark);
    // The bar has the same colour as the cards in both looks. Its text equals the ink colour in
    // the light look but is pure white in the dark one, which is why it is not taken from the
    // palette.
    const QString appBar = dark ? QStringLiteral("#1B2029") : QStringLiteral("#FFFFFF");
    const QString appBarText = dark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1A2B4A");
    // The nine values fill %1 to %9 in order: background, app bar, app bar text, card border,
    // card, ink, subtle text, grid line and hand edge. A new value must keep that order. The
    // accent and star roles appear a second time under #typingAppBar because the bar's own label
    // rule, having an id, would otherwise beat the general role rules. Brand blue, mistake red and
    // star yellow are spelled out here, so changing kBrand, kMistake or kStarOn does not change
    // the sheet.
    root->setStyleSheet(
        QStringLiteral(
            "#typingPractice, #typingPage, #typingScroll, #typingScroll > QWidget > QWidget"
            " { background: %1; }"
            "#typingAppBar { background: %2; border-bottom: 1px solid %4; }"
            "#typingAppBar QLabel { color: %3; background: transparent; }"
            "#typingAppBar QLabel[typingRole=\"accent\"] { color: #2D6CDF; }"
            "#typingAppBar QLabel[typingRole=\"star\"] { color: #FFB300; }"
            "#typingCard { background: %5; border: 1px solid %4; border-radius: 16px; }"
            "QLabel { color: %6; background: transparent; }"
            "QLabel[typingRole=\"subtle\"] { color: %7; }"
            "QLabel[typingRole=\"error\"] { color: #E5484D; }"
            "QLabel[typingRole=\"figure\"] { color: #2D6CDF; }"
            "QLabel[typingRole=\"accent\"] { color: #2D6CDF; }"
            "QLabel[typingRole=\"star\"] { color: #FFB300; }"
            "QLabel[typingRole=\"heatChip\"] { color: white; border-radius: 8px;"
            " padding: 4px 10px; font-family: monospace; }"
            "QLabel[typingRole=\"problem\"] { color: #E5484D; background: rgba(229,72,77,0.10);"
            " border: 1px solid rgba(229,72,77,0.4); border-radius: 10px; padding: 6px 10px; }"
            "QLabel[typingRole=\"badge\"] { color: #2D6CDF; background: rgba(45,108,223,0.12);"
            " border-radius: 10px; padding: 3px 10px; font-weight: 600; font-size: 12px; }"
            "QPushButton#typingFilled { background: #2D6CDF; color: white; border: none;"
            " border-radius: 12px; padding: 10px 18px; font-weight: 600; }"
            "QPushButton#typingFilled:hover { background: #2558B8; }"
            "QPushButton#typingOutlined { background: transparent; color: #2D6CDF;"
            " border: 1px solid #2D6CDF; border-radius: 12px; padding: 10px 18px;"
            " font-weight: 600; }"
            "QPushButton#typingText { background: transparent; color: #2D6CDF; border: none;"
            " padding: 6px 12px; }"
            "QPushButton#typingSegment { background: transparent; color: %6;"
            " border: 1px solid %4; padding: 8px 14px; }"
            "QPushButton#typingSegment:checked { background: rgba(45,108,223,0.16);"
            " color: #2D6CDF; border: 1px solid #2D6CDF; font-weight: 600; }"
            "QPushButton#typingPill { background: rgba(45,108,223,0.10); color: %6; border: none;"
            " border-radius: 14px; padding: 4px 12px; font-size: 18px; }"
            "QPushButton#typingPill::menu-indicator { subcontrol-position: right center;"
            " subcontrol-origin: padding; left: -2px; }"
            "#typingDivider { background: %8; border: none; }"
            "QCheckBox { color: %6; spacing: 8px; }"
            "QCheckBox::indicator { width: 18px; height: 18px; border-radius: 5px;"
            " border: 2px solid %7; background: transparent; }"
            "QCheckBox::indicator:checked { background: #2D6CDF; border: 2px solid #2D6CDF; }"
            "QScrollArea { border: none; background: %1; }"
            // The course picker's popup is a window of its own: without these it keeps the
            // App's look.
            "QMenu#typingCourseMenu { background: %5; color: %6; border: 1px solid %8;"
            " border-radius: 10px; padding: 6px 0; }"
            "QMenu#typingCourseMenu::item { background: transparent; color: %6;"
            " padding: 7px 28px 7px 30px; }"
            "QMenu#typingCourseMenu::item:selected { background: rgba(45,108,223,0.18);"
            " color: %6; }"
            "QMenu#typingCourseMenu::indicator { width: 14px; height: 14px; left: 9px; }"
            "QMenu#typingCourseMenu::indicator:checked { background: #2D6CDF;"
            " border-radius: 7px; }"
            "QMenu#typingCourseMenu::indicator:unchecked { background: transparent; }"
            // The pages' scroll bars, thin and in the look's colours.
            "QScrollBar:vertical { background: %1; width: 10px; margin: 0; border: none; }"
            "QScrollBar:horizontal { background: %1; height: 10px; margin: 0; border: none; }"
            "QScrollBar::handle:vertical { background: %9; border-radius: 4px; min-height: 32px;"
            " margin: 2px; }"
            "QScrollBar::handle:horizontal { background: %9; border-radius: 4px; min-width: 32px;"
            " margin: 2px; }"
            "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
            "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(c.background.name(), appBar, appBarText, c.cardBorder.name(QColor::HexArgb),
                 c.card.name(), c.ink.name(), c.subtle.name(), c.gridLine.name(),
                 c.handEdge.name()));
}

} // namespace tavora::typing::trainerlook

namespace tavora::typing::trainerlook {

// The chip's own sheet wins over the root's, so the heat colour shows whatever the theme says. The
// corner and padding repeat those of the "heatChip" role and should change together with them.
// name() writes #rrggbb, so an alpha in the colour is dropped.
void styleHeatChip(QWidget* chip, const QColor& colour)
{
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px;"
                                       " padding: 4px 10px; }")
                            .arg(colour.name()));
}

} // namespace tavora::typing::trainerlook
