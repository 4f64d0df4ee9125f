/*
 * Paints one deck tile and answers for its size and the place of its badge. paint() fetches the
 * entry from the model, moves the origin to the cell and hands over to paintTile(), which works in
 * tile coordinates from the top down: box, icon, title, subtitle, then a footer measured up from
 * the bottom edge. The badge comes last. The look's style selects box and colours, while the
 * narrow flag selects the measures.
 */
#include "deck_tile_delegate.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "deck_carousel_model.h"
#include "home_look.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/share_status_badge.h"
#include "src/shared/widgets/theme.h"

namespace tavora::home {

namespace {

constexpr int kDeckBadgeInset = 14;
constexpr qreal kDeckTileRadius = 24;

// A box with a one-pixel border, as a style sheet draws it.
void paintDeckBox(QPainter& painter, const QRectF& box, qreal radius, const QBrush& fill,
                  const QColor& border)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // The outline runs half a pixel inside the box so that a pen one pixel wide covers whole
    // pixels: on a box 250 wide it is centred at 0.5 and 249.5, filling the first and last
    // columns. The radius shrinks by the same half, 24 to 23.5, and may not go below zero.
    const qreal inner = std::max<qreal>(0, radius - 0.5);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), inner, inner);
}

} // namespace

DeckTileDelegate::DeckTileDelegate(const DashboardLook& look, bool narrow, bool showProgress,
                                   QObject* parent)
    : QStyledItemDelegate(parent), m_look(look), m_narrow(narrow), m_showProgress(showProgress)
{
}

QSize DeckTileDelegate::tileSize() const
{
    return m_narrow ? QSize(210, 180) : QSize(250, 210);
}

QRect DeckTileDelegate::badgeRect(const DeckInfo& deck, const QSize& tile)
{
    if (!deck.isActiveSharer && !deck.sharedMode)
        return {};
    const QList<ShareBadgeChip> chips =
        shareBadgeChips(deck.isActiveSharer, deck.sharedMode, false);
    if (chips.isEmpty())
        return {};
    // The width is rounded up so that a fractional chip width is not cut off.
    const QSize size(int(std::ceil(ShareStatusBadge::widthOf(chips))),
                     ShareStatusBadge::kChipHeight + 1);
    // Relative to the tile, with 14 pixels left free on the right and below: a badge 60 wide on a
    // tile 250 wide starts at 250 - 14 - 60 = 176.
    return QRect(QPoint(tile.width() - kDeckBadgeInset - size.width(),
                        tile.height() - kDeckBadgeInset - size.height()),
                 size);
}

QSize DeckTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The space between tiles is part of each cell except the last, so the row ends flush with its
    // last tile.
    const QSize tile = tileSize();
    const bool last = index.row() == index.model()->rowCount(index.parent()) - 1;
    return {tile.width() + (last ? 0 : gap()), tile.height()};
}

void DeckTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const DeckInfo deck = index.data(DeckCarouselModel::kDeckRole).value<DeckInfo>();
    // The colour a label takes from the theme's style sheet.
    const QColor text = Theme::of(option.widget).palette.text;
    // The view paints its items with one painter, and paintTile() leaves pen, brush, font and
    // render hint changed, so the state is saved around it.
    painter->save();
    painter->translate(option.rect.topLeft());
    paintTile(*painter, deck, option.font, text);
    painter->restore();
}

