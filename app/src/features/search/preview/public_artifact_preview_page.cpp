/*
 * Shows one publication as a page with an app bar above an exchangeable body. Loading starts when
 * the page is first shown; each change of the preview object runs sync, which compares the wanted
 * actions and body kind with those on screen and rebuilds only what differs. The body is a
 * progress ring, an unavailable notice, a study site viewer or a column of cards. Button clicks go
 * out through the injected services, the slow ones as detached coroutines that must check that the
 * page still exists after a wait. Their failures end up in the snack bar.
 */
#include "public_artifact_preview_page.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "src/core/async.h"
#include "src/core/text.h"
#include "src/features/search/search_look.h"
#include "src/features/sites/viewer/study_site_view.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/menu.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"
#include "src/shared/widgets/working_indicator.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora::search {

namespace {

// Widest the card column gets; in a wider window the stretches in buildItems centre it.
constexpr int kPreviewColumnMaxWidth = 1080;
// Texts of a publication come from outside; a label lays out every character it holds.
constexpr qsizetype kMaxShownPreviewText = 5000;

// Makes a selectable, wrapping label for outside text. Text longer than kMaxShownPreviewText is
// cut before the label sees it, so the cost of laying it out stays bounded.
QLabel* previewText(const QString& text, TextRole role, QWidget* parent,
                    QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(
        text.size() > kMaxShownPreviewText ? graphemeLeft(text, kMaxShownPreviewText) : text,
        parent);
    // By default QLabel guesses the format, and a published title such as "<b>x</b>" would be
    // rendered as rich text. Plain text shows it literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(Theme::of(parent).font(role, weight));
    return label;
}

// Makes a label that draws an icon from the icon font. bodyTexts recognises such labels by their
// font family and leaves them out, so a glyph must keep this font.
QLabel* previewGlyph(const QString& icon, int size, QWidget* parent)
{
    ensureIconFont();
    auto* glyph = new QLabel(iconText(icon), parent);
    glyph->setFont(iconFont(size));
    glyph->setAlignment(Qt::AlignCenter);
    return glyph;
}

// The noun brings its own leading space and takes a plain "s": (1, " room") gives "1 room", (3, "
// room") gives "3 rooms" and (0, " room") gives "0 rooms".
QString countedNoun(qint64 count, const QString& noun)
{
    return QString::number(count) + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// Builds the fixed frame, app bar and body holder, and leaves the fetching to showEvent. The close
// callback and the services are moved into members first, as the preview object takes its source
// from m_services.
PublicArtifactPreviewPage::PublicArtifactPreviewPage(QString id, QString titleHint,
                                                     std::function<void()> onClose,
                                                     Services services, QWidget* parent)
    : QWidget(parent), m_onClose(std::move(onClose)), m_services(std::move(services))
{
    m_preview =
        new PublicArtifactPreview(std::move(id), std::move(titleHint), m_services.source, this);
    connect(m_preview, &PublicArtifactPreview::changed, this, &PublicArtifactPreviewPage::sync);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("publicPreviewAppBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    stylePreviewAppBar(bar);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    barRow->setSpacing(8);
    m_back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), bar);
    connect(m_back, &QAbstractButton::clicked, this, &PublicArtifactPreviewPage::goBack);
    barRow->addWidget(m_back);
    auto* title = previewText(kPreviewAppBarTitle, TextRole::Title, bar, QFont::DemiBold);
    title->setWordWrap(false);
    title->setTextInteractionFlags(Qt::NoTextInteraction);
    barRow->addWidget(title, 1);
    m_actionsRow = new QHBoxLayout;
    m_actionsRow->setSpacing(8);
    barRow->addLayout(m_actionsRow);
    column->addWidget(bar);

    m_bodyHolder = new QVBoxLayout;
    m_bodyHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bodyHolder, 1);

