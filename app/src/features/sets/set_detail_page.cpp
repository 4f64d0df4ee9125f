/*
 * Shows one set with its cards and turns taps, keys, chips, menus and palette entries into actions
 * on it. sync() is the step from data to screen: it reads the set from the repository into m_set,
 * picks the visible view and redraws grid, top bar, chips and selection bar. init() waits for the
 * repository, then subscribes to its changes and starts a first run for a collaborate set. Actions
 * reachable from several places meet in runCommand(). The page's own coroutines check a QPointer
 * after waiting, before they touch the page again.
 */
#include "set_detail_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "card_grid_view.h"
#include "card_operations.h"
#include "card_selection.h"
#include "collaborate_sync.h"
#include "language_app_toggle.h"
#include "set_ai_menu.h"
#include "set_page_backdrop.h"
#include "sets_look.h"
#include "sets_screens.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/features/cards/cards_screens.h"
#include "src/features/import/import_screens.h"
#include "src/features/learn/learn_screens.h"
#include "src/features/library/mirel_chat_fab.h"
#include "src/features/library/set_commands.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/floating_blobs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/menu.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"
#include "src/shared/widgets/wrap_grid.h"
#include "src/shell/adaptive_navigation.h"

namespace tavora::sets {

namespace {

// Dark is judged by the background colour itself: a lightness under 0.5 counts as dark.
bool themeIsDark(const QWidget* widget)
{
    return Theme::of(widget).palette.background.lightnessF() < 0.5;
}

QPushButton* chipButton(const ChipSpec& spec, QWidget* parent)
{
    // The icon is part of the button's text, so the accessible name is set to the label alone.
    auto* chip = new QPushButton(iconText(spec.icon) + QStringLiteral("  ") + spec.label, parent);
    chip->setObjectName(QStringLiteral("setActionChip"));
    chip->setAccessibleName(spec.label);
    chip->setEnabled(spec.enabled);
    chip->setCursor(Qt::PointingHandCursor);
    styleSetChip(chip, spec.highlighted);
    return chip;
}

QPushButton* toolbarButton(const QString& icon, const QString& label, bool destructive,
                           bool enabled, QWidget* parent)
{
    auto* button = new QPushButton(iconText(icon) + QStringLiteral("  ") + label, parent);
    button->setObjectName(QStringLiteral("selectionToolbarButton"));
    button->setAccessibleName(label);
    button->setEnabled(enabled);
    styleSelectionToolbarButton(button, destructive);
    return button;
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here.
// CardOperations is built from m_services, m_selection and m_setId, so those have to be declared
// ahead of it. It also has to be given the members, as the parameters have been moved from.
SetDetailPage::SetDetailPage(QString setId, Services services, ScreenOpener openScreen,
                             std::function<void()> back, QWidget* parent)
    : QWidget(parent), m_setId(std::move(setId)), m_services(std::move(services)),
      m_openScreen(std::move(openScreen)), m_back(std::move(back)),
      m_selection(new CardSelection(this)),
      m_ops(new CardOperations(this, m_services.repository, m_services.sync, m_services.picker,
                               *m_selection, m_setId)),
      m_stack(new QStackedLayout(this)), m_loadingView(new QWidget(this))
{
    // Behind every state of the page, the top bar included.
    m_backdrop =
        new SetPageBackdrop(m_services.home.look(), themeIsDark(parent ? parent : this), this);
    m_backdrop->lower();
    // Built here, after every member has its initial value.
    m_notFoundView = buildNotFound();
    m_readyView = buildReady();
    setObjectName(QStringLiteral("setDetailPage"));
    setFocusPolicy(Qt::StrongFocus);
    // QStackedLayout shows the first widget it is given, so the loading view goes in first and
    // stays until sync() picks another.
    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_notFoundView);
    m_stack->addWidget(m_readyView);
    auto* mirel = new library::MirelChatFab(false, this);
    connect(mirel, &QAbstractButton::clicked, this,
            [this] { open(library::mirelChatRequest(QStringLiteral("deck:") + m_setId)); });
    // Imported cards of a collaborate set are pushed at once, and that run ends with sync(). Other
    // sets just need the redraw.
    connect(m_ops, &CardOperations::cardsImported, this, [this] {
        if (flags().collaborate)
            syncCollaborateChanges();
        else
            sync();
    });
    connect(m_ops, &CardOperations::cardsRemoved, this, [this] {
        if (flags().collaborate)
            syncCollaborateChanges();
    });
    // A selection change leaves the cards as they are, so the chips and the toolbar are redrawn
    // without reading the set again through sync().
    connect(m_selection, &CardSelection::changed, this, [this] {
        rebuildChrome();
        rebuildSelectionBar();
    });
    connect(&m_services.home, &HomeState::changed, this, [this](const HomeChange& change) {
        const bool design = change.has(HomeChange::backdrop);
        // Home changes reach the page for two reasons: a new backdrop, or a library change that
        // touches this set. Others return early, which saves rebuilding all chips and buttons for
        // nothing.
        if (!design &&
            !(change.has(HomeChange::library) && change.libraryChange.touchesSet(m_setId)))
            return;
        if (m_grid && design)
            m_grid->setStyle(tileStyleFor(backdropId()));
        rebuildChrome();
    });
    // Both start last because either may run into the views before the constructor returns, if
    // what it waits for is ready at once.
    detach(init(), QStringLiteral("SetDetailPage._init"));
    detach(loadTier(), QStringLiteral("AI tier"));
}

SetDetailPage::~SetDetailPage()
{
    // The palette was given this page as the key of its registration, so the entry has to go
    // before the page does.
    m_services.palette.unregisterScreen(this);
}

QCoro::Task<> SetDetailPage::init()
{
    const QPointer<SetDetailPage> self(this);
    co_await m_services.repository.ensureInitialized();
    if (!self)
        co_return;
    // The flag keeps a repeated init() from connecting twice. Connecting after the wait matters
    // too: an earlier change would call sync(), which ends the loading state and could show "Set
    // not found" before the library is read.
    if (!m_listening) {
        m_listening = true;
        // The page shows one set and the folders a set can move to.
        connect(&m_services.repository, &FlashRepository::changed, this,
                [this](const LibraryChange& change) {
                    // A change of the sync state alone leaves the cards untouched, so the refusal
                    // line is refreshed and the grid is not.
                    if (change.touchesSet(m_setId) || change.has(LibraryChange::folders))
                        sync();
                    else if (change.has(LibraryChange::syncState))
                        showSyncRefusal();
                });
    }
    // The first call leaves the loading state. It comes ahead of the lookup below, so a missing
    // set already shows its own view when the function returns.
    sync();
    logLine(LogKind::Info, QStringLiteral("SetDetailPage._init for setId=") + m_setId);
    const auto set = m_services.repository.getAnySetById(m_setId);
    if (!set) {
        logLine(LogKind::Failure, QStringLiteral("Set not found in repository"));
        co_return;
    }
    if (isCollaborateMode(*set)) {
        // The origin is filled in only while it is absent, so a set that already points to an
        // origin keeps it when the page opens again.
        if (!set->originSharedId && m_services.repository.getSetById(m_setId)) {
            // The owner's copy of a set shared for collaboration is its own origin.
            SetChanges changes;
            changes.originSharedId = set->id;
            changes.isShared = true;
            changes.sharedMode = set->sharedMode;
            m_services.repository.updateSet(m_setId, changes);
        }
        // flags() hands this on to shareFlagsFor(), so it is set before the run starts: the sync()
        // at the end of the run then draws the page as a collaborate set.
        m_isCollaborate = true;
        logLine(LogKind::Info,
                QStringLiteral("🔄 Collaborate set detected, triggering initial sync..."));
        syncCollaborateChanges();
    }
}

// Starts a run without waiting for it, for callers that have no use for the report.
// manualCollaborateSync() awaits the same coroutine directly.
void SetDetailPage::syncCollaborateChanges()
{
    logLine(LogKind::Info, QStringLiteral("🔄 _syncCollaborateChanges called for set: ") + m_setId);
    detach(pushAndPullCollaborate(), QStringLiteral("collaborate sync"));
}

QCoro::Task<CollaborateRunReport> SetDetailPage::pushAndPullCollaborate()
{
    const QPointer<SetDetailPage> self(this);
    // The run keeps what it needs in its own frame: it completes after the page has gone.
    CollaborateSync collab(m_services.repository, m_services.sync);
    auto running = collab.run(m_setId);
    const CollaborateRunReport report = co_await running;
    // The caller still gets the report when the page has gone; just the redraw and the message are
    // skipped.
    if (!self)
        co_return report;
    sync();
    // A run that did not take place gives no message here. manualCollaborateSync() words that case
    // itself.
    if (report.ran)
        showMessage(report.error ? QStringLiteral("Sync error: ") + *report.error
                                 : CollaborateSync::completeText(report));
    co_return report;
}

QCoro::Task<> SetDetailPage::manualCollaborateSync()
{
    const QPointer<SetDetailPage> self(this);
    if (!m_set)
        co_return;
    logLine(LogKind::Info,
            QStringLiteral("🔵 User triggered manual collaborate sync for set: ") + m_setId);
    showMessage(QStringLiteral("Syncing with cloud..."));
    // The count is taken before the run because sync(), called at its end, replaces m_set. The
    // summary compares it with the repository's count afterwards, or with 0 if the set is no
    // longer there.
    const int before = int(m_set->cards.size());
    auto running = pushAndPullCollaborate();
    const CollaborateRunReport report = co_await running;
    if (!self)
        co_return;
    const auto now = m_services.repository.getAnySetById(m_setId);
    // A run that failed without an error text is reported as not signed in.
    if (report.succeeded())
        showMessage(CollaborateSync::manualSummary(before, now ? int(now->cards.size()) : 0));
    else
        showMessage(QStringLiteral("Sync failed: ") +
                    report.error.value_or(QStringLiteral("you are not signed in.")));
}

QCoro::Task<> SetDetailPage::loadTier()
{
    // Reading the tier is optional for the host of this page. Without the function the pill keeps
    // its first text.
    if (!m_services.readTier)
        co_return;
    const QPointer<SetDetailPage> self(this);
    const QString tier = co_await m_services.readTier();
    if (!self)
        co_return;
    m_tier = tierLabel(tier);
    if (m_tierPill)
        m_tierPill->setText(m_tier);
}

// Maps the stored value to the text of the pill. The match is exact and case-sensitive, so an
// empty or unknown value, or "Pro" with a capital, ends as "Standard".
QString SetDetailPage::tierLabel(const QString& storedTier)
{
    if (storedTier == u"scholar")
        return QStringLiteral("Scholar");
    if (storedTier == u"pro")
        return QStringLiteral("Pro");
    if (storedTier == u"pro-latin")
        return QStringLiteral("Pro Latin");
    return QStringLiteral("Standard");
}

SetDetailPage::State SetDetailPage::state() const
{
    // Loading is tested first because m_set is empty in both cases, before the first sync() and
    // when the set does not exist.
    if (m_loading)
        return State::loading;
    return m_set ? State::ready : State::notFound;
}

// Works out the sharing rules afresh on each call, from m_set and from whether getSetById() knows
// the set. The page itself reads through getAnySetById(), so a set can be shown here and still
// fail that second test. Without a set the default flags apply.
SetShareFlags SetDetailPage::flags() const
{
    if (!m_set)
        return {};
    return shareFlagsFor(*m_set, m_services.repository.getSetById(m_setId) != nullptr,
                         m_isCollaborate);
}

QString SetDetailPage::backdropId() const
{
    return m_services.home.backdrop().id;
}

// Brings the page in line with the repository. It is called after the first load, after changes to
// the set or the folders, after imports and after collaborate runs, and it can be repeated at no
// harm because it starts from the stored set each time.
void SetDetailPage::sync()
{
    m_set = m_services.repository.getAnySetById(m_setId);
    m_loading = false;
    QSet<QString> ids;
    if (m_set)
        for (const FlashCard& card : m_set->cards)
            ids.insert(card.id);
    // The selection gets the ids that still exist, so that it can let go of deleted cards, and is
    // told separately when the set itself is gone. This comes before the redraws below, which read
    // the selection.
    m_selection->prune(ids, !m_set);
    m_stack->setCurrentWidget(m_set ? m_readyView : m_notFoundView);
    if (m_set) {
        // Style and editing right are set together with the cards. When the set is missing the
        // grid is left as it was, hidden behind the other view.
        m_grid->setStyle(tileStyleFor(backdropId()));
        m_grid->setSet(m_set, !flags().viewOnly);
    }
    // The chrome comes after the grid because it asks the grid for the card size in effect.
    rebuildChrome();
    rebuildSelectionBar();
    // The palette shows this page's commands, which depend on m_set, so the registration is
    // renewed with the new data.
    registerIfVisible();
}

// Builds the view for a missing set. It has a back button of its own, because the top bar belongs
// to the ready view and is hidden with it.
QWidget* SetDetailPage::buildNotFound()
{
    auto* view = new QWidget(this);
    auto* col = new QVBoxLayout(view);
    auto* bar = new QHBoxLayout;
    auto* back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), view);
    connect(back, &IconButton::clicked, this, [this] {
        if (m_back)
            m_back();
    });
    bar->addWidget(back);
    auto* title = new QLabel(QStringLiteral("Set not found"), view);
    styleSetTitle(title, false);
    bar->addWidget(title, 1);
    col->addLayout(bar);
    auto* text = new QLabel(QStringLiteral("This set no longer exists."), view);
    text->setObjectName(QStringLiteral("setNotFound"));
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text, 1);
    return view;
}

