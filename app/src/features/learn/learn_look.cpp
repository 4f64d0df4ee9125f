/*
 * Turns semantic choices such as a card look, a text role, a rating or a light or dark flag into
 * painted pages and Qt style sheets. cardLookFor maps the backdrop id to a CardLook, which the
 * painters and several styling functions then take as a parameter. Ink colours travel as style
 * sheet text: functions such as cardInk, lobbyInk and testInk return a string of the form the ink
 * parameters expect. No state is kept between calls, so a change of look, flip or verdict shows
 * only when the painter or styling function runs again. Every setStyleSheet call replaces the
 * widget's previous sheet whole, so two styling functions applied to one widget do not add up.
 */
#include "learn_look.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QToolButton>

namespace tavora::learn {

// The comparison is exact and case-sensitive. Any id that matches neither constant, the empty
// string included, ends as glass, so a new backdrop gets the glass look until it has its own
// branch here.
CardLook cardLookFor(const QString& backdropId)
{
    if (backdropId == QLatin1String(kScrollBackdrop))
        return CardLook::scroll;
    if (backdropId == QLatin1String(kMinimalBackdrop))
        return CardLook::minimal;
    return CardLook::glass;
}

// Each case leaves the switch with break rather than return, so the restore at the end always
// pairs with the save and the antialiasing hint does not leak into the caller's later drawing.
// Only minimal and glass read the dark flag; the scroll scene looks the same in both modes.
void paintLearnBackground(QPainter& painter, const QRect& rect, CardLook look, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (look) {
    case CardLook::scroll: {
        // A reading alcove in lamp light: warm wall, shelves and a glow, under a dark veil.
        QLinearGradient wall(rect.topLeft(), rect.bottomLeft());
        wall.setColorAt(0, QColor(0xFF4A2E17));
        wall.setColorAt(1, QColor(0xFF1E1209));
        painter.fillRect(rect, wall);
        // A sixth of the height, but at least 60 pixels: a height of 900 gives 150, a height of
        // 240 gives 60 instead of 40. The minimum also keeps the loop below finite, since a height
        // under 6 would otherwise give a step of 0.
        const int shelf = qMax(60, rect.height() / 6);
        for (int y = rect.top() + shelf; y < rect.bottom(); y += shelf) {
            painter.fillRect(QRect(rect.left(), y, rect.width(), 8), QColor(0xFF2A180B));
            // The index restarts at 0 on each shelf, and sizes and colours depend on it and the
            // shelf height alone. Every row therefore shows the same books, and a repaint at the
            // same size draws them unchanged, where random sizes would flicker.
            for (int x = rect.left() + 6, i = 0; x < rect.right(); ++i) {
                // Multiplying and taking the remainder scatters the widths between 10 and 22
                // pixels without a random source: the first four books are 10, 17, 11 and 18 wide.
                const int w = 10 + (i * 7) % 13;
                // With a shelf of 150 the first four books are 132, 127, 122 and 131 tall. The
                // tallest is the shelf step less 18, which leaves 10 pixels of wall below the
                // 8-pixel board above; at the smallest step of 60 the books still stand 29 to 42
                // pixels tall.
                const int h = shelf - 18 - (i * 5) % 14;
                static constexpr QRgb kSpines[] = {0xFF7A3B22, 0xFF35502F, 0xFF8C6D35, 0xFF4B2E4F,
                                                   0xFF6E2A1E};
                // Books stand on the board, so the rectangle starts at y - h and grows down to y.
                // A factor of 130 divides the colour's brightness by 1.3.
                painter.fillRect(QRect(x, y - h, w, h), QColor(kSpines[i % 5]).darker(130));
                x += w + 2;
            }
        }
        QRadialGradient lamp(rect.center().x(), rect.top() + rect.height() * 0.3,
                             rect.width() * 0.6);
        // Both stops share one RGB value and differ only in alpha, so the light fades out without
        // shifting hue. Beyond the radius the last stop continues, which is fully transparent and
        // leaves the wall as it was.
        lamp.setColorAt(0, QColor(255, 196, 110, 110));
        lamp.setColorAt(1, QColor(255, 196, 110, 0));
        painter.fillRect(rect, lamp);
        // The veil comes last so that it dims wall, books and glow together, at an alpha of 90 out
        // of 255, about 35 percent.
        painter.fillRect(rect, QColor(6, 2, 0, 90));
        break;
    }
    case CardLook::minimal:
        painter.fillRect(rect, dark ? QColor(0xFF141311) : QColor(0xFFF4F2EE));
        break;
    case CardLook::glass: {
        // The gradient runs corner to corner, with its middle stop slightly past the centre. These
        // fills are opaque and cover the whole rectangle, so the translucent glow must be painted
        // after them.
        QLinearGradient sky(rect.topLeft(), rect.bottomRight());
        sky.setColorAt(0, dark ? QColor(0xFF0B1230) : QColor(0xFFDDE3FF));
        sky.setColorAt(0.55, dark ? QColor(0xFF1B2457) : QColor(0xFFEDE4FF));
        sky.setColorAt(1, dark ? QColor(0xFF2B1C4F) : QColor(0xFFD8F3EC));
        painter.fillRect(rect, sky);
        QRadialGradient glow(rect.width() * 0.8, rect.height() * 0.2, rect.width() * 0.5);
        glow.setColorAt(0, QColor(143, 111, 224, 90));
        glow.setColorAt(1, QColor(143, 111, 224, 0));
        painter.fillRect(rect, glow);
        break;
    }
    }
    painter.restore();
}

namespace {

// Filled by position in the functions below, so the order of the fields matters: two gradient
// ends, border colour, text colour, then border width and font weight. The strings are pasted into
// a style sheet as they are and must be valid colours there.
struct ChoicePillStyle {
    QString from, to, border, text;
    int borderWidth = 1;
    int weight = 500;
};

// The tests run from most to least specific, and the first match wins. A verdict counts only for a
// selected pill: an unselected one with a verdict of true still gets the neutral colours of its
// look. Minimal and glass share the same neutral pills.
ChoicePillStyle choicePillStyle(bool selected, std::optional<bool> verdict, CardLook look,
                                bool dark)
{
    // This asks whether a verdict exists, not whether it is favourable. An optional holding false
    // passes the test and gives the red style; an empty one falls through to the blue of a plain
    // selection.
    if (selected && verdict)
        return *verdict ? ChoicePillStyle{"#66BB6A", "#43A047", "#388E3C", "white", 2, 700}
                        : ChoicePillStyle{"#EF5350", "#E53935", "#D32F2F", "white", 2, 700};
    if (selected)
        return {"#42A5F5", "#1E88E5", "#1976D2", "white", 2, 700};
    // Tested before the dark flag, so the parchment pill keeps its brown text in dark mode too.
    if (look == CardLook::scroll)
        return {"#E8D5A8", "#DDC898", "rgba(200,146,42,115)", "#3D2010", 1, 500};
    // Alpha in these rgba() values runs from 0 to 255, unlike the 0 to 1 of web CSS: 46 is about
    // 18 percent.
    if (dark)
        return {"rgba(255,255,255,46)",
                "rgba(255,255,255,20)",
                "rgba(255,255,255,61)",
                "white",
                1,
                500};
    return {"#F5F7FF", "#EDEFFF", "#CFD6FF", "#1E2742", 1, 500};
}

} // namespace

// Dark content wins over the look, so even the scroll gets white text when contentDark is true. On
// light content the scroll has its own brown, while minimal and glass share one dark blue.
QString cardInk(CardLook look, bool contentDark)
{
    return contentDark
               ? QStringLiteral("white")
               : (look == CardLook::scroll ? QStringLiteral("#3D2010") : QStringLiteral("#1E2742"));
}

// The ink is ignored for the chosen option and for the two coloured headings, which keep their
// blue or green on any background. There is no default branch, so a role added to CardText needs
// its own case here or the label keeps its former sheet.
void styleCardText(QLabel* label, CardText text, const QString& ink)
{
    switch (text) {
    case CardText::question:
        label->setStyleSheet(
            QStringLiteral("font-size:22px;font-weight:700;color:%1;background:transparent;")
                .arg(ink));
        return;
    case CardText::answer:
        label->setStyleSheet(QStringLiteral("font-size:22px;font-weight:700;color:%1;").arg(ink));
        return;
    case CardText::plain:
        label->setStyleSheet(QStringLiteral("color:%1;").arg(ink));
        return;
    case CardText::chosen:
        label->setStyleSheet(QStringLiteral("color:#2196F3;"));
        return;
    case CardText::missing:
        label->setStyleSheet(QStringLiteral("font-style:italic;color:%1;").arg(ink));
        return;
    case CardText::correctHeading:
        label->setStyleSheet(QStringLiteral("font-weight:700;color:#4CAF50;"));
        return;
    case CardText::yourHeading:
        label->setStyleSheet(QStringLiteral("font-weight:700;color:#2196F3;"));
        return;
    case CardText::selectedAnswer:
        label->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;color:%1;").arg(ink));
        return;
    case CardText::tableHeading:
        label->setStyleSheet(QStringLiteral("font-weight:600;color:%1;").arg(ink));
        return;
    }
}

// The selector holds the object name, which keeps the rule off the child widgets. For a widget
// named "face" the sheet reads "#face{background:transparent;}". The name is read at the time of
// the call, so it must be set before, and renaming the widget afterwards stops the rule from
// matching.
void styleTransparentById(QWidget* widget)
{
    widget->setStyleSheet(QStringLiteral("#%1{background:transparent;}").arg(widget->objectName()));
}

// Fill and ink have to be changed together. Only the minimal look on dark content has a pale fill
// and so needs dark text; the other combinations have fills that carry white. The scroll and glass
// fills repeat the values of kScrollBronze and kLearnAccent as text, so changing those constants
// does not reach this button.
void styleFlipButton(QPushButton* flip, CardLook look, bool contentDark)
{
    const int radius = look == CardLook::minimal ? 3 : 20;
    const QString fill = look == CardLook::minimal
                             ? (contentDark ? QStringLiteral("#EBE7E1") : QStringLiteral("#1A1917"))
                         : look == CardLook::scroll ? QStringLiteral("#8C6D35")
                                                    : QStringLiteral("#5462D6");
    const QString flipInk = look == CardLook::minimal && contentDark ? QStringLiteral("#1C1A17")
                                                                     : QStringLiteral("white");
    flip->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;"
                       "font-weight:600;padding:0 16px;}")
            .arg(fill, flipInk)
            .arg(radius));
}

