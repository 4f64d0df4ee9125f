/*
 * Paints card tiles and the "New card" tile with plain QPainter calls and works out where their
 * clickable parts lie. Nothing is kept between calls: the result follows from the rectangle, the
 * card and the look passed in. paintCardTile() takes its positions from the same helpers that
 * callers use for hit testing, topRow(), menuButtonRect() and checkboxRect(), so a tap must be
 * tested with the rectangle and look used for painting. Sizes are pixel constants chosen by style
 * and by the compact flag.
 */
#include "card_tile_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "sets_look.h"
#include "src/shared/models/attachment_kinds.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::sets {

namespace {

QColor alpha(QColor color, double a)
{
    // Replaces the colour's own alpha instead of multiplying it; the parameter is a copy, so the
    // caller's colour stays as it was.
    color.setAlphaF(float(a));
    return color;
}

QColor auroraTint(CardStatus status)
{
    switch (status) {
    case CardStatus::bad:
        return QColor::fromRgba(kStrugglingTint);
    case CardStatus::average:
        return QColor::fromRgba(kLearningTint);
    case CardStatus::good:
        return QColor::fromRgba(kMasteredTint);
    case CardStatus::neutral:
        break;
    }
    return Qt::white;
}

QColor statusBar(CardStatus status, bool mirel)
{
    switch (status) {
    case CardStatus::bad:
        return QColor::fromRgba(kStrugglingBar);
    case CardStatus::average:
        return QColor::fromRgba(kLearningBar);
    case CardStatus::good:
        return QColor::fromRgba(kMasteredBar);
    case CardStatus::neutral:
        break;
    }
    // Neutral has no colour of its own here, so the bar takes a tone that suits the sheet: one for
    // parchment, the edge colour for flat.
    return QColor::fromRgba(mirel ? kParchmentNeutralBar : kFlatEdge);
}

QString attachmentIcon(AttachmentType type)
{
    return attachmentKind(type).tileIcon;
}

// Text cut after `maxLines` lines with an ellipsis; returns the height used.
qreal drawLines(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
                int maxLines)
{
    // QTextLayout only finds the line breaks. The pieces are collected first and then drawn one by
    // one with drawText(), in the pen the caller has set, because the last line may need different
    // text from what the layout put there.
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    QStringList shown;
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before textLength() is read, since it decides how many
        // characters the line takes.
        line.setLineWidth(box.width());
        QString part = text.mid(line.textStart(), line.textLength());
        // The last permitted line is given all the remaining text, not just its own part, so that
        // elidedText() has something to cut and adds the ellipsis. simplified() turns line breaks
        // in that rest into spaces, which keeps it on one line.
        if (lines == maxLines - 1 && line.textStart() + line.textLength() < text.size())
            part = metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight,
                                      box.width());
        shown << part.trimmed();
        ++lines;
        y += metrics.lineSpacing();
        // Stops when one more line would not fit; the half pixel absorbs rounding. With a spacing
        // of 20 and a box 50 high, y is 40 after two lines and 60 exceeds 50.5, so two lines are
        // shown. The test comes after a line is added, so non-empty text gets one line even in a
        // box of height 0.
        if (y + metrics.lineSpacing() > box.height() + 0.5)
            break;
    }
    layout.endLayout();
    p.setFont(font);
    qreal top = box.top();
    for (const QString& line : shown) {
        p.drawText(QRectF(box.left(), top, box.width(), metrics.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignVCenter, line);
        top += metrics.lineSpacing();
    }
    return top - box.top();
}

