/*
 * Draws one card of a folder's grid by hand and runs its options menu. The constructor stores what
 * to show and the callbacks; paintEvent layers the tinted sheet, the white card, the cover and the
 * footer from them, and resizeEvent puts the options button into that same footer. A click on the
 * button starts openMenu, which turns the offered values into rows, waits for a choice and passes
 * its value to chooseMenuValue. Rows and values are matched by index, so menuLabels is built from
 * shownMenuValues. A menu action may remove the card, so no member may be used after one has run.
 */
#include "folder_content_tile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "library_look.h"
#include "src/core/async.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/menu.h"
#include "tile_painter.h"

namespace tavora::library {

namespace {

// Taken from the bottom of the 212 high card, which leaves 160 for the cover, or 154 for a note
// under its stripe of 6. resizeEvent and paintEvent both measure from it, so the button and the
// footer texts move together.
constexpr double kContentFooterHeight = 52;

QRgb accentOf(FolderContentKind kind)
{
    return kind == FolderContentKind::note ? kLibrarySky400 : kLibraryIndigo400;
}

} // namespace

// Counts how many columns of 300 fit, from one to four, then shares out what the gaps of 20 leave.
// For 960 that is 3 columns and (960 - 40) / 3 = 306.67; for 2000 the count stops at 4 and the
// share of 485 is cut to 360. A place of 280 or less is filled whole, so that a tile does not
// stick out of it.
double FolderContentTile::widthFor(double available)
{
    if (available <= 280)
        return available;
    const int columns = std::clamp(int(std::floor(available / 300)), 1, 4);
    const double width = columns > 1 ? (available - (columns - 1) * 20.0) / columns : available;
    return std::clamp(width, 280.0, 360.0);
}

// The options button is created only when actions are given; otherwise m_menuButton stays null,
// which resizeEvent has to check.
FolderContentTile::FolderContentTile(FolderContentKind kind, QString title,
                                     std::optional<QString> subtitle,
                                     std::optional<QString> preview, std::optional<QString> icon,
                                     std::function<void()> onTap,
                                     std::optional<FolderContentTileActions> actions,
                                     QWidget* parent)
    : QWidget(parent), m_kind(kind), m_title(std::move(title)), m_subtitle(std::move(subtitle)),
      m_preview(std::move(preview)), m_icon(std::move(icon)), m_onTap(std::move(onTap)),
      m_actions(std::move(actions))
{
    // The extra 7 is the strip of tinted sheet that paintEvent draws below the card; a lower
    // widget would cut it off.
    setMinimumHeight(kHeight + 7);
    setCursor(Qt::PointingHandCursor);
    if (m_actions) {
        m_menuButton = new IconButton(QStringLiteral("settings"), QStringLiteral("Options"), this);
        m_menuButton->setObjectName(QStringLiteral("contentTileOptions"));
        m_menuButton->setColor(QColor::fromRgba(kLibraryGrey400));
        m_menuButton->setGlyphSize(18);
        m_menuButton->setFixedSize(28, 28);
        // openMenu is a coroutine that goes on after the click handler has returned, so it is
        // detached under a name for its failures to be told apart.
        connect(m_menuButton, &QAbstractButton::clicked, this,
                [this] { detach(openMenu(), QStringLiteral("content tile menu")); });
    }
}

// Keeps the button 6 from the right edge and 212 - 52 + (50 - 28) / 2 = 171 from the top.
// paintEvent leaves the same room free beside the footer texts, so a change of size or margin
// belongs in both.
void FolderContentTile::resizeEvent(QResizeEvent*)
{
    if (m_menuButton)
        m_menuButton->move(width() - 6 - m_menuButton->width(),
                           int(kHeight - kContentFooterHeight +
                               (kContentFooterHeight - 2 - m_menuButton->height()) / 2));
}

// Trimming serves the test alone: a title with spaces around a word is shown as it is stored.
QString FolderContentTile::shownTitle() const
{
    return m_title.trimmed().isEmpty() ? QStringLiteral("Untitled") : m_title;
}

// A missing preview and one made of spaces both end in the placeholder. paintEvent repeats the
// test to pick the paler colour for it.
QString FolderContentTile::coverText() const
{
    const QString preview = m_preview ? m_preview->trimmed() : QString();
    return preview.isEmpty() ? QStringLiteral("Empty document") : preview;
}

// Label i belongs to value i of shownMenuValues, which is how openMenu gets from a chosen row back
// to its value.
QStringList FolderContentTile::menuLabels() const
{
    if (!m_actions)
        return {};
    // A change under way wins over the published state, so the row reads the same whether the item
    // is being published or withdrawn.
    const QString publish = m_actions->isPublishing  ? QStringLiteral("Publishing…")
                            : m_actions->isPublished ? QStringLiteral("Unpublish")
                                                     : QStringLiteral("Publish");
    QStringList labels;
    for (const QString& value : shownMenuValues())
        labels << (value == u"icon"      ? QStringLiteral("Change icon")
                   : value == u"rename"  ? QStringLiteral("Rename")
                   : value == u"move"    ? QStringLiteral("Move")
                   : value == u"export"  ? QStringLiteral("Export")
                   : value == u"publish" ? publish
                                         : QStringLiteral("Delete"));
    return labels;
}

// A row whose action the item's kind does not offer would do nothing: it is left out.
QStringList FolderContentTile::shownMenuValues() const
{
    if (!m_actions)
        return {};
    const FolderContentTileActions& a = *m_actions;
    QStringList values;
    for (const QString& value : menuValues()) {
        // The last branch takes whatever is not named above it, which holds while menuValues has
        // just these six. A seventh value needs its own branch here, in menuLabels, in
        // chooseMenuValue and among the glyphs of openMenu.
        const std::function<void()>& action = value == u"icon"      ? a.onChangeIcon
                                              : value == u"rename"  ? a.onRename
                                              : value == u"move"    ? a.onMove
                                              : value == u"export"  ? a.onExport
                                              : value == u"publish" ? a.onTogglePublish
                                                                    : a.onDelete;
        if (action)
            values << value;
    }
    return values;
}

// The order here is the order of the rows on screen, as shownMenuValues filters the list without
// sorting it.
QStringList FolderContentTile::menuValues()
{
    return {QStringLiteral("icon"),   QStringLiteral("rename"),  QStringLiteral("move"),
            QStringLiteral("export"), QStringLiteral("publish"), QStringLiteral("delete")};
}

// Finds the action by name and does not rely on the menu having filtered: an unknown value gives a
// null pointer, and that, an empty action and "publish" during a change all end without effect.
void FolderContentTile::chooseMenuValue(const QString& value)
{
    if (!m_actions)
        return;
    const FolderContentTileActions& a = *m_actions;
    const std::function<void()>* action = value == u"icon"      ? &a.onChangeIcon
                                          : value == u"rename"  ? &a.onRename
                                          : value == u"move"    ? &a.onMove
                                          : value == u"export"  ? &a.onExport
                                          : value == u"publish" ? &a.onTogglePublish
                                          : value == u"delete"  ? &a.onDelete
                                                                : nullptr;
    if (!action || !*action || (value == u"publish" && a.isPublishing))
        return;
    // The action may rebuild the grid and so remove this tile: run a copy.
    const std::function<void()> run = *action;
    // Has to stay the last step, since this tile and its m_actions may be gone once it returns.
    run();
}

// Opens the menu below the options button and suspends until it answers. Labels and values are
// taken before the wait, so the index that comes back fits the rows that were on screen.
QCoro::Task<> FolderContentTile::openMenu()
{
    if (!m_actions)
        co_return;
    // Turns null when the tile is destroyed while the menu is open; it is tested after the wait,
    // before a member is used.
    const QPointer<FolderContentTile> self(this);
    const QStringList labels = menuLabels();
    const QStringList values = shownMenuValues();
    const bool published = m_actions->isPublished;
    const auto glyph = [published](const QString& value) {
        return value == u"icon"      ? QStringLiteral("insert_emoticon")
               : value == u"rename"  ? QStringLiteral("edit")
               : value == u"move"    ? QStringLiteral("drive_file_move")
               : value == u"export"  ? QStringLiteral("share")
               : value == u"publish" ? (published ? QStringLiteral("public_off")
                                                  : QStringLiteral("public"))
                                     : QStringLiteral("delete_outline");
    };
    // A child of the window and not of the tile, so it is not destroyed along with a tile that
    // goes away meanwhile. That is why it is deleted by hand after the wait, before the test of
    // self can return.
    auto* menu = new PopupMenu(window());
    for (int i = 0; i < labels.size(); ++i)
        menu->addItem(MenuItem{.text = labels[i],
                               .iconName = glyph(values[i]),
                               .destructive = values[i] == u"delete",
                               .enabled = values[i] != u"publish" || !m_actions->isPublishing});
    auto choosing = menu->choose(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
    const std::optional<int> chosen = co_await choosing;
    menu->deleteLater();
    if (!self || !chosen || *chosen < 0 || *chosen >= values.size())
        co_return;
    chooseMenuValue(values[*chosen]);
}

void FolderContentTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_onTap)
        m_onTap();
}

