/*
 * Builds the card of one folder and runs its menu. Painting goes through the static paintFace,
 * which works only from its arguments, so a caller without a tile widget can draw the same face.
 * Taps call the actions given at construction, while the menu button starts a coroutine that waits
 * for a choice and passes its index to runMenuEntry. That index is the link between labels, glyphs
 * and actions, so the three must keep the same order. Deleting takes a second coroutine, which
 * asks for confirmation before it calls the remove action.
 */
#include "folder_tile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "library_look.h"
#include "src/core/async.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/menu.h"
#include "tile_painter.h"

namespace tavora::library {

namespace {

// Inset of the content from the card's edge in the glass and minimal looks; menuButtonRect uses it
// for the button too. Papyrus has its own insets.
constexpr double kPadding = 22;
// Must equal the fixed size the constructor gives the button, or the rectangle from menuButtonRect
// would differ from the button on screen.
constexpr int kFolderButtonSide = 34;

} // namespace

FolderTile::FolderTile(QString folderId, entities::FolderNode model, TileLook look,
                       FolderTileActions actions, QWidget* parent)
    : QWidget(parent), m_folderId(std::move(folderId)), m_model(std::move(model)), m_look(look),
      m_actions(std::move(actions)),
      m_menuButton(
          new IconButton(QStringLiteral("settings"), QStringLiteral("Folder actions"), this))
{
    setObjectName(QStringLiteral("folderTile"));
    setMinimumHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    m_menuButton->setObjectName(QStringLiteral("folderActions"));
    m_menuButton->setColor(tileAccent(m_look, m_model.color));
    m_menuButton->setGlyphSize(18);
    m_menuButton->setFixedSize(34, 34);
    // The tile is the connection's context object, so the lambda is dropped together with the
    // tile.
    connect(m_menuButton, &QAbstractButton::clicked, this,
            [this] { detach(openMenu(), QStringLiteral("folder menu")); });
}

// The position of a label is its meaning: runMenuEntry switches on it and menuItems pairs it with
// a glyph. Moving or inserting a label means changing both of them as well.
QStringList FolderTile::menuLabels()
{
    return {QStringLiteral("Add set to folder"), QStringLiteral("Organize folder"),
            QStringLiteral("Move folder"), QStringLiteral("Edit style"),
            QStringLiteral("Delete folder")};
}

QList<MenuItem> FolderTile::menuItems()
{
    const QStringList labels = menuLabels();
    // Runs parallel to the labels and is indexed by their range, so it needs at least as many
    // entries. Index 4, the delete entry, is the one marked destructive.
    const QStringList glyphs{QStringLiteral("add"), QStringLiteral("sort"),
                             QStringLiteral("open_with"), QStringLiteral("palette"),
                             QStringLiteral("delete")};
    QList<MenuItem> items;
    for (int i = 0; i < labels.size(); ++i)
        items << MenuItem{.text = labels[i], .iconName = glyphs[i], .destructive = i == 4};
    return items;
}

void FolderTile::chooseMenuEntry(int index)
{
    runMenuEntry(index, m_model.name, m_actions, this);
}

// Static, so that a menu opened without a FolderTile can use the same entries; FoldersView does
// so. An index outside 0 to 4 does nothing. The anchor matters for deleting only, where it decides
// which window the question belongs to.
void FolderTile::runMenuEntry(int index, const QString& name, const FolderTileActions& actions,
                              QWidget* anchor)
{
    // An action may be left unset, and calling an empty std::function would throw.
    const auto run = [](const std::function<void()>& action) {
        if (action)
            action();
    };
    switch (index) {
    case 0:
        run(actions.addSet);
        break;
    case 1:
        run(actions.organize);
        break;
    case 2:
        run(actions.move);
        break;
    case 3:
        run(actions.editStyle);
        break;
    case 4:
        // The name and the remove action go in by value, so the waiting question keeps its own
        // copies even if the caller's actions object is gone before the user answers.
        detach(confirmDelete(anchor, name, actions.remove), QStringLiteral("delete folder"));
        break;
    default:
        break;
    }
}

QCoro::Task<> FolderTile::openMenu()
{
    // The tile can be destroyed while the menu is open. The guard is taken before the wait because
    // afterwards the tile's members may no longer exist.
    const QPointer<FolderTile> self(this);
    auto* menu = new PopupMenu(window());
    for (const MenuItem& item : menuItems())
        menu->addItem(item);
    // The point is the button's lower left corner in screen coordinates, so the menu is placed
    // from just under the button.
    auto choosing = menu->choose(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
    const std::optional<int> chosen = co_await choosing;
    menu->deleteLater();
    // Must come before any use of a member. An empty choice means that no entry was picked.
    if (!self || !chosen)
        co_return;
    chooseMenuEntry(*chosen);
}

// Not a coroutine itself: it hands the tile's name and action to the static overload, which copies
// them, so the returned task does not read the tile's members later.
QCoro::Task<> FolderTile::confirmDelete()
{
    return confirmDelete(this, m_model.name, m_actions.remove);
}

QCoro::Task<> FolderTile::confirmDelete(QWidget* anchor, QString name, std::function<void()> remove)
{
    // The creator may rebuild the tile while the dialog is open: the action is a copy.
    auto asking =
        confirm(anchor->window(), ConfirmOptions{
                                      .title = quotedQuestion(QStringLiteral("Delete"), name),
                                      .message = QStringLiteral("The folder will be deleted. Sets "
                                                                "inside will be moved to your "
                                                                "library root."),
                                      .confirmLabel = QStringLiteral("Delete"),
                                      .destructive = true,
                                  });
    // The anchor is used only before this wait; after it the code touches nothing but its own
    // copies, so the anchor may be gone by then.
    const bool confirmed = co_await asking;
    if (confirmed && remove)
        remove();
}

void FolderTile::resizeEvent(QResizeEvent*)
{
    m_menuButton->setGeometry(menuButtonRect(size(), m_look));
}

// On a glass tile 300 px wide the left edge is 300 - 22 - 34 + 4 = 248 and the top is 22 + 6 = 28,
// which leaves 18 px to the right of the button. Being static, it also serves callers that have no
// tile widget.
QRect FolderTile::menuButtonRect(const QSize& tile, TileLook look)
{
    const double top = look == TileLook::Papyrus ? kPapyrusRoller + 14 : kPadding;
    const double right = look == TileLook::Papyrus ? 16 : kPadding;
    return {int(tile.width() - right - kFolderButtonSide + 4), int(top + 6), kFolderButtonSide,
            kFolderButtonSide};
}

// The position is checked at release, so a press that is dragged off the tile and let go outside
// does not open the folder.
void FolderTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_actions.open)
        m_actions.open();
}

void FolderTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFace(painter, QRectF(rect()), font(), m_model, m_look);
}

// The switch paints the look's card and badge and fills in the inks and sizes; the code after it
// lays out title, subtitle and chips for every look from those values. A new look has to set
// content, badge and all the colours, since these have no useful defaults.
void FolderTile::paintFace(QPainter& painter, const QRectF& tile, const QFont& font,
                           const entities::FolderNode& node, TileLook look)
{
    const QRectF full = tile.adjusted(0, 0, 0, -10);
    const QColor color = QColor::fromRgba(node.color);
    QRectF content;
    QColor titleInk, subtitleInk, chipInk, chipFill, chipBorder;
    // These four sizes are the glass look's values. The other looks override only those that
    // differ; minimal, for example, keeps the label size of 12.
    double chipRadius = 16;
    int glyphSize = 15;
    double labelSize = 12;
    double chipGap = 10;
    QRectF badge;
    switch (look) {
    case TileLook::Glass: {
        paintGlassLayer(painter, full,
                        GlassLayer{.frontTop = QColor(255, 255, 255, 242),
                                   .frontBottom = QColor(255, 255, 255, 199),
                                   .backTop = QColor::fromRgba(kFolderGlassBackTop),
                                   .backBottom = QColor::fromRgba(kFolderGlassBackBottom),
                                   .glow = color});
        content = full.adjusted(kPadding, kPadding, -kPadding, -kPadding);
        badge = QRectF(content.topLeft(), QSizeF(54, 54));
        // Two rounded squares: the back one shifted and tinted.
        painter.setPen(Qt::NoPen);
        QLinearGradient back(badge.topLeft(), badge.bottomRight());
        back.setColorAt(0, alpha(node.color, 0.35));
        back.setColorAt(1, alpha(kFolderBadgeBackEnd, 0.6));
        painter.setBrush(back);
        // Drawn first so that the front square covers it. The left and top edges move by 8 px and
        // the others by 6, so it is 52 px wide and shows 6 px past the front square at the right
        // and bottom.
        painter.drawRoundedRect(badge.adjusted(8, 8, 6, 6), 18, 18);
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.setPen(QPen(QColor(255, 255, 255, 140), 1));
        painter.drawRoundedRect(badge, 18, 18);
        paintIconValue(painter, badge.adjusted(14, 14, -14, -14), node.icon, color,
                       QStringLiteral("folder"));
        titleInk = QColor::fromRgba(kTileTitleInk);
        subtitleInk = QColor::fromRgba(kTileBodyInk);
        chipInk = color;
        chipFill = alpha(node.color, 0.12);
        chipBorder = QColor(255, 255, 255, 102);
        break;
    }
    case TileLook::Minimal: {
        paintMinimalCard(painter, full);
        content = full.adjusted(kPadding, kPadding, -kPadding, -kPadding);
        badge = QRectF(content.topLeft(), QSizeF(40, 40));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kMinimalBadgeFill));
        painter.drawRoundedRect(badge, 3, 3);
        // No icon is passed here, and the folder's colour is not used either, so all folders get
        // the same badge in this look.
        paintIconValue(painter, badge.adjusted(9, 9, -9, -9), std::nullopt,
                       QColor::fromRgba(kMinimalSecondary), QStringLiteral("folder"));
        titleInk = QColor::fromRgba(kMinimalText);
        subtitleInk = QColor::fromRgba(kMinimalSecondary);
        chipInk = QColor::fromRgba(kMinimalSecondary);
        chipFill = Qt::white;
        chipBorder = QColor::fromRgba(kMinimalBorder);
        chipRadius = 3;
        glyphSize = 14;
        chipGap = 8;
        break;
    }
    case TileLook::Papyrus: {
        paintPapyrusFrame(painter, full);
        // The top inset and the right inset are those menuButtonRect uses for papyrus; change them
        // together to keep the button in line with the content.
        content = full.adjusted(16, kPapyrusRoller + 14, -16, -kPapyrusRoller - 14);
        badge = QRectF(content.topLeft(), QSizeF(46, 46));
        painter.setPen(QPen(alpha(kPapyrusGold, 0.45), 1));
        painter.setBrush(alpha(kPapyrusGold, 0.13));
        painter.drawEllipse(badge);
        paintIconValue(painter, badge.adjusted(12, 12, -12, -12), node.icon,
                       QColor::fromRgba(kPapyrusGold), QStringLiteral("folder"));
        titleInk = QColor::fromRgba(kPapyrusInk);
        subtitleInk = QColor::fromRgba(kPapyrusBrown);
        chipInk = QColor::fromRgba(kPapyrusDeepGold);
        chipFill = alpha(kPapyrusGold, 0.10);
        chipBorder = alpha(kPapyrusGold, 0.35);
        chipRadius = 14;
        glyphSize = 13;
        labelSize = 11.5;
        chipGap = 6;
        break;
    }
    }
    double y = badge.bottom() + 10;
    QFont title = font;
    title.setPixelSize(look == TileLook::Papyrus ? 17 : 18);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, look == TileLook::Papyrus ? -0.3 : -0.2);
    painter.setFont(title);
    painter.setPen(titleInk);
    const QFontMetricsF titleMetrics(title);
    // Measured on the full name with the title font, before any eliding, to decide how many lines
    // the layout below must leave room for. A long name counts as two lines at most.
    const bool twoLines = titleMetrics.horizontalAdvance(node.name) > content.width();
    paintElidedText(painter, QRectF(content.left(), y, content.width(), titleMetrics.height() * 2),
                    node.name, 2);
    y += titleMetrics.lineSpacing() * (twoLines ? 2 : 1) + 2;
    // The papyrus look leaves an empty subtitle out; the others keep its line.
    if (look != TileLook::Papyrus || !node.subtitle.isEmpty()) {
        QFont body = font;
        body.setPixelSize(look == TileLook::Papyrus ? 12 : 13);
        painter.setFont(body);
        painter.setPen(subtitleInk);
        const QFontMetricsF bodyMetrics(body);
        paintElidedText(painter, QRectF(content.left(), y, content.width(), bodyMetrics.height()),
                        node.subtitle, 1);
        y += bodyMetrics.lineSpacing() + 6;
    }
    // The chips keep to the last 28 px of the content unless the text reaches further down. For a
    // glass tile 212 px high, the card ends at 202 and the content at 180, so the chips start at
    // 152, or at y if that is lower.
    const double chipTop = std::max(y, content.bottom() - 28);
    double x = content.left();
    const std::pair<QString, int> chips[] = {{QStringLiteral("style"), node.setCount},
                                             {QStringLiteral("account_tree"), node.mindmapCount},
                                             {QStringLiteral("description"), node.noteCount}};
    for (const auto& [glyph, count] : chips) {
        // paintChip returns how far to advance, so wider numbers push the later chips to the
        // right. A count of zero is drawn like any other.
        x += paintChip(painter, QPointF(x, chipTop), glyph, QString::number(count), chipInk,
                       chipFill, chipBorder, chipRadius, glyphSize, labelSize) +
             chipGap;
    }
}

} // namespace tavora::library