QFont textFont(int pixelSize, bool bold, bool italic = false)
{
    QFont font(QStringLiteral("Roboto"));
    // Sized in pixels, not points, so that line heights can be compared directly with the tile's
    // pixel geometry.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void drawIcon(QPainter& p, const QRectF& box, const QString& name, const QColor& color, int size)
{
    // An icon is a glyph of the icon font, drawn as text. The pen and font stay changed
    // afterwards, so callers must set their own again before drawing text.
    p.setPen(color);
    p.setFont(iconFont(size));
    p.drawText(box, Qt::AlignCenter, iconText(name));
}

QFont chipFont()
{
    return textFont(12, true);
}

QRectF tileContent(const QRectF& r, const CardTileLook& look)
{
    // Flat and parchment tiles have a 4 pixel status bar on the left edge, and their content
    // starts that much further in. A full-size flat tile 200 wide has 200 - 20 - 16 = 164 pixels
    // for content.
    const bool edged = look.style != TileStyle::aurora;
    const qreal pad = look.compact ? 10 : 16;
    return r.adjusted(pad + (edged ? 4 : 0), pad, -pad, -pad);
}

// Where the top row's status chip, flag and verdict go (empty rectangles for what is not
// drawn); the taps on the verdict mark are found with the same geometry.
struct TopRow {
    QRectF chip;
    qreal marksLeft = 0;
    QRectF flag;
    QRectF verdict;
};

TopRow topRow(const QRectF& r, const FlashCard& card, const CardTileLook& look)
{
    const bool mirel = look.style == TileStyle::mirel;
    const QRectF content = tileContent(r, look);
    const qreal rowH = look.compact ? 22 : 28;
    TopRow row;
    // x runs from left to right and each item drawn pushes the next one along. In selection mode
    // the row starts 32 pixels later to leave room for the checkbox: on a full-size aurora tile
    // the box ends at 42 and the row begins at 48.
    qreal x = content.left() + (look.selectionMode ? 32 : 0);
    if (!look.compact && look.style == TileStyle::aurora && card.status != CardStatus::neutral) {
        // Measured in the font the chip is painted with, plus 8 pixels of padding on each side.
        // Changing the font in only one place would make the text overflow or sit loosely.
        const qreal w =
            QFontMetricsF(chipFont()).horizontalAdvance(statusChipText(card.status)) + 16;
        row.chip = QRectF(x, content.top() + 2, w, 22);
        x += w + 6;
    }
    row.marksLeft = x;
    // The compact aurora tile shows neither mark.
    if (look.compact && !mirel)
        return row;
    // Without a flag x does not move, so the verdict mark takes the flag's place.
    if (card.isFlagged) {
        row.flag = QRectF(x, content.top(), 18, rowH);
        x += 18;
    }
    if (verdictNotice(card.aiVerdict, card.aiVerdictNote))
        row.verdict = QRectF(x, content.top() + 3, 20, 20);
    return row;
}

} // namespace

std::optional<VerdictNotice> verdictNotice(const std::optional<QString>& verdict,
                                           const std::optional<QString>& note)
{
    const QString value = verdict.value_or(QString());
    // The verdict is text and is compared exactly, so "False" with a capital would give no notice.
    const bool incorrect = value == u"false";
    if (!incorrect && value != u"imprecise")
        return std::nullopt;
    VerdictNotice notice;
    notice.icon = incorrect ? QStringLiteral("cancel") : QStringLiteral("warning");
    notice.color = QColor::fromRgba(incorrect ? kVerdictIncorrect : kVerdictImprecise);
    notice.title = incorrect ? QStringLiteral("Fact check: incorrect")
                             : QStringLiteral("Fact check: imprecise");
    // An empty note is the AI's own (empty) word; only a missing one takes the fallback.
    notice.text = note
                      ? *note
                      : (incorrect ? QStringLiteral("This answer may be factually incorrect.")
                                   : QStringLiteral("This answer may be imprecise or misleading."));
    return notice;
}

QRectF verdictMarkRect(const QRectF& tile, const FlashCard& card, const CardTileLook& look)
{
    // The whole row is laid out again because the mark's position depends on the chip, the flag
    // and the selection mode before it.
    return topRow(tile, card, look).verdict;
}

TileStyle tileStyleFor(const QString& backdropId)
{
    if (backdropId == u"mirel_pure")
        return TileStyle::mirel;
    if (backdropId == u"mirel_minimal")
        return TileStyle::flat;
    return TileStyle::aurora;
}

QString statusChipText(CardStatus status)
{
    // The tile does not show the neutral text itself, as topRow() makes no chip for that status.
    switch (status) {
    case CardStatus::bad:
        return QStringLiteral("Struggling");
    case CardStatus::average:
        return QStringLiteral("Learning");
    case CardStatus::good:
        return QStringLiteral("Mastered");
    case CardStatus::neutral:
        break;
    }
    return QStringLiteral("Not studied");
}

QColor statusChipColor(CardStatus status)
{
    switch (status) {
    case CardStatus::bad:
        return QColor::fromRgba(kStrugglingChip);
    case CardStatus::average:
        return QColor::fromRgba(kLearningChip);
    case CardStatus::good:
        return QColor::fromRgba(kMasteredChip);
    case CardStatus::neutral:
        break;
    }
    return QColor::fromRgba(kTileMenuIcon);
}