// The content's darkness decides only the border here. The symbol's colour comes from the caller,
// who should pass an ink that suits the same content.
void styleCardIconButton(QToolButton* button, CardLook look, bool contentDark, const QString& ink)
{
    button->setStyleSheet(
        QStringLiteral("QToolButton{border:1px solid %1;border-radius:%2px;padding:8px;color:%3;"
                       "background:transparent;}")
            .arg(contentDark ? QStringLiteral("rgba(255,255,255,90)") : QStringLiteral("#B0B4C8"))
            .arg(look == CardLook::minimal ? 3 : 18)
            .arg(ink));
}

// The first placeholder occurs twice in each sheet and both places get the same colour. The right
// answer takes it for fill and border, so the border vanishes into the fill; a wrong one takes it
// for text and border, which mutes the struck-out choice as a whole.
void styleRevealedChoice(QLabel* box, bool right, bool dark)
{
    box->setStyleSheet(right ? QStringLiteral("background:%1;color:%2;border:1px solid %1;"
                                              "border-radius:3px;padding:8px;font-weight:600;")
                                   .arg(dark ? "#EBE7E1" : "#1A1917", dark ? "#1C1A17" : "white")
                             : QStringLiteral("color:%1;border:1px solid %1;border-radius:3px;"
                                              "padding:8px;text-decoration:line-through;")
                                   .arg(dark ? "#3A3835" : "#C4C1BB"));
}

