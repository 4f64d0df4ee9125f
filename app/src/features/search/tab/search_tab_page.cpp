/*
 * Builds the Search tab and connects it to SearchTabState, which holds the segment, filters and
 * results. The widgets pass user input to the state; its changed signal brings control back to
 * sync, which sets the widgets from the state and rebuilds the tiles only when the shown results
 * differ. Home data enters through rebuildShared, which turns received sets into items for the
 * state. Refreshing, choosing a segment and publishing a room are coroutines, so they check after
 * waiting whether the page still exists before touching it. The functions in Actions may be empty,
 * and each use tests for that first.
 */
#include "search_tab_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "search_result_tile.h"
#include "src/core/async.h"
#include "src/core/read_control.h"
#include "src/features/search/bundles/public_artifact_bundle.h"
#include "src/features/search/search_look.h"
#include "src/features/search/search_screens.h"
#include "src/providers/home_state.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/storage/background_reading.h"
#include "src/shared/widgets/chips.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"
#include "src/shared/widgets/working_indicator.h"
#include "src/shared/widgets/wrap_grid.h"
#include "src/shell/screen_request.h"
#include <QFile>
#include <QFileInfo>

namespace tavora::search {

namespace {

// Plain text is set outright because QLabel would otherwise guess from the content and could read
// markup in it. The font comes from the parent's theme.
QLabel* plainLabel(const QString& text, TextRole role, QWidget* parent,
                   QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::of(parent).font(role, weight));
    return label;
}

QProgressBar* ring(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // An empty range of 0 to 0 makes QProgressBar show a busy animation instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 6);
    return bar;
}

bool isWide(int width)
{
    return width >= 600;
}

// The bytes are kept next to what was parsed from them, so what gets published is exactly what was
// checked and confirmed, even if the file on disk changes in between.
struct RoomFile {
    QByteArray bytes;
    PublicRoomBundlePreview room;
};

// None when the file cannot be read or is empty; throws the refusal otherwise.
QCoro::Task<std::optional<RoomFile>> readRoomFile(std::shared_ptr<ReadControl> control,
                                                  QString path)
{
    // The job owns a copy of the path and its budget, since it runs apart from the caller's
    // variables. The budget is taken here, before control is moved away in the return below.
    std::function<std::optional<RoomFile>()> job =
        [path, budget = control->budget(roomReadLimits())]() mutable -> std::optional<RoomFile> {
        // The size is known before a byte is read: a huge file is refused, not loaded.
        QFile file(path);
        if (file.size() > kRoomBundleMaxBytes)
            throw BundleError(kRoomTooLargeText);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        RoomFile read;
        // The read has its own cap, so a file that grows after the size check still brings at most
        // one byte more than the limit into memory.
        read.bytes = file.read(kRoomBundleMaxBytes + 1);
        if (read.bytes.isEmpty())
            return std::nullopt;
        read.room = parseRoomBundle(read.bytes, budget);
        return read;
    };
    return runReading<std::optional<RoomFile>>(std::move(control), std::move(job));
}

} // namespace