QList<AttachmentType> uniqueAttachmentTypes(const QList<CardAttachment>& attachments)
{
    QList<AttachmentType> types;
    // The list is searched before each insertion to keep the order; two attachments of one type
    // therefore give a single icon on the tile.
    for (const CardAttachment& a : attachments)
        if (!types.contains(a.type))
            types << a.type;
    return types;
}

QString attachmentTooltip(AttachmentType type)
{
    return attachmentKind(type).label;
}

QRectF menuButtonRect(const QRectF& tile, const CardTileLook& look)
{
    const qreal size = look.compact ? 22 : 28;
    const qreal inset = look.compact ? 8 : 12;
    return QRectF(tile.right() - inset - size, tile.top() + inset, size, size);
}

QRectF checkboxRect(const QRectF& tile, const CardTileLook& look)
{
    // The offsets are set per style instead of taken from tileContent(), but must stay within the
    // 32 pixels that topRow() leaves free in selection mode.
    if (look.compact)
        return look.style == TileStyle::mirel ? QRectF(tile.left() + 14, tile.top() + 8, 18, 18)
                                              : QRectF(tile.left() + 8, tile.top() + 8, 20, 20);
    if (look.style == TileStyle::aurora)
        return QRectF(tile.left() + 16, tile.top() + 16, 26, 26);
    return QRectF(tile.left() + 14, tile.top() + 12, 22, 22);
}