void styleChoicePill(QPushButton* pill, bool selected, std::optional<bool> verdict, CardLook look,
                     bool dark)
{
    const ChoicePillStyle s = choicePillStyle(selected, verdict, look, dark);
    // The numbered placeholders are not in reading order. The four strings fill %1 to %4 in one
    // call, then each numeric call fills the lowest one left, so the width lands in %5 and the
    // weight in %6. A selected, correct pill gets "border:2px solid #388E3C" and weight 700.
    // Swapping the last two calls would exchange width and weight.
    pill->setStyleSheet(
        QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,"
                       "stop:1 %2);border:%5px solid %3;border-radius:22px;color:%4;"
                       "font-weight:%6;padding:10px 18px;font-size:15px;}")
            .arg(s.from, s.to, s.border, s.text)
            .arg(s.borderWidth)
            .arg(s.weight));
}

// Works from back to front: shadow, sheet, grain on the scroll, then the border. Antialiasing is
// left to the caller's painter settings. The shadow reaches up to 15 pixels below the box, or 2 in
// the minimal look, so the caller has to leave that much room or it is cut off.
void paintLearningCard(QPainter& painter, const QRectF& box, CardLook look, bool dark, bool flipped)
{
    QColor fill, border, shadow;
    // Defaults that a look overrides where it differs: the scroll doubles the border, minimal
    // squares the corners down to 3, and glass keeps both values.
    qreal radius = 24, borderWidth = 1;
    switch (look) {
    case CardLook::scroll:
        fill = QColor(0xFFF8F2E6);
        border = QColor(200, 146, 42, 166);
        borderWidth = 2;
        shadow = QColor(0, 0, 0, 107);
        break;
    case CardLook::minimal:
        fill = dark ? QColor(0xFF1C1A17) : QColor(Qt::white);
        border = dark ? QColor(0xFF2C2924) : QColor(0xFFD4D1CB);
        radius = 3;
        shadow = QColor(0, 0, 0, dark ? 77 : 15);
        break;
    case CardLook::glass:
        // The glass sheet is translucent, so the page and the part of the shadow lying under the
        // card show through it.
        fill = dark ? QColor(17, 28, 55, 148) : QColor(255, 255, 255, 158);
        border = dark ? QColor(255, 255, 255, 26) : QColor(255, 255, 255, 217);
        shadow = dark ? QColor(0, 0, 0, 115) : QColor(70, 80, 160, 66);
        break;
    }
    // Imitates a blur with eight faint copies. For scroll and glass they sit 8 to 15 pixels down,
    // so fewer of them overlap towards the lower edge and the shadow fades out there. In the
    // minimal look all eight lie at 2 pixels and form one crisp edge.
    for (int i = 0; i < 8; ++i) {
        QColor layer = shadow;
        // Each copy carries an eighth of the shadow's alpha. For the scroll, 107 of 255 is about
        // 0.42, so a copy has about 0.05, and eight stacked copies come to roughly 0.35 rather
        // than the full 0.42.
        layer.setAlphaF(shadow.alphaF() / 8.0);
        QPainterPath glow;
        glow.addRoundedRect(box.translated(0, look == CardLook::minimal ? 2 : 8 + i), radius,
                            radius);
        painter.fillPath(glow, layer);
    }
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, fill);
    if (look == CardLook::scroll) {
        // The scroll's grain brightens once the answer is shown.
        QLinearGradient grain(box.topLeft(), box.bottomRight());
        // Flipping raises the pale top-left stop from 70 to 110 and lowers the darker bottom-right
        // stop from 80 to 40, so the weight of the grain moves to the light corner.
        grain.setColorAt(0, QColor(232, 213, 168, flipped ? 110 : 70));
        grain.setColorAt(1, QColor(200, 160, 90, flipped ? 40 : 80));
        painter.fillPath(path, grain);
    }
    // Drawn last so that neither sheet nor grain covers it. The line is centred on the edge, so
    // half its width lies outside the box: 1 pixel for the scroll. drawPath also fills with the
    // painter's current brush, so the caller should hand over a painter without one. The new pen
    // stays set after the return.
    painter.setPen(QPen(border, borderWidth));
    painter.drawPath(path);
}