    // Has to be set before sync, because rebuildActions reads m_compact to choose between icon
    // buttons and labelled ones.
    m_compact = isCompactPreviewWidth(width());
    // Comes last, since it fills m_actionsRow and m_bodyHolder. The preview starts out as loading,
    // so the first body is the progress ring.
    sync();
}

PublicArtifactPreviewPage::~PublicArtifactPreviewPage() = default;

// Does not wait for the load. Calling it again is harmless because load() runs only once.
void PublicArtifactPreviewPage::startLoading()
{
    detach(m_preview->load(), QStringLiteral("public preview load"));
}

// Qt sends a show event each time the page appears again, not just the first time; startLoading
// copes with the repeats.
void PublicArtifactPreviewPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startLoading();
}

void PublicArtifactPreviewPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = isCompactPreviewWidth(width());
    // Buttons are rebuilt only when the width crosses the compact limit, not on each resize step.
    // The set of actions is the same on both sides of the limit, so m_actionsBuilt is cleared to
    // get past the equality check in rebuildActions.
    if (compact != m_compact) {
        m_compact = compact;
        m_actionsBuilt = false;
        rebuildActions();
    }
}

// Brings the widgets in line with the preview after each changed() signal. The body is rebuilt
// only when its kind changes, so a study site that is already open keeps its view through later
// signals.
void PublicArtifactPreviewPage::sync()
{
    // The check on m_working keeps one indicator for the whole reading, however many signals
    // arrive meanwhile.
    if (m_preview->reading() && !m_working) {
        // The cancel callback holds a guarded pointer, so it does nothing if the preview object is
        // already gone.
        const QPointer<PublicArtifactPreview> preview(m_preview);
        m_working = std::make_unique<WorkingIndicator>(
            this, QStringLiteral("Reading the publication…"), [preview] {
                if (preview)
                    preview->cancelReading();
            });
    } else if (!m_preview->reading()) {
        m_working.reset();
    }
    rebuildActions();
    if (wantedBody() != m_bodyKind)
        rebuildBody();
}

// Compares both text and tooltip, so a label finds its button in the wide and the compact bar
// alike. The pointer is good only until the next rebuild of the actions, which deletes the
// buttons.
QAbstractButton* PublicArtifactPreviewPage::action(const QString& label) const
{
    for (QAbstractButton* button : m_actions)
        if (button->text() == label || button->toolTip() == label)
            return button;
    return nullptr;
}

// Empty unless the unavailable body is showing, as rebuildBody clears the pointer with each change
// of body.
QString PublicArtifactPreviewPage::unavailableMessage() const
{
    return m_unavailableMessage ? m_unavailableMessage->text() : QString();
}

// Collects the non-empty label texts of the current body, without the icon glyphs. Only the font
// family is compared, so the size 12 asked for here does not matter.
QStringList PublicArtifactPreviewPage::bodyTexts() const
{
    QStringList texts;
    if (m_body)
        for (const QLabel* label : m_body->findChildren<QLabel*>())
            if (!label->text().isEmpty() && label->font().family() != iconFont(12).family())
                texts << label->text();
    return texts;
}

// ---- app bar

