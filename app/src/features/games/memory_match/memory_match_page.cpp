/*
 * Puts the memory game on screen and drives it with the clock from its context. The first show
 * fixes the pair count and runs setup(), which deals, creates one tile view per tile and starts
 * the seconds ticker. A tap goes through the game's rules, then sync() copies the state to the
 * views, and a second tile starts a pause after which the pair is resolved. The last kept pair
 * leads to finish(), which stops the time, records the day and shows the result. m_views and the
 * game's tiles run in parallel by index.
 */
#include "memory_match_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "flip_tile.h"
#include "model/daily_play.h"
#include "model/daily_seed.h"
#include "model/game_feedback.h"
#include "shell/combo_stamp.h"
#include "shell/game_sheets.h"
#include "shell/game_shell.h"
#include "shell/games_look.h"
#include "src/core/async.h"
#include "src/shared/widgets/icon_button.h"

namespace tavora::games {

namespace {

const QString kId = QString::fromLatin1(MemoryMatchPage::kGameId);

} // namespace

// Builds the frame without dealing: the pair count depends on the window's width, which is read at
// the first show. The labels and the board start without a parent and get one when their layout
// takes them in.
MemoryMatchPage::MemoryMatchPage(GameContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_board(new QWidget), m_status(new QLabel),
      m_deckTitle(new QLabel)
{
    setObjectName(QStringLiteral("memoryMatchPage"));
    const AppPalette palette = AppPalette::of(this);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(8, 4, 8, 8);
    auto* bar = new QHBoxLayout;
    m_status->setObjectName(QStringLiteral("memoryStatus"));
    gameslook::style(m_status, gameslook::Sheet::tileTitle, palette);
    m_deckTitle->setObjectName(QStringLiteral("memoryDeck"));
    m_deckTitle->setTextFormat(Qt::PlainText);
    gameslook::style(m_deckTitle, gameslook::Sheet::tileSubtitle, palette);
    bar->addWidget(m_status, 1);
    bar->addWidget(m_deckTitle);
    column->addLayout(bar);
    m_board->setObjectName(QStringLiteral("memoryBoard"));
    // The inner layout can resize the board on its own, without a resize of the page, so the tiles
    // are also placed again from eventFilter().
    m_board->installEventFilter(this);
    column->addWidget(m_board, 1);

    auto* restartButton = new IconButton(QStringLiteral("refresh"), QStringLiteral("Restart"));
    restartButton->setObjectName(QStringLiteral("memoryRestart"));
    restartButton->setColor(palette.text);
    connect(restartButton, &IconButton::clicked, this, [this] { restart(); });
    m_shell = new GameShell(m_context, QStringLiteral("Memory Match"), body, {restartButton}, kId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
}

// Both callbacks use the page, so timers still pending are cancelled before its members go.
MemoryMatchPage::~MemoryMatchPage()
{
    if (m_ticker)
        m_context.clock.cancel(*m_ticker);
    if (m_pause)
        m_context.clock.cancel(*m_pause);
}

void MemoryMatchPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // A page that is hidden and shown again keeps its game, since only the first show gets past
    // this flag.
    m_shown = true;
    // Fixed for the page's life: crossing 600 px later never deals again.
    m_pairCount = window()->width() >= 600 ? 8 : 6;
    setup();
    // Waits for the event loop, so the sheet opens after this show event has been handled. With
    // the page as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!m_practice && m_context.play.playedToday(kId))
            detach(showSolvedTodaySheet(
                       this, [this] { startPractice(); }, QStringLiteral("Memory Match"),
                       m_context.close),
                   QStringLiteral("solved today"));
    });
}

// Starts a game from scratch, for the first show, a restart and practice alike. The seed is
// recomputed from the day or taken from m_practiceSeed, which is why a restart in practice brings
// back the same board.
void MemoryMatchPage::setup()
{
    Clock& clock = m_context.clock;
    // A pause left from the previous board would otherwise resolve a pair on the new one and cut
    // its own pause short.
    if (m_pause) {
        clock.cancel(*m_pause);
        m_pause.reset();
    }
    const int seed = m_practice ? m_practiceSeed : DailySeed::seedFor(kId, clock);
    const int deck = MemoryMatchGame::deckIndexFor(seed, DailySeed::dayNumber(clock), m_practice);
    m_game.deal(seed, deck, m_pairCount);
    m_deckTitle->setText(m_game.deckTitle());
    qDeleteAll(m_views);
    m_views.clear();
    for (int i = 0; i < m_game.tiles().size(); ++i) {
        auto* view = new FlipTile(m_board);
        view->setObjectName(QStringLiteral("memoryTile_%1").arg(i));
        connect(view, &FlipTile::tapped, this, [this, i] { tapTile(i); });
        m_views.append(view);
        view->show();
    }
    m_started = clock.now();
    m_finalMicros.reset();
    // tick() starts a new chain of timers below; without this cancel the old chain would go on
    // beside it.
    if (m_ticker)
        clock.cancel(*m_ticker);
    m_ticker.reset();
    tick();
    sync();
    for (FlipTile* view : std::as_const(m_views))
        view->settle();
    layoutBoard();
}

// Shows the time and books the next call one second later. The chain ends once m_finalMicros is
// set.
void MemoryMatchPage::tick()
{
    m_status->setText(statusText(elapsedSeconds(), m_game.flips()));
    if (m_finalMicros)
        return;
    Clock& clock = m_context.clock;
    m_ticker = clock.schedule(std::chrono::seconds(1), this, [this] {
        m_ticker.reset();
        tick();
    });
}

