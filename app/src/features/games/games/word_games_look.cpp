/*
 * Turns palette values and game state into colours and Qt style sheet text. The style functions
 * take a base colour, thin it with withAlpha() and write it through rgba() into a template;
 * apply() then puts the finished text on a widget. Nothing is stored between calls, so a change of
 * theme or state needs the style built and applied again.
 */
#include "word_games_look.h"

#include <QWidget>

#include "shell/games_look.h"

namespace tavora::games::wordlook {
namespace {

// Writes the alpha as a fixed decimal with three places, which keeps small values out of exponent
// notation. White at 0.12 becomes "rgba(255,255,255,0.120)".
QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

// Takes the colour by value, so the caller's palette entry keeps its own alpha. The new alpha
// replaces the old one and is not multiplied with it.
QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(alpha);
    return c;
}

} // namespace

void apply(QWidget* widget, const QString& styleSheet)
{
    widget->setStyleSheet(styleSheet);
}

QColor highlight(bool dark)
{
    return dark ? QColor(0xFF, 0xA0, 0x43) : QColor(0x25, 0x63, 0xEB);
}

QColor right()
{
    return QColor(0x1E, 0xB9, 0x80);
}

QColor wrong()
{
    return QColor(0xFF, 0x6B, 0x6B);
}

QColor onColour()
{
    return Qt::white;
}

// The light theme tints with a dark grey because a white tint would hardly show there. In both
// themes the alpha rises from background to fill to outline (0.04, 0.12, 0.28 dark; 0.06, 0.16,
// 0.28 light), which keeps land and borders distinct.
QColor mapBackground(bool dark)
{
    return dark ? withAlpha(Qt::white, 0.04) : withAlpha(QColor(0x1F, 0x29, 0x37), 0.06);
}

QColor mapFill(bool dark)
{
    return dark ? withAlpha(Qt::white, 0.12) : withAlpha(QColor(0x1F, 0x29, 0x37), 0.16);
}

QColor mapOutline(bool dark)
{
    return withAlpha(dark ? QColor(Qt::white) : QColor(0x1F, 0x29, 0x37), 0.28);
}

// Indexes 0 to 2 have their own colours; 3 and any index outside the range share the default, so
// an unexpected value still gives a valid colour.
QColor group(int colorIndex)
{
    switch (colorIndex) {
    case 0: return QColor(0x52, 0xC4, 0x1A);
    case 1: return QColor(0xFF, 0xC5, 0x3D);
    case 2: return QColor(0xFF, 0x9F, 0x40);
    default: return QColor(0xFF, 0x5C, 0x5C);
    }
}

QString solvedBar(int colorIndex)
{
    // QLabel inherits QFrame, so the QFrame rule also matches the labels inside the bar. Their
    // transparent background stops the translucent fill from being painted twice behind the text.
    // The title rule needs a label whose object name is "title".
    return QStringLiteral("QFrame { background: %1; border-radius: 14px; }"
                          "QLabel { color: white; background: transparent; font-size: 13px; }"
                          "QLabel#title { font-weight: bold; letter-spacing: 0.5px; }")
        .arg(rgba(withAlpha(group(colorIndex), 0.9)));
}

QString wordTile(bool selected, const AppPalette& palette)
{
    // The selected style has no hover rule, so pointing at a chosen tile leaves its look
    // unchanged.
    if (selected)
        return QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                              " border-radius: 12px; font-weight: 600; padding: 2px; }")
            .arg(rgba(withAlpha(highlight(palette.dark), 0.85)));
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                          " border-radius: 12px; font-weight: 600; padding: 2px; }"
                          "QPushButton:hover { border-color: %4; }")
        .arg(rgba(withAlpha(palette.dark ? QColor(Qt::white) : QColor(Qt::white), palette.dark ? 0.10 : 0.75)),
             rgba(palette.text), rgba(withAlpha(palette.text, 0.12)), rgba(palette.accent));
}

QColor mistakeDot(const AppPalette& palette, bool left)
{
    return withAlpha(palette.text, left ? 1.0 : 0.25);
}

// Starts from the neutral look and lets the rung state replace fill and border. The text colour
// stays the palette's in all states.
QString ladderTile(Rung rung, bool activeBorder, const AppPalette& palette)
{
    QColor fill = withAlpha(palette.text, 0.06);
    QColor ink = palette.text;
    QColor border = withAlpha(palette.text, 0.15);
    switch (rung) {
    case Rung::Good: fill = withAlpha(right(), 0.25); border = right(); break;
    case Rung::GoodEnd: fill = withAlpha(right(), 0.55); border = right(); break;
    case Rung::Bad: fill = withAlpha(wrong(), 0.30); border = wrong(); break;
    case Rung::Neutral: break;
    }
    // The accent border marks the active row but does not replace the green of a good one. An
    // active bad tile keeps its red fill at 0.30 and gets the accent border; an inactive bad tile
    // keeps the red border.
    if (activeBorder && rung != Rung::Good && rung != Rung::GoodEnd)
        border = palette.accent;
    // Good tiles are thick even when inactive, so a bad inactive tile has a 1px border and a good
    // one 3px.
    const bool thick = activeBorder || rung == Rung::Good || rung == Rung::GoodEnd;
    return QStringLiteral("QLabel { background: %1; color: %2; border: %3px solid %4;"
                          " border-radius: 10px; font-size: 22px; font-weight: 800; }")
        .arg(rgba(fill), rgba(ink), QString::number(thick ? 3 : 1), rgba(border));
}

QString key(const AppPalette& palette)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                          " font-size: 15px; font-weight: 700; }"
                          "QPushButton:pressed { background: %3; }")
        .arg(rgba(withAlpha(palette.text, 0.10)), rgba(palette.text),
             rgba(withAlpha(palette.accent, 0.35)));
}

QString clueBanner(const AppPalette& palette)
{
    return QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px; padding: 8px 12px; }")
        .arg(rgba(withAlpha(palette.accent, 0.12)), rgba(palette.text));
}

QString option(const AppPalette& palette)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                          " border-radius: 12px; padding: 10px; font-weight: 600; }"
                          "QPushButton:hover { border-color: %4; }")
        .arg(rgba(withAlpha(palette.text, 0.06)), rgba(palette.text),
             rgba(withAlpha(palette.text, 0.15)), rgba(palette.accent));
}

// As in solvedBar(), the label rule undoes the fill that labels would otherwise take from the
// QFrame rule. The mark from feedbackMark() uses the same green or red at full strength, so it
// stands out on this 0.18 tint.
QString feedbackBar(bool correct)
{
    return QStringLiteral("QFrame { background: %1; border-radius: 12px; }"
                          "QLabel { background: transparent; }")
        .arg(rgba(withAlpha(correct ? right() : wrong(), 0.18)));
}

QString feedbackMark(bool correct)
{
    return QStringLiteral("QLabel { color: %1; font-size: 18px; font-weight: 800; }")
        .arg(rgba(correct ? right() : wrong()));
}

// The accent border is permanent here, while option() shows it on hover.
QString textField(const AppPalette& palette)
{
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                          " border-radius: 12px; padding: 8px 12px; font-size: 15px; }")
        .arg(rgba(withAlpha(palette.text, 0.05)), rgba(palette.text), rgba(palette.accent));
}

} // namespace tavora::games::wordlook
