/*
 * Builds the game screen and connects pad, keyboard, board and hint button to a SudokuGame.
 * Entries and hints run through afterMove(), which gives feedback, calls sync() to bring the
 * widgets in line with the game, and calls finish() once the game is won. setup() creates the game
 * for both the daily and the practice board, and hands its raw pointer to the SudokuBoard each
 * time.
 */
#include "sudoku_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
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
#include "sudoku_board.h"

namespace tavora::games {

// Creates all widgets before calling setup(), because the sync() at its end uses the time label,
// the notes and hint buttons and the board.
SudokuPage::SudokuPage(GameContext context, SudokuPageConfig config, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_config(config)
{
    setObjectName(QStringLiteral("sudokuPage"));
    setFocusPolicy(Qt::StrongFocus);
    const AppPalette palette = AppPalette::of(this);
    // The callback reaches m_game through sync(), so the clock is restarted only in setup(), once
    // the game exists.
    m_clock = std::make_unique<PuzzleClock>(m_context.clock, this, [this] { sync(); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QString::fromLatin1(m_config.label));
    gameslook::style(label, gameslook::Sheet::secondary, palette);
    top->addWidget(label);
    top->addStretch(1);
    m_time = new QLabel;
    m_time->setObjectName(QStringLiteral("sudokuTime"));
    gameslook::style(m_time, gameslook::Sheet::body, palette);
    top->addWidget(m_time);
    column->addLayout(top);

    m_board = new SudokuBoard;
    // The board and the buttons below refuse focus, so a click on them does not take the keyboard
    // away from the page and its keyPressEvent().
    m_board->setFocusPolicy(Qt::NoFocus);
    connect(m_board, &SudokuBoard::cellTapped, this, &SudokuPage::select);
    column->addWidget(m_board, 1);

    auto* controls = new QHBoxLayout;
    auto* erase = new QPushButton(QStringLiteral("⌫  Erase"));
    erase->setObjectName(QStringLiteral("sudokuErase"));
    m_notes = new QPushButton(QStringLiteral("Notes"));
    m_notes->setObjectName(QStringLiteral("sudokuNotes"));
    for (QPushButton* button : {erase, m_notes}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        gameslook::style(button, gameslook::Sheet::outlinedButton, palette);
        controls->addWidget(button);
    }
    connect(erase, &QPushButton::clicked, this, [this] { input(0); });
    connect(m_notes, &QPushButton::clicked, this, &SudokuPage::toggleNotes);
    column->addLayout(controls);

    auto* pad = new QHBoxLayout;
    pad->setSpacing(6);
    // Taken from the configuration because m_game does not exist yet: box heights 3 and 2 give 9
    // and 6 pad buttons. setup() uses the same configuration, so the pad keeps fitting later
    // boards.
    const int n = m_config.boxRows * 3;
    for (int d = 1; d <= n; ++d) {
        auto* button = new QPushButton(QString::number(d));
        button->setObjectName(QStringLiteral("sudokuPad%1").arg(d));
        button->setFixedHeight(48);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        gameslook::style(button, gameslook::Sheet::outlinedButton, palette);
        // The digit is captured by value; the loop variable is gone by the time the button is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, d] { input(d); });
        pad->addWidget(button, 1);
        m_pad.append(button);
    }
    column->addLayout(pad);

    m_hint = new IconButton(QStringLiteral("lightbulb"), QStringLiteral("Hint"));
    m_hint->setObjectName(QStringLiteral("sudokuHint"));
    m_hint->setColor(palette.text);
    m_hint->setFocusPolicy(Qt::NoFocus);
    connect(m_hint, &IconButton::clicked, this, &SudokuPage::useHint);

    m_shell = new GameShell(m_context, QString::fromLatin1(m_config.title), body, {m_hint},
                            QString::fromLatin1(m_config.id));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    setup();
}

// Defined here because destroying the unique_ptr to PuzzleClock needs the complete type, which the
// header only forward-declares.
SudokuPage::~SudokuPage() = default;

// Replaces the game, then resets the finished flag, board and clock before sync() shows the
// result.
void SudokuPage::setup()
{
    const QString id = QString::fromLatin1(m_config.id);
    const int seed = m_practice ? DailySeed::practiceSeed(m_context.clock)
                                : DailySeed::seedFor(id, m_context.clock);
    // Read before the old game is destroyed, so the notes setting carries over to the next board.
    // On the first call there is no game and it is false.
    const bool notesMode = m_game && m_game->notesMode();
    // The assignment destroys the previous game while the board still points to it, so nothing may
    // refresh or paint the board before setGame() below.
    m_game =
        std::make_unique<SudokuGame>(SudokuPuzzle::daily(seed, m_config.boxRows, m_config.givens));
    m_game->setNotesMode(notesMode);
    m_finished = false;
    m_board->setGame(m_game.get());
    m_clock->restart();
    sync();
}

// Takes the focus on each show, but looks for an earlier play of today's puzzle only on the first.
void SudokuPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus();
    if (m_shown)
        return;
    m_shown = true;
    // A zero timer lets the show event finish before the sheet opens, and with the page as its
    // context the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!m_practice && m_context.play.playedToday(QString::fromLatin1(m_config.id)))
            detach(showSolvedTodaySheet(
                       this, [this] { startPractice(); }, QString::fromLatin1(m_config.title),
                       m_context.close),
                   QStringLiteral("solved today"));
    });
}