// Has an effect only while the icon is blank, and then goes before the mind map glyph and the
// preview text. The function runs again on each repaint of the cover.
void FolderContentTile::setCover(std::function<void(QPainter&, const QRectF&)> cover)
{
    m_cover = std::move(cover);
    update();
}

void FolderContentTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRgb accent = accentOf(m_kind);
    const QRectF card(0, 0, width(), kHeight);
    // Reaches from 10 to 219 down the widget and is 7 narrower at each side. The card drawn next
    // covers everything above 212, so a strip of 7 stays visible.
    const QRectF back = card.adjusted(7, 10, -7, 7);
    QLinearGradient backFill(back.topLeft(), back.bottomRight());
    backFill.setColorAt(0, alpha(accent, 0.2));
    backFill.setColorAt(1, alpha(accent, 0.42));
    painter.setPen(Qt::NoPen);
    painter.setBrush(backFill);
    painter.drawRoundedRect(back, 24, 24);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 24, 24);
    // From here on painting is cut to the card's round corners, or the square stripe and cover
    // fills would show there. The sheet lies partly outside this clip and so has to be drawn
    // before it.
    QPainterPath clip;
    clip.addRoundedRect(card, 24, 24);
    painter.setClipPath(clip);
    double top = 0;
    if (m_kind == FolderContentKind::note) {
        QLinearGradient stripe(0, 0, width(), 0);
        stripe.setColorAt(0, QColor::fromRgba(kLibrarySky400));
        stripe.setColorAt(1, QColor::fromRgba(kLibraryIndigo400));
        painter.fillRect(QRectF(0, 0, width(), 6), stripe);
        top = 6;
    }
    const double footer = kContentFooterHeight;
    const QRectF cover(0, top, width(), kHeight - top - footer);
    const QString icon = m_icon ? m_icon->trimmed() : QString();
    // The first that applies wins: an icon that is not blank, a painted cover, the glyph of a mind
    // map, the text of a note.
    if (!icon.isEmpty()) {
        QLinearGradient fill(cover.topLeft(), cover.bottomRight());
        fill.setColorAt(0, alpha(accent, 0.10));
        fill.setColorAt(1, alpha(accent, 0.22));
        painter.fillRect(cover, fill);
        QRectF glyph(0, 0, 60, 60);
        glyph.moveCenter(cover.center());
        paintIconValue(painter, glyph, icon, QColor::fromRgba(accent), QStringLiteral("image"));
    } else if (m_cover) {
        // IntersectClip keeps the rounded clip in force as well. The restore lifts the limit to
        // the cover again, without which the footer would not be drawn.
        painter.save();
        painter.setClipRect(cover, Qt::IntersectClip);
        m_cover(painter, cover);
        painter.restore();
    } else if (m_kind == FolderContentKind::mindmap) {
        painter.fillRect(cover, QColor::fromRgba(kLibraryIndigo50));
        painter.setFont(iconFont(48));
        painter.setPen(QColor::fromRgba(accent));
        painter.drawText(cover, Qt::AlignCenter, iconText(u"account_tree"));
    } else {
        QFont text = font();
        text.setPixelSize(13);
        painter.setFont(text);
        painter.setPen(QColor::fromRgba(
            m_preview && !m_preview->trimmed().isEmpty() ? kLibraryGrey700 : kLibraryGrey400));
        paintElidedText(painter, cover.adjusted(18, 16, -18, -8), coverText(), 6);
    }
    const double footerTop = kHeight - footer;
    painter.setFont(iconFont(14));
    painter.setPen(QColor::fromRgba(accent));
    painter.drawText(QRectF(16, footerTop + 8, 14, 18), Qt::AlignCenter,
                     iconText(m_kind == FolderContentKind::note ? u"article" : u"account_tree"));
    QFont title = font();
    title.setPixelSize(12);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor::fromRgba(kLibraryNavyInk));
    // The texts start at 36. With a menu 38 stays free at the right: the button's margin of 6, its
    // 28 and a gap of 4; without one it is a margin of 16. A tile 306 wide gives 232 or 254.
    const double textWidth = width() - 36 - (m_actions ? 6 + 28 + 4 : 16);
    painter.drawText(QRectF(36, footerTop + 8, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(title).elidedText(shownTitle(), Qt::ElideRight, textWidth));
    if (m_subtitle && !m_subtitle->isEmpty()) {
        QFont sub = font();
        sub.setPixelSize(11);
        painter.setFont(sub);
        painter.setPen(QColor::fromRgba(kLibraryGrey400));
        painter.drawText(QRectF(36, footerTop + 28, textWidth, 16),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(sub).elidedText(*m_subtitle, Qt::ElideRight, textWidth));
    }
}

} // namespace tavora::library