// How far a sheet reaches depends on its form. Bare declarations also affect child widgets, a type
// selector needs a widget of that type, and an id selector needs the exact object name. A widget
// of the wrong type or name keeps its default appearance without any warning. As there is no
// default branch, a new LearnStyle value has no effect until it gets a case.
void styleLearn(QWidget* widget, LearnStyle style)
{
    switch (style) {
    case LearnStyle::mnemonicBox:
        // Takes effect only on a widget whose object name is "mnemonicBox"; labels inside it are
        // not touched.
        widget->setStyleSheet(
            QStringLiteral("#mnemonicBox{background:rgba(0,0,0,15);border-radius:12px;"
                           "}"));
        return;
    case LearnStyle::emptyNote:
        widget->setStyleSheet(QStringLiteral("color:gray;font-size:15px;"));
        return;
    case LearnStyle::trophy:
        widget->setStyleSheet(QStringLiteral("font-size:96px;color:#6366F1;"));
        return;
    case LearnStyle::completionTitle:
        widget->setStyleSheet(QStringLiteral("font-size:24px;font-weight:800;color:#0F172A;"));
        return;
    case LearnStyle::completionScore:
        widget->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;color:#4B5563;"));
        return;
    case LearnStyle::dueBack:
        widget->setStyleSheet(QStringLiteral("QToolButton{color:white;background:transparent;"
                                             "border:none;font-size:20px;}"));
        return;
    case LearnStyle::dueTitle:
        widget->setStyleSheet(QStringLiteral("color:white;font-weight:700;font-size:17px;"));
        return;
    case LearnStyle::transparentScroll:
        widget->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
        return;
    case LearnStyle::duePanel:
        // Bound to the object name "duePanel", so the frame and rounding are not repeated on the
        // panel's children.
        widget->setStyleSheet(QStringLiteral(
            "#duePanel{background:rgba(255,255,255,150);border:1px solid rgba(255,255,255,200);"
            "border-radius:24px;}"));
        return;
    case LearnStyle::dueRecall:
        widget->setStyleSheet(QStringLiteral("QPlainTextEdit{background:white;color:#1E2742;"
                                             "border-radius:12px;padding:6px;}"));
        return;
    case LearnStyle::dueLink:
        widget->setStyleSheet(
            QStringLiteral("QPushButton{border:none;color:#3949AB;font-weight:600;"
                           "text-align:left;}"));
        return;
    case LearnStyle::startButton:
        // The grey rule overrides only the background, so the text stays white while the button is
        // disabled.
        widget->setStyleSheet(
            QStringLiteral("QPushButton{background:#4F46E5;color:white;border:none;"
                           "border-radius:22px;font-weight:600;padding:0 20px;"
                           "}QPushButton:disabled{background:#9CA3AF;}"));
        return;
    case LearnStyle::closingScrollCard:
        // Without a selector, the dark background and gold text also reach child widgets, except
        // where a child's own sheet sets something else.
        widget->setStyleSheet(QStringLiteral("background:#2A1A0C;color:#F8C45A;"));
        return;
    case LearnStyle::recallLabel:
        widget->setStyleSheet(QStringLiteral("font-size:12px;color:#555;"));
        return;
    case LearnStyle::recallField:
        widget->setStyleSheet(
            QStringLiteral("QPlainTextEdit{background:#F5F7FF;color:#1E2742;"
                           "border:1px solid rgba(255,255,255,153);border-radius:18px;"
                           "padding:8px;}"));
        return;
    case LearnStyle::answerTool:
        // The button's text is drawn with the icon font, so that font has to be loaded for the
        // symbols to appear in place of plain characters.
        widget->setStyleSheet(
            QStringLiteral("QPushButton{font-family:'Material Icons';font-size:20px;"
                           "color:white;background:#3D6BFF;border:none;border-radius:10px;"
                           "}QPushButton:hover{background:#2F5BEB;}"));
        return;
    case LearnStyle::recording:
        widget->setStyleSheet(QStringLiteral("color:red;font-size:12px;font-weight:600;"));
        return;
    case LearnStyle::strong:
        widget->setStyleSheet(QStringLiteral("font-weight:600;"));
        return;
    case LearnStyle::aiSuggestion:
        widget->setStyleSheet(QStringLiteral("font-size:11px;color:rgba(0,0,0,115);"));
        return;
    case LearnStyle::revealCounter:
        widget->setStyleSheet(QStringLiteral("font-size:12px;font-weight:600;color:#1E2742;"));
        return;
    case LearnStyle::fixedCell:
        widget->setStyleSheet(QStringLiteral("font-weight:600;color:#1E2742;"));
        return;
    case LearnStyle::caption:
        widget->setStyleSheet(QStringLiteral("font-size:12px;"));
        return;
    case LearnStyle::testAnswerField:
        widget->setStyleSheet(
            QStringLiteral("QPlainTextEdit{background:rgba(255,255,255,10);"
                           "border:1px solid rgba(128,128,128,120);border-radius:12px;"
                           "padding:8px;}"));
        return;
    case LearnStyle::testHeaderCell:
        widget->setStyleSheet(
            QStringLiteral("background:#EEEEEE;border:1px solid #BDBDBD;border-radius:8px;"
                           "font-weight:600;color:#222;padding:6px;"));
        return;
    case LearnStyle::testCellField:
        widget->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #9E9E9E;border-radius:8px;"
                                             "padding:4px;color:#222;background:white;}"));
        return;
    case LearnStyle::testRetryButton:
        widget->setStyleSheet(
            QStringLiteral("QPushButton{background:#E0E7FF;color:#3730A3;border:none;"
                           "border-radius:20px;font-weight:600;}"));
        return;
    case LearnStyle::testHeading:
        widget->setStyleSheet(QStringLiteral("font-size:20px;font-weight:700;color:#111827;"));
        return;
    case LearnStyle::testChosen:
        widget->setStyleSheet(
            QStringLiteral("background:rgba(25,118,210,26);border:2px solid #1976D2;"
                           "border-radius:12px;padding:10px;font-size:16px;"
                           "font-weight:600;color:#1976D2;"));
        return;
    case LearnStyle::studyHeaderCell:
        widget->setStyleSheet(QStringLiteral("background:#F5F5F5;color:#222;border:1px solid #DDD;"
                                             "border-radius:8px;padding:6px;font-weight:700;"));
        return;
    case LearnStyle::tableChip:
        // The filled state depends on the button being checkable; an ordinary button never matches
        // the checked rule.
        widget->setStyleSheet(
            QStringLiteral("QPushButton{border-radius:14px;padding:6px 12px;"
                           "background:rgba(0,0,0,20);color:#1E2742;}"
                           "QPushButton:checked{background:#5462D6;color:white;}"));
        return;
    case LearnStyle::shownCell:
        // Shown and hidden cells share border, background and alignment, so switching a cell
        // between the two styles changes only its ink and weight and leaves the text at the same
        // edge.
        widget->setStyleSheet(
            QStringLiteral("QPushButton{border:none;background:transparent;color:#1E2742;"
                           "text-align:left;}"));
        return;
    case LearnStyle::hiddenCell:
        widget->setStyleSheet(
            QStringLiteral("QPushButton{border:none;background:transparent;color:#8A90A8;"
                           "font-weight:700;text-align:left;}"));
        return;
    case LearnStyle::studyCellField:
        widget->setStyleSheet(QStringLiteral("background:white;color:#222;border:1px solid #DDD;"
                                             "border-radius:8px;padding:6px;"));
        return;
    }
}