// m_practice is not set back to false, so later boards on this page also use practice seeds.
void SudokuPage::startPractice()
{
    m_practice = true;
    setup();
}

// Derives each widget's state from the game and clock instead of toggling it, so it can run any
// number of times, including from the clock's callback.
void SudokuPage::sync()
{
    m_time->setText(DailyPlay::fmtTime(m_clock->elapsedSeconds()));
    m_notes->setText(m_game->notesMode() ? QStringLiteral("✎  Notes on")
                                         : QStringLiteral("✎  Notes"));
    const AppPalette palette = AppPalette::of(this);
    if (m_game->notesMode())
        gameslook::style(m_notes, gameslook::Sheet::filledButton, palette);
    else
        gameslook::style(m_notes, gameslook::Sheet::outlinedButton, palette);
    m_hint->setVisible(!m_game->won());
    m_board->refresh();
}

void SudokuPage::select(int index)
{
    m_context.feedback.tap();
    m_game->select(index);
    // A new selection affects only cell colours, so the board is refreshed without a full sync().
    m_board->refresh();
}

void SudokuPage::toggleNotes()
{
    m_game->setNotesMode(!m_game->notesMode());
    sync();
}

void SudokuPage::input(int digit)
{
    afterMove(m_game->input(digit));
}

void SudokuPage::useHint()
{
    afterMove(m_game->useHint());
}

// An ignored move ends here without feedback or repainting. Other effects give a pulse, but only a
// placed digit also triggers the place feedback; notes, erasing and hints do not.
void SudokuPage::afterMove(SudokuGame::Effect effect)
{
    if (effect == SudokuGame::Effect::ignored)
        return;
    m_context.feedback.haptics().fire(effect == SudokuGame::Effect::hinted
                                          ? Haptics::Pulse::lightImpact
                                          : Haptics::Pulse::selectionClick);
    if (effect == SudokuGame::Effect::placed)
        m_context.feedback.place();
    // Runs before the win check, so the last digit is handed to the board before finish() brings
    // up the result.
    sync();
    if (m_game->won())
        finish();
}

void SudokuPage::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is refused because a held digit would switch its note on and off in notes mode;
    // held arrows therefore move one cell per press. Ignored events go on to the parent widget.
    if (event->isAutoRepeat() || m_game->won()) {
        event->ignore();
        return;
    }
    const int key = event->key();
    const int n = m_game->n();
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        // Qt's digit keys are consecutive, so Key_7 - Key_0 is 7. On a 6x6 board that exceeds n,
        // and the key is left to the parent.
        const int digit = key - Qt::Key_0;
        if (digit > n) {
            event->ignore();
            return;
        }
        input(digit);
    } else if (key == Qt::Key_0 || key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        input(0);
    } else if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
               key == Qt::Key_Right) {
        // One key gives a step along one axis only: Up is (-1, 0) and Right is (0, 1).
        m_game->moveSelection(key == Qt::Key_Up     ? -1
                              : key == Qt::Key_Down ? 1
                                                    : 0,
                              key == Qt::Key_Left    ? -1
                              : key == Qt::Key_Right ? 1
                                                     : 0);
        m_board->refresh();
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

// Hint counts 0, 1 and 2 read "no hints", "1 hint" and "2 hints". Without a best time the last
// part is left out altogether.
QString SudokuPage::detailLine(const QString& label, qint64 seconds, int hints,
                               std::optional<int> best)
{
    const QString hintText = hints == 0 ? QStringLiteral("no hints")
                                        : QStringLiteral("%1 hint%2")
                                              .arg(hints)
                                              .arg(hints == 1 ? QString() : QStringLiteral("s"));
    QString detail = label + QStringLiteral(" · ") + DailyPlay::fmtTime(seconds) +
                     QStringLiteral(" · ") + hintText;
    if (best)
        detail += QStringLiteral(" · Best: ") + DailyPlay::fmtTime(*best);
    return detail;
}

void SudokuPage::finish()
{
    // Limits recording to one win per board; setup() clears the flag for the next one.
    if (m_finished)
        return;
    m_finished = true;
    // Stopped before sync() and the reading below, so the time on the label and the time in the
    // result agree.
    m_clock->stop();
    sync();
    const qint64 seconds = m_clock->elapsedSeconds();
    recordAndShowWin(this, m_context, seconds,
                     PuzzleWin{.id = QString::fromLatin1(m_config.id),
                               .emoji = QStringLiteral("🔢"),
                               .solvedTitle = QStringLiteral("Solved!"),
                               .summary = detailLine(QString::fromLatin1(m_config.label), seconds,
                                                     m_game->hintsUsed(), std::nullopt)});
}

} // namespace tavora::games