// Whole seconds, rounded down: 25.32 s gives 25. After the win the stored time is used, so the
// value stands still, and a clock set back before the start gives 0 rather than a negative time.
qint64 MemoryMatchPage::elapsedSeconds() const
{
    const qint64 micros = m_finalMicros ? *m_finalMicros
                                        : m_context.clock.now().microsecondsSinceEpoch() -
                                              m_started.microsecondsSinceEpoch();
    return std::max<qint64>(0, micros / 1'000'000);
}

QString MemoryMatchPage::statusText(qint64 seconds, int flips)
{
    return DailyPlay::fmtTime(seconds) + QStringLiteral(" · %1 flip").arg(flips) +
           (flips == 1 ? QString() : QStringLiteral("s"));
}

void MemoryMatchPage::restart()
{
    setup();
}

void MemoryMatchPage::startPractice()
{
    m_practice = true;
    m_practiceSeed = DailySeed::practiceSeed(m_context.clock);
    setup();
}

void MemoryMatchPage::sync()
{
    for (int i = 0; i < m_views.size(); ++i)
        m_views[i]->setTile(m_game.tiles()[i], m_game.isFaceUp(i));
    m_status->setText(statusText(elapsedSeconds(), m_game.flips()));
}

// Passes the tap to the rules first; an ignored one leaves without sound or redraw. The board
// stays locked from the second tile until the pause fires, so at most one pause is pending.
void MemoryMatchPage::tapTile(int index)
{
    const MemoryMatchGame::Tap tap = m_game.tap(index);
    if (tap == MemoryMatchGame::Tap::ignored)
        return;
    m_context.feedback.tap();
    sync();
    if (tap == MemoryMatchGame::Tap::first)
        return;
    Clock& clock = m_context.clock;
    if (tap == MemoryMatchGame::Tap::match) {
        m_context.feedback.correct();
        if (const auto label = comboLabelFor(m_game.combo())) {
            showComboStamp(this, *label);
            m_context.feedback.combo(m_game.combo());
        }
        // The game is finished only when this pause ends, so the recorded time includes its 320
        // ms.
        m_pause = clock.schedule(std::chrono::milliseconds(kMatchPauseMs), this, [this] {
            m_pause.reset();
            const bool won = m_game.resolve();
            sync();
            if (won)
                finish();
        });
        return;
    }
    m_context.feedback.wrong();
    m_pause = clock.schedule(std::chrono::milliseconds(kMismatchPauseMs), this, [this] {
        m_pause.reset();
        m_game.resolve();
        sync();
    });
}

// Sets m_finalMicros first, so that the status, the recorded time and the sheet's detail all come
// from one frozen value.
void MemoryMatchPage::finish()
{
    m_finalMicros =
        m_context.clock.now().microsecondsSinceEpoch() - m_started.microsecondsSinceEpoch();
    if (m_ticker) {
        m_context.clock.cancel(*m_ticker);
        m_ticker.reset();
    }
    m_status->setText(statusText(elapsedSeconds(), m_game.flips()));
    m_context.feedback.win();
    DailyPlay& play = m_context.play;
    play.markCompleted(kId);
    play.recordBestLow(m_game.flips());
    const qint64 seconds = elapsedSeconds();
    const bool record = play.recordBestTime(kId, seconds);
    // Read after recordBestTime(), so that the detail line can take this game's result into
    // account.
    const std::optional<int> best = play.bestTime(kId);
    QString detail = statusText(seconds, m_game.flips());
    if (best)
        detail += QStringLiteral("  ·  Best: ") + DailyPlay::fmtTime(*best);
    // The sheet's callback may run after the page is gone; the guarded pointer is then null and
    // nothing is closed.
    const QPointer<MemoryMatchPage> guard(this);
    detach(showGameResult(this, GameResult{.emoji = QStringLiteral("🎉"),
                                           .title = record ? QStringLiteral("New record!")
                                                           : QStringLiteral("All pairs matched!"),
                                           .onDone =
                                               [guard] {
                                                   if (guard && guard->m_context.close)
                                                       guard->m_context.close();
                                               },
                                           .detail = detail,
                                           .streak = play.streak(kId)}),
           QStringLiteral("memory result"));
}

void MemoryMatchPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutBoard();
}

bool MemoryMatchPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_board && event->type() == QEvent::Resize)
        layoutBoard();
    return QWidget::eventFilter(watched, event);
}

// Lays the tiles out as centred squares in four columns. For 12 tiles on a 480 x 600 board there
// are 3 rows, the gap is 480 / 40 = 12, and the cell is the smaller of (480 - 36) / 4 = 111 and
// (600 - 24) / 3 = 192, so 111. The grid is then 480 x 357, which puts left at 0 and top at 121.
void MemoryMatchPage::layoutBoard()
{
    const int count = int(m_views.size());
    if (count == 0)
        return;
    constexpr int kColumns = 4;
    // Rounds up so that a partly filled last row still gets its height: 12 tiles make 3 rows, 13
    // would make 4.
    const int rows = (count + kColumns - 1) / kColumns;
    const int w = m_board->width();
    const int h = m_board->height();
    const int gap = std::max(4, std::min(w, h) / 40);
    const int cell =
        std::max(0, std::min((w - gap * (kColumns - 1)) / kColumns, (h - gap * (rows - 1)) / rows));
    const int left = std::max(0, (w - (cell * kColumns + gap * (kColumns - 1))) / 2);
    const int top = std::max(0, (h - (cell * rows + gap * (rows - 1))) / 2);
    for (int i = 0; i < count; ++i)
        m_views[i]->setGeometry(left + (i % kColumns) * (cell + gap),
                                top + (i / kColumns) * (cell + gap), cell, cell);
}

} // namespace tavora::games