// Scroll has its own three colours and the other looks share a second set. The grey after the
// switch is returned for a value that matches none of the cases, so the function has a result on
// every path.
QColor ratingDotColour(Rating rating, bool scrollLook)
{
    switch (rating) {
    case Rating::bad:
        return QColor(scrollLook ? kScrollBadColour : kBadDotColour);
    case Rating::average:
        return QColor(scrollLook ? kScrollAverageColour : kAverageColour);
    case Rating::perfect:
        return QColor(scrollLook ? kScrollPerfectColour : kPerfectColour);
    }
    return Qt::gray;
}

// On the scroll this is the same opaque parchment as the sheet in paintLearningCard, so the two
// values should change together. Otherwise it is white at about 45 percent.
QColor ghostCardFill(bool scrollLook)
{
    return scrollLook ? QColor(0xFFF8F2E6) : QColor(255, 255, 255, 115);
}

// The scroll's edge has the same gold as the card's border but an alpha of 89 instead of 166,
// which makes the stacked cards recede behind the front one.
QColor ghostCardEdge(bool scrollLook)
{
    return scrollLook ? QColor(200, 146, 42, 89) : QColor(255, 255, 255, 140);
}

// The ink is translucent, about 59 percent white or 45 percent black, so the echoed text stays
// fainter than text in full ink on either background.
void styleAttemptEcho(QLabel* label, bool dark)
{
    label->setStyleSheet(QStringLiteral("font-style:italic;color:%1;")
                             .arg(dark ? QStringLiteral("rgba(255,255,255,150)")
                                       : QStringLiteral("rgba(0,0,0,115)")));
}