void PublicArtifactPreviewPage::rebuildActions()
{
    // Asked anew on each call, so a sign-in or sign-out shows up with the next rebuild. Without
    // the callback the visitor counts as signed out.
    const std::optional<QString> user =
        m_services.signedInUserId ? m_services.signedInUserId() : std::nullopt;
    const PreviewActions wanted = m_preview->actions(user);
    // Leaves the buttons alone when nothing changed, so frequent signals neither flicker nor take
    // the focus from a button.
    if (m_actionsBuilt && wanted == m_shownActions)
        return;
    m_actionsBuilt = true;
    m_shownActions = wanted;
    // Deleting a widget also takes it out of its layout, so only the list remains to be cleared.
    qDeleteAll(m_actions);
    m_actions.clear();

    const Theme& theme = Theme::of(this);
    // Appends one button, so the order of the calls below is the order in the bar. The tonal flag
    // matters only for wide buttons, where it keeps the button from being flat.
    auto add = [this, &theme](const QString& icon, const QString& label, bool tonal,
                              std::function<void()> run) {
        QAbstractButton* button = nullptr;
        if (m_compact) {
            button = new IconButton(icon, label, this);
        } else {
            auto* wide = new QPushButton(makeIcon(icon, theme.palette.primary, 18), label, this);
            wide->setFlat(!tonal);
            wide->setCursor(Qt::PointingHandCursor);
            button = wide;
        }
        // A compact button shows no text, so the label is given to screen readers explicitly.
        button->setAccessibleName(label);
        connect(button, &QAbstractButton::clicked, this, std::move(run));
        m_actionsRow->addWidget(button);
        m_actions << button;
    };
    if (wanted.openInMindmap)
        add(QStringLiteral("open_in_new"), QStringLiteral("Open in Mindmap"), false,
            [this] { detach(openInMindmap(), QStringLiteral("room opening")); });
    if (wanted.download)
        add(QStringLiteral("download"), QStringLiteral("Download a copy"), true,
            [this] { download(); });
    if (wanted.remix)
        add(QStringLiteral("auto_awesome"), QStringLiteral("Remix into Tavora"), false,
            [this] { detach(remixStudySite(), QStringLiteral("study site remix")); });
    // Stays an icon button at both widths. It is built without the helper because its click
    // handler needs the button itself to place the menu.
    if (wanted.roomVisibility) {
        auto* visibility =
            new IconButton(QStringLiteral("public"), QStringLiteral("Room visibility"), this);
        connect(visibility, &QAbstractButton::clicked, this, [this, visibility] {
            auto* menu = new PopupMenu(this);
            menu->addItem(QStringLiteral("lock"), QStringLiteral("Make private"),
                          [this] { detach(makePrivate(), QStringLiteral("room unpublishing")); });
            // A new menu is made for each click and frees itself once closed; otherwise they would
            // pile up as children of the page.
            connect(menu, &PopupMenu::closed, menu, &QObject::deleteLater);
            // The point (0, height) is the button's lower left corner, so the menu drops down from
            // there.
            menu->popup(visibility->mapToGlobal(QPoint(0, visibility->height())));
        });
        m_actionsRow->addWidget(visibility);
        m_actions << visibility;
    }
}

void PublicArtifactPreviewPage::goBack()
{
    if (m_onClose)
        m_onClose();
}

// Hands the file's address to openUrl instead of fetching the bytes itself. With no storage path
// or no fileUrl service it does nothing; a missing or refusing openUrl is reported to the user.
// openInMindmap falls back to this as well.
void PublicArtifactPreviewPage::download()
{
    const auto path = m_preview->storagePath();
    if (!path || !m_services.fileUrl)
        return;
    const bool opened = m_services.openUrl && m_services.openUrl(m_services.fileUrl(*path));
    if (!opened)
        showSnack(QStringLiteral("Could not download this export."));
}

// Copies the study site into the user's library and reports the outcome. There are two ways to
// fail: the service answers without a copy, or it throws, and then the exception's text is shown
// too.
QCoro::Task<> PublicArtifactPreviewPage::remixStudySite()
{
    // An own handle on the bytes, so they stay valid through the wait whatever happens to the
    // preview object.
    const QByteArray bytes = m_preview->bundleBytes();
    if (bytes.isEmpty() || !m_services.remix)
        co_return;
    QPointer<PublicArtifactPreviewPage> alive(this);
    QString message;
    bool made = false;
    try {
        // One control is shared by the remix and the indicator's cancel button, so a cancel
        // reaches the work that is running.
        auto control = std::make_shared<ReadControl>(kImportReadTime);
        control->stopWith(this);
        // Lives only inside the try block, so the indicator is gone before the outcome is shown,
        // after an exception too.
        const WorkingIndicator working(this, QStringLiteral("Remixing…"),
                                       [control] { control->cancel(); });
        auto remixing = m_services.remix(bytes, m_preview->title(), control);
        const std::optional<notes::DocumentMeta> copy = co_await remixing;
        made = copy.has_value();
        message = made ? QStringLiteral("Remixed into your Mirel Notes library.")
                       : QStringLiteral("This Study Site could not be remixed.");
    } catch (const std::exception& error) {
        message =
            QStringLiteral("Could not remix this Study Site: ") + QString::fromUtf8(error.what());
    }
    // The page may have been closed during the wait. Nothing may touch this before the check;
    // message and made are locals of the coroutine and remain usable.
    if (!alive)
        co_return;
    // The page itself shows no change: the outcome stays until the user has seen it.
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(SnackBarMessage{.text = message,
                                            .actionLabel = QStringLiteral("OK"),
                                            .persistent = true,
                                            .error = !made});
}

