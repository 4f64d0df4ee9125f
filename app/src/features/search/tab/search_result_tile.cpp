/*
 * Paints a search result as a single button. Everything is drawn in paintEvent from the stored
 * SearchItem: a running y moves down past the badge, label, title and headline to the chips, while
 * the share mode is placed from the bottom right corner. Long texts are cut, then wrapped or
 * elided, before they are drawn. Hover and keyboard focus change only how the surface is painted.
 * The item is fixed at construction, so a changed result needs a new tile.
 */
#include "search_result_tile.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include "src/core/text.h"
#include "src/features/search/search_look.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::search {

namespace {

// Texts from outside are cut before they are laid out.
constexpr qsizetype kMaxTileText = 300;

// The limit is compared with the count of UTF-16 units. Longer text goes through graphemeLeft, so
// that a cut does not split a visible character.
QString cut(const QString& text)
{
    return text.size() > kMaxTileText ? graphemeLeft(text, kMaxTileText) : text;
}

// At most `lines` lines of `text` in `width`, the last ending in an ellipsis when cut.
QStringList wrapped(const QString& text, const QFont& font, qreal width, int lines)
{
    // QTextLayout finds the line breaks and the lines are copied out as strings, so the caller can
    // draw each one in its own rectangle.
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (out.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        out << text.mid(line.textStart(), line.textLength());
    }
    // One more line is asked for after the loop: if there is one, text was left over. It must be
    // asked before endLayout, which closes the layout to new lines.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    // The added "…" marks the cut even when the last line would fit by itself; elidedText then
    // shortens the line if the two together are too wide.
    if (more && !out.isEmpty())
        out.last() = QFontMetrics(font).elidedText(out.last() + QStringLiteral("…"),
                                                   Qt::ElideRight, int(width));
    return out;
}

// An empty result means the kind has no glyph of its own, as for a deck; paintEvent then takes the
// emoji or the "style" icon.
QString glyphOf(const SearchItem& item)
{
    const QString type = item.contentType.value_or(QString());
    if (type == QLatin1String("note"))
        return QStringLiteral("article");
    if (type == QLatin1String("mindmap"))
        return QStringLiteral("account_tree");
    if (item.isFolder)
        return QStringLiteral("folder");
    if (type == QLatin1String("room"))
        return QStringLiteral("travel_explore");
    return {};
}

QString modeGlyph(const QString& mode)
{
    if (mode == QLatin1String("collaborate"))
        return QStringLiteral("groups");
    if (mode == QLatin1String("view"))
        return QStringLiteral("visibility");
    if (mode == QLatin1String("share"))
        return QStringLiteral("share");
    if (mode == QLatin1String("publish"))
        return QStringLiteral("public");
    // Of the modes modeFromAsset can return, only "test" reaches this fallback.
    return QStringLiteral("quiz");
}

} // namespace

SearchResultTile::SearchResultTile(SearchItem item, QString backdropId, QWidget* parent)
    : QAbstractButton(parent), m_item(std::move(item)), m_backdropId(std::move(backdropId))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The item has been moved into m_item by now, so the name is read from the member and not from
    // the parameter.
    setAccessibleName(m_item.name);
    setText(m_item.name);
    setObjectName(QStringLiteral("searchResultTile"));
}

QSize SearchResultTile::sizeHint() const
{
    // The width is only a suggestion: the search page gives its tiles a fixed size.
    return {300, kHeight};
}

