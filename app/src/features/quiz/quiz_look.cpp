/*
 * Turns colours and states into Qt style sheets for the quiz screens. styleQuizPage sets one sheet
 * for a whole page, whose rules find their widgets mostly by object name, while the other
 * functions set a sheet on a single widget, several of them from values that change during play,
 * such as time left or a grade. A widget's own sheet wins over the page's where the two conflict,
 * so both can apply to one label. Nothing is remembered here: a caller calls again when the value
 * or the theme changes.
 */
#include "quiz_look.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <QWidget>

namespace tavora::quiz {
namespace {

// Multiplies the given alpha with the colour's own, so a half transparent colour at 0.3 gives
// 0.150. Needed for tints because QColor::name() leaves the alpha out.
QString rgba(const QColor& c, double alpha = 1.0)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(alpha * c.alphaF(), 0, 'f', 3);
}

} // namespace

// Colours repeat after four positions. The second modulo keeps a negative position inside the
// table: -1 gives -1, then 3, the last colour, while 5 gives 1.
QColor choiceColor(int position)
{
    static constexpr QRgb kColors[] = {0xFFE84B6F, 0xFF2B8BF0, 0xFFE8A000, 0xFF27A96C};
    return QColor::fromRgba(kColors[((position % 4) + 4) % 4]);
}

// Takes the share of time left, and both limits belong to the lower band: with 20 seconds, 9 left
// (0.45) is kRight, 8 left (0.4) is kAmber and 4 left (0.2) is red.
QColor timerColor(double fraction)
{
    if (fraction > 0.4)
        return kRight;
    if (fraction > 0.2)
        return kAmber;
    return QColor(0xE5, 0x39, 0x35);
}

// The page must carry the object name quizPage, and its children the names used in the sheet, or
// the rules match nothing.
void styleQuizPage(QWidget* page, bool dark)
{
    const QString background = dark ? QStringLiteral("#0D0F1A") : QStringLiteral("#F0F4FF");
    const QString card = dark ? QStringLiteral("#1A1E2E") : QStringLiteral("#FFFFFF");
    const QString ink = dark ? QStringLiteral("#F2F4FF") : QStringLiteral("#1A2040");
    const QString muted = dark ? QStringLiteral("rgba(242,244,255,0.6)")
                               : QStringLiteral("rgba(26,32,64,0.6)");
    const QString field = dark ? QStringLiteral("#252A3D") : QStringLiteral("#F5F7FF");
    // A plain QWidget subclass paints a style sheet background only with this attribute set.
    page->setAttribute(Qt::WA_StyledBackground, true);
    // The placeholders follow the order of the arg list at the end: page, card, ink, muted, field,
    // accent. The muted rule tests a dynamic property, which Qt does not watch: a label whose
    // property changes after it was styled must be polished again.
    page->setStyleSheet(
        QStringLiteral(
            "#quizPage { background: %1; }"
            "#quizPage QLabel { color: %3; background: transparent; }"
            "#quizPage QLabel[muted=\"true\"] { color: %4; }"
            "#quizCard { background: %2; border-radius: 18px; }"
            "#quizPage QLabel#quizTitle { font-size: 20px; font-weight: 700; }"
            "#quizPage QLabel#quizHeading { font-size: 15px; font-weight: 700; }"
            "#quizPage QLabel#quizCode { font-size: 40px; font-weight: 800; letter-spacing: 8px; color: %6; }"
            "#quizPage QLabel#quizQuestion { font-size: 24px; font-weight: 700; }"
            "#quizPage QLabel#quizBig { font-size: 44px; font-weight: 800; color: %6; }"
            "#quizPage QLabel#quizError { color: #D32F2F; background: rgba(211,47,47,0.08); border-radius: 10px;"
            " padding: 8px; }"
            "#quizPage QLineEdit { background: %5; color: %3; border: 1px solid rgba(75,111,228,0.35);"
            " border-radius: 12px; padding: 10px; font-size: 16px; }"
            "#quizPage QLineEdit#quizCodeField { font-size: 26px; letter-spacing: 6px; }"
            "#quizAccentButton { background: %6; color: white; border: none; border-radius: 14px;"
            " padding: 14px; font-size: 15px; font-weight: 700; min-height: 24px; }"
            "#quizAccentButton:disabled { background: rgba(75,111,228,0.4); }"
            "#quizOutlineButton { background: transparent; color: %6; border: 1.5px solid %6;"
            " border-radius: 12px; padding: 8px 14px; font-weight: 600; }"
            "#quizTextButton { background: transparent; color: %4; border: none; padding: 6px; }"
            "#quizChip { border: 1px solid rgba(128,128,160,0.35); border-radius: 14px; padding: 10px;"
            " background: transparent; color: %3; text-align: left; }"
            "#quizChip:checked { border: 2px solid %6; background: rgba(75,111,228,0.12); }"
            "#quizPage QProgressBar { background: rgba(75,111,228,0.15); border: none;"
            " border-radius: 4px; max-height: 8px; }"
            "#quizPage QProgressBar::chunk { background: %6; border-radius: 4px; }"
            "#quizPage QLabel#quizBadge { background: %6; color: white; border-radius: 10px; padding: 2px 8px; }"
            "#quizPage QLabel#quizAvatar { background: rgba(75,111,228,0.18); color: %6; border-radius: 16px;"
            " font-weight: 700; }"
            "#quizPage QLabel#quizCheck { color: #27A96C; font-size: 28px; }"
            "#quizPage QLabel#quizPoints { color: %6; font-weight: 700; }")
            .arg(background, card, ink, muted, field, kAccent.name()));
}