// The home state is held by reference and must outlive the page. The rest is built here in screen
// order, with the signals that lead to sync connected only once every widget it touches exists.
SearchTabPage::SearchTabPage(SearchTabState::Fetch fetch, HomeState& home, Actions actions,
                             QWidget* parent)
    : QWidget(parent), m_home(home), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("searchTabPage"));
    // The state is a child of the page and is destroyed with it. It must exist before the handlers
    // below are connected, as they use m_state directly.
    m_state = new SearchTabState(std::move(fetch), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("searchTabContent"));
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 28, 24, 32);
    column->setSpacing(14);

    column->addWidget(plainLabel(QStringLiteral("Discover"), TextRole::Headline, content,
                                 QFont::Black));

    auto* segments = new QHBoxLayout;
    segments->setSpacing(8);
    // The pill's text is also the segment's key: sync compares it with the state's segment, so
    // changing the wording on the pill alone would break the match.
    for (const QString& name : {kSegmentShared, kSegmentCollaborate, kSegmentPublic}) {
        auto* pill = new QPushButton(name, content);
        // A checkable button flips itself when clicked; sync then sets each pill from the segment
        // really selected.
        pill->setCheckable(true);
        pill->setFixedHeight(40);
        pill->setCursor(Qt::PointingHandCursor);
        connect(pill, &QPushButton::clicked, this, [this, name] { chooseSegment(name); });
        m_segmentPills << pill;
        segments->addWidget(pill);
    }
    segments->addStretch(1);
    column->addLayout(segments);

    auto* actionsRow = new QHBoxLayout;
    m_publishRoom = new QPushButton(makeIcon(u"travel_explore", QColor(Qt::white), 18),
                                    QStringLiteral("Publish a room"), content);
    // A click handler cannot wait for a coroutine, so the task is handed to detach. The other
    // buttons that start work do the same.
    connect(m_publishRoom, &QPushButton::clicked, this,
            [this] { detach(publishRoomBundle(), QStringLiteral("publish a room")); });
    m_schoolChip = new Chip(QStringLiteral("From my school"), ChipMode::Filter, content);
    m_schoolChip->setIconName(QStringLiteral("school"));
    m_schoolChip->setCheckable(true);
    // Listens to clicked and not toggled, because sync calls setChecked, which emits toggled but
    // not clicked. Only the user's own click therefore reaches the state.
    connect(m_schoolChip, &QAbstractButton::clicked, this,
            [this](bool on) { m_state->setFromMySchool(on); });
    actionsRow->addWidget(m_schoolChip);
    actionsRow->addStretch(1);
    actionsRow->addWidget(m_publishRoom);
    m_refresh = new QPushButton(makeIcon(u"refresh", QColor(Qt::white), 18),
                                QStringLiteral("Refresh"), content);
    connect(m_refresh, &QPushButton::clicked, this,
            [this] { detach(refresh(), QStringLiteral("refresh shared sets")); });
    actionsRow->addWidget(m_refresh);
    column->addLayout(actionsRow);

    m_field = new QWidget(content);
    m_field->setObjectName(QStringLiteral("searchFieldBar"));
    m_field->setAttribute(Qt::WA_StyledBackground);
    auto* fieldRow = new QHBoxLayout(m_field);
    fieldRow->setContentsMargins(16, 6, 16, 6);
    ensureIconFont();
    auto* searchGlyph = new QLabel(iconText(u"search"), m_field);
    searchGlyph->setFont(iconFont(20));
    fieldRow->addWidget(searchGlyph);
    m_fieldEdit = new QLineEdit(m_field);
    m_fieldEdit->setPlaceholderText(QStringLiteral("Search public, shared, and personal sets"));
    // Limits what can be typed or pasted to 200 characters, so the state never gets a longer
    // search text from this field.
    m_fieldEdit->setMaxLength(200);
    m_fieldEdit->setAccessibleName(QStringLiteral("Search"));
    connect(m_fieldEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state->setSearchText(text); });
    connect(m_fieldEdit, &QLineEdit::returnPressed, this, [this] { m_state->flushDebounce(); });
    fieldRow->addWidget(m_fieldEdit, 1);
    auto* tune = new QLabel(iconText(u"tune"), m_field);
    tune->setFont(iconFont(20));
    fieldRow->addWidget(tune);
    column->addWidget(m_field);

    m_publicFilters = new QWidget(content);
    auto* filters = new QVBoxLayout(m_publicFilters);
    filters->setContentsMargins(0, 0, 0, 0);
    m_kinds = new ChipGroup(ChipMode::Choice, m_publicFilters);
    m_kinds->addChip(QStringLiteral("All kinds"));
    for (const PublicKind& kind : publicKinds())
        m_kinds->addChip(kind.label, kind.icon);
    m_kinds->setSelection({0});
    connect(m_kinds, &ChipGroup::selectionChanged, this, [this](const QList<int>& selection) {
        const int index = selection.isEmpty() ? 0 : selection.first();
        std::optional<QString> kind;
        // Chip 3 stands for publicKinds()[2], "mindmap". If that is already the state's kind, the
        // optional stays empty and the filter is cleared, so choosing the current kind again
        // returns to all kinds. Chip 0 and an empty selection clear it too.
        if (index > 0 && publicKinds()[index - 1].kind != m_state->kind())
            kind = publicKinds()[index - 1].kind;
        m_state->setKind(kind);
    });
    filters->addWidget(m_kinds);
    m_subjects = new ChipGroup(ChipMode::Choice, m_publicFilters);
    m_subjects->addChip(QStringLiteral("All subjects"));
    for (const QString& subject : publicSubjects())
        m_subjects->addChip(subject);
    m_subjects->setSelection({0});
    connect(m_subjects, &ChipGroup::selectionChanged, this, [this](const QList<int>& selection) {
        const int index = selection.isEmpty() ? 0 : selection.first();
        std::optional<QString> subject;
        // The same rule as for kinds: the chip index is one above the subject's place in the list,
        // and the current subject chosen again clears the filter.
        if (index > 0 && publicSubjects()[index - 1] != m_state->subject())
            subject = publicSubjects()[index - 1];
        m_state->setSubject(subject);
    });
    filters->addWidget(m_subjects);
    column->addWidget(m_publicFilters);

    m_grid = new QWidget(content);
    m_grid->setObjectName(QStringLiteral("searchResults"));
    m_gridLayout = new WrapLayout(m_grid, 20, 20);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_grid);

    m_emptyPicker = new QWidget(content);
    m_emptyPicker->setObjectName(QStringLiteral("publicEmptyKindPicker"));
    m_emptyPicker->setAttribute(Qt::WA_StyledBackground);
    styleSearchEmptyPanel(m_emptyPicker);
    auto* emptyColumn = new QVBoxLayout(m_emptyPicker);
    emptyColumn->setContentsMargins(24, 24, 24, 24);
    auto* emptyTitle = plainLabel(QStringLiteral("No public content found"), TextRole::Title,
                                  m_emptyPicker, QFont::Bold);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    auto* emptyText = plainLabel(QStringLiteral("Browse a kind to see what the community has shared."),
                                 TextRole::Body, m_emptyPicker);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    auto* kindButtons = new QHBoxLayout;
    for (const PublicKind& kind : publicKinds()) {
        auto* button = new QPushButton(makeIcon(kind.icon, QColor(Qt::white), 28), kind.label,
                                       m_emptyPicker);
        button->setFixedHeight(92);
        button->setIconSize(QSize(28, 28));
        // Unlike the chips above, these buttons set their kind outright and never clear it. The
        // key is copied into the handler, so the handler does not depend on the loop variable.
        connect(button, &QPushButton::clicked, this, [this, kind = kind.kind] {
            m_state->setKind(kind);
        });
        kindButtons->addWidget(button, 1);
    }
    emptyColumn->addLayout(kindButtons);
    column->addWidget(m_emptyPicker);

    m_failure = new QWidget(content);
    m_failure->setObjectName(QStringLiteral("publicSearchFailure"));
    m_failure->setAttribute(Qt::WA_StyledBackground);
    styleSearchEmptyPanel(m_failure);
    auto* failureColumn = new QVBoxLayout(m_failure);
    failureColumn->setContentsMargins(24, 20, 24, 20);
    auto* failureText = plainLabel(QStringLiteral("Public content could not be loaded."),
                                   TextRole::Body, m_failure, QFont::DemiBold);
    failureText->setAlignment(Qt::AlignCenter);
    failureColumn->addWidget(failureText);
    m_retry = new QPushButton(QStringLiteral("Retry"), m_failure);
    connect(m_retry, &QPushButton::clicked, this,
            [this] { detach(m_state->retry(), QStringLiteral("public search retry")); });
    failureColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addWidget(m_failure);

    auto* moreRow = new QHBoxLayout;
    moreRow->addStretch(1);
    m_loadingRing = ring(content);
    moreRow->addWidget(m_loadingRing);
    m_loadMore = new QPushButton(QStringLiteral("Load more"), content);
    connect(m_loadMore, &QPushButton::clicked, this,
            [this] { detach(m_state->loadMore(), QStringLiteral("public search more")); });
    moreRow->addWidget(m_loadMore);
    moreRow->addStretch(1);
    column->addLayout(moreRow);
    column->addStretch(1);

    connect(m_state, &SearchTabState::changed, this, &SearchTabPage::sync);
    // A home change can bring new sets, a new backdrop or both. The shared items are renewed
    // first, so that sync compares the tiles with current data; sync is called directly because a
    // backdrop change alone may leave the items as they were.
    connect(&m_home, &HomeState::changed, this, [this] {
        rebuildShared();
        sync();
    });
    // The first fill uses the same two steps as a home change. If the home data is not ready yet,
    // rebuildShared does nothing and the signal above brings it in later.
    rebuildShared();
    sync();
}

