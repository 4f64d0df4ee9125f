/*
 * Runs the Queens screen: it builds the widgets, picks the daily or practice puzzle, and passes
 * taps, undo and clear to the game. After each of these, and on each clock tick, sync() brings the
 * time, the undo button and the board up to date. A new puzzle replaces the game object and
 * restarts the clock. The winning tap ends in finish(), which stops the clock and hands the result
 * over to be recorded and shown.
 */
#include "queens_page.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "../difficulty_picker.h"
#include "../puzzle_clock.h"
#include "../puzzle_win.h"
#include "model/daily_play.h"
#include "model/daily_seed.h"
#include "model/game_feedback.h"
#include "queens_board.h"
#include "shell/game_sheets.h"
#include "shell/game_shell.h"
#include "shell/games_look.h"
#include "src/core/async.h"
#include "src/shared/widgets/icon_button.h"

namespace tavora::games {
namespace {

// Both arrays are indexed by the Difficulty value and must keep its order. These names are also
// part of the daily seed text, so changing one changes that level's daily puzzle.
const char* const kQueensNames[] = {"easy", "medium", "hard"};
const char* const kQueensLabels[] = {"Easy", "Medium", "Hard"};

} // namespace

QueensPage::QueensPage(GameContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("queensPage"));
    const AppPalette palette = AppPalette::of(this);
    // The first tick is booked by restart() in newPuzzle(), when the widgets and the game that
    // sync() uses exist.
    m_clock = std::make_unique<PuzzleClock>(m_context.clock, this, [this] { sync(); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(8);
    m_picker = new DifficultyPicker(
        {QStringLiteral("Easy"), QStringLiteral("Medium"), QStringLiteral("Hard")});
    connect(m_picker, &DifficultyPicker::changed, this,
            [this](int value) { setDifficulty(static_cast<Difficulty>(value)); });
    column->addWidget(m_picker);
    auto* rule = new QLabel(QStringLiteral("Place one queen per row, column and coloured region."));
    rule->setAlignment(Qt::AlignCenter);
    rule->setWordWrap(true);
    gameslook::style(rule, gameslook::Sheet::secondary, palette);
    column->addWidget(rule);
    m_time = new QLabel;
    m_time->setObjectName(QStringLiteral("queensTime"));
    m_time->setAlignment(Qt::AlignCenter);
    gameslook::style(m_time, gameslook::Sheet::title, palette);
    column->addWidget(m_time);
    m_board = new QueensBoard;
    connect(m_board, &QueensBoard::cellTapped, this, &QueensPage::tap);
    column->addWidget(m_board, 1);

    m_undo = new IconButton(QStringLiteral("undo"), QStringLiteral("Undo"));
    m_undo->setObjectName(QStringLiteral("queensUndo"));
    auto* clearButton = new IconButton(QStringLiteral("delete_outline"), QStringLiteral("Clear"));
    clearButton->setObjectName(QStringLiteral("queensClear"));
    for (IconButton* button : {m_undo, clearButton}) {
        button->setColor(palette.text);
        button->setFocusPolicy(Qt::NoFocus);
    }
    // sync() casts the button's effect to this type without a check, so it has to stay an opacity
    // effect.
    m_undo->setGraphicsEffect(new QGraphicsOpacityEffect(m_undo));
    connect(m_undo, &IconButton::clicked, this, &QueensPage::undo);
    connect(clearButton, &IconButton::clicked, this, &QueensPage::clear);

    auto* shell = new GameShell(m_context, QStringLiteral("Queens"), body, {m_undo, clearButton},
                                QString::fromLatin1(kGameId));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    // Comes last because it uses the picker, the board, the time label and the undo button.
    newPuzzle();
}

QueensPage::~QueensPage() = default;

void QueensPage::newPuzzle()
{
    // Kept with the puzzle, so a game finished after midnight is still shared under the day it was
    // started.
    m_dayNumber = DailySeed::dayNumber(m_context.clock);
    const int level = static_cast<int>(m_difficulty);
    // A daily seed depends on the level and the clock, for example through "queens_easy", so each
    // level has its own puzzle; practice takes a separate seed.
    const int seed =
        m_practice
            ? DailySeed::practiceSeed(m_context.clock)
            : DailySeed::seedFor(QStringLiteral("queens_") + QLatin1String(kQueensNames[level]),
                                 m_context.clock);
    // Frees the previous game while the board still points to it. setGame() below must follow
    // before anything can paint.
    m_game = std::make_unique<QueensGame>(QueensPuzzle::daily(sizeOf(m_difficulty), seed));
    m_finished = false;
    m_picker->setValue(level);
    m_board->setGame(m_game.get());
    m_clock->restart();
    sync();
}

void QueensPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show checks for a solved puzzle; showing the page again does not bring the
    // sheet back.
    if (m_shown)
        return;
    m_shown = true;
    // Waits until the event loop runs again, so the sheet opens after the show is handled. With
    // this as context, the call is dropped if the page is deleted first.
    QTimer::singleShot(0, this, [this] {
        if (!m_practice && m_context.play.playedToday(QString::fromLatin1(kGameId)))
            detach(
                showSolvedTodaySheet(
                    this, [this] { startPractice(); }, QStringLiteral("Queens"), m_context.close),
                QStringLiteral("solved today"));
    });
}

void QueensPage::setDifficulty(Difficulty difficulty)
{
    // Choosing the current level again keeps the running puzzle and its time.
    if (difficulty == m_difficulty)
        return;
    m_difficulty = difficulty;
    newPuzzle();
}

void QueensPage::startPractice()
{
    // Stays set when the difficulty changes later, so those puzzles are practice ones too.
    m_practice = true;
    newPuzzle();
}

void QueensPage::sync()
{
    m_time->setText(DailyPlay::fmtTime(m_clock->elapsedSeconds()));
    const bool canUndo = m_game->canUndo();
    m_undo->setEnabled(canUndo);
    static_cast<QGraphicsOpacityEffect*>(m_undo->graphicsEffect())
        ->setOpacity(canUndo ? 1.0 : 0.35);
    m_board->update();
}

void QueensPage::tap(int row, int column)
{
    const QueensGame::Tap result = m_game->tap(row, column);
    // Taps outside the board or after the win change nothing, and so give no sound and no repaint.
    if (!result.changed)
        return;
    if (result.clash)
        m_context.feedback.wrong();
    else
        m_context.feedback.place();
    sync();
    if (m_game->won())
        finish();
}

void QueensPage::undo()
{
    if (m_game->undo())
        m_context.feedback.haptics().fire(Haptics::Pulse::selectionClick);
    sync();
}

void QueensPage::clear()
{
    m_game->clear();
    sync();
}

void QueensPage::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // Stopped before the time is read, so the record, the summary and the shared text all carry
    // the same seconds.
    m_clock->stop();
    sync();
    const qint64 seconds = m_clock->elapsedSeconds();
    recordAndShowWin(this, m_context, seconds,
                     PuzzleWin{.id = QString::fromLatin1(kGameId),
                               .emoji = QStringLiteral("👑"),
                               .solvedTitle = QStringLiteral("Solved!"),
                               .summary = QLatin1String(kQueensLabels[static_cast<int>(m_difficulty)]) +
                                          QStringLiteral(" · ") + DailyPlay::fmtTime(seconds),
                               .shareText = m_game->shareText(m_dayNumber, seconds)});
}

} // namespace tavora::games
