/*
 * Builds the analytics page of one set and redraws its panel from the page's fields whenever
 * something changes. The constructor lays out the fixed frame, draws the loading state and starts
 * load(), which fetches the figures and draws again. Section clicks, the self-review pill and a
 * running removal each change a field and then call rebuild(), which empties the panel and fills
 * it anew. revoke() asks first, takes the share back and reloads through load(). Both coroutines
 * hold a QPointer to the page and check it after waiting, because the page can be destroyed
 * meanwhile.
 */
#include "set_analytics_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "analytics_card_grid.h"
#include "analytics_receiver_list.h"
#include "rating_donut.h"
#include "set_analytics_format.h"
#include "sets_look.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/features/ai/ai_feature.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/glass_panel.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::sets {

namespace {

QLabel* label(const QString& text, AnalyticsText style, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    styleAnalyticsText(made, style);
    made->setWordWrap(true);
    return made;
}

QLabel* hint(const QString& text, QWidget* parent)
{
    return label(text, AnalyticsText::hint, parent);
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    styleAnalyticsDivider(line);
    return line;
}

void addStat(QVBoxLayout* column, const QString& name, const QString& value, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(label(name, AnalyticsText::statName, parent));
    auto* shown = label(value, AnalyticsText::statValue, parent);
    // The object name is built from the visible caption, so rewording a caption also changes the
    // name under which its value label is found.
    shown->setObjectName(QStringLiteral("stat_") + name);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(shown);
    column->addLayout(row);
}

// The page's diagonal backdrop.
class Backdrop final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintAnalyticsBackdrop(painter, rect());
    }
};

} // namespace