// Builds the fixed skeleton of the page once and returns it. The parts that depend on the set are
// left as empty hosts here (top buttons, chips, selection toolbar) and are filled by
// rebuildChrome() and rebuildSelectionBar().
QWidget* SetDetailPage::buildReady()
{
    auto* view = new QWidget(this);
    auto* col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Top bar.
    auto* bar = new QWidget(view);
    bar->setObjectName(QStringLiteral("setTopBar"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(new AdaptiveNavToggleButton(QColor::fromRgba(kSetInk), bar));
    auto* back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), bar);
    back->setObjectName(QStringLiteral("setBack"));
    connect(back, &IconButton::clicked, this, [this] {
        if (m_back)
            m_back();
    });
    row->addWidget(back);
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("setTitle"));
    // With its own width ignored, a long set name cannot force the bar wider; the title takes the
    // space the other items leave.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    m_pill = new QLabel(QStringLiteral("Collaborating"), bar);
    styleCollaboratingPill(m_pill);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    m_tierPill = new QLabel(m_tier, bar);
    m_tierPill->setObjectName(QStringLiteral("setTierPill"));
    row->addWidget(m_tierPill, 0, Qt::AlignVCenter);
    m_icon = new QLabel(bar);
    row->addWidget(m_icon);
    m_topButtons = new QWidget(bar);
    new QHBoxLayout(m_topButtons);
    m_topButtons->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_topButtons);
    row->addSpacing(4);
    col->addWidget(bar);

    auto* body = new QWidget;
    auto* bodyCol = new QVBoxLayout(body);
    bodyCol->setContentsMargins(16, 12, 16, 0);
    bodyCol->setSpacing(12);
    m_syncRefusal = new QLabel(body);
    m_syncRefusal->setObjectName(QStringLiteral("setSyncRefusal"));
    // Plain text keeps markup in the refusal from being interpreted by the label.
    m_syncRefusal->setTextFormat(Qt::PlainText);
    m_syncRefusal->setWordWrap(true);
    m_syncRefusal->hide();
    styleSyncRefusal(m_syncRefusal);
    bodyCol->addWidget(m_syncRefusal);
    m_chipsHost = new QWidget(body);
    // A layout made with a parent installs itself on it, so no pointer is kept; the rebuild
    // functions reach it through layout().
    new QVBoxLayout(m_chipsHost);
    m_chipsHost->layout()->setContentsMargins(0, 0, 0, 0);
    bodyCol->addWidget(m_chipsHost);
    m_selectionHost = new QWidget(body);
    new QVBoxLayout(m_selectionHost);
    m_selectionHost->layout()->setContentsMargins(0, 0, 0, 0);
    bodyCol->addWidget(m_selectionHost);
    m_greekKey = new GreekKeyStrip(body);
    bodyCol->addWidget(m_greekKey);
    m_sizeToggle = new QWidget(body);
    auto* sizeRow = new QHBoxLayout(m_sizeToggle);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->addStretch();
    for (CardSize size : {CardSize::micro, CardSize::regular, CardSize::large}) {
        const QString icon = size == CardSize::micro
                                 ? QStringLiteral("apps")
                                 : (size == CardSize::regular ? QStringLiteral("grid_view")
                                                              : QStringLiteral("view_agenda"));
        auto* button = new IconButton(icon, cardSizeLabel(size), m_sizeToggle);
        button->setObjectName(QStringLiteral("cardSizeButton"));
        // The size travels with the button as a property, so rebuildChrome() can tell the buttons
        // apart without a list of them.
        button->setProperty("cardSize", int(size));
        connect(button, &IconButton::clicked, this, [this, size] {
            // A tap on the size already chosen clears the choice, and an empty choice means
            // automatic. With large chosen, tapping large returns to automatic and tapping micro
            // switches over.
            setChosenSize(m_chosenSize == size ? std::nullopt : std::optional(size));
        });
        sizeRow->addWidget(button);
    }
    bodyCol->addWidget(m_sizeToggle);
    m_grid = new CardGridView(*m_selection, body);
    connect(m_grid, &CardGridView::cardTapped, this, &SetDetailPage::onCardTapped);
    connect(m_grid, &CardGridView::cardLongPressed, this, &SetDetailPage::onCardLongPressed);
    connect(m_grid, &CardGridView::cardMenuRequested, this,
            [this](const QString& id, const QPoint& pos) {
                detach(onCardMenu(id, pos), QStringLiteral("card menu"));
            });
    connect(m_grid, &CardGridView::addTapped, this, [this] { openCardEditor(); });
    connect(m_grid, &CardGridView::verdictTapped, this, &SetDetailPage::showVerdict);
    bodyCol->addWidget(m_grid, 1);
    // The bar lies inside the overlay so that its menu button finds the panel.
    auto* content = new QWidget;
    auto* contentCol = new QVBoxLayout(content);
    contentCol->setContentsMargins(0, 0, 0, 0);
    contentCol->setSpacing(0);
    // The bar was put into the outer column above. It is taken out there and added to the
    // overlay's content, since a widget should sit in one layout at a time.
    col->removeWidget(bar);
    contentCol->addWidget(bar);
    contentCol->addWidget(body, 1);
    auto* overlay = new AdaptiveNavigationOverlay(
        1, false,
        [self = QPointer<SetDetailPage>(this)](int index) {
            if (self)
                navigateToTab(self, index);
        },
        content, view);
    col->addWidget(overlay, 1);
    return view;
}

