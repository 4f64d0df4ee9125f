/*
 * Shows one folder as a page: an app bar, its actions, files, subfolders and a grid of sets and
 * documents. init waits for the repository, subscribes to changes and calls sync, which copies
 * what belongs to the folder into members, picks the state and calls rebuild. Sort mode, kind tab,
 * published keys and width changes also end in rebuild, which replaces the widget tree. Clicks
 * lead to runAction, to optional callbacks or to coroutines that ask for a name, an icon or a
 * destination. After a wait a coroutine must test its QPointer, as the page may be gone.
 */
#include "folder_detail_page.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "add_shadow_tile.h"
#include "finder_move_dialog.h"
#include "folder_content_tile.h"
#include "folder_tile.h"
#include "icon_picker_dialog.h"
#include "library_look.h"
#include "library_rules.h"
#include "mirel_chat_fab.h"
#include "set_folder_tile.h"
#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/keyboard/palette_context.h"
#include "src/core/log.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/public_content.h"
#include "src/shared/models/attachment_kinds.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/wrap_grid.h"
#include "src/shell/adaptive_navigation.h"

namespace tavora::library {

namespace {

// Equal to the 20 that FolderContentTile::widthFor takes off for each gap; with a larger value
// here a row of tiles could become too wide for the page.
constexpr int kGap = 20;
// Lower bound for tile heights in both the subfolder grid and the item grid. An AddDocTile, which
// brings no height of its own, gets exactly this.
constexpr int kMinTileHeight = 212;

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    styleLibraryWidget(label, LibrarySheet::folderSectionTitle);
    return label;
}

// The "New mindmap" and "New note" tiles: a tinted box with the icon over the label.
class AddDocTile : public QWidget {
public:
    AddDocTile(QString icon, QString label, QColor color, std::function<void()> onTap,
               QWidget* parent)
        : QWidget(parent), m_icon(std::move(icon)), m_label(std::move(label)), m_color(color),
          m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("folderAddDocTile"));
        // The label is painted and not held by a child widget, so assistive tools can learn it
        // only from here.
        setAccessibleName(m_label);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color;
        fill.setAlphaF(0.05f);
        QColor border = m_color;
        border.setAlphaF(0.3f);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // Half a pixel in on each side, so that the border of 1 lies inside the widget and is not
        // cut at its edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
        p.setPen(m_color);
        p.setFont(iconFont(40));
        // Icon and label are placed from the middle: at a height of 212 the icon takes 66 to 110
        // and the label 120 to 140.
        const QRect iconRect(0, height() / 2 - 40, width(), 44);
        p.drawText(iconRect, Qt::AlignCenter, iconText(m_icon));
        // Starts as a copy of the icon font just used, so the family must be replaced or the label
        // would be set in the glyph font.
        QFont font = p.font();
        font.setFamily(QStringLiteral("Roboto"));
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.drawText(QRect(0, height() / 2 + 14, width(), 20), Qt::AlignCenter, m_label);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (m_onTap)
            m_onTap();
    }

private:
    QString m_icon;
    QString m_label;
    QColor m_color;
    std::function<void()> m_onTap;
};

} // namespace

// The first rebuild gives the page a body before init, which may suspend, has brought any data.
// init and reloadPublished do not wait for each other; either one rebuilds the page when its part
// arrives.
FolderDetailPage::FolderDetailPage(QString folderId, bool isDark, Services services,
                                   Actions actions, QWidget* parent)
    : QWidget(parent), m_folderId(std::move(folderId)), m_isDark(isDark), m_services(services),
      m_actions(std::move(actions)), m_root(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("folderDetailPage"));
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    rebuild();
    // A child of the page and not of m_content, so a rebuild does not delete it.
    auto* mirel = new MirelChatFab(m_isDark, this);
    connect(mirel, &QAbstractButton::clicked, this, [this] {
        // The chat is told its subject by a prefixed id: folder "f1" becomes "folder:f1".
        if (m_actions.openScreen)
            m_actions.openScreen(mirelChatRequest(QStringLiteral("folder:") + m_folderId));
    });
    detach(init(), QStringLiteral("FolderDetailPage._init"));
    reloadPublished();
}

FolderDetailPage::~FolderDetailPage()
{
    // registerIfVisible gave the palette this page as the key of its entry, which must not outlast
    // the page.
    m_services.palette.unregisterScreen(this);
}