// A value of true selects white ink, despite the parameter's name; lightForeground in the lobby
// functions has the same effect.
void styleSessionTitle(QLabel* title, bool darkForeground)
{
    const QString ink =
        darkForeground ? QStringLiteral("white") : QStringLiteral("rgba(0,0,0,222)");
    title->setStyleSheet(QStringLiteral("font-weight:700;font-size:17px;color:%1;").arg(ink));
}

void styleKnewThisButton(QPushButton* button, bool scrollLook)
{
    button->setStyleSheet(
        QStringLiteral("QPushButton{border:none;color:%1;font-size:13px;"
                       "font-weight:600;}")
            .arg(scrollLook ? QStringLiteral("#8C6D35") : QStringLiteral("#5462D6")));
}

// The suggested rating stands out by a denser fill and a thicker border, while its text stays the
// same. In the other looks the fill's alpha rises from 153 to 242, on the scroll from 128 to 230.
void styleRatingButton(QPushButton* button, const QColor& dot, bool scrollLook, bool suggested)
{
    const QString fill = scrollLook
                             ? QStringLiteral("rgba(240,226,196,%1)").arg(suggested ? 230 : 128)
                             : QStringLiteral("rgba(255,255,255,%1)").arg(suggested ? 242 : 153);
    // The fill has already been completed with its own alpha, so it goes in as one finished value.
    // name() writes the dot as "#rrggbb" and drops any alpha: kPerfectColour becomes "#54be9e",
    // always a solid border.
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;border:%2px solid %3;"
                       "border-radius:14px;font-size:14px;font-weight:700;"
                       "color:#1E2742;}")
            .arg(fill, suggested ? QStringLiteral("2") : QStringLiteral("1.2"), dot.name()));
}

void styleAttachmentThumb(QLabel* label, bool dark)
{
    label->setStyleSheet(
        QStringLiteral("border-radius:8px;background:%1;color:%2;")
            .arg(dark ? QStringLiteral("rgba(255,255,255,20)") : QStringLiteral("rgba(0,0,0,12)"),
                 dark ? QStringLiteral("white") : QStringLiteral("#333")));
}

void styleAttachmentStripTitle(QLabel* title, bool dark)
{
    title->setStyleSheet(QStringLiteral("font-weight:600;color:%1;")
                             .arg(dark ? QStringLiteral("white") : QStringLiteral("#444")));
}

// The attempt flag matters only on light pages, where an attempt is slightly paler than the other
// table. In dark mode both get the same fill.
void styleTableGridCell(QLabel* cell, bool dark, bool attempt)
{
    const QString fill = dark ? QStringLiteral("rgba(255,255,255,5)")
                              : (attempt ? QStringLiteral("#F7F9FF") : QStringLiteral("#EFF3FF"));
    cell->setStyleSheet(QStringLiteral("background:%1;padding:8px;border-radius:6px;color:%2;")
                            .arg(fill, dark ? QStringLiteral("white") : QStringLiteral("#222")));
}

// The colour is inserted as text without a check, so it must be one a style sheet understands, in
// the form of the kClosing constants.
void styleClosingStatChip(QLabel* chip, const QString& colour)
{
    chip->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:11px;"
                                       "padding:4px 10px;font-size:12px;font-weight:600;")
                            .arg(colour));
}

// Outside the scroll look an empty sheet is set on purpose: it removes the label's own colour, so
// a label styled white before returns to what it inherits.
void styleClosingInsight(QLabel* text, bool scrollLook)
{
    text->setStyleSheet(scrollLook ? QStringLiteral("color:white;") : QString());
}

// Two parameters serve one role each: dark is read only for the box, colour only for the quality
// line. Other roles ignore whatever is passed, but the quality line needs a valid colour, such as
// the result of mnemonicQualityColour.
void styleAiHelpText(QLabel* label, AiHelpText text, bool dark, const QString& colour)
{
    switch (text) {
    case AiHelpText::box:
        label->setStyleSheet(
            dark ? QStringLiteral("background:rgba(255,255,255,20);border-radius:12px;padding:10px;"
                                  "color:rgba(255,255,255,200);font-size:13px;")
                 : QStringLiteral("background:rgba(0,0,0,15);border-radius:12px;padding:10px;"
                                  "color:rgba(0,0,0,138);font-size:13px;"));
        return;
    case AiHelpText::small:
        label->setStyleSheet(QStringLiteral("font-size:12px;"));
        return;
    case AiHelpText::caption:
        label->setStyleSheet(QStringLiteral("font-size:11px;"));
        return;
    case AiHelpText::body:
        label->setStyleSheet(QStringLiteral("font-size:13px;"));
        return;
    case AiHelpText::quality:
        label->setStyleSheet(
            QStringLiteral("color:%1;font-size:11px;font-weight:600;").arg(colour));
        return;
    case AiHelpText::explanation:
        label->setStyleSheet(QStringLiteral("background:rgba(63,81,181,18);border-radius:12px;"
                                            "padding:10px;font-size:13px;"));
        return;
    }
}