// Shows why the repository refused to sync this set, or hides the line. Visibility follows the
// presence of a refusal and not its text, and the old text is cleared when there is none.
void SetDetailPage::showSyncRefusal()
{
    if (!m_syncRefusal)
        return;
    const std::optional<QString> refusal = m_services.repository.syncRefusal(m_setId);
    m_syncRefusal->setText(refusal ? syncRefusalText(*refusal) : QString());
    m_syncRefusal->setVisible(refusal.has_value());
}

void SetDetailPage::setChosenSize(std::optional<CardSize> size)
{
    m_chosenSize = size;
    m_grid->setChosenSize(size);
    // The grid has the new choice by now, so the size buttons are marked from its up-to-date
    // effective size.
    rebuildChrome();
}

QList<ChipSpec> SetDetailPage::chips() const
{
    if (!m_set)
        return {};
    // A width of 0 counts as 1024. rebuildChrome() applies the same rule, so chips and top bar
    // agree on whether the page is wide.
    return actionChips(ChipInputs{.wide = isWideWidth(width() > 0 ? width() : 1024),
                                  .flags = flags(),
                                  .cardCount = int(m_set->cards.size()),
                                  .selecting = m_selection->isActive(),
                                  .showInLanguageApp = m_set->showInLanguageApp,
                                  .findingDuplicates = false});
}

