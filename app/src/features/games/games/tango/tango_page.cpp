/*
 * Puts the board, a time label and the undo and clear buttons into a GameShell and passes input on
 * to the TangoGame it owns. setup starts a round, for the day's seed or a practice one, by
 * replacing the game. Taps, undo and clear go to the game first and then to sync, which refreshes
 * label, undo button and board from the current state; sync is also the clock's callback. When a
 * tap wins, finish stops the clock and hands the result to recordAndShowWin.
 */
#include "tango_page.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "../puzzle_clock.h"
#include "../puzzle_win.h"
#include "model/daily_play.h"
#include "model/daily_seed.h"
#include "model/game_feedback.h"
#include "shell/game_sheets.h"
#include "shell/game_shell.h"
#include "shell/games_look.h"
#include "src/core/async.h"
#include "src/shared/widgets/icon_button.h"
#include "tango_board.h"

namespace tavora::games {

TangoPage::TangoPage(GameContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("tangoPage"));
    const AppPalette palette = AppPalette::of(this);
    m_clock = std::make_unique<PuzzleClock>(m_context.clock, this, [this] { sync(); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(8);
    m_time = new QLabel;
    m_time->setObjectName(QStringLiteral("tangoTime"));
    m_time->setAlignment(Qt::AlignCenter);
    gameslook::style(m_time, gameslook::Sheet::body, palette);
    column->addWidget(m_time);
    auto* rule = new QLabel(QStringLiteral(
        "Fill the grid with suns and moons — equal counts per row and column, never three in a "
        "row, and obey the = and × constraints."));
    rule->setWordWrap(true);
    rule->setAlignment(Qt::AlignCenter);
    gameslook::style(rule, gameslook::Sheet::secondary, palette);
    column->addWidget(rule);
    m_board = new TangoBoard;
    connect(m_board, &TangoBoard::cellTapped, this, &TangoPage::tap);
    column->addWidget(m_board, 1);

    m_undo = new IconButton(QStringLiteral("undo"), QStringLiteral("Undo"));
    m_undo->setObjectName(QStringLiteral("tangoUndo"));
    m_clear = new IconButton(QStringLiteral("delete_outline"), QStringLiteral("Clear"));
    m_clear->setObjectName(QStringLiteral("tangoClear"));
    for (IconButton* button : {m_undo, m_clear}) {
        button->setColor(palette.text);
        button->setFocusPolicy(Qt::NoFocus);
    }
    // The button owns the effect, and sync casts graphicsEffect() back to this type without a
    // check, so it must stay a QGraphicsOpacityEffect.
    m_undo->setGraphicsEffect(new QGraphicsOpacityEffect(m_undo));
    connect(m_undo, &IconButton::clicked, this, &TangoPage::undo);
    connect(m_clear, &IconButton::clicked, this, &TangoPage::clear);

    auto* shell = new GameShell(m_context, QStringLiteral("Tango"), body, {m_undo, m_clear},
                                QString::fromLatin1(kGameId));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    // Comes last because setup ends in sync, which uses the label, the undo button, the board and
    // the clock.
    setup();
}

TangoPage::~TangoPage() = default;

void TangoPage::setup()
{
    const int seed = m_practice ? DailySeed::practiceSeed(m_context.clock)
                                : DailySeed::seedFor(QString::fromLatin1(kGameId), m_context.clock);
    m_game = std::make_unique<TangoGame>(TangoPuzzle::daily(seed));
    m_finished = false;
    // The assignment above destroyed the previous game while the board still pointed to it, so the
    // new pointer has to be set before control returns to the event loop and a paint can run.
    m_board->setGame(m_game.get());
    m_clock->restart();
    sync();
}

void TangoPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The zero timer lets the show event finish before a sheet opens over the page, and naming
    // this page as context drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!m_practice && m_context.play.playedToday(QString::fromLatin1(kGameId)))
            detach(showSolvedTodaySheet(
                       this, [this] { startPractice(); }, QStringLiteral("Tango"), m_context.close),
                   QStringLiteral("solved today"));
    });
}

void TangoPage::startPractice()
{
    m_practice = true;
    setup();
}

void TangoPage::sync()
{
    m_time->setText(DailyPlay::fmtTime(m_clock->elapsedSeconds()));
    const bool canUndo = m_game->canUndo();
    m_undo->setEnabled(canUndo);
    static_cast<QGraphicsOpacityEffect*>(m_undo->graphicsEffect())
        ->setOpacity(canUndo ? 1.0 : 0.35);
    m_board->update();
}

void TangoPage::tap(int index)
{
    if (!m_game->tap(index))
        return;
    m_context.feedback.place();
    sync();
    if (m_game->won())
        finish();
}

void TangoPage::undo()
{
    m_game->undo();
    sync();
}

void TangoPage::clear()
{
    // Unless the game is won, this also empties the history, so the sync that follows disables and
    // fades the undo button.
    m_game->clear();
    sync();
}

void TangoPage::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_clock->stop();
    sync();
    // Read after the clock stops, and once for both the record and the summary, so the two agree.
    const qint64 seconds = m_clock->elapsedSeconds();
    recordAndShowWin(this, m_context, seconds,
                     PuzzleWin{.id = QString::fromLatin1(kGameId),
                               .emoji = QStringLiteral("☯️"),
                               .solvedTitle = QStringLiteral("Solved!"),
                               .summary = DailyPlay::fmtTime(seconds)});
}

} // namespace tavora::games