// The content widget is a grandchild of the scroll area, behind the viewport, hence the two child
// steps in the selector. Clearing its background lets the page's colour show through.
void styleQuizScroll(QScrollArea* scroll)
{
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                         " { background: transparent; }"));
}

// The 21px radius makes a circle of a badge 42px wide and high; the size itself is not set here.
void styleTimerBadge(QLabel* badge, double fraction)
{
    const QColor c = timerColor(fraction);
    badge->setStyleSheet(QStringLiteral("background: %1; border: 2px solid %2; border-radius: 21px;"
                                        " color: %2; font-weight: 800; font-size: 16px;")
                             .arg(rgba(c, 0.15), c.name()));
}

// The rules name QPushButton because the hover state needs a selector. Hovering brightens the
// choice's colour by 12 percent.
void styleChoiceTile(QPushButton* tile, int position)
{
    const QColor c = choiceColor(position);
    tile->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                       " border-radius: 14px; font-weight: 700; font-size: 16px;"
                                       " padding: 8px; } QPushButton:hover { background: %2; }")
                            .arg(c.name(), c.lighter(112).name()));
}

void styleAnswerChip(QLabel* chip, bool correct)
{
    const QColor c = correct ? kRight : kWrong;
    chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px;"
                                       " padding: 2px 8px;")
                            .arg(rgba(c, 0.15), c.name()));
}

// Both states keep a 2px border, so a button does not change size when selected; the unselected
// one shows the same hue faded, at 0.3 for the border and 0.4 for the text.
void styleGradeButton(QPushButton* button, bool right, bool selected)
{
    const QColor c = right ? kRight : kWrong;
    button->setStyleSheet(
        selected ? QStringLiteral("background: %1; border: 2px solid %2; border-radius: 16px;"
                                  " color: %2; font-weight: 800;")
                       .arg(rgba(c, 0.18), c.name())
                 : QStringLiteral("background: transparent; border: 2px solid %1;"
                                  " border-radius: 16px; color: %2; font-weight: 800;")
                       .arg(rgba(c, 0.3), rgba(c, 0.4)));
}

// Draws a bar filled up to the fraction with a gradient that jumps instead of blending: 0.5 puts
// the strong tint up to 0.5000 and the weak one from 0.5001. The widget's object name must be
// choiceBar.
void styleChoiceBar(QWidget* bar, const QColor& color, double fraction)
{
    const double stop = std::clamp(fraction, 0.0, 1.0);
    // At a full bar both stops meet at 1, since a gradient position may not go beyond it. The four
    // decimals printed below are needed to keep this 0.0001 step from being rounded away.
    const double after = std::min(1.0, stop + 0.0001);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(
        QStringLiteral("#choiceBar { border-radius: 10px; background: qlineargradient(x1:0, y1:0,"
                       " x2:1, y2:0, stop:0 %1, stop:%3 %1, stop:%4 %2, stop:1 %2); }")
            .arg(rgba(color, 0.5), rgba(color, 0.15))
            .arg(stop, 0, 'f', 4)
            .arg(after, 0, 'f', 4));
}

void styleResultMark(QLabel* label, bool correct)
{
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: 800;")
                             .arg((correct ? kRight : kWrong).name()));
}

// The selector holds the border and fill to the widget named rankRow; without it the labels inside
// the row would get them too.
void styleOwnRankRow(QWidget* row)
{
    row->setAttribute(Qt::WA_StyledBackground, true);
    row->setStyleSheet(QStringLiteral("#rankRow { background: %1; border: 1.5px solid %2;"
                                      " border-radius: 12px; }")
                           .arg(rgba(kAccent, 0.12), kAccent.name()));
}

} // namespace tavora::quiz