void styleAiHelpButton(QPushButton* button, bool dark)
{
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;color:%1;font-weight:600;"
                                         "padding:6px 8px;text-align:left;}"
                                         "QPushButton:disabled{color:gray;}")
                              .arg(dark ? QStringLiteral("#B8C0FF") : QStringLiteral("#3949AB")));
}

// The match is exact and case-sensitive, so "Good", an empty string or an unknown grade gives the
// same red as a poor one.
QString mnemonicQualityColour(const QString& quality)
{
    if (quality == u"good")
        return QStringLiteral("#43A047");
    if (quality == u"neutral")
        return QStringLiteral("#FB8C00");
    return QStringLiteral("#F44336");
}

// One dark ink serves all roles except the two coloured headings, and there is no dark variant, so
// these labels need a light surface behind them.
void styleDueText(QLabel* label, DueText text)
{
    const QString ink = QStringLiteral("#1E2742");
    switch (text) {
    case DueText::title:
        label->setStyleSheet(QStringLiteral("font-size:22px;font-weight:700;color:%1;").arg(ink));
        return;
    case DueText::body:
        label->setStyleSheet(QStringLiteral("color:%1;").arg(ink));
        return;
    case DueText::questionHeading:
        label->setStyleSheet(QStringLiteral("font-weight:700;color:#5462D6;"));
        return;
    case DueText::answerHeading:
        label->setStyleSheet(QStringLiteral("font-weight:700;color:#1EB980;"));
        return;
    case DueText::answer:
        label->setStyleSheet(QStringLiteral("font-size:20px;font-weight:600;color:%1;").arg(ink));
        return;
    case DueText::choice:
        label->setStyleSheet(QStringLiteral("background:#EDEFFF;border:1px solid #CFD6FF;"
                                            "border-radius:16px;padding:6px 14px;color:%1;")
                                 .arg(ink));
        return;
    case DueText::aiBox:
        label->setStyleSheet(QStringLiteral("background:rgba(84,98,214,25);"
                                            "border-radius:10px;padding:8px;color:%1;")
                                 .arg(ink));
        return;
    }
}

// Only good and average are tested; any other status gets the red border. These colours are
// separate from those of ratingDotColour, so a change there does not carry over.
void styleDueRatingButton(QPushButton* button, CardStatus status)
{
    const QString colour = status == CardStatus::good      ? QStringLiteral("#1EB980")
                           : status == CardStatus::average ? QStringLiteral("#FFA14A")
                                                           : QStringLiteral("#FF6B6B");
    button->setStyleSheet(QStringLiteral("QPushButton{background:rgba(255,255,255,170);"
                                         "border:1px solid %1;border-radius:16px;color:#1E2742;"
                                         "font-weight:700;text-align:left;padding-left:18px;}")
                              .arg(colour));
}

// Differs from testInk only in the dark tone, a blue here and near black there. The string suits
// the ink parameters of the functions below.
QString lobbyInk(bool lightForeground)
{
    return lightForeground ? QStringLiteral("white") : QStringLiteral("#1E2742");
}

QString testInk(bool lightForeground)
{
    return lightForeground ? QStringLiteral("white") : QStringLiteral("#111111");
}

// Inside the navigation box the button stays transparent because styleNavBox already paints the
// same tint. Two layers of alpha 20 would add up to about 15 percent instead of 8 and show as a
// darker or lighter patch.
void styleTopBarButton(QToolButton* button, const QString& ink, bool lightForeground, bool inNavBox)
{
    const QString surface =
        lightForeground ? QStringLiteral("rgba(255,255,255,20)") : QStringLiteral("rgba(0,0,0,20)");
    button->setStyleSheet(
        QStringLiteral("QToolButton{color:%1;background:%2;border:none;border-radius:10px;}")
            .arg(ink, inNavBox ? QStringLiteral("transparent") : surface));
}

// The object name becomes part of the selector, so it must be set before this call. It also limits
// the tint to the box itself and keeps it off the buttons inside.
void styleNavBox(QWidget* box, bool lightForeground)
{
    const QString surface =
        lightForeground ? QStringLiteral("rgba(255,255,255,20)") : QStringLiteral("rgba(0,0,0,20)");
    box->setStyleSheet(QStringLiteral("QWidget#%1{background:%2;border-radius:10px;}")
                           .arg(box->objectName(), surface));
}

