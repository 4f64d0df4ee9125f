/*
 * Lays out the games hub and decides whether a tap leads straight to a game or through the warm-up
 * gate first. The intent is read once at construction and then fixes the subtitle, the tile order
 * and whether the gate applies. DailyPlay holds the progress: its changed signal and every show
 * event lead to refresh(), which rebuilds the tiles. A tap starts openGame() as a detached
 * coroutine, which may wait for showWarmUpGate() before it hands the game to the page's openGame
 * callback.
 */
#include "games_hub_page.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "game_tile.h"
#include "model/daily_play.h"
#include "shell/game_sheets.h"
#include "shell/games_backdrop.h"
#include "shell/games_look.h"
#include "shell/glass_card.h"
#include "src/core/async.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/sheet.h"

namespace tavora::games {

namespace {

QLabel* plainLabel(const QString& text, gameslook::Sheet part, const AppPalette& palette,
                   Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    gameslook::style(label, part, palette);
    return label;
}

} // namespace

// m_services is declared before m_intent, so it is already filled when the preferences are read
// from it. Changing the order of the members would break this.
GamesHubPage::GamesHubPage(Services services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)),
      m_intent(auth::loadUserIntent(m_services.preferences)), m_backdrop(new GamesBackdrop(this))
{
    setObjectName(QStringLiteral("gamesHubPage"));
    const AppPalette palette = AppPalette::of(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("gamesHubScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    gameslook::transparent(scroll);
    outer->addWidget(scroll);

    auto* canvas = new QWidget;
    gameslook::transparent(canvas);
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(16, 12, 16, 24);
    auto* column = new QWidget;
    column->setMaximumWidth(720);
    // The factors 1, 100 and 1 give the column nearly all the width until it reaches its maximum,
    // then the sides share the rest. With a 1000 pixel canvas, 968 remain inside the margins, the
    // column takes 720 and each side gets 124.
    centring->addStretch(1);
    centring->addWidget(column, 100);
    centring->addStretch(1);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* head = new QHBoxLayout;
    // The callback is optional, so the button exists only when there is something for it to call.
    if (m_services.close) {
        auto* back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"));
        back->setObjectName(QStringLiteral("hubBack"));
        back->setColor(palette.text);
        connect(back, &IconButton::clicked, this, [this] { m_services.close(); });
        head->addWidget(back);
    }
    auto* title = plainLabel(QStringLiteral("Mind Games"), gameslook::Sheet::headline, palette);
    head->addWidget(title, 1);
    layout->addLayout(head);
    m_subtitle = plainLabel(subtitleFor(m_intent), gameslook::Sheet::secondary, palette);
    m_subtitle->setObjectName(QStringLiteral("hubSubtitle"));
    layout->addWidget(m_subtitle);

    auto* streakCard = new GlassCard(18, 28, this);
    auto* streakRow = new QHBoxLayout;
    auto* fire = plainLabel(QStringLiteral("🔥"), gameslook::Sheet::headline, palette);
    fire->setWordWrap(false);
    streakRow->addWidget(fire);
    auto* streakTexts = new QVBoxLayout;
    // The text stays blank until refresh() fills it at the end of the constructor.
    m_streak = plainLabel({}, gameslook::Sheet::tileTitle, palette);
    m_streak->setObjectName(QStringLiteral("hubBestStreak"));
    streakTexts->addWidget(m_streak);
    streakTexts->addWidget(plainLabel(QStringLiteral("Play daily to build your streak"),
                                      gameslook::Sheet::tileSubtitle, palette));
    streakRow->addLayout(streakTexts, 1);
    streakCard->contentLayout()->addLayout(streakRow);
    layout->addWidget(streakCard);

    // The tiles have a layout of their own, so refresh() can remove and append them without
    // touching the header above or the stretch below.
    m_tileColumn = new QVBoxLayout;
    m_tileColumn->setSpacing(10);
    layout->addLayout(m_tileColumn);
    layout->addStretch(1);
    scroll->setWidget(canvas);
    // The backdrop belongs to no layout: lower() keeps it behind the scroll area, and
    // resizeEvent() gives it its size.
    m_backdrop->lower();

    // The signal reports later changes only, so the first set of tiles needs the direct call that
    // follows.
    connect(&m_services.play, &DailyPlay::changed, this, &GamesHubPage::refresh);
    refresh();
}

QString GamesHubPage::subtitleFor(std::optional<auth::UserIntent> intent)
{
    if (!intent)
        return QStringLiteral("Daily brain break");
    switch (*intent) {
    case auth::UserIntent::student:
        return QStringLiteral("Ready to study?");
    case auth::UserIntent::brainHealth:
        return QStringLiteral("Your daily challenge awaits");
    case auth::UserIntent::productivity:
        return QStringLiteral("Start your focus session");
    }
    // Reached when the value matches no case. With no default in the switch, a compiler can still
    // warn about an enumerator that was added without a text.
    return QStringLiteral("Daily brain break");
}

QString GamesHubPage::bestStreakText(int longest)
{
    if (longest == 0)
        return QStringLiteral("Start a streak today");
    return QStringLiteral("Best streak: %1 days").arg(longest);
}

// Replaces the tiles instead of updating them, because a GameTile reads its state only when it is
// built. Pointers taken from tiles() are therefore good only until the next refresh.
void GamesHubPage::refresh()
{
    m_streak->setText(bestStreakText(m_services.play.longestStreak(GameCatalog::availableIds())));
    for (GameTile* tile : std::as_const(m_tiles)) {
        m_tileColumn->removeWidget(tile);
        // Deletion waits for the event loop, so the old tile is hidden at once or it would linger
        // over the new ones. Deleting it directly would be wrong if this call came from inside one
        // of the tile's own event handlers.
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    for (const GameMeta& game : GameCatalog::orderedFor(m_intent)) {
        // The callback holds its own copy of the game, since the loop reference is gone by the
        // time of a tap.
        auto* tile = new GameTile(
            game, m_services.play,
            [this, game] { detach(openGame(game), QStringLiteral("opening a game")); }, this);
        m_tileColumn->addWidget(tile);
        m_tiles.append(tile);
    }
}

// The game is taken by value so that it lives in the coroutine's frame. A refresh during the wait
// may delete the tile and the callback that started this call.
QCoro::Task<> GamesHubPage::openGame(GameMeta game)
{
    // Drops further taps while the gate is open, so that two sheets cannot stack up.
    if (m_opening)
        co_return;
    // The page may be destroyed while the gate is open. After the wait no member may be touched
    // until the guard has been checked.
    const QPointer<GamesHubPage> guard(this);
    if (m_intent == auth::UserIntent::student && !m_services.play.warmedUpToday()) {
        m_opening = true;
        const bool go = co_await showWarmUpGate(this, m_services.play);
        if (!guard)
            co_return;
        // Cleared before the answer is looked at, so that "Maybe later" leaves the tiles ready for
        // another tap.
        m_opening = false;
        if (!go)
            co_return;
    }
    if (m_services.openGame)
        m_services.openGame(game);
}

void GamesHubPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void GamesHubPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
}

// Suspends until the sheet has a result. After that only play is used and context is not touched,
// so the page may be gone by then, but the play record has to outlive the sheet.
QCoro::Task<bool> showWarmUpGate(QWidget* context, DailyPlay& play)
{
    if (!context)
        co_return false;
    const AppPalette palette = AppPalette::of(context);
    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(16, 0, 16, 16);
    auto* card = new GlassCard(20, 28, context);
    card->setParent(content);
    outer->addWidget(card);
    QVBoxLayout* layout = card->contentLayout();
    layout->addWidget(
        plainLabel(QStringLiteral("🎴"), gameslook::Sheet::headline, palette, Qt::AlignCenter));
    layout->addWidget(plainLabel(QStringLiteral("Warm up first"), gameslook::Sheet::headline,
                                 palette, Qt::AlignCenter));
    layout->addWidget(plainLabel(QStringLiteral("Review one flashcard before today's game. Games "
                                                "bring you back — flashcards make you smarter."),
                                 gameslook::Sheet::secondary, palette, Qt::AlignCenter));
    auto* yes = new QPushButton(QStringLiteral("Done — let's play"));
    yes->setObjectName(QStringLiteral("warmUpDone"));
    gameslook::style(yes, gameslook::Sheet::filledButton, palette);
    auto* later = new QPushButton(QStringLiteral("Maybe later"));
    later->setObjectName(QStringLiteral("warmUpLater"));
    gameslook::style(later, gameslook::Sheet::textButton, palette);
    layout->addWidget(yes);
    layout->addWidget(later);
    auto* sheet = new Sheet(context, content);
    sheet->setObjectName(QStringLiteral("warmUpSheet"));
    closeWithPage(sheet, context);
    QObject::connect(yes, &QPushButton::clicked, sheet, [sheet] { sheet->done(true); });
    QObject::connect(later, &QPushButton::clicked, sheet, [sheet] { sheet->done(false); });
    sheet->open();
    // An empty QVariant converts to false, so a sheet that ends without a value counts as "Maybe
    // later".
    const bool go = (co_await sheet->result()).toBool();
    // Recorded before returning, so the warm-up already counts when openGame() goes on. A refusal
    // stores nothing, and the next tap asks again.
    if (go)
        play.markWarmUp();
    co_return go;
}

} // namespace tavora::games
