/*
 * Shows a sheet of colour swatches and reports the picked one through callbacks. Each swatch
 * paints itself, and a click ends the sheet with the swatch's index in the textBoxSwatches() list.
 * The handler of the sheet's finished signal turns that index back into a swatch for onChosen, or
 * calls onDismissed when the result is no usable index.
 */
#include "text_box_sheet.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "notes_editor_look.h"

namespace tavora::notes {

TextBoxSwatchButton::TextBoxSwatchButton(EditorFormatting::TextBoxSwatch swatch, QWidget* parent)
    : QAbstractButton(parent), m_swatch(std::move(swatch))
{
    setObjectName(QStringLiteral("textBoxSwatch-") + m_swatch.name);
    setText(m_swatch.name);
    setFixedSize(84, 48);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TextBoxSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving the edges in by half a pixel puts the 1-pixel border on pixel centres, so it stays
    // sharp and inside the widget: 84 by 48 becomes 83 by 47.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    painter.fillPath(shape, QColor::fromRgba(m_swatch.fill));
    painter.setPen(QPen(QColor::fromRgba(kTextBoxSwatchBorder), 1));
    painter.drawPath(shape);
    // The accent edge, clipped to the rounded corners.
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(QRectF(0, 0, 5, height()), QColor::fromRgba(m_swatch.accent));
    painter.restore();
    QFont font = painter.font();
    font.setPointSizeF(12);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(kTextBoxSwatchText));
    // The first 5 pixels belong to the accent edge, so the name is centred in the remaining 79.
    painter.drawText(QRectF(5, 0, width() - 5, height()), Qt::AlignCenter, m_swatch.name);
}

DialogCard* openTextBoxSheet(QWidget* anchor,
                             std::function<void(const EditorFormatting::TextBoxSwatch&)> onChosen,
                             std::function<void()> onDismissed)
{
    auto* sheet = new DialogCard(anchor, QStringLiteral("Text box"), QString());
    sheet->setObjectName(QStringLiteral("textBoxSheet"));
    auto* handle = new QWidget(sheet->card());
    handle->setFixedSize(36, 4);
    // A plain QWidget fills itself with its palette's Window colour only when this is on; without
    // it the handle would not show.
    handle->setAutoFillBackground(true);
    QPalette p = handle->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(kSheetHandle));
    handle->setPalette(p);
    sheet->body()->insertWidget(0, handle, 0, Qt::AlignHCenter);

    auto* swatches = new QWidget(sheet->card());
    auto* grid = new QGridLayout(swatches);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    const auto& all = EditorFormatting::textBoxSwatches();
    constexpr int kPerRow = 3; // what fits across the sheet
    for (int i = 0; i < all.size(); ++i) {
        auto* button = new TextBoxSwatchButton(all[i], swatches);
        // Fills the grid row by row: index 4 goes to row 1, column 1.
        grid->addWidget(button, i / kPerRow, i % kPerRow);
        QObject::connect(button, &QAbstractButton::clicked, sheet, [sheet, i] { sheet->done(i); });
    }
    sheet->body()->addWidget(swatches, 0, Qt::AlignHCenter);
    QObject::connect(sheet, &ModalOverlay::finished, sheet,
                     [onChosen = std::move(onChosen),
                      onDismissed = std::move(onDismissed)](const QVariant& result) {
                         const auto& all = EditorFormatting::textBoxSwatches();
                         bool ok = false;
                         const int index = result.toInt(&ok);
                         // Index 0 is a real choice, so validity and range decide, not truth. A
                         // usable index without an onChosen calls nothing; it does not count as a
                         // dismissal.
                         if (result.isValid() && ok && index >= 0 && index < all.size()) {
                             if (onChosen)
                                 onChosen(all[index]);
                         } else if (onDismissed) {
                             onDismissed();
                         }
                     });
    sheet->open();
    return sheet;
}

} // namespace tavora::notes