// One sheet on the bar styles its labels. The sizes hang on the object names "learningSpaceLabel"
// and "learningSetName"; a renamed label keeps the ink but loses its size.
void styleLobbyTopBar(QWidget* bar, const QString& ink)
{
    bar->setStyleSheet(QStringLiteral("QLabel{color:%1;}QLabel#learningSpaceLabel{font-size:12px;}"
                                      "QLabel#learningSetName{font-size:22px;font-weight:700;}")
                           .arg(ink));
}

// Styles the whole column from one sheet, so any push button placed in it takes the segment look
// unless its own sheet says otherwise. The checked rule needs checkable buttons.
void styleLobbyColumn(QWidget* column, bool lightForeground, const QString& ink)
{
    const QString segments =
        lightForeground
            ? QStringLiteral("QPushButton{background:rgba(255,255,255,46);color:rgba(255,255,"
                             "255,230);border:1px solid rgba(255,255,255,90);padding:0 12px;}"
                             "QPushButton:checked{background:rgba(255,255,255,235);"
                             "color:#1E2742;font-weight:600;}")
            : QStringLiteral("QPushButton{background:transparent;color:#1E2742;border:1px "
                             "solid #79747E;padding:0 12px;}QPushButton:checked{"
                             "background:#E0E7FF;font-weight:600;}");
    // arg() belongs to the second literal alone and fills both ink placeholders there. Headings
    // and body text are told apart by the dynamic property "role", which should be set before the
    // sheet is applied, since Qt does not re-evaluate such selectors when a property changes
    // later.
    column->setStyleSheet(segments +
                          QStringLiteral("QLabel{color:%1;}QLabel[role=\"heading\"]{font-size:22px;"
                                         "font-weight:700;}QLabel[role=\"body\"]{font-size:15px;}"
                                         "QCheckBox{color:%1;}")
                              .arg(ink));
}

// The background is the badge's own colour made translucent, so one colour gives a matching pair.
// HexArgb is needed because plain name() would drop the alpha and hide the text in a solid fill.
// With kLobbyBadgeColour on a light page, 0.18 becomes 2e and the background reads "#2e4f46e5".
void styleSetBadge(QLabel* badge, const QColor& colour, bool dark)
{
    QColor tint = colour;
    tint.setAlphaF(dark ? 0.32f : 0.18f);
    badge->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:10px;padding:4px "
                                        "8px;font-weight:700;")
                             .arg(tint.name(QColor::HexArgb), colour.name()));
}

// The frame applies only to a widget named "lobbySettings", while the label rule reaches the
// labels inside it, so text and background switch together.
void styleLobbySettings(QWidget* box, bool dark)
{
    box->setStyleSheet(
        dark ? QStringLiteral("QWidget#lobbySettings{background:#0E1A33;border:1px solid "
                              "rgba(255,255,255,25);border-radius:16px;}QLabel{color:white;}")
             : QStringLiteral("QWidget#lobbySettings{background:white;border:1px solid "
                              "#E5E7EB;border-radius:16px;}QLabel{color:#1E2742;}"));
}

void styleTestButton(QPushButton* button, bool filled)
{
    button->setStyleSheet(
        filled ? QStringLiteral("QPushButton{background:#4F46E5;color:white;border:none;"
                                "border-radius:20px;font-weight:600;padding:0 16px;}")
               : QStringLiteral("QPushButton{background:transparent;color:#4F46E5;"
                                "border:1px solid #94A3B8;border-radius:20px;font-weight:600;"
                                "padding:0 16px;}"));
}

void styleTestTitle(QLabel* title, const QString& ink)
{
    title->setStyleSheet(QStringLiteral("font-weight:600;font-size:16px;color:%1;").arg(ink));
}

// A bare colour on the host passes down to its child widgets, so test content needs no ink of its
// own unless it sets a different one.
void styleTestContent(QWidget* host, const QString& ink)
{
    host->setStyleSheet(QStringLiteral("color:%1;").arg(ink));
}

void styleScoreBadge(QLabel* badge, int pixelSize)
{
    badge->setStyleSheet(
        QStringLiteral("font-size:%1px;font-weight:700;color:#0F172A;").arg(pixelSize));
}

// Without emphasis both marks look alike and the correct flag is ignored. The arg() call belongs
// to the emphasised sheet only; the plain one has no placeholders to fill.
void styleFinalMarkButton(QPushButton* button, bool correct, bool emphasised)
{
    button->setStyleSheet(
        emphasised ? QStringLiteral("QPushButton{background:%1;border:2px solid %2;"
                                    "border-radius:20px;font-weight:600;color:#111;}")
                         .arg(correct ? QStringLiteral("#E8F5E9") : QStringLiteral("#FFEBEE"),
                              correct ? QStringLiteral("#2E7D32") : QStringLiteral("#C62828"))
                   : QStringLiteral("QPushButton{background:transparent;border:1px solid #9E9E9E;"
                                    "border-radius:20px;font-weight:600;color:#444;}"));
}

} // namespace tavora::learn