// Nothing is awaited here; co_return makes it a coroutine, so it can be detached like the other
// actions. If the companion address cannot be opened, the plain download is tried instead.
QCoro::Task<> PublicArtifactPreviewPage::openInMindmap()
{
    const auto path = m_preview->storagePath();
    if (!path || !m_services.fileUrl)
        co_return;
    const QUrl address = companionRoomUrl(m_services.fileUrl(*path));
    if (!m_services.openUrl || !m_services.openUrl(address))
        download();
}

// Asks first, then unpublishes. The page can disappear during the question and during the request,
// so alive is checked after both waits.
QCoro::Task<> PublicArtifactPreviewPage::makePrivate()
{
    QPointer<PublicArtifactPreviewPage> alive(this);
    bool confirmed = false;
    // An injected question replaces the built-in dialog; either way only an explicit yes goes on
    // to unpublish.
    if (m_services.confirmMakePrivate) {
        auto asking = m_services.confirmMakePrivate(this);
        confirmed = co_await asking;
    } else {
        ConfirmOptions options;
        options.title = QStringLiteral("Make this room private?");
        options.message = QStringLiteral("It will disappear from public search. Copies already "
                                         "downloaded by other people are not removed.");
        options.confirmLabel = QStringLiteral("Make private");
        options.cancelLabel = QStringLiteral("Cancel");
        auto asking = confirm(this, std::move(options));
        confirmed = co_await asking;
    }
    if (!alive || !confirmed || !m_services.unpublish)
        co_return;
    QString failure;
    try {
        auto unpublishing = m_services.unpublish(m_preview->id());
        co_await unpublishing;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!alive)
        co_return;
    // On success the page closes, because what it shows is no longer public. On failure it stays
    // open and gives the reason.
    if (failure.isEmpty())
        goBack();
    else
        showSnack(QStringLiteral("Could not make this room private: ") + failure);
}

// For short notices; without a snack bar host the text is dropped. remixStudySite builds its own
// message because that one has to persist and carry a button.
void PublicArtifactPreviewPage::showSnack(const QString& text)
{
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(SnackBarMessage{.text = text});
}

// ---- body

PublicArtifactPreviewPage::BodyKind PublicArtifactPreviewPage::wantedBody() const
{
    // The order decides: loading hides everything else, and an error wins over content that was
    // already read. What is left, be it a room, a folder, a single item or none of them, goes to
    // Items.
    if (m_preview->loading())
        return BodyKind::Loading;
    if (m_preview->error())
        return BodyKind::Unavailable;
    if (m_preview->studySite())
        return BodyKind::StudySite;
    return BodyKind::Items;
}