void SearchTabPage::chooseSegment(const QString& segment)
{
    detach(chooseSegmentAsync(segment), QStringLiteral("search segment"));
}

// The segment is taken by value because the coroutine may go on long after the caller's string is
// gone.
QCoro::Task<> SearchTabPage::chooseSegmentAsync(QString segment)
{
    const QPointer<SearchTabPage> self(this);
    // Only the public segment needs the school. The other segments skip the wait and are selected
    // at once, within the click itself.
    if (segment == kSegmentPublic && m_actions.loadSchool) {
        auto loading = m_actions.loadSchool();
        const School school = co_await loading;
        if (!self)
            co_return;
        // The school is set before the segment is selected, so the state already knows it when the
        // public segment becomes active.
        m_state->setSchool(school.id, school.name);
    }
    m_state->selectSegment(segment);
}

QCoro::Task<> SearchTabPage::refresh()
{
    // The flag is set before the first wait, so a second click during a refresh ends here instead
    // of starting another one.
    if (m_refreshing || !m_actions.refreshShared)
        co_return;
    const QPointer<SearchTabPage> self(this);
    m_refreshing = true;
    sync();
    // The message is shown only when the refresh ends without an exception. Both ways out continue
    // below the catch, so the flag is cleared and the button enabled again in either case.
    try {
        auto refreshing = m_actions.refreshShared();
        co_await refreshing;
        if (self)
            showSnack(QStringLiteral("Shared sets refreshed"));
    } catch (...) {
    }
    // The page may have been destroyed during the wait; members must not be touched before this
    // test.
    if (!self)
        co_return;
    m_refreshing = false;
    sync();
}

