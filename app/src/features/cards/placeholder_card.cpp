/*
 * Builds a centred column of icon, title and message on a styled card with a soft drop shadow;
 * everything is set up once in the constructor.
 */
#include "placeholder_card.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QVBoxLayout>

#include "cards_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::cards {

PlaceholderCard::PlaceholderCard(const QString& icon, const QString& title, const QString& message,
                                 QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("placeholderCard"));
    styleCards(this, CardsStyle::placeholderCard);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    // Alpha 13 of 255 makes the shadow about 5% black; it falls 10 pixels down and not sideways.
    shadow->setColor(QColor(0, 0, 0, 13));
    shadow->setOffset(0, 10);
    shadow->setBlurRadius(20);
    setGraphicsEffect(shadow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    // With no default spacing, the 16 and 8 added below are the whole gaps between the three
    // labels.
    layout->setSpacing(0);
    auto* glyph = new QLabel(iconText(icon), this);
    glyph->setFont(iconFont(48));
    styleCards(glyph, CardsStyle::placeholderText);
    glyph->setAlignment(Qt::AlignCenter);
    layout->addWidget(glyph);
    layout->addSpacing(16);
    auto* heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setPixelSize(22);
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    layout->addSpacing(8);
    auto* body = new QLabel(message, this);
    // Only the message wraps; the title stays on one line, so a long title widens the card's
    // minimum width.
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    styleCards(body, CardsStyle::placeholderText);
    layout->addWidget(body);
}

} // namespace tavora::cards