void paintCardTile(QPainter& p, const QRectF& r, const FlashCard& card, const CardTileLook& look)
{
    // Layers are painted from back to front: sheet, top row, menu button, texts, attachment marks,
    // selection. The outer save and restore give the caller its painter back unchanged, so the
    // steps between may leave any pen, brush or font behind.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool mirel = look.style == TileStyle::mirel;
    const bool flat = look.style == TileStyle::flat;
    const int lineLimit = look.large ? 8 : 4;
    // Used only for the selection wash and the checkbox; the parchment and flat styles have a
    // fixed colour in place of the accent.
    QColor markColor = look.accent;
    if (mirel)
        markColor = QColor::fromRgba(kParchmentGold);
    else if (flat)
        markColor = QColor::fromRgba(kFlatInk);

    // Sheet.
    qreal radius = 28;
    QColor questionColor = QColor::fromRgba(kTileQuestion);
    QColor answerColor = QColor::fromRgba(kTileAnswer);
    if (mirel || flat) {
        radius = mirel ? (look.compact ? 12 : 14) : 3;
        p.setPen(QPen(mirel ? QColor::fromRgba(kParchmentEdge) : QColor::fromRgba(kFlatEdge), 1));
        p.setBrush(mirel ? QColor::fromRgba(kParchmentSheet) : QColor(Qt::white));
        // A 1 pixel pen is centred on the outline, so the sheet is drawn half a pixel inside the
        // tile to keep the whole border within it.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.setPen(Qt::NoPen);
        p.setBrush(statusBar(card.status, mirel));
        QPainterPath clip;
        clip.addRoundedRect(r, radius, radius);
        // The bar is a plain rectangle, and the clip cuts it to the sheet's rounded corners. The
        // inner restore drops the clip again before the rest is drawn.
        p.save();
        p.setClipPath(clip);
        p.drawRect(QRectF(r.left(), r.top(), 4, r.height()));
        p.restore();
        questionColor = QColor::fromRgba(mirel ? kParchmentInk : kFlatInk);
        answerColor = QColor::fromRgba(mirel ? kParchmentSoftInk : kFlatSoftInk);
    } else {
        radius = look.compact ? 20 : 28;
        QLinearGradient gradient(r.topLeft(), r.bottomRight());
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, auroraTint(card.status));
        p.setPen(QPen(alpha(look.accent, look.compact ? 0.25 : 0.35), 1));
        p.setBrush(gradient);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }

    const QRectF content = tileContent(r, look);
    // Top row: chip, marks, menu.
    const qreal rowH = look.compact ? 22 : 28;
    const TopRow row = topRow(r, card, look);
    if (!row.chip.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(statusChipColor(card.status), 0.12));
        p.drawRoundedRect(row.chip, 11, 11);
        p.setPen(statusChipColor(card.status));
        p.setFont(chipFont());
        p.drawText(row.chip, Qt::AlignCenter, statusChipText(card.status));
    }
    // Compact tiles have no chip, so a small dot where the row starts shows that the card has a
    // status. It is drawn in the accent colour and does not tell which status; parchment relies on
    // its bar alone.
    if (look.compact && !mirel && card.status != CardStatus::neutral) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.accent);
        p.drawEllipse(QRectF(row.marksLeft, content.top() + 7, 7, 7));
    }
    if (!row.flag.isEmpty())
        drawIcon(p, row.flag, QStringLiteral("flag"),
                 QColor::fromRgba(mirel ? kParchmentFlag : kTileFlag), look.compact ? 10 : 14);
    // Both tests are needed: a card can have a notice while the compact layout gives its mark no
    // rectangle.
    if (const auto notice = verdictNotice(card.aiVerdict, card.aiVerdictNote);
        notice && !row.verdict.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(notice->color, 0.12));
        p.drawRoundedRect(row.verdict, 6, 6);
        drawIcon(p, row.verdict, notice->icon, notice->color, look.compact ? 10 : 14);
    }
    // Menu button.
    const QRectF menu = menuButtonRect(r, look);
    p.setPen(mirel ? QPen(QColor::fromRgba(kParchmentGold), 1) : Qt::NoPen);
    p.setBrush(mirel ? QColor::fromRgba(kParchmentSheet)
                     : (flat ? alpha(QColor::fromRgba(kFlatEdge), 0.35) : QColor(Qt::white)));
    p.drawEllipse(menu);
    drawIcon(p, menu, mirel || flat ? QStringLiteral("more_horiz") : QStringLiteral("settings"),
             mirel ? QColor::fromRgba(kParchmentSoftInk) : QColor::fromRgba(kTileMenuIcon),
             look.compact ? 14 : 16);

    // Question and answer.
    qreal y = content.top() + rowH + 6;
    p.setPen(questionColor);
    const int questionLines = look.compact ? (mirel ? 4 : 3) : lineLimit;
    const QFont questionFont = textFont(look.compact ? 12 : (mirel || flat ? 13 : 16), true);
    // The icons at the bottom are 28 pixels high and get a gap of 6 above them; compact tiles draw
    // none and reserve nothing.
    const qreal marksH = (!look.compact && (!card.attachments.isEmpty() || card.table)) ? 34 : 0;
    // The question may use at most half of the height left. On a full-size aurora tile 240 high at
    // top 0 with attachments, y is 50 and the content ends at 224, so (224 - 50 - 34) * 0.5 = 70
    // pixels, or three lines at a spacing of 20. The lower bound of 0 covers tiles too small for
    // their fixed parts.
    const qreal questionBoxH = std::max<qreal>(0, (content.bottom() - y - marksH) * 0.5);
    // y moves by the height really used, not by the box, so a short question leaves more room for
    // the answer. In the same tile a single 20 pixel line puts the answer at 76 with 114 pixels to
    // fill.
    y += drawLines(p, QRectF(content.left(), y, content.width(), questionBoxH), card.question,
                   questionFont, questionLines) +
         6;
    // The compact parchment tile shows the question alone and allows it four lines instead of
    // three.
    const bool showAnswer = !(look.compact && mirel);
    if (showAnswer) {
        const QFont answerFont =
            textFont(look.compact ? 11 : (mirel || flat ? 12 : 14), false, mirel);
        const QRectF answerBox(content.left(), y, content.width(),
                               std::max<qreal>(0, content.bottom() - y - marksH));
        if (mirel || flat) {
            p.setPen(QPen(mirel ? alpha(QColor::fromRgba(kParchmentGold), 0.22)
                                : QColor::fromRgba(kFlatEdge),
                          1));
            // Lies in the middle of the 6 pixel gap between question and answer.
            p.drawLine(QPointF(content.left(), y - 3), QPointF(content.right(), y - 3));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(Qt::white, 0.85));
            // The panel reaches 6 pixels past the text on both sides, so the answer stays aligned
            // with the question and still has padding.
            p.drawRoundedRect(answerBox.adjusted(-6, -4, 6, 0), 16, 16);
        }
        // Has to follow the divider or panel, because both change the pen and drawLines() uses the
        // current one; after the panel it would be NoPen and the text would not show.
        p.setPen(answerColor);
        drawLines(p, answerBox.adjusted(0, 2, 0, 0), card.answer, answerFont,
                  look.compact ? 2 : lineLimit);
    }
    // Attachment and table marks.
    if (!look.compact && (!card.attachments.isEmpty() || card.table)) {
        QStringList icons;
        for (AttachmentType type : uniqueAttachmentTypes(card.attachments))
            icons << attachmentIcon(type);
        if (card.table)
            icons << QStringLiteral("table_chart");
        // Parchment and flat icons end at the right edge, aurora icons start at the left. With
        // three icons and a right edge of 184, the boxes start at 118, 140 and 162. They are 28
        // wide and overlap at steps of 22, but the 14 pixel glyphs centred in them do not.
        qreal mx = mirel || flat ? content.right() - icons.size() * 22 : content.left();
        for (const QString& icon : icons) {
            const QRectF box(mx, content.bottom() - 28, 28, 28);
            if (!mirel && !flat) {
                p.setPen(QPen(alpha(look.accent, 0.25), 1));
                p.setBrush(alpha(look.accent, 0.12));
                p.drawRoundedRect(box, 8, 8);
            }
            drawIcon(p, box, icon,
                     mirel ? QColor::fromRgba(kParchmentMarkInk)
                           : (flat ? answerColor : look.accent),
                     mirel || flat ? 14 : 16);
            mx += mirel || flat ? 22 : 32;
        }
    }
    // Selection marks.
    if (look.selectionMode) {
        if (look.selected) {
            p.setPen(Qt::NoPen);
            // The wash covers the finished tile, text included, so its opacity must stay low
            // enough to read through.
            p.setBrush(alpha(markColor, mirel ? 0.07 : (flat ? 0.06 : 0.08)));
            p.drawRoundedRect(r, radius, radius);
        }
        const QRectF box = checkboxRect(r, look);
        p.setPen(QPen(markColor, look.style == TileStyle::aurora ? 2 : 1.5));
        p.setBrush(look.selected
                       ? markColor
                       : (mirel ? QColor::fromRgba(kParchmentCheckbox) : QColor(Qt::white)));
        p.drawEllipse(box);
        if (look.selected)
            drawIcon(p, box, QStringLiteral("check"), Qt::white, int(box.width() * 0.6));
    }
    p.restore();
}

