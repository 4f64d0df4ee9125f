/*
 * Shows one set as a tile and turns taps on it into the callbacks of SetTileActions, which do the
 * real work. The constructor decides once which child buttons exist, resizeEvent places them and
 * paintFace draws the rest. The menu runs from openMenu through chooseMenuEntry and runMenuEntry
 * to a callback, with confirmDelete asking first for a deletion. The static functions take their
 * data as arguments, so the same rules serve a tile painted without a widget. A null m_toggle or
 * m_menuButton means the tile has no such button.
 */
#include "set_folder_tile.h"

#include <QMouseEvent>
#include <QPainter>

#include "calendar_sync_service.h"
#include "library_look.h"
#include "src/core/async.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/menu.h"
#include "src/shared/widgets/share_status_badge.h"
#include "src/shared/widgets/snack_bar.h"
#include "tile_painter.h"

namespace tavora::library {

namespace {

constexpr double kPadding = 22;
// Side of both buttons as the two rect functions reckon it; the constructor's fixed sizes must
// agree, because a widget's fixed size wins over the geometry given in resizeEvent.
constexpr int kButtonSide = 34;
const QString kMoveSet = QStringLiteral("Move set");
const QString kEditStyle = QStringLiteral("Edit style");
const QString kDeleteSet = QStringLiteral("Delete set");

} // namespace

SetFolderTile::SetFolderTile(SetSummary summary, std::optional<QString> iconAsset, TileLook look,
                             SetTileActions actions, CalendarSyncService* calendar,
                             bool previewOnly, QWidget* parent)
    : QWidget(parent), m_summary(std::move(summary)), m_iconAsset(std::move(iconAsset)),
      m_look(look), m_actions(std::move(actions)), m_calendar(calendar), m_previewOnly(previewOnly)
{
    setObjectName(QStringLiteral("setTile"));
    setMinimumHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    if (!m_previewOnly && m_calendar) {
        m_toggle = new IconButton(QStringLiteral("calendar_today"), QString(), this);
        m_toggle->setObjectName(QStringLiteral("setReminderToggle"));
        m_toggle->setFixedSize(34, 34);
        m_toggle->setGlyphSize(16);
        // No look is set here: that is left to updateToggle, connected below. The calendar may be
        // gone by the time of the click, since m_calendar is a QPointer that turns null, and a set
        // without an id has nothing to switch.
        connect(m_toggle, &QAbstractButton::clicked, this, [this] {
            if (m_calendar && !setId().isEmpty())
                m_calendar->toggleSetCalendar(setId());
        });
        connect(m_calendar, &CalendarSyncService::changed, this, &SetFolderTile::updateToggle);
        // The signal reports later changes only, so the first glyph, ink and tooltip are set by
        // hand.
        updateToggle();
    }
    if (!m_previewOnly && !isViewOnlyShare()) {
        m_menuButton =
            new IconButton(QStringLiteral("settings"), QStringLiteral("Set actions"), this);
        m_menuButton->setObjectName(QStringLiteral("setActions"));
        m_menuButton->setColor(accent());
        m_menuButton->setGlyphSize(18);
        m_menuButton->setFixedSize(34, 34);
        connect(m_menuButton, &QAbstractButton::clicked, this,
                [this] { detach(openMenu(), QStringLiteral("set menu")); });
    }
}

QString SetFolderTile::cardsText(int count)
{
    return QString::number(count) + QStringLiteral(" cards");
}

QString SetFolderTile::masteredText(int good, int count)
{
    return QStringLiteral("Mastered ") + QString::number(good) + u'/' + QString::number(count);
}

bool SetFolderTile::isViewOnlyShare() const
{
    return isViewOnlyShare(m_summary);
}

// The mode counts only for a shared set and is compared in lower case, so "View" and "VIEW" match
// as well; a shared set without a mode is not view-only and keeps its menu.
bool SetFolderTile::isViewOnlyShare(const SetSummary& summary)
{
    return summary.isShared && summary.sharedMode && summary.sharedMode->toLower() == u"view";
}

// Measured from the right edge. Outside Papyrus a 300 px wide tile gives x = 300 - 22 + 4 - 34 =
// 248 and y = 22 + 6 = 28, so the button reaches 4 px into the padding. Papyrus has a side margin
// of 16 and starts below the roller.
QRect SetFolderTile::menuButtonRect(const QSize& tile, TileLook look)
{
    const double top = look == TileLook::Papyrus ? kPapyrusRoller + 14 : kPadding;
    const double right = look == TileLook::Papyrus ? 16 : kPadding;
    const int x = int(tile.width() - right + 4) - kButtonSide;
    return {x, int(top + 6), kButtonSide, kButtonSide};
}

// Starts from the menu button's place and goes 38 px left, its side plus a gap of 4: at 300 px
// outside Papyrus, x = 248 - 38 = 210. Without a menu the place first shifts 34 right, giving 282
// - 38 = 244, so the toggle ends at 278, exactly on the 22 px padding.
QRect SetFolderTile::reminderToggleRect(const QSize& tile, TileLook look, bool withMenu)
{
    QRect toggle = menuButtonRect(tile, look);
    if (!withMenu)
        toggle.translate(kButtonSide, 0);
    return toggle.translated(-(kButtonSide + 4), 0);
}

SetFolderTile::ToggleLook SetFolderTile::reminderToggleLook(bool active, TileLook look,
                                                            std::uint32_t color)
{
    const bool papyrus = look == TileLook::Papyrus;
    const QColor ink = active ? QColor::fromRgba(papyrus ? kPapyrusGold : kReminderOnInk)
                              : (papyrus ? QColor::fromRgba(kPapyrusBrown)
                                         : alpha(tileAccent(look, color).rgba(), 0.5));
    return {.glyph = active ? QStringLiteral("event_available") : QStringLiteral("calendar_today"),
            .ink = ink,
            .toolTip = active ? QStringLiteral("Study reminder on — tap to remove")
                              : QStringLiteral("No reminder — tap to add")};
}

QList<ShareBadgeChip> SetFolderTile::shareBadge() const
{
    return shareBadgeFor(m_summary);
}

// An empty list means no badge, which paintFace also uses to decide on the badge row. The mode is
// handed on only for a received set or copy; a set that is only shared out or public gives its
// badge without one.
QList<ShareBadgeChip> SetFolderTile::shareBadgeFor(const SetSummary& summary)
{
    const bool received = summary.isShared || summary.isReceivedCopy;
    if (!received && !summary.isActiveSharer && !summary.isPublic)
        return {};
    return shareBadgeChips(summary.isActiveSharer, received ? summary.sharedMode : std::nullopt,
                           summary.isPublic);
}

QColor SetFolderTile::accent() const
{
    return tileAccent(m_look, m_summary.color);
}

void SetFolderTile::updateToggle()
{
    if (!m_toggle || !m_calendar)
        return;
    const bool active = m_calendar->isSetActive(setId());
    const ToggleLook look = reminderToggleLook(active, m_look, m_summary.color);
    m_toggle->setIconName(look.glyph);
    m_toggle->setColor(look.ink);
    m_toggle->setToolTip(look.toolTip);
    m_toggle->setProperty("active", active);
}

QStringList SetFolderTile::menuLabels() const
{
    return menuLabels(bool(m_actions.move));
}

// The order is the order on screen, and openMenu maps the chosen row back through the same list,
// so menuItems must keep it too. Without a move callback the list has two entries, and row 0 is
// "Edit style" instead of "Move set".
QStringList SetFolderTile::menuLabels(bool canMove)
{
    QStringList labels;
    if (canMove)
        labels << kMoveSet;
    labels << kEditStyle << kDeleteSet;
    return labels;
}

QList<MenuItem> SetFolderTile::menuItems(const QStringList& labels)
{
    QList<MenuItem> items;
    for (const QString& label : labels) {
        const QString glyph = label == kMoveSet     ? QStringLiteral("open_with")
                              : label == kEditStyle ? QStringLiteral("palette")
                                                    : QStringLiteral("delete");
        items << MenuItem{.text = label, .iconName = glyph, .destructive = label == kDeleteSet};
    }
    return items;
}

void SetFolderTile::chooseMenuEntry(const QString& label)
{
    runMenuEntry(label, m_summary, m_actions, this);
}

// A label whose callback is empty does nothing, and so does an unknown one. A set without an id
// passes an empty string to move and editStyle. Deleting goes through confirmDelete, detached, so
// this does not wait for the user's answer.
void SetFolderTile::runMenuEntry(const QString& label, const SetSummary& summary,
                                 const SetTileActions& actions, QWidget* anchor)
{
    const QString id = summary.id.value_or(QString());
    if (label == kMoveSet && actions.move)
        actions.move(id);
    else if (label == kEditStyle && actions.editStyle)
        actions.editStyle(id);
    else if (label == kDeleteSet && actions.remove)
        detach(confirmDelete(anchor, summary, actions.remove), QStringLiteral("delete set"));
}

QCoro::Task<> SetFolderTile::openMenu()
{
    // The tile may be destroyed while the menu is open; this pointer then turns null and the code
    // after the wait touches no member.
    const QPointer<SetFolderTile> self(this);
    auto* menu = new PopupMenu(window());
    const QStringList labels = menuLabels();
    for (const MenuItem& item : menuItems(labels))
        menu->addItem(item);
    auto choosing = menu->choose(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
    const std::optional<int> chosen = co_await choosing;
    menu->deleteLater();
    if (!self || !chosen || *chosen < 0 || *chosen >= labels.size())
        co_return;
    chooseMenuEntry(labels[*chosen]);
}

QCoro::Task<> SetFolderTile::confirmDelete()
{
    return confirmDelete(this, m_summary, m_actions.remove);
}

// The summary and the callback are taken by value: the coroutine keeps its own copies, so remove
// can still run if the tile goes away during the question. The anchor is used only before the
// wait, and must stay so.
QCoro::Task<> SetFolderTile::confirmDelete(QWidget* anchor, SetSummary summary,
                                           std::function<void()> remove)
{
    const bool received = summary.isShared;
    ConfirmOptions options{
        .title = quotedQuestion(received ? QStringLiteral("Remove") : QStringLiteral("Delete"),
                                summary.name),
        .message = received ? QStringLiteral("This will remove it from your library. You can "
                                             "re-add it from Shared with me.")
                            : QStringLiteral("This will permanently delete the set and all its "
                                             "cards."),
        .confirmLabel = received ? QStringLiteral("Remove") : l10n(anchor)->delete_(),
        .destructive = true,
    };
    auto asking = confirm(anchor->window(), options);
    if (co_await asking && remove)
        remove();
}

// A preview ignores the tap silently. A set with an id never reaches the message, even when no
// open callback is given; only a set without an id shows it, and only if a snack bar host is
// found.
void SetFolderTile::openSet()
{
    if (m_previewOnly)
        return;
    if (!setId().isEmpty()) {
        if (m_actions.open)
            m_actions.open(setId());
        return;
    }
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(QStringLiteral("Set preview only; no detail available."));
}

void SetFolderTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openSet();
}

void SetFolderTile::resizeEvent(QResizeEvent*)
{
    if (m_menuButton)
        m_menuButton->setGeometry(menuButtonRect(size(), m_look));
    if (m_toggle)
        m_toggle->setGeometry(reminderToggleRect(size(), m_look, m_menuButton != nullptr));
}

void SetFolderTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFace(painter, QRectF(rect()), font(), m_summary, m_iconAsset, m_look);
}