// Runs at construction and again from Retry. A failure in any step is caught here and shown as the
// failed state, whose body holds the Retry button.
QCoro::Task<> FolderDetailPage::init()
{
    const QPointer<FolderDetailPage> self(this);
    try {
        co_await m_services.repository.ensureInitialized();
        // The page may be destroyed during the wait, so this test has to come before the first use
        // of a member.
        if (!self)
            co_return;
        // The flag keeps a Retry from subscribing a second time, after which each change would
        // sync and rebuild twice.
        if (!m_listening) {
            m_listening = true;
            connect(&m_services.repository, &FlashRepository::changed, this,
                    [this](const LibraryChange& change) {
                        // A change of sync state alone is passed over, since a sync builds the
                        // whole page anew.
                        if (!change.isSyncStateOnly())
                            sync();
                    });
            for (const LibraryItemKind& kind : m_services.kinds)
                if (kind.watch)
                    kind.watch(this, [this] { sync(); });
        }
        // Shows what is already held before the kinds are asked to load. The watchers are in place
        // by then, so a kind that reports its loaded items through them brings a further sync.
        sync();
        for (const LibraryItemKind& kind : m_services.kinds)
            if (kind.load)
                kind.load(m_folderId);
    } catch (const std::exception& error) {
        logLine(LogKind::Failure, QStringLiteral("FolderDetailPage._init failed: ") +
                                      QString::fromUtf8(error.what()));
        // The failure is logged even when the page is gone; the state can be changed only while it
        // exists.
        if (!self)
            co_return;
        m_state = State::failed;
        rebuild();
    }
}

// Takes a fresh snapshot of everything the page shows and does not try to apply a single change,
// so it can be called at any time and as often as needed.
void FolderDetailPage::sync()
{
    FlashRepository& repo = m_services.repository;
    m_folder = repo.getFolderById(m_folderId);
    m_sets.clear();
    // A set without a folder is compared as the empty id, so it does not match a folder that has
    // one.
    for (const auto& set : repo.sets())
        if (set->folderId.value_or(QString()) == m_folderId)
            m_sets << set->toSummary(SummaryPreviews::none);
    m_subfolders.clear();
    for (const auto& folder : repo.folders())
        if (folder->parentId.value_or(QString()) == m_folderId)
            m_subfolders << folder;
    m_kindItems.clear();
    // One list for each kind, in the order of m_services.kinds, because buildGrid and
    // makeEntryTile look lists up by kind index. Sets come from m_sets, but their kind still gets
    // an empty list to hold its place.
    for (const LibraryItemKind& kind : m_services.kinds)
        m_kindItems << (kind.kind == QLatin1String(kSetKind) ? QList<LibraryItem>{}
                                                             : kind.items(m_folderId));
    // When a later sync no longer finds the folder, an open page changes to the not-found text by
    // this line.
    m_state = m_folder ? State::ready : State::notFound;
    rebuild();
}

// The tab is put back, so that a return to the view by kind starts at the first kind.
void FolderDetailPage::setSortMode(FolderSortMode mode)
{
    m_sortMode = mode;
    m_kindTab = 0;
    rebuild();
}

// Brings any number into range: with 3 kinds 5 becomes 2 and -1 becomes 0. Without kinds the upper
// bound would be -1, below the lower one, which std::clamp does not allow; the inner max makes it
// 0.
void FolderDetailPage::setKindTab(int tab)
{
    m_kindTab = std::clamp(tab, 0, std::max(0, int(m_services.kinds.size()) - 1));
    rebuild();
}

QString FolderDetailPage::paletteTitle() const
{
    // Until sync has found the folder there is no name to give, and folderPaletteTitle has to cope
    // with nullopt.
    return folderPaletteTitle(m_folder ? std::optional(m_folder->name) : std::nullopt);
}

QList<PaletteCommand> FolderDetailPage::paletteCommands()
{
    QList<PaletteCommand> commands;
    const QPointer<FolderDetailPage> self(this);
    for (const FolderCommandSpec& spec :
         folderCommandSpecs(m_folder ? std::optional(m_folder->name) : std::nullopt, false)) {
        // The palette may keep a command longer than the page lives. The action therefore holds a
        // QPointer and does nothing once the page is gone.
        commands << PaletteCommand{.title = spec.title,
                                   .shortcutHint = QString(),
                                   .action =
                                       [self, action = spec.action] {
                                           if (self)
                                               self->runAction(action);
                                       },
                                   .icon = spec.icon,
                                   .primary = true,
                                   .keywords = spec.keywords,
                                   .children = std::nullopt};
    }
    return commands;
}

// Common end of the action buttons, the palette commands and the "New set" tile. The callbacks are
// optional, so each is tested first and a missing one leaves the action without effect.
void FolderDetailPage::runAction(FolderAction action)
{
    const LibraryCallbacks& cb = m_actions.library;
    switch (action) {
    case FolderAction::organize:
        openOrganizer();
        break;
    case FolderAction::publish:
        if (m_actions.publish)
            m_actions.publish(m_folderId);
        break;
    case FolderAction::publicLink:
        if (m_actions.showPublicLink)
            m_actions.showPublicLink(m_folderId);
        break;
    case FolderAction::newNote:
        createItem(QStringLiteral("note"));
        break;
    case FolderAction::newMindmap:
        createItem(QStringLiteral("mindmap"));
        break;
    case FolderAction::addSubfolder:
        // Creates nothing; the user gets a message instead.
        showMessage(m_services.texts->subFoldersNotSupported());
        break;
    case FolderAction::editFolder:
        if (cb.onEditFolder)
            cb.onEditFolder(m_folderId);
        break;
    case FolderAction::newSet:
        if (cb.onCreateSet)
            cb.onCreateSet(m_folderId);
        break;
    }
}

