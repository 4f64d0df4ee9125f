/*
 * Draws the chrome around notes and sets the look of the editor's widgets. The paint functions
 * work on the caller's painter and leave their pen, brush and antialiasing set; only the clips are
 * undone, so callers must set what they need next. The style functions use the palette where a
 * widget allows it and a style sheet where the window's own sheet would win over a palette.
 */
#include "notes_look.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace tavora::notes {

void paintSheet(QPainter& painter, const QRectF& sheet, QRgb background, bool compact)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = compact ? 10 : 18;
    // A 1-wide pen is centred on its outline. A sheet from 0 to 100 becomes 0.5 to 99.5, so the
    // line fills the pixels 0 to 1 and 99 to 100; without the inset it would blur over two pixels
    // and spill out of the sheet.
    const QRectF box = sheet.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgba(kSheetBorder), 1));
    painter.setBrush(QColor::fromRgba(background));
    painter.drawRoundedRect(box, radius, radius);
}

// Has no outline, so the box needs no half-pixel inset.
void paintChip(QPainter& painter, const QRectF& box, bool on)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(on ? kChipOnBackground : kChipOffBackground));
    painter.drawRoundedRect(box, 12, 12);
}

void paintTextFrame(QPainter& painter, const QRectF& box, const QColor& background,
                    const QColor& accent, const QColor& border, int borderWidth, double radius)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // An invalid QColor means "none". A border alone draws an unfilled outline, a background alone
    // a fill without a line, and with neither the box is skipped.
    if (background.isValid() || border.isValid()) {
        painter.setPen(border.isValid() ? QPen(border, borderWidth) : QPen(Qt::NoPen));
        painter.setBrush(background.isValid() ? QBrush(background) : QBrush(Qt::NoBrush));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    if (accent.isValid()) {
        // The accent is a plain strip 5 wide at the left edge; clipping it to the rounded box
        // keeps its square corners from sticking out. The clip has to be undone, or it would cut
        // off what the caller draws next.
        QPainterPath clip;
        clip.addRoundedRect(box, radius, radius);
        painter.save();
        painter.setClipPath(clip);
        painter.fillRect(QRectF(box.left(), box.top(), 5, box.height()), accent);
        painter.restore();
    }
}

void paintFreeCard(QPainter& painter, const QRectF& card, double dragBarHeight, bool selected)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath whole;
    whole.addRoundedRect(card, 8, 8);
    painter.setPen(QPen(QColor::fromRgba(selected ? kCardBorderSelected : kCardBorder), 1));
    painter.setBrush(QColor::fromRgba(kSheetColor));
    painter.drawPath(whole);
    // The bar comes after the body, whose fill would otherwise cover it, and is clipped so that
    // its top corners follow the card's.
    painter.save();
    painter.setClipPath(whole);
    painter.fillRect(QRectF(card.left(), card.top(), card.width(), dragBarHeight),
                     QColor::fromRgba(selected ? kDragBarSelected : kDragBar));
    painter.restore();
    // The grip in the middle of the bar.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kDragBarIcon));
    const double cx = card.center().x();
    const double cy = card.top() + dragBarHeight / 2;
    // Three columns of two dots, 5 apart both ways. A card from x 0 to 200 with its top at 0 and a
    // bar 20 high gets dots at x 95, 100 and 105, y 7.5 and 12.5.
    for (int i = -1; i <= 1; ++i) {
        painter.drawEllipse(QPointF(cx + i * 5, cy - 2.5), 1.3, 1.3);
        painter.drawEllipse(QPointF(cx + i * 5, cy + 2.5), 1.3, 1.3);
    }
}

void paintResizeBar(QPainter& painter, const QRectF& strip, bool selected)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(selected ? kCardBorderSelected : kResizeBar));
    // Fixed at 3 by 28 and centred, whatever the strip's size: a centre of (10, 50) gives x 8.5 to
    // 11.5 and y 36 to 64.
    const QRectF bar(strip.center().x() - 1.5, strip.center().y() - 14, 3, 28);
    painter.drawRoundedRect(bar, 2, 2);
}

void paintPlaceholderBox(QPainter& painter, const QRectF& box)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Dashed, which sets it apart from the solid border of a card in the same colour.
    painter.setPen(QPen(QColor::fromRgba(kCardBorder), 1, Qt::DashLine));
    painter.setBrush(QColor::fromRgba(kPlaceholderBox));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void styleTitleField(QLineEdit* field)
{
    // The alpha of 222 is the 0xDE of kTextInk written out by hand; a change to one does not reach
    // the other.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; "
                                        "padding: 0; color: rgba(0,0,0,222); }"));
}

void styleTextEditor(QAbstractScrollArea* editor)
{
    // Through the palette: a sheet of each block's own would be parsed and polished block by
    // block.
    QPalette p = editor->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    editor->setPalette(p);
    editor->setFrameShape(QFrame::NoFrame);
    // The viewport is a widget of its own with its own fill flag, so clearing the editor's
    // background alone is not enough.
    editor->viewport()->setAutoFillBackground(false);
}

void styleDeleteButton(QAbstractButton* button)
{
    // A white round button over the block's corner.
    QPalette p = button->palette();
    p.setColor(QPalette::Button, QColor::fromRgba(kSheetColor));
    button->setPalette(p);
    // An automatic fill would paint the button's whole rectangle and show corners behind the round
    // shape.
    button->setAutoFillBackground(false);
}

void styleEditorTopBar(QWidget* bar)
{
    // The selector below matches this name, which keeps the background and border off the bar's
    // child widgets. Both must change together.
    bar->setObjectName(QStringLiteral("notesEditorTopBar"));
    bar->setStyleSheet(QStringLiteral("#notesEditorTopBar { background: white; "
                                      "border-bottom: 1px solid #E5E7EB; }"));
}

void styleSavingMark(QLabel* mark, bool saving)
{
    // name() gives "#rrggbb" without alpha, which is enough for these two opaque colours:
    // 0xFF43A047 becomes "#43a047".
    mark->setStyleSheet(QStringLiteral("QLabel { color: %1; }")
                            .arg(QColor::fromRgba(saving ? kSavingMark : kSavedMark).name()));
}

void styleOnDark(QLabel* label)
{
    // The theme's label colour is dark; a style sheet beats the palette.
    label->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
}

void styleLabelInk(QLabel* label, QRgb ink)
{
    // Written out by channel because name() would drop the alpha. kTextInk, 0xDE000000, becomes
    // "rgba(0, 0, 0, 222)".
    label->setStyleSheet(QStringLiteral("QLabel { color: rgba(%1, %2, %3, %4); }")
                             .arg(qRed(ink))
                             .arg(qGreen(ink))
                             .arg(qBlue(ink))
                             .arg(qAlpha(ink)));
}

} // namespace tavora::notes