void SearchResultTile::enterEvent(QEnterEvent* event)
{
    // The flag is read by paintEvent, so each change of it needs an update() to become visible.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SearchResultTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SearchResultTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Inset by one pixel on each side. A tile of 300 by 212 gets an area from 1 to 299 across and
    // from 1 to 211 down, and 258 pixels of text width after the margins of 20.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Focus is painted like hover, so keyboard users see which tile would open.
    paintSearchTileSurface(painter, area, m_backdropId, m_hovered || hasFocus());
    const Theme& theme = Theme::of(this);
    const QColor accent = searchAccentColour();
    const qreal left = area.left() + 20;
    const qreal width = area.width() - 40;
    qreal y = area.top() + 18;

    // Glyph badge and gear.
    const qreal badgeSize = m_item.isFolder ? 48 : 54;
    const QRectF badge(left, y, badgeSize, badgeSize);
    paintSearchGlyphBadge(painter, badge);
    ensureIconFont();
    const QString glyph = glyphOf(m_item);
    // A kind's own glyph wins over an emoji: a note with an emoji still shows "article". The emoji
    // is drawn only when there is no glyph and the emoji is not empty.
    if (!glyph.isEmpty() || !m_item.emoji || m_item.emoji->isEmpty()) {
        painter.setFont(iconFont(28));
        painter.setPen(searchGlyphColour(m_item.contentType.value_or(QString())));
        painter.drawText(badge, Qt::AlignCenter,
                         iconText(glyph.isEmpty() ? QStringLiteral("style") : glyph));
    } else {
        QFont emojiFont = theme.font(TextRole::Headline);
        painter.setFont(emojiFont);
        painter.setPen(Qt::black);
        painter.drawText(badge, Qt::AlignCenter, cut(*m_item.emoji).left(16));
    }
    // The gear is only painted and has no click area of its own.
    const QRectF gear(area.right() - 20 - 30, y + 4, 30, 30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(gear);
    painter.setFont(iconFont(18));
    painter.setPen(accent);
    painter.drawText(gear, Qt::AlignCenter, iconText(QStringLiteral("settings")));
    y += badgeSize + 10;

    // Without a label no space is kept for it and the title moves up by 18.
    if (m_item.label) {
        QFont labelFont = theme.font(TextRole::Caption, QFont::DemiBold);
        painter.setFont(labelFont);
        painter.setPen(searchLabelColour());
        painter.drawText(QRectF(left, y, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         cut(*m_item.label));
        y += 18;
    }
    const QFont titleFont = theme.font(TextRole::Title, QFont::Black);
    painter.setFont(titleFont);
    painter.setPen(searchTitleColour());
    const qreal titleLine = QFontMetricsF(titleFont).height();
    // A title takes one or two lines, and y grows by the lines really used, so the headline
    // follows directly below.
    for (const QString& line : wrapped(cut(m_item.name), titleFont, width, 2)) {
        painter.drawText(QRectF(left, y, width, titleLine), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += titleLine;
    }
    const SubtitleParts parts = splitSubtitle(cut(m_item.subtitle));
    const QFont bodyFont = theme.font(TextRole::Body);
    painter.setFont(bodyFont);
    painter.setPen(searchSubtitleColour());
    const QFontMetricsF bodyMetrics(bodyFont);
    painter.drawText(QRectF(left, y + 2, width, bodyMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     bodyMetrics.elidedText(parts.headline, Qt::ElideRight, width));
    y += bodyMetrics.height() + 8;

    const QFont chipFont = theme.font(TextRole::Caption, QFont::DemiBold);
    const QFontMetricsF chipMetrics(chipFont);
    painter.setFont(chipFont);
    qreal x = left;
    for (const QString& chip : parts.chips) {
        // The text is elided to the width less the padding of 16, so even the longest chip fits
        // the row once its padding is added.
        const QString text = chipMetrics.elidedText(chip, Qt::ElideRight, width - 16);
        const qreal w = chipMetrics.horizontalAdvance(text) + 16;
        // The chips fill one row and the loop ends at the first that does not fit. The test on x
        // lets the row's first chip through, whatever its width.
        if (x + w > left + width && x > left)
            break;
        const QRectF pill(x, y, w, 22);
        // A long title or a label can push the row down. In a tile 212 high the pill must end by
        // 201, so it must start by 179; otherwise no chip is drawn.
        if (pill.bottom() > area.bottom() - 10)
            break;
        paintSearchMetaChip(painter, pill);
        painter.setPen(accent);
        painter.drawText(pill, Qt::AlignCenter, text);
        x += w + 6;
    }

    // The share mode's badge, bottom right.
    const auto mode = modeFromAsset(m_item.modeIcon);
    if (mode || m_item.isActiveSharer) {
        // The mode circle and the "Shared" pill are placed from the right edge leftward. When the
        // pill is drawn, right moves past it and a gap of 6, so the circle stands to its left;
        // without the pill the circle takes the corner.
        qreal right = area.right() - 20;
        const qreal bottom = area.bottom() - 16;
        if (m_item.isActiveSharer) {
            const QString shared = QStringLiteral("Shared");
            const qreal w = chipMetrics.horizontalAdvance(shared) + 16;
            const QRectF pill(right - w, bottom - 22, w, 22);
            paintSearchMetaChip(painter, pill);
            painter.setPen(accent);
            painter.setFont(chipFont);
            painter.drawText(pill, Qt::AlignCenter, shared);
            right -= w + 6;
        }
        if (mode) {
            const QRectF chip(right - 26, bottom - 26, 26, 26);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(chip);
            painter.setFont(iconFont(16));
            painter.setPen(accent);
            painter.drawText(chip, Qt::AlignCenter, iconText(modeGlyph(*mode)));
        }
    }
}

} // namespace tavora::search