// Replaces the body widget. The old one is hidden at once so the two never show together, and is
// deleted later from the event loop, as a signal from inside it may still be running.
void PublicArtifactPreviewPage::rebuildBody()
{
    m_bodyKind = wantedBody();
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // Both pointers lead into the old body. They are cleared here, and only the builder of the
    // matching kind sets its own again.
    m_unavailableMessage = nullptr;
    m_siteView = nullptr;
    switch (m_bodyKind) {
    case BodyKind::None:
    case BodyKind::Loading: {
        m_body = new QWidget(this);
        auto* centre = new QVBoxLayout(m_body);
        auto* ring = new QProgressBar(m_body);
        // An empty range turns the progress bar into a busy indicator without a percentage.
        ring->setRange(0, 0);
        ring->setTextVisible(false);
        ring->setFixedWidth(160);
        centre->addWidget(ring, 0, Qt::AlignCenter);
        break;
    }
    case BodyKind::Unavailable:
        m_body = buildUnavailable(m_preview->error().value_or(QString()));
        break;
    case BodyKind::StudySite:
        m_body = buildStudySite();
        break;
    case BodyKind::Items:
        m_body = buildItems();
        break;
    }
    m_bodyHolder->addWidget(m_body);
}

// The stretches above and below keep the glyph, heading and message in the vertical middle. The
// message label is remembered for unavailableMessage().
QWidget* PublicArtifactPreviewPage::buildUnavailable(const QString& message)
{
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    auto* glyph = previewGlyph(QStringLiteral("public_off"), 56, view);
    setTextTone(glyph, TextTone::Muted);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    auto* heading = previewText(QStringLiteral("Publication unavailable"), TextRole::Headline, view,
                                QFont::Bold);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    m_unavailableMessage = previewText(message, TextRole::Body, view);
    m_unavailableMessage->setAlignment(Qt::AlignCenter);
    setTextTone(m_unavailableMessage, TextTone::Muted);
    column->addWidget(m_unavailableMessage);
    column->addStretch(1);
    return view;
}

// Dereferences studySite() unchecked, so it may be called only for BodyKind::StudySite, which
// wantedBody chooses when a site is present.
QWidget* PublicArtifactPreviewPage::buildStudySite()
{
    const PublishedStudySite& site = *m_preview->studySite();
    m_siteView = new sites::StudySiteView(this);
    sites::StudySiteViewInputs inputs;
    inputs.title = m_preview->title();
    inputs.pages = site.pages;
    inputs.config = site.config;
    inputs.assets = site.assets;
    inputs.updatedAt = site.date;
    inputs.revisionId = site.revisionId;
    // Must run before setInputs, which takes the inputs by move and leaves nothing here to
    // complete.
    if (m_services.siteServices)
        m_services.siteServices(inputs, m_siteView);
    m_siteView->setInputs(std::move(inputs));
    return m_siteView;
}

// Builds the scrolling column: header, heading, the content itself and the closing notice. Header
// and notice appear even when there is no content between them.
QWidget* PublicArtifactPreviewPage::buildItems()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* canvas = new QWidget(scroll);
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(24, 24, 24, 24);
    auto* columnWidget = new QWidget(canvas);
    columnWidget->setMaximumWidth(kPreviewColumnMaxWidth);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The factors 1, 100 and 1 give the column nearly all the width until it reaches its maximum.
    // In a 1200 pixel canvas 1152 remain inside the margins; the column stops at 1080 and the
    // other 72 are split into 36 on each side.
    centring->addStretch(1);
    centring->addWidget(columnWidget, 100);
    centring->addStretch(1);

    column->addWidget(buildHeader());
    column->addWidget(
        previewText(QStringLiteral("Preview"), TextRole::Title, columnWidget, QFont::Bold));
    // At most one kind of content is shown, a room before a folder before a single item.
    if (const auto& room = m_preview->room()) {
        column->addWidget(buildRoomCard(*room));
    } else if (const auto& folder = m_preview->folder()) {
        if (folder->items.isEmpty()) {
            column->addWidget(
                previewText(QStringLiteral("No previewable items were found in this publication."),
                            TextRole::Body, columnWidget));
        } else {
            auto* grid = new QWidget(columnWidget);
            grid->setObjectName(QStringLiteral("publicationGrid"));
            auto* flow = new WrapLayout(grid, 20, 20);
            flow->setContentsMargins(0, 0, 0, 0);
            // Each entry is repacked as a PublicationItem so folders and single notes share one
            // tile. The context travels separately because only a set displays it.
            for (const PublicFolderPreviewItem& entry : folder->items)
                flow->addWidget(buildNoteTile(
                    PublicationItem{entry.type, entry.title, entry.count, entry.previewLines},
                    entry.context));
            column->addWidget(grid);
        }
    } else if (const auto& item = m_preview->item()) {
        column->addWidget(buildNoteTile(*item), 0, Qt::AlignLeft);
    }
    column->addWidget(buildNotice());
    // Takes up the spare height, so short content stays at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(canvas);
    return scroll;
}