// Finds the nearest PageStack above the page and asks whether its top is this page or a widget
// that contains it. A stack without a top gives false; a page outside any stack counts as on top.
bool FolderDetailPage::isOnTop() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(w))
            return stack->top() && (stack->top() == this || stack->top()->isAncestorOf(this));
    return true;
}

// Called on show, when the top of the stack changes and on each rebuild. The early return matters
// for the last: a covered page still syncs and rebuilds, and would otherwise register while
// another page is in front.
void FolderDetailPage::registerIfVisible()
{
    if (!isOnTop())
        return;
    const QPointer<FolderDetailPage> self(this);
    // Title and commands go over as functions, so each call reads the folder as it is then, and
    // yields an empty answer after the page is gone.
    m_services.palette.registerScreen(
        this, [self] { return self ? self->paletteTitle() : QString(); },
        [self] { return self ? self->paletteCommands() : QList<PaletteCommand>{}; });
}

void FolderDetailPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(w)) {
            // Show events recur, and without UniqueConnection each one would add a connection.
            // That flag works with a member function, not with a lambda.
            connect(stack, &PageStack::topChanged, this, &FolderDetailPage::registerIfVisible,
                    Qt::UniqueConnection);
            // Stops at the nearest stack, the same one that isOnTop asks.
            break;
        }
    registerIfVisible();
}

void FolderDetailPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Tile widths and the narrow actions row follow the width.
    const int width = event ? this->width() : 0;
    // Bodies of the other states do not depend on the width. rebuild records the width it built
    // for, so a change of height alone costs nothing.
    if (m_state == State::ready && width != m_builtWidth)
        rebuild();
}

void FolderDetailPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(kLibraryPageBackground));
}

// A page without a SnackBarHost drops the message, so nothing important may depend on its being
// seen.
void FolderDetailPage::showMessage(const QString& text)
{
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(text);
}

bool FolderDetailPage::isPublished(const QString& kind, const QString& id) const
{
    // Compares whole keys, so loadPublishedKeys has to deliver them in the form that
    // publishedArtifactKey makes.
    return m_publishedKeys.contains(publishedArtifactKey(kind, id));
}

void FolderDetailPage::reloadPublished()
{
    if (!m_actions.loadPublishedKeys)
        return;
    // The lambda captures nothing and takes the page and the loader as parameters. Parameters are
    // copied into the coroutine's frame, whereas captures would vanish with the temporary lambda
    // while the coroutine is still waiting.
    detach(
        [](QPointer<FolderDetailPage> self,
           std::function<QCoro::Task<QSet<QString>>()> load) -> QCoro::Task<> {
            auto loading = load();
            QSet<QString> keys = co_await loading;
            // An unchanged set of keys ends here and spares a rebuild.
            if (!self || keys == self->m_publishedKeys)
                co_return;
            self->m_publishedKeys = std::move(keys);
            self->rebuild();
        }(this, m_actions.loadPublishedKeys),
        QStringLiteral("published items"));
}