void SearchTabPage::rebuildShared()
{
    // Until the home data is ready the items stay as they are, so unfinished data does not replace
    // them.
    if (!m_home.isReady())
        return;
    // Without an activeSharerIds function an empty set is passed, and no item is marked as an
    // active sharer.
    m_state->setSharedItems(
        sharedSetItems(m_home.sharedSetEntities(),
                       m_actions.activeSharerIds ? m_actions.activeSharerIds() : QSet<QString>{}));
}

// Sets every changeable widget from the state and the two busy flags and keeps no result of its
// own except what the tiles show. It can therefore be called after any change, as often as needed.
// Code that changes m_refreshing or m_publishingRoom must call it, since the state sends no signal
// for those.
void SearchTabPage::sync()
{
    const QString segment = m_state->segment();
    const bool isPublic = segment == kSegmentPublic;
    const QString backdrop = m_home.backdrop().id;
    for (QPushButton* pill : m_segmentPills) {
        pill->setChecked(pill->text() == segment);
        styleSearchSegmentPill(pill, backdrop);
    }
    styleSearchFieldBar(m_field, backdrop);
    // The chip needs both the public segment and a known school, as there would be nothing to
    // filter by otherwise.
    m_schoolChip->setVisible(isPublic && m_state->schoolName().has_value());
    if (m_state->schoolName())
        m_schoolChip->setToolTip(*m_state->schoolName());
    m_schoolChip->setChecked(m_state->fromMySchool());
    m_refresh->setVisible(segment == kSegmentShared);
    m_refresh->setEnabled(!m_refreshing);
    m_refresh->setText(m_refreshing ? QStringLiteral("Refreshing…") : QStringLiteral("Refresh"));
    m_publicFilters->setVisible(isPublic);
    // Shown under the same two functions that publishRoomBundle requires, so the button does not
    // appear where a click would do nothing.
    m_publishRoom->setVisible(isPublic && m_actions.publish && m_actions.pickRoomFile);
    m_publishRoom->setEnabled(!m_publishingRoom);
    m_publishRoom->setText(m_publishingRoom ? QStringLiteral("Publishing room…")
                                            : QStringLiteral("Publish a room"));

    // The reverse of the chip handler: entry i belongs to chip i + 1, so "mindmap" at place 2
    // selects chip 3. A kind that is not set, or not in the list, leaves 0, which is "All kinds".
    int kindIndex = 0;
    for (qsizetype i = 0; i < publicKinds().size(); ++i)
        if (publicKinds()[i].kind == m_state->kind())
            kindIndex = int(i) + 1;
    m_kinds->setSelection({kindIndex});
    int subjectIndex = 0;
    for (qsizetype i = 0; i < publicSubjects().size(); ++i)
        if (publicSubjects()[i] == m_state->subject())
            subjectIndex = int(i) + 1;
    m_subjects->setSelection({subjectIndex});

    m_emptyPicker->setVisible(m_state->showsEmptyKindPicker());
    m_failure->setVisible(isPublic && m_state->failed());
    const bool more = m_state->showsLoadMore();
    m_loadingRing->setVisible(isPublic && (m_state->loading() || m_state->loadingMore()));
    // The button gives way to the ring while more results load, so a second request cannot be
    // clicked meanwhile.
    m_loadMore->setVisible(more && !m_state->loadingMore());
    m_loadMore->setText(loadMoreLabel(m_state->total(), m_state->publicItems().size()));

    const QList<SearchItem> items = m_state->activeItems();
    // The sizes are compared first, which keeps the index valid in both lists below. Received sets
    // are compared by pointer, so a set replaced by a new object counts as changed even if its
    // name and card count are equal.
    bool same = backdrop == m_shownBackdrop && items.size() == m_shownItems.size();
    for (qsizetype i = 0; same && i < items.size(); ++i)
        same = items[i].name == m_shownItems[i].name &&
               items[i].subtitle == m_shownItems[i].subtitle &&
               items[i].publicDeckId == m_shownItems[i].publicDeckId &&
               items[i].publishedId == m_shownItems[i].publishedId &&
               items[i].sharedSet == m_shownItems[i].sharedSet;
    // Many calls come from changes that leave the results alone, such as loading starting or
    // ending. Keeping the tiles then avoids needless work and preserves their hover and keyboard
    // focus.
    if (!same) {
        m_shownItems = items;
        m_shownBackdrop = backdrop;
        rebuildTiles();
    }
}

