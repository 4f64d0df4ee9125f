/*
 * Runs the page of one Zip board, from choosing the seed to reporting the win. setup() builds a
 * fresh ZipGame and hands it to the board and clock; the constructor, a new difficulty, a restart
 * and practice all go through it. Drags reach tryContinuePath(), which lets the game judge the
 * step, then gives feedback, redraws through sync() and calls finish() once the game is won. The
 * clock calls sync() too, so the progress line has a single source. m_practice picks the kind of
 * seed and stays set once practice has begun.
 */
#include "zip_page.h"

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
#include "shell/game_sheets.h"
#include "shell/game_shell.h"
#include "shell/games_look.h"
#include "src/core/async.h"
#include "src/shared/widgets/icon_button.h"
#include "zip_board.h"

namespace tavora::games {
namespace {

// Both tables are indexed by Difficulty, so their order must follow the enum. The names go into
// the daily seed key, such as "zip_easy", so renaming one changes that level's boards.
const char* const kZipNames[] = {"easy", "medium", "hard"};
const char* const kZipLabels[] = {"Easy", "Medium", "Hard"};

} // namespace

// setup() comes last because it writes to the picker, the labels, the board and the clock. sync()
// dereferences m_game, which is null until then.
ZipPage::ZipPage(GameContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("zipPage"));
    const AppPalette palette = AppPalette::of(this);
    m_clock = std::make_unique<PuzzleClock>(m_context.clock, this, [this] { sync(); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(8);
    m_picker = new DifficultyPicker(
        {QStringLiteral("Easy"), QStringLiteral("Medium"), QStringLiteral("Hard")});
    // The picker reports an index that is cast straight to Difficulty, so its labels must stand in
    // enum order.
    connect(m_picker, &DifficultyPicker::changed, this,
            [this](int value) { setDifficulty(static_cast<Difficulty>(value)); });
    column->addWidget(m_picker);
    m_instruction = new QLabel;
    m_instruction->setAlignment(Qt::AlignCenter);
    gameslook::style(m_instruction, gameslook::Sheet::secondary, palette);
    column->addWidget(m_instruction);
    m_progress = new QLabel;
    m_progress->setObjectName(QStringLiteral("zipProgress"));
    m_progress->setAlignment(Qt::AlignCenter);
    gameslook::style(m_progress, gameslook::Sheet::body, palette);
    column->addWidget(m_progress);
    m_board = new ZipBoard;
    connect(m_board, &ZipBoard::dragged, this, &ZipPage::tryContinuePath);
    column->addWidget(m_board, 1);

    auto* restartButton = new IconButton(QStringLiteral("refresh"), QStringLiteral("Restart"));
    restartButton->setObjectName(QStringLiteral("zipRestart"));
    restartButton->setColor(palette.text);
    restartButton->setFocusPolicy(Qt::NoFocus);
    connect(restartButton, &IconButton::clicked, this, &ZipPage::restart);

    auto* shell = new GameShell(m_context, QStringLiteral("Zip"), body, {restartButton},
                                QString::fromLatin1(kGameId));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    setup();
}

// Defined here, where PuzzleClock is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
ZipPage::~ZipPage() = default;

void ZipPage::setup()
{
    const int level = static_cast<int>(m_difficulty);
    const int seed =
        m_practice ? DailySeed::practiceSeed(m_context.clock)
                   : DailySeed::seedFor(QStringLiteral("zip_") + QLatin1String(kZipNames[level]),
                                        m_context.clock);
    // An equal seed and size give an equal board, so restarting a daily board clears the path
    // without changing the puzzle as long as the seed stays the same.
    m_game = std::make_unique<ZipGame>(ZipPuzzle::daily(sizeOf(m_difficulty), seed));
    m_finished = false;
    m_picker->setValue(level);
    m_instruction->setText(QStringLiteral("Connect the numbers 1–%1, filling every cell")
                               .arg(m_game->puzzle().maxNumber()));
    // m_game owns the game and the board gets a bare pointer, so the board must be given the new
    // one whenever m_game is replaced.
    m_board->setGame(m_game.get());
    m_clock->restart();
    sync();
}

void ZipPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times; the check for a board already solved today runs for the
    // first showing only.
    if (m_shown)
        return;
    m_shown = true;
    // Waits for the event loop, so the sheet opens after the show event has been handled. With
    // this as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!m_practice && m_context.play.playedToday(QString::fromLatin1(kGameId)))
            detach(showSolvedTodaySheet(
                       this, [this] { startPractice(); }, QStringLiteral("Zip"), m_context.close),
                   QStringLiteral("solved today"));
    });
}

void ZipPage::setDifficulty(Difficulty difficulty)
{
    // Choosing the current level again must not throw away the path and the running time.
    if (difficulty == m_difficulty)
        return;
    m_difficulty = difficulty;
    setup();
}

void ZipPage::restart()
{
    setup();
}

void ZipPage::startPractice()
{
    m_practice = true;
    setup();
}

QString ZipPage::progressText(int pathLength, int cells, qint64 seconds)
{
    QString text =
        QStringLiteral("%1/%2 cells · ").arg(pathLength).arg(cells) + DailyPlay::fmtTime(seconds);
    // With 13 of 16 cells on the path the hint says 3 still empty; on a full path it is left out.
    if (cells > pathLength)
        text += QStringLiteral(" · Fill all cells — %1 still empty").arg(cells - pathLength);
    return text;
}

void ZipPage::sync()
{
    const int cells = m_game->n() * m_game->n();
    m_progress->setText(
        progressText(cells - m_game->cellsLeft(), cells, m_clock->elapsedSeconds()));
    m_board->update();
}

void ZipPage::tryContinuePath(int cell)
{
    const ZipGame::Step step = m_game->tryContinuePath(cell);
    if (step == ZipGame::Step::none)
        return;
    m_context.feedback.haptics().fire(Haptics::Pulse::selectionClick);
    if (step == ZipGame::Step::extended)
        m_context.feedback.place();
    sync();
    if (m_game->won())
        finish();
}

void ZipPage::finish()
{
    // Lets a win be recorded once per board; setup() clears the flag for the next one.
    if (m_finished)
        return;
    m_finished = true;
    // Stopped before the time is read, so the progress line and the recorded result agree.
    m_clock->stop();
    sync();
    m_context.feedback.haptics().fire(Haptics::Pulse::mediumImpact);
    const qint64 seconds = m_clock->elapsedSeconds();
    recordAndShowWin(this, m_context, seconds,
                     PuzzleWin{.id = QString::fromLatin1(kGameId),
                               .emoji = QStringLiteral("⚡"),
                               .solvedTitle = QStringLiteral("Zipped!"),
                               .summary = QLatin1String(kZipLabels[static_cast<int>(m_difficulty)]) +
                                          QStringLiteral(" · ") + DailyPlay::fmtTime(seconds)});
}

} // namespace tavora::games
