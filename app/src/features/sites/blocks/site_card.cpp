/*
 * Supplies the labels, button texts, icons and card surface that blocks and interactions are put
 * together from. The text helpers cap a string before it reaches a label. A SiteCard paints its
 * surface through paintSiteCard() and lays out its children in column(), and both leave the same
 * strip free at the bottom. The make functions pick look, padding and strip from the block
 * context, with siteSpacing() as the common scale.
 */
#include "site_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "src/shared/widgets/icon_font.h"

namespace tavora::sites {

QString siteCappedText(const QString& text)
{
    return text.size() > kMaxSiteTextLength ? text.left(kMaxSiteTextLength) : text;
}

QString siteButtonText(const QString& text, qsizetype maxLength)
{
    // The cut comes before the doubling of "&", so the limit counts characters as shown and no
    // "&&" pair is split. With 60, a text of 61 characters becomes its first 59 plus the ellipsis.
    QString shown = text.size() > maxLength ? text.left(maxLength - 1) + u'…' : text;
    return shown.replace(u'&', QStringLiteral("&&"));
}

QLabel* siteTextLabel(const QString& text, std::uint32_t color, QWidget* parent, int pixelSize,
                      QFont::Weight weight)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(siteCappedText(text));
    setSiteTextColor(label, color);
    if (pixelSize > 0 || weight != QFont::Normal) {
        QFont font = label->font();
        if (pixelSize > 0)
            font.setPixelSize(pixelSize);
        font.setWeight(weight);
        label->setFont(font);
    }
    return label;
}

QLabel* siteIconLabel(const QString& iconName, std::uint32_t color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("siteIcon"));
    label->setTextFormat(Qt::PlainText);
    label->setProperty("iconName", iconName);
    label->setFixedSize(size, size);
    const QIcon icon = makeIcon(iconName, QColor::fromRgba(color), size);
    // A missing glyph leaves the label blank but still `size` square, so the text beside it keeps
    // its place.
    if (!icon.isNull())
        label->setPixmap(icon.pixmap(size, size));
    return label;
}

SiteCard::SiteCard(const QString& kind, SiteCardLook look, int padding, int spaceBelow,
                   QWidget* parent)
    : QFrame(parent), m_look(std::move(look)), m_spaceBelow(std::max(0, spaceBelow))
{
    setObjectName(kind);
    // A card is as tall as what it holds; spare page height is not its to take.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_column = new QVBoxLayout(this);
    // The bottom margin includes the strip under the card: padding 18 and 12 below give 30, which
    // keeps children inside the painted part.
    m_column->setContentsMargins(padding, padding, padding, padding + m_spaceBelow);
    m_column->setSpacing(10);
}

void SiteCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Painting stops m_spaceBelow above the widget's bottom edge. This must match the bottom
    // margin set in the constructor, or the content would sit off-centre in the card.
    paintSiteCard(painter, QRectF(rect()).adjusted(0, 0, 0, -m_spaceBelow), m_look);
}

double siteSpacing(const SiteBlockContext& context)
{
    return context.config.safeSpacingScale();
}

SiteCard* makeSitePanel(const SiteBlockContext& context, const QString& kind, QWidget* parent,
                        std::optional<std::uint32_t> fill)
{
    // Only the strip below follows the scale, while the padding stays 16: at 1.25 the strip is 20.
    return new SiteCard(kind, siteBlockCardLook(context.theme, context.config.cardStyle, fill), 16,
                        int(std::lround(16 * siteSpacing(context))), parent);
}

SiteCard* makeSiteInteractionCard(const SiteBlockContext& context, const QString& kind,
                                  QWidget* parent, std::optional<SiteGradient> gradient,
                                  std::optional<int> padding)
{
    const double scale = siteSpacing(context);
    // A padding passed in is used as it is, so the caller has to scale it first; only the default
    // of 18 is scaled here.
    return new SiteCard(
        kind,
        siteInteractionCardLook(context.theme, context.config.cardStyle, std::nullopt, gradient),
        padding.value_or(int(std::lround(18 * scale))), int(std::lround(12 * scale)), parent);
}

SiteCard* makeSitePlaceholder(const SiteBlockContext& context, const QString& icon,
                              const QString& title, const QString& message, QWidget* parent)
{
    SiteCard* card = makeSitePanel(context, QStringLiteral("sitePlaceholder"), parent);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* badge = new QWidget(card);
    badge->setObjectName(QStringLiteral("sitePlaceholderBadge"));
    badge->setFixedSize(40, 40);
    styleSiteBox(badge, context.theme.outline, 12);
    // Margins of 8 on each side of the 40 wide badge leave exactly 24 for the icon.
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(8, 8, 8, 8);
    badgeRow->addWidget(siteIconLabel(icon, context.theme.accent, 24, badge));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(siteTextLabel(title, context.theme.text, card, 0, QFont::ExtraBold));
    texts->addWidget(siteTextLabel(message, context.theme.mutedText, card));
    row->addLayout(texts, 1);
    card->column()->addLayout(row);
    return card;
}

} // namespace tavora::sites