QWidget* PublicArtifactPreviewPage::buildHeader()
{
    const QString type = m_preview->contentType();
    const PublicationKind kind = publicationKind(type);
    // Without a record an empty object stands in, and the lookups below then find no description
    // and no counts.
    const Json record = m_preview->record().value_or(Json::object());

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("publicationHeader"));
    card->setAttribute(Qt::WA_StyledBackground);
    stylePreviewCard(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);

    auto* tile = new QWidget(card);
    tile->setObjectName(QStringLiteral("publicationIconTile"));
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setFixedSize(64, 64);
    stylePreviewIconTile(tile);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    auto* glyph = previewGlyph(kind.icon, 32, tile);
    setTextTone(glyph, TextTone::Accent);
    tileLayout->addWidget(glyph);
    row->addWidget(tile, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* kindLine = previewText(kind.line, TextRole::Label, card, QFont::DemiBold);
    setTextTone(kindLine, TextTone::Accent);
    texts->addWidget(kindLine);
    texts->addWidget(previewText(m_preview->title(), TextRole::Headline, card, QFont::Black));
    const QString description = looseString(record, "description").value_or(QString());
    // A description of nothing but spaces gets no label, which would otherwise leave a gap.
    if (!description.trimmed().isEmpty()) {
        auto* about = previewText(description, TextRole::Body, card);
        setTextTone(about, TextTone::Muted);
        texts->addWidget(about);
    }
    const auto counts = record.find("item_counts");
    const QStringList chips =
        counts != record.end() ? publicationCountChips(*counts) : QStringList();
    if (!chips.isEmpty()) {
        auto* wrap = new QWidget(card);
        auto* flow = new WrapLayout(wrap, 8, 8);
        flow->setContentsMargins(0, 4, 0, 0);
        for (const QString& text : chips) {
            auto* chip = previewText(text, TextRole::Caption, wrap, QFont::DemiBold);
            // Without wrapping inside the label a chip keeps its text on one line, and the flow
            // layout moves whole chips to the next row.
            chip->setWordWrap(false);
            chip->setObjectName(QStringLiteral("publicationCountChip"));
            stylePreviewCountChip(chip);
            flow->addWidget(chip);
        }
        texts->addWidget(wrap);
    }
    row->addLayout(texts, 1);
    return card;
}