void SearchTabPage::rebuildTiles()
{
    // The old tiles are deleted at once and the list is cleared right after, before anything can
    // read the dead pointers.
    for (SearchResultTile* tile : m_tiles)
        delete tile;
    m_tiles.clear();
    for (const SearchItem& item : m_shownItems) {
        auto* tile = new SearchResultTile(item, m_shownBackdrop, m_grid);
        // The handler may hold the tile's pointer because the connection ends with the tile that
        // sends the signal.
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { openItem(tile->item()); });
        m_gridLayout->addWidget(tile);
        m_tiles << tile;
    }
    // New tiles have no fixed size yet, so they are measured here without waiting for a resize.
    layoutTiles();
}

void SearchTabPage::layoutTiles()
{
    const bool wide = isWide(width());
    const int side = wide ? 24 : 16;
    const int spacing = wide ? 20 : 16;
    // A page 1000 wide leaves 1000 - 48 - 4 = 948, which gives three tiles of 302. One 400 wide
    // leaves 364, which gives a single tile of 360. The floor of 180 keeps the width positive on a
    // very small page.
    const int available = std::max(180, width() - 2 * side - 4);
    const int tileWidth = searchTileWidthFor(available, spacing);
    for (SearchResultTile* tile : m_tiles)
        tile->setFixedSize(tileWidth, SearchResultTile::kHeight);
    // Makes the layout work out the rows again from the new tile sizes.
    m_gridLayout->invalidate();
}

void SearchTabPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The number of columns depends on the page's width, so every resize measures the tiles anew.
    layoutTiles();
}

QList<SearchResultTile*> SearchTabPage::tiles() const
{
    return m_tiles;
}

// Chooses the screen with previewFor and passes it only plain values, not the item. For public
// results it also starts a new search when the opened page is closed, because what the user does
// there can change what should be listed.
void SearchTabPage::openItem(const SearchItem& item)
{
    if (!m_actions.openScreen)
        return;
    switch (previewFor(item)) {
    case ItemPreview::PublishedItem: {
        // The published preview is opened by id alone, so an item without one gets a message
        // instead of an empty screen.
        if (!item.publishedId || item.publishedId->isEmpty()) {
            showSnack(QStringLiteral("This public preview is unavailable."));
            return;
        }
        QWidget* page = m_actions.openScreen(screenRequest(
            QString::fromLatin1(screens::kPublicPreview), QStringLiteral("Public preview"),
            {{QStringLiteral("id"), *item.publishedId}, {QStringLiteral("title"), item.name}}));
        // The publication may have been made private meanwhile.
        if (page) {
            const QPointer<SearchTabPage> self(this);
            // The search runs only if the tab still exists and still shows the public segment;
            // after a switch to another segment there is no public list to renew on screen.
            connect(page, &QObject::destroyed, this, [self] {
                if (self && self->m_state->segment() == kSegmentPublic)
                    detach(self->m_state->freshSearch(), QStringLiteral("public search"));
            });
        }
        return;
    }
    case ItemPreview::Folder:
        // This screen gets only the name and subtitle to show. A public folder with a storage path
        // does not come here, since previewFor treats it as a published item.
        m_actions.openScreen(screenRequest(
            QString::fromLatin1(kPublicFolderPreviewScreen), item.name,
            {{QStringLiteral("name"), item.name}, {QStringLiteral("subtitle"), item.subtitle}}));
        return;
    case ItemPreview::Set: {
        // Only the fields the item has are added, so a missing key means the value was not known.
        // A public set brings a deckId and a received one a sharedSetId.
        QVariantMap args{{QStringLiteral("name"), item.name}};
        if (item.publicDeckId)
            args.insert(QStringLiteral("deckId"), *item.publicDeckId);
        if (item.publisherUserId)
            args.insert(QStringLiteral("publisherId"), *item.publisherUserId);
        if (item.description)
            args.insert(QStringLiteral("description"), *item.description);
        if (item.emoji)
            args.insert(QStringLiteral("emoji"), *item.emoji);
        if (item.sharedSet)
            args.insert(QStringLiteral("sharedSetId"), item.sharedSet->id);
        QWidget* page = m_actions.openScreen(
            screenRequest(QString::fromLatin1(kPublicSetPreviewScreen), item.name, std::move(args)));
        // Its publisher may have been blocked meanwhile.
        if (page && item.publicDeckId) {
            const QPointer<SearchTabPage> self(this);
            connect(page, &QObject::destroyed, this, [self] {
                if (self && self->m_state->segment() == kSegmentPublic)
                    detach(self->m_state->freshSearch(), QStringLiteral("public search"));
            });
        }
        return;
    }
    }
}