void paintAddCardTile(QPainter& p, const QRectF& r, TileStyle style)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Flat has no look of its own here and shares the gradient tile with aurora.
    QFont label = textFont(16, true);
    if (style == TileStyle::mirel) {
        p.setPen(QPen(alpha(QColor::fromRgba(kParchmentGold), 0.35), 1));
        p.setBrush(QColor::fromRgba(kParchmentSheet));
        // The sheet stops 7 pixels short at top and bottom, which is the middle of the 14 pixel
        // rollers drawn over its ends.
        p.drawRoundedRect(r.adjusted(0, 7, 0, -7), 10, 10);
        for (qreal y : {r.top(), r.bottom() - 14}) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(kParchmentRoller));
            // Runs between the centres of the two end circles, so the circles round off the
            // roller.
            p.drawRect(QRectF(r.left() + 7, y, r.width() - 14, 14));
            p.setBrush(QColor::fromRgba(kParchmentRollerEnd));
            p.drawEllipse(QRectF(r.left(), y, 14, 14));
            p.drawEllipse(QRectF(r.right() - 14, y, 14, 14));
        }
        // Both styles place the circle above the centre to clear the label at +18: this one ends
        // at +10, the larger one in the other branch at +14.
        const QRectF circle(r.center().x() - 22, r.center().y() - 34, 44, 44);
        p.setBrush(QColor::fromRgba(kParchmentGold));
        p.drawEllipse(circle);
        drawIcon(p, circle, QStringLiteral("add"), Qt::white, 26);
        p.setPen(QColor::fromRgba(kParchmentInk));
    } else {
        QLinearGradient gradient(r.topLeft(), r.bottomRight());
        gradient.setColorAt(0, QColor::fromRgba(kAddTileTop));
        gradient.setColorAt(1, QColor::fromRgba(kAddTileBottom));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(r, 28, 28);
        const QRectF circle(r.center().x() - 32, r.center().y() - 50, 64, 64);
        p.setBrush(Qt::white);
        p.drawEllipse(circle);
        drawIcon(p, circle, QStringLiteral("add"), QColor::fromRgba(kAddTileIcon), 34);
        p.setPen(QColor::fromRgba(kAddTileLabel));
    }
    // Set after both branches because drawIcon() leaves the icon font on the painter; for the same
    // reason each branch sets the label's pen as its last step.
    p.setFont(label);
    p.drawText(QRectF(r.left(), r.center().y() + 18, r.width(), 24), Qt::AlignCenter,
               QStringLiteral("New card"));
    p.restore();
}

} // namespace tavora::sets