void SetFolderTile::paintFace(QPainter& painter, const QRectF& tile, const QFont& font,
                              const SetSummary& summary, const std::optional<QString>& iconAsset,
                              TileLook look)
{
    // The last 10 px stay free for the shadow: a 236 px tile has a face of 226 px, and with
    // padding the content ends at 204 outside Papyrus.
    const QRectF full = tile.adjusted(0, 0, 0, -10);
    const QColor ink = tileAccent(look, summary.color);
    QRectF content;
    QColor titleInk, bodyInk, statusInk;
    QRectF badge;
    double chipRadius = 16;
    const bool papyrus = look == TileLook::Papyrus;
    switch (look) {
    case TileLook::Glass: {
        paintGlassLayer(painter, full,
                        GlassLayer{.frontTop = QColor(255, 255, 255, 242),
                                   .frontBottom = QColor(255, 255, 255, 199),
                                   .backTop = QColor::fromRgba(summary.color),
                                   .backBottom = alpha(summary.color, 0.7),
                                   .glow = QColor::fromRgba(summary.color)});
        content = full.adjusted(kPadding, kPadding, -kPadding, -kPadding);
        break;
    }
    case TileLook::Minimal:
        paintMinimalCard(painter, full);
        content = full.adjusted(kPadding, kPadding, -kPadding, -kPadding);
        chipRadius = 3;
        break;
    case TileLook::Papyrus:
        paintPapyrusFrame(painter, full);
        content = full.adjusted(16, kPapyrusRoller + 12, -16, -kPapyrusRoller - 10);
        chipRadius = 14;
        break;
    }
    titleInk = papyrus ? QColor::fromRgba(kPapyrusInk) : QColor::fromRgba(kTileTitleInk);
    bodyInk = papyrus ? QColor::fromRgba(kPapyrusBrown) : QColor::fromRgba(kTileBodyInk);
    statusInk = papyrus ? QColor::fromRgba(kPapyrusStatusInk) : QColor::fromRgba(kLibraryGrey500);
    const std::optional<QString> symbol = iconAsset ? iconAsset : std::optional(summary.emoji);
    if (papyrus) {
        badge = QRectF(content.topLeft(), QSizeF(46, 46));
        painter.setPen(QPen(alpha(kPapyrusGold, 0.45), 1));
        painter.setBrush(alpha(kPapyrusGold, 0.13));
        painter.drawEllipse(badge);
        paintIconValue(painter, badge.adjusted(12, 12, -12, -12), symbol, ink,
                       QStringLiteral("style"));
    } else {
        badge = QRectF(content.topLeft(), QSizeF(54, 54));
        QLinearGradient back(badge.topLeft(), badge.bottomRight());
        back.setColorAt(0, alpha(ink.rgba(), 0.25));
        back.setColorAt(1, alpha(ink.rgba(), 0.55));
        painter.setPen(Qt::NoPen);
        painter.setBrush(back);
        // The back plate is shifted, 8 px in at the top left but 6 px out at the bottom right, so
        // a 52 px square shows from behind the white 54 px badge drawn after it.
        painter.drawRoundedRect(badge.adjusted(8, 8, 6, 6), 18, 18);
        QLinearGradient front(badge.topLeft(), badge.topRight());
        front.setColorAt(0, Qt::white);
        front.setColorAt(1, QColor::fromRgba(kTileBadgeWhiteEnd));
        painter.setBrush(front);
        painter.setPen(QPen(QColor(255, 255, 255, 178), 1));
        painter.drawRoundedRect(badge, 18, 18);
        paintIconValue(painter, badge.adjusted(13, 13, -13, -13), symbol, ink,
                       QStringLiteral("style"));
    }
    double y = badge.bottom() + 10;
    QFont title = font;
    title.setPixelSize(papyrus ? 17 : 18);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(titleInk);
    const QFontMetricsF titleMetrics(title);
    // The title rect is two lines high in either case, but y moves on by the lines really needed,
    // so the context line sits close under a short name. A name wider than the content counts as
    // two lines however long it is, since the text is limited to two.
    const bool twoLines = titleMetrics.horizontalAdvance(summary.name) > content.width();
    paintElidedText(painter, QRectF(content.left(), y, content.width(), titleMetrics.height() * 2),
                    summary.name, 2);
    y += titleMetrics.lineSpacing() * (twoLines ? 2 : 1) + 2;
    QFont body = font;
    body.setPixelSize(papyrus ? 12 : 13);
    painter.setFont(body);
    painter.setPen(bodyInk);
    const QFontMetricsF bodyMetrics(body);
    const QString context =
        summary.context.isEmpty() ? QStringLiteral("Personal deck") : summary.context;
    paintElidedText(painter, QRectF(content.left(), y, content.width(), bodyMetrics.height()),
                    context, 1);
    QFont small = font;
    small.setPixelSize(11);
    const QFontMetricsF smallMetrics(small);
    const double statusTop = content.bottom() - smallMetrics.height();
    // The share state: pushed to the right of the counts, or on its own row on parchment.
    const QList<ShareBadgeChip> badgeChips = shareBadgeFor(summary);
    // On parchment the badge has a row of its own, a slot 24 high between the counts and the
    // status line; the chips are drawn to fit it.
    const bool badgeRow = papyrus && !badgeChips.isEmpty();
    constexpr double kPapyrusBadgeSlot = 24;
    const double badgeTop = statusTop - 2 - kPapyrusBadgeSlot;
    // The chips are reckoned 28 high. With statusTop at 190 they start at 190 - 8 - 28 = 154; with
    // a badge row, badgeTop is 190 - 2 - 24 = 164 and they move up to 164 - 2 - 28 = 134.
    const double chipTop = badgeRow ? badgeTop - 2 - 28 : statusTop - 8 - 28;
    const QColor chipFill = papyrus ? alpha(kPapyrusGold, 0.10) : alpha(ink.rgba(), 0.10);
    const QColor chipBorder = papyrus ? alpha(kPapyrusGold, 0.35) : QColor(255, 255, 255, 153);
    double x = content.left();
    x += paintChip(painter, QPointF(x, chipTop), QString(), cardsText(summary.cardCount), ink,
                   chipFill, chipBorder, chipRadius) +
         6;
    paintChip(painter, QPointF(x, chipTop), QString(),
              masteredText(summary.goodCount, summary.cardCount), ink, chipFill, chipBorder,
              chipRadius);
    if (badgeRow) {
        painter.save();
        // Moving before scaling keeps the offset in tile pixels, and the chips are then scaled to
        // the 24 px slot. The restore matters because the status line is still to be painted at
        // normal size.
        painter.translate(content.left(), badgeTop);
        painter.scale(kPapyrusBadgeSlot / ShareStatusBadge::kChipHeight,
                      kPapyrusBadgeSlot / ShareStatusBadge::kChipHeight);
        ShareStatusBadge::paint(painter, QPointF(0, 0), badgeChips);
        painter.restore();
    } else if (!badgeChips.isEmpty())
        ShareStatusBadge::paint(
            painter, QPointF(content.right() - ShareStatusBadge::widthOf(badgeChips), chipTop),
            badgeChips);
    painter.setFont(small);
    painter.setPen(statusInk);
    painter.drawText(QRectF(content.left(), statusTop, content.width(), smallMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, summary.statusText);
}

} // namespace tavora::library