QWidget* PublicArtifactPreviewPage::buildRoomCard(const PublicRoomBundlePreview& room)
{
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("publicationRoomCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    stylePreviewCard(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    column->addWidget(previewText(room.title, TextRole::Headline, card, QFont::Black));
    if (!room.description.trimmed().isEmpty())
        column->addWidget(previewText(room.description, TextRole::Body, card));
    // Two rooms with one exhibit and the kind "room-set" read "2 rooms · 1 exhibit · Room set".
    // Any other kind is called an independent room.
    column->addWidget(previewText(
        countedNoun(room.roomCount, QStringLiteral(" room")) + QStringLiteral(" · ") +
            countedNoun(room.exhibitCount, QStringLiteral(" exhibit")) + QStringLiteral(" · ") +
            (room.contentKind == QLatin1String("room-set") ? QStringLiteral("Room set")
                                                           : QStringLiteral("Independent room")),
        TextRole::Caption, card, QFont::DemiBold));
    if (!room.exhibitTitles.isEmpty()) {
        column->addWidget(previewText(QStringLiteral("Inside this publication"), TextRole::Label,
                                      card, QFont::Bold));
        // Lists at most eight titles, so a large room cannot stretch the card without limit. With
        // 11 titles there are eight bullets and then "+ 3 more"; with exactly eight the last line
        // is left out.
        for (const QString& title : room.exhibitTitles.mid(0, 8))
            column->addWidget(previewText(QStringLiteral("• ") + title, TextRole::Body, card));
        if (room.exhibitTitles.size() > 8)
            column->addWidget(previewText(QStringLiteral("+ ") +
                                              QString::number(room.exhibitTitles.size() - 8) +
                                              QStringLiteral(" more"),
                                          TextRole::Caption, card));
    }
    return card;
}

// Serves sets, mind maps and notes; a type that is neither "set" nor "mindmap" is drawn as a note
// and counted in pages. The context is ignored except for a set.
QWidget* PublicArtifactPreviewPage::buildNoteTile(const PublicationItem& item,
                                                  const std::optional<QString>& context)
{
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("publicationNoteTile"));
    card->setAttribute(Qt::WA_StyledBackground);
    // A fixed width makes the tiles line up in the grid. In the full 1080 pixel column three fit
    // in a row (3 × 280 + 2 × 20 = 880), while four would need 1180.
    card->setFixedWidth(280);
    stylePreviewCard(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    const bool isSet = item.type == QLatin1String("set");
    const bool isMap = item.type == QLatin1String("mindmap");
    auto* glyph = previewGlyph(isSet   ? QStringLiteral("style")
                               : isMap ? QStringLiteral("account_tree")
                                       : QStringLiteral("article"),
                               22, card);
    setTextTone(glyph, TextTone::Accent);
    top->addWidget(glyph);
    top->addWidget(previewText(item.title, TextRole::Body, card, QFont::Bold), 1);
    column->addLayout(top);
    // A set with the context "Biology" and 12 cards reads "Biology · 12 cards", a note with one
    // page just "1 page". A note or mind map without a count has no subtitle at all.
    QString subtitleText;
    if (isSet)
        subtitleText =
            context && !context->trimmed().isEmpty() ? *context : QStringLiteral("Public deck");
    // Tests whether a count is known, not whether it is above zero, so a known 0 still shows as "0
    // pages". The dot is added only when something stands before it.
    if (item.count)
        subtitleText += (subtitleText.isEmpty() ? QString() : QStringLiteral(" · ")) +
                        countedNoun(*item.count, isSet   ? QStringLiteral(" card")
                                                 : isMap ? QStringLiteral(" node")
                                                         : QStringLiteral(" page"));
    if (!subtitleText.isEmpty()) {
        auto* subtitle = previewText(subtitleText, TextRole::Caption, card);
        setTextTone(subtitle, TextTone::Muted);
        column->addWidget(subtitle);
    }
    // The lines share one label, so the length limit of previewText applies to all of them
    // together.
    if (!item.lines.isEmpty())
        column->addWidget(previewText(item.lines.join(u'\n'), TextRole::Caption, card));
    return card;
}

// The same text closes each Items body, whatever the publication's type. The label takes the
// remaining width and wraps beside the icon, which stays level with its first line.
QWidget* PublicArtifactPreviewPage::buildNotice()
{
    auto* notice = new QWidget(this);
    notice->setObjectName(QStringLiteral("publicationNotice"));
    notice->setAttribute(Qt::WA_StyledBackground);
    stylePreviewNotice(notice);
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* eye = previewGlyph(QStringLiteral("visibility"), 20, notice);
    setTextTone(eye, TextTone::Accent);
    row->addWidget(eye, 0, Qt::AlignTop);
    row->addWidget(previewText(QStringLiteral("This is a read-only public preview. A room is only "
                                              "copied into Mindmap when you explicitly open or "
                                              "download it."),
                               TextRole::Body, notice),
                   1);
    return notice;
}

} // namespace tavora::search