// Goes through picking a file, reading and checking it, asking the user, and then uploading.
// Leaving at any step before the upload publishes nothing. The page can disappear during each
// wait, so self is tested after each one before members are used.
QCoro::Task<> SearchTabPage::publishRoomBundle()
{
    if (m_publishingRoom || !m_actions.pickRoomFile || !m_actions.publish)
        co_return;
    const QPointer<SearchTabPage> self(this);
    auto picking = m_actions.pickRoomFile(this);
    const std::optional<QString> path = co_await picking;
    if (!self || !path)
        co_return;
    // Read and checked on a worker, with a Cancel: the file comes from outside.
    auto control = std::make_shared<ReadControl>(kImportReadTime);
    control->stopWith(this);
    // Declared outside the try block because the result is used after it, once the indicator is
    // gone.
    std::optional<RoomFile> read;
    try {
        // The indicator lives as long as this block. It is gone before the question below is
        // asked, and also before the handler shows its message when the reading throws.
        const WorkingIndicator working(this, QStringLiteral("Reading the room…"),
                                       [control] { control->cancel(); });
        auto reading = readRoomFile(control, *path);
        read = co_await reading;
    } catch (const std::exception& error) {
        if (self)
            showSnack(QStringLiteral("This room cannot be published: ") +
                      QString::fromUtf8(error.what()));
        co_return;
    }
    // An unreadable or empty file gives no room and ends here without a message, unlike a refused
    // one, whose reason is shown above.
    if (!self || !read)
        co_return;
    const QByteArray bytes = read->bytes;
    const PublicRoomBundlePreview room = read->room;
    // As in the tile subtitles, the noun brings its own space: 1 gives "1 room", and 0 gives "0
    // rooms".
    const auto plural = [](qint64 n, const QString& noun) {
        return QString::number(n) + noun + (n == 1 ? QString() : QStringLiteral("s"));
    };
    // The counts come from the parsed file and not from its name, so the user agrees to what the
    // room really holds.
    auto asking = confirm(
        this, ConfirmOptions{
                  .title = QStringLiteral("Publish “") + room.title + QStringLiteral("”?"),
                  .message = QStringLiteral("This will make ") + plural(room.roomCount, QStringLiteral(" room")) +
                             QStringLiteral(", ") + plural(room.exhibitCount, QStringLiteral(" exhibit")) +
                             QStringLiteral(", and every packaged asset publicly viewable and "
                                            "downloadable. Continue only if you are allowed to "
                                            "share all included material."),
                  .confirmLabel = QStringLiteral("Publish room"),
              });
    const bool yes = co_await asking;
    if (!self || !yes)
        co_return;
    // From here on, a second call returns at the top until the flag is cleared at the end; sync
    // shows this by disabling the button.
    m_publishingRoom = true;
    sync();
    try {
        QString fileName = QFileInfo(*path).fileName();
        // The ending is tested without regard to case, so a name that has it in capitals is kept.
        // Another ending is not replaced: "cave.zip" keeps its ".zip" and gets the room ending
        // after it.
        if (!fileName.toLower().endsWith(QLatin1String(".mirelroom")))
            fileName += QStringLiteral(".mirelroom");
        ArtifactPublication publication;
        publication.bytes = bytes;
        publication.fileName = fileName;
        // The total counts exhibits and leaves the rooms out: 2 rooms with 14 exhibits give total
        // 14, rooms 2 and exhibits 14.
        publication.itemCounts.insert(QStringLiteral("total"), room.exhibitCount);
        publication.itemCounts.insert(QStringLiteral("rooms"), room.roomCount);
        publication.itemCounts.insert(QStringLiteral("exhibits"), room.exhibitCount);
        publication.mimeType = QStringLiteral("application/vnd.mirel.room+zip");
        // Joining the title, description and exhibit titles lets a room be found by something
        // inside it and not only by its name.
        publication.searchText = (QStringList{room.title, room.description} + room.exhibitTitles)
                                     .join(u' ');
        publication.sourceId = room.id;
        publication.sourceType = QStringLiteral("room");
        publication.title = room.title;
        publication.description = room.description;
        auto publishing = m_actions.publish(std::move(publication));
        co_await publishing;
        if (self) {
            // Searches only after the upload has finished, so the new room can already be among
            // the results when the message appears.
            auto searching = m_state->freshSearch();
            co_await searching;
        }
        if (self)
            showSnack(QStringLiteral("Published ") + room.title + QStringLiteral("."));
    } catch (...) {
        if (self)
            showSnack(QStringLiteral("Room publishing failed: ") + rest_requests::caughtErrorText());
    }
    // Reached after success and failure alike, so the button becomes usable again in both cases.
    if (!self)
        co_return;
    m_publishingRoom = false;
    sync();
}

void SearchTabPage::showSnack(const QString& text)
{
    // Without a snack bar host around the page, the message is dropped silently, so no caller may
    // rely on it being seen.
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(SnackBarMessage{.text = text, .duration = std::chrono::seconds(4)});
}

} // namespace tavora::search