// Refreshes what surrounds the cards: title, pills, refusal line, top buttons, chips and size
// switch. Buttons and chips are thrown away and made again, so their enabled state and actions
// match the set without separate updates. Without a set it returns at once and leaves the old
// chrome in the hidden view.
void SetDetailPage::rebuildChrome()
{
    if (!m_set)
        return;
    const SetShareFlags f = flags();
    const bool wide = isWideWidth(width() > 0 ? width() : 1024);
    const bool mirel = backdropId() == u"mirel_pure";
    m_greekKey->setShown(mirel);
    // The bar is found by its object name, here and again below. If buildReady() gave it another
    // name, both lookups would find nothing and its styling would be skipped without an error.
    if (auto* bar = findChild<QWidget*>(QStringLiteral("setTopBar")))
        styleSetTopBar(bar, mirel);
    m_title->setText(m_set->name);
    styleSetTitle(m_title, mirel);
    m_pill->setVisible(f.collaborate);
    styleTierPill(m_tierPill);
    m_icon->setText(m_set->emoji);
    styleSetEmoji(m_icon);
    showSyncRefusal();
    // Top-bar buttons.
    dropChildren(m_topButtons);
    // Adds one button to the freshly emptied host. The order of the calls below is the order on
    // screen.
    const auto addTop = [this](const QString& icon, const QString& tip, bool enabled,
                               std::function<void()> action) {
        auto* button = new IconButton(icon, tip, m_topButtons);
        button->setObjectName(QStringLiteral("setTopButton"));
        button->setEnabled(enabled);
        connect(button, &IconButton::clicked, this, std::move(action));
        m_topButtons->layout()->addWidget(button);
    };
    const bool hasCards = !m_set->cards.isEmpty();
    // On a narrow page these four tools are left out of the bar and just "Add card" remains. A
    // view-only set gets none of them at any width.
    if (!f.viewOnly && wide) {
        addTop(QStringLiteral("checklist"), QStringLiteral("Fact-check cards with AI"), true,
               [this] { runCommand(SetCommand::factCheck); });
        addTop(QStringLiteral("psychology"), QStringLiteral("Find mnemonics for all cards"),
               hasCards, [this] { open(kFindMnemonicsScreen, QStringLiteral("Mnemonics")); });
        addTop(QStringLiteral("chat_bubble"), QStringLiteral("Chat with deck"), hasCards,
               [this] { runCommand(SetCommand::chat); });
        addTop(QStringLiteral("upload_file"), QStringLiteral("Import from document"), true,
               [this] { runCommand(SetCommand::generate); });
    }
    if (!f.viewOnly)
        addTop(QStringLiteral("note_add"), QStringLiteral("Add card"), true,
               [this] { openCardEditor(); });
    const QColor barIcons = setBarIconColor(mirel);
    // Colouring runs after the new buttons are in place, because the search finds only what
    // already exists. It also reaches the back button, which is built once.
    if (auto* bar = findChild<QWidget*>(QStringLiteral("setTopBar")))
        for (IconButton* button : bar->findChildren<IconButton*>())
            button->setColor(barIcons);
    // Chips.
    dropChildren(m_chipsHost);
    auto* grid = new WrapGrid(m_chipsHost, 0, 12);
    grid->setObjectName(QStringLiteral("setChips"));
    for (const ChipSpec& spec : chips()) {
        QPushButton* chip = chipButton(spec, grid);
        connect(chip, &QPushButton::clicked, this, [this, c = spec.chip] { runChip(c); });
        chip->adjustSize();
        grid->addTile(chip);
    }
    m_chipsHost->layout()->addWidget(grid);
    // Size switch.
    const CardSize current = m_grid->effectiveSize();
    for (auto* button : m_sizeToggle->findChildren<IconButton*>()) {
        const auto size = CardSize(button->property("cardSize").toInt());
        // The choice and the size in effect are two things. In automatic mode m_chosenSize is
        // empty and no button is selected, yet the one matching the grid's current size is still
        // described as "shown".
        const bool selected = m_chosenSize == size;
        button->setColor(cardSizeIconColor(mirel, selected));
        button->setToolTip(cardSizeLabel(size) +
                           (selected ? QStringLiteral(" — tap again for auto") : QString()));
        button->setAccessibleDescription(size == current ? QStringLiteral("shown") : QString());
    }
}