SetAnalyticsPage::SetAnalyticsPage(QString setId, FlashRepository& repository,
                                   AnalyticsService& analytics, Preferences& preferences,
                                   std::function<void()> back, QWidget* parent)
    : QWidget(parent), m_setId(std::move(setId)), m_repository(repository), m_analytics(analytics),
      m_preferences(preferences)
{
    setObjectName(QStringLiteral("setAnalyticsPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 8, 6);
    auto* backButton =
        new QPushButton(makeIcon(u"arrow_back", QColor(kSetInk), 22), QString(), bar);
    backButton->setObjectName(QStringLiteral("analyticsBackButton"));
    backButton->setFlat(true);
    backButton->setAccessibleName(QStringLiteral("Back"));
    // An empty std::function throws when it is called, so without a back action the button stays
    // unconnected.
    if (back)
        connect(backButton, &QPushButton::clicked, this, std::move(back));
    barRow->addWidget(backButton);
    m_title = new QLabel(bar);
    m_title->setAlignment(Qt::AlignCenter);
    styleAnalyticsBar(bar, m_title);
    barRow->addWidget(m_title, 1);
    // A gap as wide as the back button balances the other side, so the centred title sits near the
    // middle of the whole bar.
    barRow->addSpacing(backButton->sizeHint().width());
    outer->addWidget(bar);

    auto* backdrop = new Backdrop(this);
    auto* backdropColumn = new QVBoxLayout(backdrop);
    backdropColumn->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(backdrop);
    scroll->setObjectName(QStringLiteral("analyticsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    styleAnalyticsScroll(scroll);
    auto* holder = new QWidget(scroll);
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(16, 16, 16, 24);
    m_panel = new GlassPanel(analyticsGlassLook(), holder);
    m_panel->setObjectName(QStringLiteral("analyticsPanel"));
    m_panel->setMaximumWidth(460);
    auto* panelColumn = new QVBoxLayout(m_panel);
    panelColumn->setContentsMargins(28, 24, 28, 30);
    panelColumn->setSpacing(8);
    centred->addStretch();
    // The panel has the only stretch factor above zero, so it takes the width first, up to its
    // maximum of 460. The spacers on both sides share what is left, which centres it.
    centred->addWidget(m_panel, 10);
    centred->addStretch();
    // Aligned to the top, the panel keeps its own height instead of being stretched to fill a tall
    // window.
    centred->setAlignment(m_panel, Qt::AlignTop);
    scroll->setWidget(holder);
    backdropColumn->addWidget(scroll);
    outer->addWidget(backdrop, 1);

    // Drawing comes before the fetch starts, so the loading line is in place while load() waits.
    // Both need m_title and m_panel, which exist by now.
    rebuild();
    detach(load(), QStringLiteral("set analytics"));
}

QCoro::Task<> SetAnalyticsPage::load()
{
    const QPointer<SetAnalyticsPage> self(this);
    auto fetching = m_analytics.fetchDeckAnalytics(m_setId);
    DeckAnalyticsData data = co_await fetching;
    // The page may have been closed during the fetch. Every member is out of reach then, so this
    // check has to stay ahead of the first use of one.
    if (!self)
        co_return;
    m_data = std::move(data);
    // Nothing here turns the flag on again, so a later load() keeps the old figures on screen
    // until the new ones arrive.
    m_loading = false;
    rebuild();
    emit loaded();
}

bool SetAnalyticsPage::isOpen(Section section) const
{
    return m_open.contains(section);
}

void SetAnalyticsPage::toggleSection(Section section)
{
    // remove() reports whether the section was in the set, so one call both tests and closes it.
    // Sections are independent: several can be open at once.
    if (!m_open.remove(section))
        m_open.insert(section);
    rebuild();
}

// Draws the whole panel again. The name and cards are read from the repository on each call, while
// study times, receivers and publication counters come from the last load().
void SetAnalyticsPage::rebuild()
{
    const auto set = m_repository.getAnySetById(m_setId);
    m_title->setText(set ? set->name : QString());
    auto* column = static_cast<QVBoxLayout*>(m_panel->layout());
    // takeAt() hands the layout item to the caller, hence the delete below. The widgets belong to
    // the panel and need their own removal, put off with deleteLater() because the click that led
    // here may come from one of them.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        else if (QLayout* inner = item->layout()) {
            // Rows are cleared one level deep, which is enough because the rows added below hold
            // just widgets and spacers. A layout nested inside a row would leave its widgets on
            // the panel.
            while (QLayoutItem* child = inner->takeAt(0)) {
                if (child->widget())
                    child->widget()->deleteLater();
                delete child;
            }
        }
        delete item;
    }
    if (m_loading) {
        auto* spinner = hint(QStringLiteral("Loading…"), m_panel);
        spinner->setObjectName(QStringLiteral("analyticsLoading"));
        spinner->setAlignment(Qt::AlignCenter);
        column->addWidget(spinner);
        return;
    }
    // A set that is not found counts as one without cards: the page then shows "0 / 0" and "No
    // cards yet".
    const QList<FlashCard> cards = set ? set->cards : QList<FlashCard>();
    const RatingCounts counts = RatingCounts::of(cards);

    addStat(column, QStringLiteral("Avg time per card"),
            SetAnalyticsFormat::duration(m_data.avgSecondsPerCard), m_panel);
    addStat(column, QStringLiteral("Total time spent"),
            SetAnalyticsFormat::duration(double(m_data.totalSeconds)), m_panel);
    addStat(column, QStringLiteral("Expected remaining"),
            SetAnalyticsFormat::expectedRemaining(m_data.avgSecondsPerCard, counts), m_panel);

    // Without cards donutSegments() has no arcs to give, so a text takes the place of the ring.
    if (cards.isEmpty()) {
        auto* none = hint(QStringLiteral("No cards yet"), m_panel);
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    } else {
        auto* donut = new RatingDonut(m_panel);
        donut->setCounts(counts);
        column->addWidget(donut, 0, Qt::AlignHCenter);
    }

    addSection(column, Section::selfTest, QStringLiteral("Self-Test"),
               SetAnalyticsFormat::selfTestValue(counts));
    if (isOpen(Section::selfTest)) {
        if (cards.isEmpty())
            column->addWidget(hint(QStringLiteral("Add cards to see results here."), m_panel));
        else
            addCardGrid(column, cards);
    }

    column->addWidget(divider(m_panel));
    const QString test = QStringLiteral("test");
    addSection(column, Section::sharedTest, QStringLiteral("Shared Test"),
               QString::number(m_data.countByMode(test)));
    if (isOpen(Section::sharedTest)) {
        // The empty hint handed to addReceivers() can stay blank here, because the case of no
        // receivers has its own text in the other branch.
        if (m_data.countByMode(test) > 0) {
            addReceivers(column, test, QString());
            column->addWidget(
                hint(QStringLiteral("Scores appear once test mode is live."), m_panel));
        } else {
            column->addWidget(hint(QStringLiteral("No one has test access yet."), m_panel));
        }
        auto* row = new QHBoxLayout;
        row->addWidget(label(QStringLiteral("Self review?"), AnalyticsText::body, m_panel));
        auto* pill =
            new QPushButton(m_selfReview ? QStringLiteral("ON") : QStringLiteral("OFF"), m_panel);
        pill->setObjectName(QStringLiteral("selfReviewPill"));
        pill->setCursor(Qt::PointingHandCursor);
        styleSelfReviewPill(pill, m_selfReview);
        // The click replaces the pill under its own handler. That works because rebuild() only
        // schedules the old button for deletion. The choice is held in this page object and starts
        // as OFF.
        connect(pill, &QPushButton::clicked, this, [this] {
            m_selfReview = !m_selfReview;
            rebuild();
        });
        row->addStretch();
        row->addWidget(pill);
        column->addLayout(row);
    }

    column->addWidget(divider(m_panel));
    const std::tuple<Section, const char*, const char*> shares[] = {
        {Section::view, "View", "No active view links."},
        {Section::collaborate, "Collaborate", "No active collaborate links."},
        {Section::share, "Share", "No active share links."},
    };
    for (const auto& [section, title, empty] : shares) {
        // The title doubles as the key: "View" becomes the mode "view" that the shares are counted
        // and listed by. Rewording or translating a title here would change which shares match.
        const QString mode = QString::fromLatin1(title).toLower();
        addSection(column, section, QString::fromLatin1(title),
                   QString::number(m_data.countByMode(mode)));
        if (isOpen(section))
            addReceivers(column, mode, QString::fromUtf8(empty));
    }

    column->addWidget(divider(m_panel));
    auto* publish = new QHBoxLayout;
    publish->addWidget(label(QStringLiteral("Publish"), AnalyticsText::heading, m_panel));
    publish->addStretch();
    auto* copies = label(QString::number(m_data.copyCount), AnalyticsText::value, m_panel);
    copies->setObjectName(QStringLiteral("publishCopies"));
    publish->addWidget(copies);
    auto* chevron = new QLabel(m_panel);
    chevron->setPixmap(makeIcon(u"expand_more", QColor(kSetMutedInk), 16).pixmap(16, 16));
    publish->addWidget(chevron);
    column->addLayout(publish);
    const QString impressions = SetAnalyticsFormat::impressions(m_data.viewCount);
    // The text is empty for zero views, and then no line is added at all, so the layout keeps no
    // blank gap.
    if (!impressions.isEmpty()) {
        auto* line = hint(impressions, m_panel);
        line->setObjectName(QStringLiteral("impressions"));
        column->addWidget(line);
    }
    column->addWidget(
        hint(QStringLiteral("Publish shows how many users added your deck from the public store."),
             m_panel));
}

// Adds a clickable header whose caption, value and arrow are labels laid over an empty button. The
// arrow is chosen when the header is made, so toggleSection() has to rebuild for it to turn.
void SetAnalyticsPage::addSection(QVBoxLayout* column, Section section, const QString& title,
                                  const QString& value)
{
    auto* header = new QPushButton(m_panel);
    header->setObjectName(QStringLiteral("section_") + title);
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    styleAnalyticsSectionHeader(header);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 4, 0, 4);
    auto* name = label(title, AnalyticsText::heading, header);
    // The labels let the mouse through to the button beneath, so a click on the text counts as a
    // click on the header.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(name, 1);
    auto* shown = label(value, AnalyticsText::value, header);
    shown->setObjectName(QStringLiteral("value"));
    shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(shown);
    auto* chevron = new QLabel(header);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevron->setPixmap(
        makeIcon(isOpen(section) ? u"expand_less" : u"expand_more", QColor(kSetMutedInk), 18)
            .pixmap(18, 18));
    row->addWidget(chevron);
    // A push button takes its size hint from its own text and icon, both empty here, and not from
    // the layout inside it. Without a minimum the row could be too low for its labels.
    header->setMinimumHeight(34);
    connect(header, &QPushButton::clicked, this, [this, section] { toggleSection(section); });
    column->addWidget(header);
}

// Adds the receivers of one mode, or the hint when there are none. The rows reflect m_busy as it
// is now; revoke() follows each change of it with rebuild(), which makes a new list.
void SetAnalyticsPage::addReceivers(QVBoxLayout* column, const QString& mode,
                                    const QString& emptyHint)
{
    const QList<ShareReceiver> receivers = m_data.byMode(mode);
    if (receivers.isEmpty()) {
        column->addWidget(hint(emptyHint, m_panel));
        return;
    }
    auto* list = new ReceiverList(receivers, m_busy, m_panel);
    // revoke() takes the receiver by value, so its coroutine has its own copy. The list that sent
    // the signal is replaced by the rebuild() inside revoke(), long before the removal ends.
    connect(list, &ReceiverList::removeRequested, this, [this](const ShareReceiver& receiver) {
        detach(revoke(receiver), QStringLiteral("remove access"));
    });
    column->addWidget(list);
}

void SetAnalyticsPage::addCardGrid(QVBoxLayout* column, const QList<FlashCard>& cards)
{
    column->addWidget(new AnalyticsCardGrid(cards, m_panel));
}

QCoro::Task<bool> SetAnalyticsPage::revoke(ShareReceiver receiver)
{
    const QPointer<SetAnalyticsPage> self(this);
    ai::WarningOptions options;
    options.cancelLabel = l10n(this)->cancel();
    options.confirmLabel = QStringLiteral("Remove");
    options.destructive = true;
    auto asking = ai::showDismissibleWarning(
        this, m_preferences, SetAnalyticsFormat::removeAccessMessage(receiver.receiverEmail),
        QStringLiteral("tv_warn_remove_access"), QStringLiteral("Remove access?"), options);
    const bool yes = co_await asking;
    // A refusal and a page closed during the question both end here, before any state has changed.
    if (!yes || !self)
        co_return false;
    // The row is marked before the request goes out, so the redrawn list no longer offers the same
    // removal while it runs.
    m_busy.insert(receiver.shareId);
    rebuild();
    bool removed = false;
    // The outcome is carried out of the try block in a flag, since a catch handler may not contain
    // co_await and the steps below are shared by success and failure.
    try {
        auto revoking = m_analytics.revokeShare(receiver.shareId);
        co_await revoking;
        removed = true;
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("Remove access failed: ") + rest_requests::caughtErrorText());
    }
    // The share may be gone although the page is too, so the caller gets the real outcome and not
    // a plain false.
    if (!self)
        co_return removed;
    // Reloading comes before the busy mark is cleared. In the other order the old data would show
    // the removed share for a moment with its "Remove access" offered again.
    if (removed) {
        auto reloading = load();
        co_await reloading;
        if (!self)
            co_return removed;
    }
    m_busy.remove(receiver.shareId);
    rebuild();
    if (!removed)
        if (SnackBarHost* snacks = SnackBarHost::of(this))
            snacks->showMessage(QStringLiteral("Failed to remove access. Try again."));
    co_return removed;
}

} // namespace tavora::sets
