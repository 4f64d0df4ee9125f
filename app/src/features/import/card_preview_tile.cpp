/*
 * Builds one preview tile for a generated card: a check box, the type and number, prompt, answer,
 * option chips and, if there is an address and a loader, a picture. Taps are passed on through the
 * toggle callback, and the owner answers with setSelected(), which updates the box and the frame.
 * The picture starts as a placeholder and is either replaced by showPicture() when its bytes
 * arrive or hidden when they can't be loaded or decoded.
 */
#include "card_preview_tile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "document_import_rules.h"
#include "import_look.h"
#include "src/features/cards/image_loader.h"
#include "src/shared/widgets/theme.h"

namespace tavora::import {

namespace {

QLabel* smallChip(const QString& text, const Theme& theme, bool bold, QWidget* parent)
{
    auto* chip = new QLabel(text, parent);
    importlook::styleSmallChip(chip, theme, bold);
    // Maximum keeps a chip from growing beyond its text when the row has space left.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

} // namespace

CardPreviewTile::CardPreviewTile(const GeneratedCard& card, int index, bool selected,
                                 std::optional<QString> imageUrl, cards::ImageLoader* images,
                                 std::function<void()> onToggle, QWidget* parent)
    : QFrame(parent), m_selected(selected), m_onToggle(std::move(onToggle)),
      m_check(new QCheckBox(this))
{
    setObjectName(QStringLiteral("cardPreviewTile"));
    setCursor(Qt::PointingHandCursor);
    const Theme& theme = Theme::of(parent ? parent : this);
    // Both colours must be set before setSelected(), which paints the frame with them. They are
    // kept so that later selection changes need no theme lookup.
    m_surface = theme.palette.surface;
    m_primary = theme.palette.primary;
    setSelected(selected);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    m_check->setAccessibleName(QStringLiteral("Select card %1").arg(index + 1));
    // Listens to clicked, which setChecked() does not emit. With toggled, a setSelected() from the
    // owner would call back into the owner.
    connect(m_check, &QCheckBox::clicked, this, [this] {
        if (m_onToggle)
            m_onToggle();
    });
    row->addWidget(m_check, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(smallChip(typeLabel(card), theme, true, this));
    head->addStretch(1);
    auto* number = new QLabel(QStringLiteral("#") + QString::number(index + 1), this);
    setTextTone(number, TextTone::Muted);
    head->addWidget(number);
    column->addLayout(head);

    auto* prompt = new QLabel(card.prompt, this);
    prompt->setObjectName(QStringLiteral("cardPreviewPrompt"));
    prompt->setWordWrap(true);
    prompt->setFont(theme.font(TextRole::Body, QFont::DemiBold));
    column->addWidget(prompt);
    auto* answer = new QLabel(card.answer, this);
    answer->setWordWrap(true);
    setTextTone(answer, TextTone::Muted);
    column->addWidget(answer);

    // The first option gets no chip, so options "DNA" and "RNA" show just "RNA". The size check
    // avoids an empty row when there is a single option.
    if (isMultipleChoice(card) && card.options->size() > 1) {
        auto* options = new QHBoxLayout;
        options->setSpacing(6);
        for (qsizetype i = 1; i < card.options->size(); ++i)
            options->addWidget(smallChip(card.options->at(i), theme, false, this));
        options->addStretch(1);
        column->addLayout(options);
    }

    if (imageUrl && images) {
        // Created and added before the fetch starts, because the callback uses m_picture without a
        // null check.
        m_picture = new QLabel(this);
        m_picture->setObjectName(QStringLiteral("cardPreviewPicture"));
        m_picture->setFixedHeight(kImageHeight);
        m_picture->setAlignment(Qt::AlignCenter);
        m_picture->setText(QStringLiteral("…"));
        importlook::style(m_picture, importlook::Sheet::previewPicture);
        column->addWidget(m_picture);
        images->fetch(QUrl(*imageUrl), this, [this](const QByteArray& bytes, bool ok) {
            if (ok)
                showPicture(bytes);
            else
                m_picture->hide();
        });
    }
    row->addLayout(column, 1);
}

void CardPreviewTile::setSelected(bool selected)
{
    m_selected = selected;
    m_check->setChecked(selected);
    importlook::stylePreviewTile(this, m_surface, m_primary, selected);
}

// Scales the image until it covers the box, then centres it and clips what sticks out. A 400 x 400
// image in a 200 x 100 box becomes 200 x 200 and is drawn at y = (100 - 200) / 2 = -50, losing 50
// pixels at the top and at the bottom.
void CardPreviewTile::showPicture(const QByteArray& bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        m_picture->hide();
        return;
    }
    // Cropped to fill the full width, with rounded corners.
    const QSize box(std::max(m_picture->width(), 200), kImageHeight);
    const QImage scaled =
        image.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap picture(box);
    // A new pixmap has undefined contents, and the corners outside the clip path are not painted
    // over.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(), box), 8, 8);
    painter.setClipPath(rounded);
    painter.drawImage(
        QPointF((box.width() - scaled.width()) / 2.0, (box.height() - scaled.height()) / 2.0),
        scaled);
    // Painting has to end before the pixmap is given to the label.
    painter.end();
    importlook::style(m_picture, importlook::Sheet::previewPictureLoaded);
    m_picture->setText(QString());
    m_picture->setPixmap(picture);
    m_picture->setScaledContents(true);
}

void CardPreviewTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the tile and released outside does not count as a tap. Without a
    // callback, or for other buttons, the event takes the normal route.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_onToggle) {
        m_onToggle();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace tavora::import