void SetDetailPage::dropChildren(QWidget* host)
{
    // A button that goes away with keyboard focus would leave the page deaf to its keys.
    if (host->isAncestorOf(QApplication::focusWidget()))
        setFocus();
    // Deletion is put off because a rebuild can start from the click of a button that is removed
    // here. Direct children are enough: whatever they contain goes with them.
    for (QWidget* old : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
}

// Draws the toolbar for selected cards. It has to be called after each change of the selection, as
// count, enabled state and the choice between copy and move are fixed when the buttons are made.
void SetDetailPage::rebuildSelectionBar()
{
    // The old toolbar goes before the conditions are tested, so leaving selection mode removes it
    // and puts nothing in its place.
    dropChildren(m_selectionHost);
    if (!m_set || !m_selection->isActive() || flags().viewOnly)
        return;
    auto* bar = new WrapGrid(m_selectionHost, 0, 10);
    bar->setObjectName(QStringLiteral("selectionToolbar"));
    const int count = int(m_selection->selectedIds().size());
    auto* label = new QLabel(QString::number(count) + QStringLiteral(" selected"), bar);
    label->setObjectName(QStringLiteral("selectionCount"));
    styleSelectionToolbar(bar, label);
    bar->addTile(label);
    const bool any = count > 0;
    const bool copy = flags().copyInsteadOfMove;
    // The helper may capture by reference because it is used just inside this function. What
    // outlives the function is the action, which is moved into the connection.
    const auto add = [&](const QString& icon, const QString& text, bool destructive,
                         std::function<void()> action) {
        QPushButton* button = toolbarButton(icon, text, destructive, any, bar);
        connect(button, &QPushButton::clicked, this, std::move(action));
        button->adjustSize();
        bar->addTile(button);
    };
    const auto texts = l10n(this);
    add(QStringLiteral("share"), texts->share(), false, [this] {
        // The ids are read when the button is pressed, not when the toolbar is drawn.
        open(kShareSetScreen, QStringLiteral("Share"),
             {{QStringLiteral("cardIds"), QStringList(m_selection->selectedIds())}});
    });
    add(QStringLiteral("swap_vert"), QStringLiteral("Reverse"), false,
        [this] { m_ops->reverseCards(m_selection->snapshot()); });
    add(copy ? QStringLiteral("content_copy") : QStringLiteral("drive_file_move"),
        copy ? QStringLiteral("Copy") : QStringLiteral("Move"), false, [this, copy] {
            // One flag, captured when the toolbar was drawn, picks both the button's caption and
            // the action, so a button that says "Copy" cannot move the cards.
            const QSet<QString> ids = m_selection->snapshot();
            detach(copy ? m_ops->promptCopyCards(ids) : m_ops->promptMoveCards(ids),
                   QStringLiteral("move cards"));
        });
    add(QStringLiteral("delete"), texts->delete_(), true, [this] {
        detach(m_ops->confirmDeleteCards(m_selection->snapshot()), QStringLiteral("delete cards"));
    });
    m_selectionHost->layout()->addWidget(bar);
}

// Opens a screen for this set by name. Without an opener the call does nothing.
void SetDetailPage::open(const char* screen, const QString& title, QVariantMap extra)
{
    if (!m_openScreen)
        return;
    // The set id goes in last and replaces a "setId" the caller may have passed, so the screen is
    // opened for this set.
    extra.insert(QStringLiteral("setId"), m_setId);
    m_openScreen(screenRequest(QString::fromLatin1(screen), title, std::move(extra)));
}

// Passes a finished request on unchanged, so whoever builds it has to name the set in it.
void SetDetailPage::open(const ScreenRequest& request)
{
    if (m_openScreen)
        m_openScreen(request);
}

void SetDetailPage::showMessage(const QString& text)
{
    // Without a snack bar host around the page the message is dropped silently.
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(text);
}

// Opens the composer for a new card, or for an existing one when an id is given. Both ways go
// through the ownership check, which shows its own text when it refuses.
void SetDetailPage::openCardEditor(const std::optional<QString>& cardId)
{
    // A view-only copy is the user's own and may be added to from the keys and the palette;
    // its tiles and chips do not offer it.
    if (!m_set || m_ops->refuseIfNotOwn(QString::fromUtf8(kSharedAddText)))
        return;
    QVariantMap args;
    if (cardId)
        args.insert(QStringLiteral("cardId"), *cardId);
    // The folder is passed only when the set has one, so the composer gets no key rather than an
    // empty id.
    if (m_set->folderId && !m_set->folderId->isEmpty())
        args.insert(QStringLiteral("folderId"), *m_set->folderId);
    open(cards::cardComposerRequest(m_setId, args));
}

void SetDetailPage::startSpacedRepetition()
{
    if (!m_set)
        return;
    // The date is read once, so all cards are compared with the same day even if midnight passes
    // during the loop.
    const QDate today = QDate::currentDate();
    // The search stops at the first due card. An empty set has none, so it ends with the same
    // message as a set that is finished for today.
    const bool anyDue = std::any_of(m_set->cards.begin(), m_set->cards.end(),
                                    [&](const FlashCard& c) { return isDueOn(c, today); });
    if (!anyDue) {
        showMessage(QStringLiteral("No cards due today — check back tomorrow!"));
        return;
    }
    // The due-card page studies only the due cards and stores its results when it closes.
    open(learn::studyRequest(learn::kStudyDueCardsScreen, QStringLiteral("Due cards"), m_setId));
}

void SetDetailPage::closeOwnPage()
{
    // Only this page leaves the navigator, and only while it is the one on top.
    if (isOnTop() && m_back)
        m_back();
}

// Carries out one command on the set, whether it comes from a chip, a key, the palette or a sheet.
// Rules that belong to a command, such as needing cards, are best kept here, where each of these
// ways passes.
void SetDetailPage::runCommand(SetCommand command)
{
    if (!m_set)
        return;
    HomeState& home = m_services.home;
    const QPointer<SetDetailPage> self(this);
    switch (command) {
    case SetCommand::addCard:
        openCardEditor();
        break;
    case SetCommand::duplicate:
        // The callback may run after the page has been closed. The weak pointer turns it into a
        // no-op then, and the copy is simply not opened.
        detach(library::duplicateSetCommand(this, home, m_services.repository, m_setId,
                                            [self](const QString& id) {
                                                if (self && self->m_openScreen)
                                                    self->m_openScreen(screens::setRequest(id));
                                            }),
               QStringLiteral("duplicate set"));
        break;
    case SetCommand::chat:
        open(kDeckChatScreen, QStringLiteral("Chat with deck"));
        break;
    case SetCommand::factCheck:
        open(kFactCheckScreen, QStringLiteral("Fact check"));
        break;
    case SetCommand::findDuplicates:
        open(kFindDuplicatesScreen, QStringLiteral("Find duplicates"));
        break;
    case SetCommand::spacedRepetition:
        startSpacedRepetition();
        break;
    case SetCommand::test:
        // A test needs at least one card, and the T of the keyboard or palette can arrive without
        // a chip to disable it. An empty set therefore does nothing here.
        if (!m_set->cards.isEmpty())
            open(learn::studyRequest(learn::kLearningModesScreen, QStringLiteral("Learn"), m_setId,
                                     {{QStringLiteral("mode"), QStringLiteral("test")}}));
        break;
    case SetCommand::multiplayer:
        if (!m_set->cards.isEmpty())
            open(learn::studyRequest(learn::kMultiplayerLobbyScreen, QStringLiteral("Multiplayer"),
                                     m_setId));
        break;
    case SetCommand::share:
        open(kShareSetScreen, QStringLiteral("Share"));
        break;
    case SetCommand::analytics:
        open(kSetAnalyticsScreen, QStringLiteral("Analytics"));
        break;
    case SetCommand::rename:
        detach(library::renameSetCommand(this, home, m_setId), QStringLiteral("rename set"));
        break;
    case SetCommand::move:
        detach(library::moveSetCommand(this, home, m_setId), QStringLiteral("move set"));
        break;
    case SetCommand::remove:
        // The page closes itself from the callback, and closeOwnPage() checks that it is still on
        // top, so a page opened over it meanwhile is not closed in its place.
        detach(library::deleteSetCommand(this, home, m_setId,
                                         [self] {
                                             if (self)
                                                 self->closeOwnPage();
                                         }),
               QStringLiteral("delete set"));
        break;
    case SetCommand::audio:
        open(kGenerateAudioScreen, QStringLiteral("Generate audio"));
        break;
    case SetCommand::images:
        open(kGenerateImagesScreen, QStringLiteral("Generate images"));
        break;
    case SetCommand::generate:
        open(import::setImportRequest(import::kDocumentImportScreen,
                                      QStringLiteral("Generate cards with AI"), m_setId));
        break;
    case SetCommand::ocr:
        open(import::setImportRequest(import::kOcrImportScreen, QStringLiteral("OCR image → cards"),
                                      m_setId));
        break;
    case SetCommand::excel:
        detach(m_ops->importCardsFromCsv(), QStringLiteral("CSV import"));
        break;
    }
}

// Translates a chip into its action. Chips that match a command go through runCommand(); the rest
// open a menu, change the selection mode or start a run of their own.
void SetDetailPage::runChip(SetChip chip)
{
    switch (chip) {
    case SetChip::analytics:
        runCommand(SetCommand::analytics);
        break;
    case SetChip::share:
        runCommand(SetCommand::share);
        break;
    case SetChip::syncCloud:
        detach(manualCollaborateSync(), QStringLiteral("manual collaborate sync"));
        break;
    case SetChip::learn:
        // Learning opens the same screen as the test command; the "mode" argument, "solo" here and
        // "test" there, is what tells them apart.
        if (m_set && !m_set->cards.isEmpty())
            open(learn::studyRequest(learn::kLearningModesScreen, QStringLiteral("Learn"), m_setId,
                                     {{QStringLiteral("mode"), QStringLiteral("solo")}}));
        break;
    case SetChip::aiPlus:
        openAiTools();
        break;
    case SetChip::ai:
        open(kSetAiToolsScreen, QStringLiteral("AI tools"));
        break;
    case SetChip::findDuplicates:
        runCommand(SetCommand::findDuplicates);
        break;
    case SetChip::languageApp:
        // The view-only check is repeated here because the "More" sheet also ends in this case.
        // Without a function for the user's address, no address is passed on.
        if (m_set && !flags().viewOnly)
            detach(LanguageAppToggle::toggle(this, m_services.repository, m_setId,
                                             m_services.userEmail ? m_services.userEmail()
                                                                  : std::nullopt),
                   QStringLiteral("language app"));
        break;
    case SetChip::editSet:
        // Nothing is redrawn here: the selection's changed signal, connected in the constructor,
        // takes care of that.
        m_selection->toggleMode();
        break;
    case SetChip::more:
        openMoreMenu();
        break;
    }
}

void SetDetailPage::openAiTools()
{
    if (!m_set || flags().viewOnly)
        return;
    const QPointer<SetDetailPage> self(this);
    // The choice arrives later through the callback, when the page may be gone, hence the weak
    // pointer. The tools map to the same commands that the palette and the top bar use.
    SetAiMenu::showTools(this, [self](SetAiTool tool) {
        if (!self)
            return;
        switch (tool) {
        case SetAiTool::generate:
            self->runCommand(SetCommand::generate);
            break;
        case SetAiTool::ocr:
            self->runCommand(SetCommand::ocr);
            break;
        case SetAiTool::excel:
            self->runCommand(SetCommand::excel);
            break;
        }
    });
}

// Opens the sheet with the actions that have no chip of their own on a narrow page. Its captions
// are fixed while it is built, so they show the state at the moment of opening.
void SetDetailPage::openMoreMenu()
{
    if (!m_set || flags().viewOnly)
        return;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("setMoreSheet"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(16, 4, 16, 24);
    auto* title = new QLabel(QStringLiteral("More"), panel);
    styleMoreSheet(panel, title);
    col->addWidget(title);
    auto* sheet = new Sheet(this, panel);
    const QPointer<SetDetailPage> self(this);
    const auto row = [&](const QString& icon, const QString& label, std::function<void()> run) {
        auto* button = new QPushButton(iconText(icon) + QStringLiteral("   ") + label, panel);
        button->setObjectName(QStringLiteral("setMoreRow"));
        button->setAccessibleName(label);
        styleMoreSheetRow(button);
        // The click comes after openMoreMenu() has returned, so this lambda copies sheet, self and
        // run, while the helper around it may use references. The sheet is dismissed first, so
        // that a screen or dialog opened by the action does not lie beneath it.
        connect(button, &QPushButton::clicked, sheet, [sheet, self, run] {
            sheet->dismiss();
            if (self)
                run();
        });
        col->addWidget(button);
    };
    row(QStringLiteral("insights"), QStringLiteral("Analytics"),
        [this] { runCommand(SetCommand::analytics); });
    row(QStringLiteral("share"), QStringLiteral("Share set"),
        [this] { runCommand(SetCommand::share); });
    row(QStringLiteral("grid_on"), QStringLiteral("Excel → Cards"),
        [this] { runCommand(SetCommand::excel); });
    // Read once for both icon and caption, so the two agree; the action just toggles the mode.
    const bool selecting = m_selection->isActive();
    row(selecting ? QStringLiteral("check") : QStringLiteral("edit"),
        selecting ? QStringLiteral("Done editing") : QStringLiteral("Edit set"),
        [this] { m_selection->toggleMode(); });
    row(QStringLiteral("translate"),
        QStringLiteral("Show in Mirel Quenda") +
            (m_set->showInLanguageApp ? QStringLiteral("  (on)") : QStringLiteral("  (off)")),
        [this] { runChip(SetChip::languageApp); });
    panel->setMinimumHeight(panel->sizeHint().height());
    sheet->open();
}

// The order decides what a tap means: in selection mode it marks the card, even in a view-only
// set; otherwise a view-only set explains itself, and just an editable one opens the editor.
void SetDetailPage::onCardTapped(const QString& cardId)
{
    if (m_selection->isActive()) {
        m_selection->toggle(cardId);
        return;
    }
    if (flags().viewOnly) {
        showMessage(QString::fromUtf8(kViewOnlyText));
        return;
    }
    openCardEditor(cardId);
}

void SetDetailPage::showVerdict(const QString& cardId)
{
    // The pointer is used within this call and not kept, since the next sync() replaces m_set.
    const FlashCard* card = m_set ? m_set->findCard(cardId) : nullptr;
    if (!card)
        return;
    // A card whose verdict has nothing to tell gives no notice, and then no dialog is opened.
    const auto notice = verdictNotice(card->aiVerdict, card->aiVerdictNote);
    if (!notice)
        return;
    auto* dialog = new DialogCard(this, notice->title, QString());
    dialog->setObjectName(QStringLiteral("verdictDialog"));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* icon = new QLabel(iconText(notice->icon), dialog->card());
    icon->setFont(iconFont(28));
    styleVerdictIcon(icon, notice->color);
    icon->setAlignment(Qt::AlignTop);
    // The note is the AI's text: shown as it is, never as markup.
    auto* text = new QLabel(notice->text, dialog->card());
    text->setObjectName(QStringLiteral("verdictNote"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    dialog->body()->addLayout(row);
    dialog->addButton(QStringLiteral("Got it"), true, true);
    dialog->open();
}

void SetDetailPage::onCardLongPressed(const QString& cardId)
{
    if (m_selection->isActive() && !flags().viewOnly)
        m_selection->toggle(cardId);
    else
        m_selection->start(cardId);
}

// Shows the menu of one card and carries out the choice. Both parameters are taken by value,
// because the signal's arguments are gone by the time the menu closes.
QCoro::Task<> SetDetailPage::onCardMenu(QString cardId, QPoint globalPos)
{
    const QPointer<SetDetailPage> self(this);
    if (!m_set)
        co_return;
    // The card is looked up for the menu's captions and not used after the wait: sync() may
    // replace m_set while the menu is open.
    const FlashCard* card = m_set->findCard(cardId);
    if (!card)
        co_return;
    // Fixed before the menu opens and used again after it closes, so the action matches the
    // caption the user saw.
    const bool copy = flags().copyInsteadOfMove;
    auto* menu = new PopupMenu(this);
    menu->setObjectName(QStringLiteral("cardActionsMenu"));
    menu->addItem(QStringLiteral("share"), QStringLiteral("Share card"), {});
    menu->addItem(copy ? QStringLiteral("content_copy") : QStringLiteral("drive_file_move"),
                  copy ? QStringLiteral("Copy to set") : QStringLiteral("Move card"), {});
    menu->addItem(
        card->isFlagged ? QStringLiteral("outlined_flag") : QStringLiteral("flag"),
        card->isFlagged ? QStringLiteral("Remove flag") : QStringLiteral("Flag for later"), {});
    menu->addItem(QStringLiteral("delete"), QStringLiteral("Delete card"), {}, true);
    // The answer is the position of the item in the order added above: 0 share, 1 copy or move, 2
    // flag, 3 delete. Adding or reordering items means changing the switch as well. No value means
    // the menu was closed without a choice.
    const std::optional<int> chosen = co_await menu->choose(globalPos);
    if (menu)
        menu->deleteLater();
    if (!self || !chosen)
        co_return;
    const QSet<QString> one{cardId};
    // Read after the wait, so a set that became view-only while the menu was open is treated as
    // such.
    const bool viewOnly = flags().viewOnly;
    switch (*chosen) {
    case 0:
        if (viewOnly)
            showMessage(QString::fromUtf8(kViewOnlyText));
        else
            open(kShareSetScreen, QStringLiteral("Share"),
                 {{QStringLiteral("cardIds"), QStringList{cardId}}});
        break;
    case 1:
        co_await (copy ? m_ops->promptCopyCards(one) : m_ops->promptMoveCards(one));
        break;
    case 2:
        m_services.repository.toggleFlag(m_setId, cardId);
        break;
    case 3:
        // Both awaited operations are the last step of their case. Code added after one of them
        // would have to check self again, as the page can close during the question.
        co_await m_ops->confirmDeleteCards(one);
        break;
    default:
        break;
    }
}

QString SetDetailPage::paletteTitle() const
{
    return m_set ? m_set->name : QStringLiteral("This set");
}

// Lists the set's commands for the palette. The titles are made from the current name, and each
// action keeps a weak pointer, since the palette can hold the list longer than the page lives.
QList<PaletteCommand> SetDetailPage::paletteCommands()
{
    if (!m_set)
        return {};
    QList<PaletteCommand> commands;
    const QPointer<SetDetailPage> self(this);
    for (const SetCommandSpec& spec : setCommandSpecs(m_set->name))
        commands << PaletteCommand{.title = spec.title,
                                   .shortcutHint = QString(),
                                   .action =
                                       [self, c = spec.command] {
                                           if (self)
                                               self->runCommand(c);
                                       },
                                   .icon = spec.icon,
                                   .primary = true,
                                   .keywords = spec.keywords,
                                   .children = std::nullopt};
    return commands;
}

// Tells whether this page is the visible one of the nearest PageStack above it. The stack's top
// may be the page itself or a wrapper that contains it. Outside a stack the page counts as on top.
bool SetDetailPage::isOnTop() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(w))
            return stack->top() && (stack->top() == this || stack->top()->isAncestorOf(this));
    return true;
}

void SetDetailPage::registerIfVisible()
{
    // sync() also runs for a page covered by another one. Without this check a change in the
    // library would let the hidden page take over the palette.
    if (!isOnTop())
        return;
    const QPointer<SetDetailPage> self(this);
    m_services.palette.registerScreen(
        this, [self] { return self ? self->paletteTitle() : QString(); },
        [self] { return self ? self->paletteCommands() : QList<PaletteCommand>{}; });
}

// Runs the action bound to a key and returns whether the key was used. While there is no set it
// claims nothing, so keys pass on during loading.
bool SetDetailPage::handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    if (!m_set)
        return false;
    const KeyOutcome outcome = keyOutcome(key, modifiers, autoRepeat);
    if (!outcome.handled)
        return false;
    switch (outcome.action) {
    case SetKeyAction::toggleSelection:
        m_selection->toggleMode();
        break;
    case SetKeyAction::share:
        runCommand(SetCommand::share);
        break;
    case SetKeyAction::learn:
        runChip(SetChip::learn);
        break;
    case SetKeyAction::test:
        runCommand(SetCommand::test);
        break;
    case SetKeyAction::addCard:
        openCardEditor();
        break;
    case SetKeyAction::analytics:
        runCommand(SetCommand::analytics);
        break;
    // An outcome can be handled and still have no action: the key is then used up without effect
    // and not offered to the parent.
    case SetKeyAction::none:
        break;
    }
    return true;
}

void SetDetailPage::keyPressEvent(QKeyEvent* event)
{
    // QWidget ignores keys it does not know, which lets them travel on to the parent widget.
    if (handleKey(event->key(), event->modifiers(), event->isAutoRepeat()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void SetDetailPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(w)) {
            // The stack is looked up on show because the page may get its place in it after
            // construction. Showing happens more than once, so a unique connection is asked for;
            // Qt supports that for member functions but not for lambdas, so stackTopChanged() has
            // to stay a method.
            connect(stack, &PageStack::topChanged, this, &SetDetailPage::stackTopChanged,
                    Qt::UniqueConnection);
            break;
        }
    registerIfVisible();
    // Keys reach handleKey() only while the page has focus, so it takes the focus each time it is
    // shown.
    setFocus();
}

// Runs when another page is opened or closed on the same stack. Back on top, the page takes over
// the palette and the keyboard again; while covered, both calls leave things as they are.
void SetDetailPage::stackTopChanged()
{
    registerIfVisible();
    if (isOnTop())
        setFocus();
}

void SetDetailPage::resizeEvent(QResizeEvent* event)
{
    const bool wasWide = isWideWidth(event->oldSize().width());
    QWidget::resizeEvent(event);
    // The backdrop is in no layout, as it lies beneath all views, so it has to follow the page's
    // size by hand.
    m_backdrop->setGeometry(rect());
    // The chrome is rebuilt only when the width crosses the limit between narrow and wide. Doing
    // it on each resize step would make and delete all buttons while the window is dragged.
    if (wasWide != isWideWidth(width()))
        rebuildChrome();
}

} // namespace tavora::sets