void DeckTileDelegate::paintTile(QPainter& painter, const DeckInfo& deck, const QFont& font,
                                 const QColor& text) const
{
    const QSize tile = tileSize();
    const QRectF box(QPointF(0, 0), QSizeF(tile));
    const bool flat = m_look.flat();
    // The flat style uses one dark colour for every deck; the others take the deck's own.
    const QColor accent = flat ? DashboardLook::flatText() : QColor::fromRgba(deck.color);
    painter.setRenderHint(QPainter::Antialiasing);

    switch (m_look.style()) {
    case DashboardStyle::glass: {
        QColor wash = accent;
        // This replaces the accent's own alpha, leaving a faint tint towards the bottom right
        // corner that is a little stronger on tiles with progress.
        wash.setAlphaF(m_showProgress ? 0.18f : 0.12f);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, homelook::deckTileFill());
        gradient.setColorAt(1, wash);
        paintDeckBox(painter, box, kDeckTileRadius, gradient, homelook::deckGlassEdge());
        break;
    }
    case DashboardStyle::warm:
        paintDeckBox(painter, box, kDeckTileRadius, homelook::deckTileFill(),
                     homelook::deckWarmEdge());
        break;
    case DashboardStyle::flat:
        paintDeckBox(painter, box, 3, homelook::deckTileFill(), homelook::deckFlatEdge());
        break;
    }

    // Inside the one-pixel border, as a styled frame lays out its contents.
    const int inset = (m_narrow ? 16 : 22) + 1;
    // A normal tile has an inset of 23, which leaves 204 by 164 for the contents; a narrow one has
    // 17, which leaves 176 by 146.
    const QRect content(inset, inset, tile.width() - 2 * inset, tile.height() - 2 * inset);
    // The next free line from the top. Each block moves it on by its own height and a gap: after a
    // normal icon it is 23 + 44 + 10 = 77.
    int y = content.top();

    // The icon on its tint.
    const int iconBox = m_narrow ? 38 : 44;
    const QRect iconRect(content.left(), y, iconBox, iconBox);
    QColor iconFill = accent;
    iconFill.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(flat ? homelook::deckFlatIconFill() : iconFill);
    const qreal iconRadius = flat ? 3 : 14;
    painter.drawRoundedRect(QRectF(iconRect), iconRadius, iconRadius);
    const int glyph = m_narrow ? 21 : 24;
    QRect glyphRect(0, 0, glyph, glyph);
    glyphRect.moveCenter(iconRect.center());
    makeIcon(deck.icon, flat ? homelook::deckFlatIcon() : accent, glyph).paint(&painter, glyphRect);
    y += iconBox + 10;

    // The title: up to two lines of the body font's height, centred when it runs longer.
    QFont titleFont = font;
    titleFont.setWeight(QFont::Bold);
    titleFont.setPixelSize(16);
    // The limit comes from the body font, not the title font: a line spacing of 17 allows 38
    // pixels. The title is measured wrapped to the content width, in a rectangle tall enough not
    // to limit it, and a shorter title takes just its own height, so the subtitle moves up.
    const int titleMax = QFontMetrics(font).lineSpacing() * 2 + 4;
    const int titleHeight =
        std::min(titleMax, QFontMetrics(titleFont)
                               .boundingRect(QRect(0, 0, content.width(), 2000),
                                             Qt::AlignLeft | Qt::TextWordWrap, deck.title)
                               .height());
    const QRect titleRect(content.left(), y, content.width(), titleHeight);
    // The clip cuts what exceeds the limit, and restoring drops it again; otherwise the subtitle
    // below would be clipped away.
    painter.save();
    painter.setClipRect(titleRect);
    painter.setFont(titleFont);
    painter.setPen(text);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, deck.title);
    painter.restore();
    y += titleHeight + 4;

    const QFontMetrics body(font);
    // One line high and not wrapped; a subtitle wider than the contents is cut at the edge.
    const QRect subtitleRect(content.left(), y, content.width(), body.height());
    painter.save();
    painter.setClipRect(subtitleRect);
    painter.setFont(font);
    painter.setPen(homelook::deckSubtitle());
    painter.drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter, deck.subtitle);
    painter.restore();

    // The footer sits on the bottom edge.
    if (m_showProgress) {
        QFont percentFont = font;
        percentFont.setWeight(QFont::Bold);
        const QFontMetrics percentMetrics(percentFont);
        // The fraction is dropped and the result kept within 0 to 100, so the filled part can
        // never outgrow the track.
        const int percent = std::clamp(int(deck.progress), 0, 100);
        const QString label = QStringLiteral("%1%").arg(percent);
        const int labelWidth = percentMetrics.boundingRect(label).width();
        const int footerHeight = std::max(8, percentMetrics.height());
        // QRect::bottom() and right() name the last pixel inside, hence the + 1: contents from 23
        // with a height of 164 end at 187, and a footer 16 high starts at 171.
        const int footerTop = content.bottom() + 1 - footerHeight;
        const QRect labelRect(content.right() + 1 - labelWidth, footerTop, labelWidth,
                              footerHeight);
        // The bar is 8 high, centred on the label's height, and stops 12 pixels before the label.
        // With a label 30 wide on a normal tile it runs from 23 to 185, so 162 wide, and 50
        // percent fills 81. A very wide label leaves a width of zero, not a negative one.
        const QRectF bar(content.left(), footerTop + (footerHeight - 8) / 2,
                         std::max(0, labelRect.left() - 12 - content.left()), 8);
        QColor track = accent;
        track.setAlphaF(0.16f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(track);
        painter.drawRoundedRect(bar, 4, 4);
        // At 0 percent just the track shows.
        if (percent > 0) {
            painter.setBrush(accent);
            painter.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(bar.width() * percent / 100, 8)),
                                    4, 4);
        }
        painter.setFont(percentFont);
        painter.setPen(accent);
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, label);
    } else {
        QFont continueFont = font;
        continueFont.setWeight(QFont::DemiBold);
        // Measured with the heavier font that draws it, so that the text fits its rectangle on the
        // bottom edge.
        const int height = QFontMetrics(continueFont).height();
        const QRect labelRect(content.left(), content.bottom() + 1 - height, content.width(),
                              height);
        painter.setFont(continueFont);
        painter.setPen(accent);
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Continue learning"));
    }

    // Painted last, so it lies over the footer where they meet. The carousel asks the same
    // function for the badge's place, so both agree.
    const QRect badge = badgeRect(deck, tile);
    if (!badge.isEmpty())
        ShareStatusBadge::paint(painter, badge.topLeft(),
                                shareBadgeChips(deck.isActiveSharer, deck.sharedMode, false));
}

} // namespace tavora::home