// Builds the page anew for the current m_state and swaps it in. No widget is updated in place, so
// whatever must survive belongs in members such as m_sortMode and m_kindTab.
void FolderDetailPage::rebuild()
{
    registerIfVisible();
    // Deleted later and not at once, because rebuild can run inside the click handler of a button
    // in the old tree, such as a kind tab or Retry.
    if (m_content)
        m_content->deleteLater();
    // Both pointed into the old tree. buildReady sets them again, so in the other states they stay
    // null.
    m_grid = nullptr;
    m_actionsRow = nullptr;
    m_builtWidth = width();
    const QColor foreground = m_isDark ? Qt::white : QColor::fromRgba(kLibraryNavyInk);

    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // App bar.
    auto* bar = new QWidget(page);
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 8, 0);
    barRow->addWidget(new AdaptiveNavToggleButton(foreground, bar));
    barRow->addSpacing(4);
    auto* back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), bar);
    back->setObjectName(QStringLiteral("folderBack"));
    back->setColor(foreground);
    connect(back, &IconButton::clicked, this, [this] {
        if (m_actions.back)
            m_actions.back();
    });
    barRow->addWidget(back);
    m_title = new QLabel(
        m_state == State::ready && m_folder ? m_folder->name : QStringLiteral("Folder"), bar);
    m_title->setObjectName(QStringLiteral("folderTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    styleFolderTitle(m_title, foreground);
    // The label's own width is ignored, so a long name is cut within the bar and does not force
    // the page to be wider.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barRow->addWidget(m_title, 1);
    // As wide as the buttons on the left, so that the name stays centred.
    barRow->addSpacing(40);
    auto* tour = new IconButton(QStringLiteral("help_outline"), QStringLiteral("Folder tour"), bar);
    tour->setObjectName(QStringLiteral("folderTourButton"));
    tour->setColor(foreground);
    tour->setVisible(bool(m_actions.startFolderTour));
    connect(tour, &IconButton::clicked, this, [this] {
        if (m_actions.startFolderTour)
            m_actions.startFolderTour();
    });
    barRow->addWidget(tour);
    barRow->addSpacing(8);
    m_tourButton = tour;
    column->addWidget(bar);

    QWidget* body = nullptr;
    switch (m_state) {
    case State::loading: {
        auto* label = new QLabel(QStringLiteral("Loading…"), page);
        label->setAlignment(Qt::AlignCenter);
        body = label;
        break;
    }
    case State::failed: {
        body = new QWidget(page);
        auto* box = new QVBoxLayout(body);
        box->addStretch();
        auto* icon = new QLabel(iconText(u"error_outline"), body);
        icon->setFont(iconFont(48));
        styleLibraryWidget(icon, LibrarySheet::greyIcon);
        icon->setAlignment(Qt::AlignCenter);
        box->addWidget(icon);
        auto* text = new QLabel(QStringLiteral("Couldn't load this folder."), body);
        text->setAlignment(Qt::AlignCenter);
        box->addWidget(text);
        auto* retry = new QPushButton(QStringLiteral("Retry"), body);
        retry->setObjectName(QStringLiteral("folderRetry"));
        styleFolderPageButton(retry, false);
        connect(retry, &QPushButton::clicked, this, [this] {
            // The loading state is set and drawn before init starts. In the reverse order an init
            // that finished without suspending would have its result overwritten.
            m_state = State::loading;
            rebuild();
            detach(init(), QStringLiteral("FolderDetailPage._init"));
        });
        box->addWidget(retry, 0, Qt::AlignHCenter);
        box->addStretch();
        break;
    }
    case State::notFound: {
        auto* label = new QLabel(m_services.texts->folderNotFound(), page);
        label->setObjectName(QStringLiteral("folderNotFound"));
        label->setAlignment(Qt::AlignCenter);
        body = label;
        break;
    }
    case State::ready:
        body = buildReady();
        body->setParent(page);
        break;
    }
    // The bar lies inside the overlay so that its menu button finds the panel.
    auto* content = new QWidget;
    auto* contentCol = new QVBoxLayout(content);
    contentCol->setContentsMargins(0, 0, 0, 0);
    contentCol->setSpacing(0);
    // The bar went into the column above and is taken out before contentCol adopts it, so that a
    // single layout manages it.
    column->removeWidget(bar);
    contentCol->addWidget(bar);
    contentCol->addWidget(body, 1);
    auto* overlay = new AdaptiveNavigationOverlay(
        1, m_isDark,
        [self = QPointer<FolderDetailPage>(this)](int index) {
            if (self)
                navigateToTab(self, index);
        },
        content, page);
    column->addWidget(overlay, 1);
    m_root->addWidget(page);
    m_content = page;
    // Comes last, when m_content, m_title and m_tourButton, and in the ready state m_grid and
    // m_actionsRow, point to the new widgets, so a listener can read them.
    emit rebuilt();
}

// Stacks the sections from top to bottom. Files and subfolders are left out when there are none,
// and the tabs appear in the view by kind alone. The result has no parent yet; rebuild gives it
// one.
QWidget* FolderDetailPage::buildReady()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("folderScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    styleLibraryWidget(scroll, LibrarySheet::transparentScroll);
    auto* inner = new QWidget;
    styleLibraryWidget(inner, LibrarySheet::transparent);
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(24, 32, 24, 32);
    col->setSpacing(0);
    // Takes off the side margins of 24 each and another 16, and does not go below 200. While the
    // page has no width 1024 stands in: that leaves 960 and tiles of 306. The fraction of 306.67
    // is dropped, so 3 tiles and 2 gaps make 958 and still fit.
    const int available = std::max(200, (width() > 0 ? width() : 1024) - 48 - 16);
    const int tileWidth = int(FolderContentTile::widthFor(available));

    col->addWidget(buildActions(inner));
    // buildFiles reads m_folder without a test of its own and relies on this one.
    if (m_folder && !m_folder->files.isEmpty())
        col->addWidget(buildFiles(inner));
    if (!m_subfolders.isEmpty()) {
        col->addSpacing(24);
        col->addWidget(buildSubfolders(inner, tileWidth));
    }
    col->addSpacing(24);
    if (m_sortMode == FolderSortMode::kind)
        col->addWidget(buildKindTabs(inner));
    col->addSpacing(16);
    col->addWidget(buildGrid(inner, tileWidth));
    col->addSpacing(32);
    col->addStretch();
    scroll->setWidget(inner);
    return scroll;
}

// Narrowness is judged by the window's width, not by the page's. From that and the published state
// folderActionButtons settles which buttons appear; each click goes to runAction.
QWidget* FolderDetailPage::buildActions(QWidget* parent)
{
    auto* row = new WrapGrid(parent, 0, 12);
    row->setObjectName(QStringLiteral("folderActions"));
    for (const FolderActionButton& spec :
         folderActionButtons(isNarrowWidth(window() ? window()->width() : width()),
                             isPublished(QStringLiteral("folder"), m_folderId))) {
        auto* button = new QPushButton(
            iconText(spec.icon) + (spec.iconOnly ? QString() : QStringLiteral("  ") + spec.label),
            row);
        button->setObjectName(QStringLiteral("folderAction"));
        // A button with iconOnly shows a bare glyph, so the accessible name and the tooltip are
        // what carry its label.
        button->setAccessibleName(spec.label);
        button->setToolTip(spec.label);
        button->setCursor(Qt::PointingHandCursor);
        styleFolderPageButton(button, spec.filled);
        QFont font = button->font();
        // Icon and label share one text and so one font. Letters come from Roboto, and a glyph
        // that Roboto lacks is taken from the second family.
        font.setFamilies({QStringLiteral("Roboto"), QStringLiteral("Material Icons")});
        button->setFont(font);
        connect(button, &QPushButton::clicked, this,
                [this, action = spec.action] { runAction(action); });
        // Done after text, style and font are set, since all three decide the size.
        button->adjustSize();
        row->addTile(button);
    }
    m_actionsRow = row;
    return row;
}

QWidget* FolderDetailPage::buildFiles(QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* col = new QVBoxLayout(section);
    col->setContentsMargins(0, 24, 0, 0);
    col->addWidget(heading(QStringLiteral("Files"), section));
    col->addSpacing(12);
    auto* grid = new WrapGrid(section, 0, 12);
    for (const StoredFile& file : m_folder->files) {
        auto* card = new QWidget(grid);
        card->setFixedSize(260, 56);
        styleLibraryWidget(card, LibrarySheet::whiteCard);
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(12, 12, 12, 12);
        auto* icon = new QLabel(iconText(attachmentKind(file.type).fileIcon), card);
        icon->setFont(iconFont(22));
        styleLibraryWidget(icon, LibrarySheet::folderCardIcon);
        line->addWidget(icon);
        line->addSpacing(10);
        auto* name = new QLabel(file.name, card);
        name->setWordWrap(true);
        name->setMaximumHeight(36);
        line->addWidget(name, 1);
        auto* open = new IconButton(QStringLiteral("open_in_new"), QStringLiteral("Open"), card);
        // Copies, because the handler outlives the loop and a later sync may replace the folder
        // that owns this file.
        const QString path = file.path;
        const QString fileName = file.name;
        connect(open, &IconButton::clicked, this, [this, path, fileName] {
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
                showMessage(QStringLiteral("Could not open ") + fileName + u'.');
        });
        line->addWidget(open);
        grid->addTile(card);
    }
    col->addWidget(grid);
    return section;
}

// Each tile callback holds copies of the callbacks and the folder id, since the loop's locals are
// gone when a click comes. A missing library callback still leaves a tile action, one that does
// nothing; organize is empty from the start.
QWidget* FolderDetailPage::buildSubfolders(QWidget* parent, int tileWidth)
{
    auto* section = new QWidget(parent);
    auto* col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(heading(QStringLiteral("Subfolders"), section));
    col->addSpacing(12);
    auto* grid = new WrapGrid(section, 0, kGap);
    grid->setObjectName(QStringLiteral("folderSubfolders"));
    const LibraryCallbacks& cb = m_actions.library;
    for (const auto& folder : m_subfolders) {
        entities::FolderNode model{.name = folder->name,
                                   .subtitle = folder->subtitle,
                                   .setCount = int(folder->setIds.size()),
                                   .color = folder->color,
                                   .icon = std::nullopt};
        const QString id = folder->id;
        FolderTileActions actions{
            .open =
                [cb, id, this] {
                    if (cb.onOpenFolder)
                        cb.onOpenFolder(this, id);
                },
            .addSet =
                [cb, id] {
                    if (cb.onCreateSet)
                        cb.onCreateSet(id);
                },
            .organize = {},
            .editStyle =
                [cb, id] {
                    if (cb.onEditFolder)
                        cb.onEditFolder(id);
                },
            .move =
                [cb, id, this] {
                    if (cb.onMoveFolder)
                        cb.onMoveFolder(this, id);
                },
            .remove =
                [cb, id] {
                    if (cb.onDeleteFolder)
                        cb.onDeleteFolder(id);
                },
        };
        auto* tile = new FolderTile(id, model, TileLook::Glass, actions, grid);
        // The width comes from buildReady and is shared with the item grid, so both grids have
        // tiles of the same width.
        tile->setFixedSize(tileWidth, std::max(kMinTileHeight, FolderTile::kHeight));
        grid->addTile(tile);
    }
    col->addWidget(grid);
    return section;
}

// Tab i stands for kind i of m_services.kinds, the index that m_kindTab and setKindTab use too. A
// click rebuilds the page with this row in it, which is how the selected look moves to another
// tab.
QWidget* FolderDetailPage::buildKindTabs(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    const QList<LibraryItemKind>& tabs = m_services.kinds;
    for (int i = 0; i < tabs.size(); ++i) {
        auto* tab =
            new QPushButton(iconText(tabs[i].icon) + QStringLiteral("  ") + tabs[i].tabTitle, row);
        tab->setObjectName(QStringLiteral("folderKindTab"));
        tab->setAccessibleName(tabs[i].tabTitle);
        const bool selected = i == m_kindTab;
        styleFolderKindTab(tab, selected);
        connect(tab, &QPushButton::clicked, this, [this, i] { setKindTab(i); });
        line->addWidget(tab);
    }
    line->addStretch();
    return row;
}

// Gathers the items by kind, lets folderGridEntries arrange them by sort mode and tab, then makes
// a tile for each entry. The position in itemsByKind is the kind index, so a kind without items
// still adds its empty list.
QWidget* FolderDetailPage::buildGrid(QWidget* parent, int tileWidth)
{
    QList<QList<FolderItem>> itemsByKind;
    for (int kind = 0; kind < int(m_services.kinds.size()); ++kind) {
        QList<FolderItem> items;
        if (kind == setKindIndex()) {
            for (const SetSummary& summary : m_sets) {
                // The date is read from the stored set. When the set or its date is missing, a
                // default Timestamp takes its place in the sorting data.
                const auto set = m_services.repository.getSetById(summary.id.value_or(QString()));
                items << FolderItem{kind, summary.id.value_or(QString()), summary.name,
                                    set && set->updatedAt ? *set->updatedAt : Timestamp()};
            }
        } else {
            for (const LibraryItem& item : m_kindItems.value(kind))
                items << FolderItem{kind, item.id, item.name, item.updatedAt};
        }
        itemsByKind << items;
    }
    m_entries = folderGridEntries(itemsByKind, m_sortMode, m_kindTab);
    // In this case m_grid points to a label and not to a WrapGrid.
    if (m_entries.isEmpty()) {
        auto* empty = new QLabel(QString::fromLatin1(kNothingHereYet), parent);
        empty->setObjectName(QStringLiteral("folderNothingHere"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, 48, 0, 48);
        styleLibraryWidget(empty, LibrarySheet::folderEmpty);
        m_grid = empty;
        return empty;
    }
    auto* grid = new WrapGrid(parent, 0, kGap);
    grid->setObjectName(QStringLiteral("folderItemGrid"));
    for (const FolderGridEntry& entry : m_entries) {
        QWidget* tile = makeEntryTile(entry, grid);
        // A content tile's tinted sheet peeks out 7 below its card.
        const int height = qobject_cast<SetFolderTile*>(tile)       ? SetFolderTile::kHeight
                           : qobject_cast<FolderContentTile*>(tile) ? FolderContentTile::kHeight + 7
                                                                    : kMinTileHeight;
        // A document tile gets 219 and an AddDocTile 212; a set tile has its own height, but no
        // less than 212.
        tile->setFixedSize(tileWidth, std::max(height, kMinTileHeight));
        grid->addTile(tile);
    }
    m_grid = grid;
    return grid;
}

// Three cases: a tile that adds something, a document, a set. An entry's item carries just kind,
// id, name and date, too little for a tile, so the full data is looked up again by id.
QWidget* FolderDetailPage::makeEntryTile(const FolderGridEntry& entry, QWidget* parent)
{
    const LibraryCallbacks& cb = m_actions.library;
    if (entry.isAddTile) {
        if (entry.kind == setKindIndex())
            return new AddShadowTile(
                QStringLiteral("New set"), TileLook::Glass,
                [this] { runAction(FolderAction::newSet); }, parent);
        const LibraryItemKind& kind = m_services.kinds.at(entry.kind);
        return new AddDocTile(
            kind.addIcon, kind.addLabel, QColor::fromRgba(kind.addColor),
            [this, id = kind.kind] { createItem(id); }, parent);
    }
    if (entry.kind != setKindIndex()) {
        for (const LibraryItem& item : m_kindItems.value(entry.kind))
            if (item.id == entry.item.id)
                return makeDocumentTile(entry.kind, item, parent);
    }
    // The summary comes from m_sets, while the icon is read from the repository, where the set may
    // be missing; the tile then gets no icon.
    SetSummary summary;
    for (const SetSummary& s : m_sets)
        if (s.id.value_or(QString()) == entry.item.id)
            summary = s;
    const auto set = m_services.repository.getSetById(entry.item.id);
    const QString id = entry.item.id;
    SetTileActions actions{
        .open = cb.onOpenSet,
        .editStyle = cb.onEditSet,
        .move =
            [this](const QString& setId) { detach(moveSet(setId), QStringLiteral("move set")); },
        .remove =
            [cb, id] {
                if (cb.onDeleteSet)
                    cb.onDeleteSet(id);
            },
    };
    return new SetFolderTile(summary, set ? set->iconAsset : std::nullopt, TileLook::Glass, actions,
                             m_services.calendar, false, parent);
}

// Gives -1 when the page is set up without sets. Kind indices start at 0, so a comparison with it
// fails and no entry is taken for a set.
int FolderDetailPage::setKindIndex() const
{
    for (int i = 0; i < int(m_services.kinds.size()); ++i)
        if (m_services.kinds[i].kind == QLatin1String(kSetKind))
            return i;
    return -1;
}

// Finds the kind by its name, so a kind that is not set up makes the action do nothing. The id
// handed to create is the folder's, not an item's.
void FolderDetailPage::createItem(const QString& kind)
{
    for (const LibraryItemKind& entry : m_services.kinds)
        if (entry.kind == kind)
            openRequest(entry.create, m_folderId);
}

// Builds the request only when there is a screen opener to take it. What id means depends on make:
// the folder for create, the item for the requests of a document tile.
void FolderDetailPage::openRequest(const std::function<ScreenRequest(const QString&)>& make,
                                   const QString& id)
{
    if (make && m_actions.openScreen)
        m_actions.openScreen(make(id));
}

// Turns the kind's functions into tile callbacks. Those that need a dialog go through this page's
// coroutines, the others open a screen or call the kind directly.
QWidget* FolderDetailPage::makeDocumentTile(int kindIndex, const LibraryItem& item, QWidget* parent)
{
    const LibraryItemKind& kind = m_services.kinds.at(kindIndex);
    const LibraryItemActions& does = kind.actions;
    const QPointer<FolderDetailPage> self(this);
    // Binds the page, the kind index and a copy of the item to a function, giving a callback
    // without arguments. The copy is needed because sync replaces m_kindItems, and the page is
    // tested because the callback may be kept after it is gone.
    const auto withItem = [self, kindIndex, item](auto run) {
        return [self, kindIndex, item, run] {
            if (self)
                run(*self, kindIndex, item);
        };
    };
    // Empty where the kind offers nothing, so that the tile leaves the row out.
    const auto request = [&](const std::function<ScreenRequest(const QString&)>& make) {
        return make ? withItem([make](FolderDetailPage& page, int, const LibraryItem& it) {
            page.openRequest(make, it.id);
        })
                    : std::function<void()>();
    };
    // Designated initializers must follow the order of the fields in FolderContentTileActions, or
    // the code does not compile.
    FolderContentTileActions actions{
        .onRename = withItem([](FolderDetailPage& page, int k, const LibraryItem& it) {
            detach(page.renameItem(k, it), QStringLiteral("rename item"));
        }),
        .onChangeIcon = withItem([](FolderDetailPage& page, int k, const LibraryItem& it) {
            detach(page.changeItemIcon(k, it), QStringLiteral("item icon"));
        }),
        .onExport = request(does.exportItem),
        .onTogglePublish = request(does.togglePublish),
        .onDelete = does.remove ? [remove = does.remove, id = item.id] { remove(id); }
                                : std::function<void()>(),
        .onMove = does.move ? withItem([](FolderDetailPage& page, int k, const LibraryItem& it) {
            detach(page.moveItem(k, it), QStringLiteral("move item"));
        })
                            : std::function<void()>(),
        .isPublished = isPublished(kind.kind, item.id),
        .isPublishing = false,
    };
    // Decided by itemWord, so every kind whose word is not "note" gets the look of a mind map.
    const FolderContentKind look = kind.itemWord == QLatin1String("note")
                                       ? FolderContentKind::note
                                       : FolderContentKind::mindmap;
    // A note's tile shows its preview instead of a date.
    std::optional<QString> subtitle;
    if (m_services.clock && look == FolderContentKind::mindmap)
        subtitle = relativeDate(item.updatedAt, m_services.clock->now());
    auto* tile = new FolderContentTile(look, item.name, subtitle, item.preview, item.icon,
                                       request(does.open), actions, parent);
    if (item.cover)
        tile->setCover(item.cover);
    return tile;
}

// An empty or blank name never reaches the item's owner.
QCoro::Task<> FolderDetailPage::renameItem(int kindIndex, LibraryItem item)
{
    // item is a parameter by value and kind below is a copy. Both live in the coroutine's frame
    // and stay valid when a sync replaces the page's lists during the prompt.
    const QPointer<FolderDetailPage> self(this);
    const LibraryItemKind kind = m_services.kinds.value(kindIndex);
    // allowEmpty lets an empty answer out of the prompt; the test after the wait drops it, and the
    // old name stays.
    PromptOptions options{.title = QStringLiteral("Rename ") + kind.itemWord,
                          .initialText = item.name,
                          .confirmLabel = m_services.texts->save(),
                          .allowEmpty = true};
    auto asking = prompt(this, std::move(options));
    const std::optional<QString> text = co_await asking;
    if (!self || !text || text->trimmed().isEmpty() || !kind.actions.rename)
        co_return;
    kind.actions.rename(item.id, text->trimmed());
}

QCoro::Task<> FolderDetailPage::changeItemIcon(int kindIndex, LibraryItem item)
{
    const QPointer<FolderDetailPage> self(this);
    const LibraryItemKind kind = m_services.kinds.value(kindIndex);
    auto picking = showIconPickerDialog(
        this, item.icon, QStringLiteral("Choose a ") + kind.itemWord + QStringLiteral(" icon"),
        m_actions.pickerIcons);
    const std::optional<IconPickResult> picked = co_await picking;
    // Cancelling gives no result and changes nothing. A cleared icon is a result of its own and
    // reaches setIcon as nullopt.
    if (!self || !picked || !kind.actions.setIcon)
        co_return;
    kind.actions.setIcon(item.id, picked->cleared ? std::nullopt : picked->value);
}

QCoro::Task<> FolderDetailPage::moveItem(int kindIndex, LibraryItem item)
{
    const QPointer<FolderDetailPage> self(this);
    const LibraryItemKind kind = m_services.kinds.value(kindIndex);
    auto choosing = showFinderMoveDialog(
        this, folderPageItemMoveEntries(m_services.home.folderEntities()),
        QStringLiteral("Move ") + kind.itemWord, QStringLiteral("Move"), m_folderId);
    const std::optional<QString> chosen = co_await choosing;
    // A document has to stay in some folder, so an empty id is turned down here, unlike in
    // moveSet. Choosing the present folder, which the dialog starts with, is no move either.
    if (!self || !chosen || chosen->isEmpty() || *chosen == m_folderId || !kind.actions.move)
        co_return;
    kind.actions.move(item.id, *chosen);
}

QCoro::Task<> FolderDetailPage::moveSet(QString setId)
{
    const QPointer<FolderDetailPage> self(this);
    // Looked up before the dialog, as the set's folder decides which entry is selected first. A
    // set without a folder asks for the entry with the empty id.
    const std::shared_ptr<FlashSet> set = m_services.home.getSetById(setId);
    if (!set) {
        showMessage(QStringLiteral("Set not found."));
        co_return;
    }
    const std::optional<QString> chosen = co_await showFinderMoveDialog(
        this, folderPageSetMoveEntries(m_services.home.folderEntities()),
        QStringLiteral("Move set"), QStringLiteral("Move"), set->folderId.value_or(QString()));
    if (!self || !chosen)
        co_return;
    // The empty id stands for no folder and becomes nullopt; any other id is passed on, even that
    // of the folder the set is already in.
    m_services.home.moveSetToFolder(setId, chosen->isEmpty() ? std::nullopt : chosen);
}

// Offers the sort modes in a sheet, one row each, with the current one marked. It returns as soon
// as the sheet is open; the choice arrives later through a row's click.
QWidget* FolderDetailPage::openOrganizer()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("folderOrganizeSheet"));
    styleLibraryWidget(panel, LibrarySheet::whitePanel);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(24, 12, 24, 32);
    auto* title = new QLabel(QStringLiteral("Organize"), panel);
    styleLibraryWidget(title, LibrarySheet::sortSheetTitle);
    col->addWidget(title);
    col->addSpacing(16);
    auto* sheet = new Sheet(this, panel);
    for (const SortModeEntry& entry : sortModeEntries()) {
        const bool current = entry.mode == m_sortMode;
        auto* row = new QPushButton(panel);
        row->setObjectName(QStringLiteral("folderOrganizeRow"));
        row->setAccessibleName(entry.title);
        // Icon, title, the indented subtitle on a second line and the check mark of the current
        // mode form one button text, which is why the accessible name is set apart as the title
        // alone.
        row->setText(iconText(entry.icon) + QStringLiteral("   ") + entry.title +
                     QStringLiteral("\n        ") + entry.subtitle +
                     (current ? QStringLiteral("   ") + iconText(u"check_circle") : QString()));
        styleSortOption(row, current);
        const QPointer<FolderDetailPage> self(this);
        // With the sheet as context the connection ends when the sheet does. The sheet is
        // dismissed first, then the new mode rebuilds the page if it still exists.
        connect(row, &QPushButton::clicked, sheet, [sheet, self, mode = entry.mode] {
            sheet->dismiss();
            if (self)
                self->setSortMode(mode);
        });
        col->addWidget(row);
    }
    // Measured after the rows are in, since they make up most of the height; taken earlier, the
    // hint would leave them out.
    panel->setMinimumHeight(panel->sizeHint().height());
    sheet->open();
    return sheet;
}

} // namespace tavora::library
