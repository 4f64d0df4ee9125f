/*
 * Runs one word ladder on screen: tile rows, a letter keyboard, a clue line, a clock and the
 * result sheet. Controls pass their input to the WordLadderGame in m_game, and refresh() then
 * redraws the page from that game, so the widgets hold no game state of their own. Typing and
 * hints go through changed(), which calls finish() on a solving change; reveal() goes to finish()
 * directly. setup() starts both the daily ladder and a practice one, and has to run after the
 * constructor has built the widgets that refresh() touches.
 */
#include "word_ladder_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "games/word_games_look.h"
#include "model/daily_play.h"
#include "model/daily_seed.h"
#include "model/game_feedback.h"
#include "shell/add_mode_banner.h"
#include "shell/add_to_flashcards.h"
#include "shell/flashcard_mode_button.h"
#include "shell/game_sheets.h"
#include "shell/games_look.h"
#include "src/core/async.h"
#include "src/shared/widgets/cross_fade.h"
#include "src/shared/widgets/icon_button.h"

namespace tavora::games {
namespace {

QString ladderGameId()
{
    return QStringLiteral("word_ladder");
}
QString ladderTitle()
{
    return QStringLiteral("Word Ladder");
}

} // namespace

LadderRow::LadderRow(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    // Taken by reference so that each new label is stored in m_tiles.
    for (QLabel*& tile : m_tiles) {
        tile = new QLabel(this);
        tile->setTextFormat(Qt::PlainText);
        tile->setAlignment(Qt::AlignCenter);
        tile->setFixedSize(48, 48);
        row->addWidget(tile);
    }
    row->addStretch(1);
    setCursor(Qt::PointingHandCursor);
}

// Only a good row tells ends from rungs: a start or target judged bad gets the same Bad tiles as
// any rung. Letters are upper-cased for display only, and the game's own strings stay as they are.
void LadderRow::display(const std::array<QString, 4>& letters, WordLadderGame::Status status,
                        bool end, bool active)
{
    using Rung = wordlook::Rung;
    Rung rung = Rung::Neutral;
    if (status == WordLadderGame::Status::Good)
        rung = end ? Rung::GoodEnd : Rung::Good;
    else if (status == WordLadderGame::Status::Bad)
        rung = Rung::Bad;
    const QString sheet = wordlook::ladderTile(rung, active, AppPalette::of(this));
    for (std::size_t i = 0; i < 4; ++i) {
        m_tiles[i]->setText(letters[i].toUpper());
        wordlook::apply(m_tiles[i], sheet);
    }
}

void LadderRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The 24 is the three 8-pixel gaps between four tiles. A row 200 wide gives (200 - 24) / 4 =
    // 44; from 232 up the tiles stay at 52, and below 104 they stay at 20.
    const int side = std::clamp((width() - 24) / 4, 20, 52);
    for (QLabel* tile : m_tiles)
        tile->setFixedSize(side, side);
}

// Joins the tiles as shown, so the result is upper case and an empty slot adds nothing.
QString LadderRow::text() const
{
    QString word;
    for (QLabel* tile : m_tiles)
        word += tile->text();
    return word;
}

void LadderRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit tapped();
    QWidget::mousePressEvent(event);
}

WordLadderPage::WordLadderPage(GameContext context, std::shared_ptr<const WordLadderData> data,
                               QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_data(std::move(data)),
      m_watch(m_context.clock), m_timer(new QTimer(this)),
      m_dayNumber(DailySeed::dayNumber(m_context.clock))
{
    const AppPalette palette = AppPalette::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 12);
    column->setSpacing(8);
    // Without ladders the page is just this message. m_game stays empty, which is why the input
    // handlers test it first, and actions() returns an empty list.
    if (!m_data || m_data->ladders().empty()) {
        auto* unavailable = new QLabel(QStringLiteral("The word ladders could not be loaded."), this);
        unavailable->setTextFormat(Qt::PlainText);
        unavailable->setAlignment(Qt::AlignCenter);
        column->addWidget(unavailable, 1);
        return;
    }

    m_modeButton = new FlashcardModeButton(false, [this] { toggleAddMode(); }, this);
    auto* revealButton = new IconButton(QStringLiteral("visibility"), QStringLiteral("Show answer"), this);
    connect(revealButton, &IconButton::clicked, this, &WordLadderPage::reveal);
    auto* hintButton = new QPushButton(QStringLiteral("💡 Hint"), this);
    gameslook::style(hintButton, gameslook::Sheet::textButton, palette);
    hintButton->setCursor(Qt::PointingHandCursor);
    connect(hintButton, &QPushButton::clicked, this, &WordLadderPage::hint);
    m_revealButton = revealButton;
    m_hintButton = hintButton;
    m_actions = {m_modeButton, revealButton, hintButton};

    m_clock = new QLabel(this);
    m_clock->setTextFormat(Qt::PlainText);
    m_clock->setWordWrap(true);
    column->addWidget(m_clock);
    m_clue = new QLabel(this);
    m_clue->setTextFormat(Qt::PlainText);
    m_clue->setWordWrap(true);
    wordlook::apply(m_clue, wordlook::clueBanner(palette));
    column->addWidget(m_clue);
    m_banner = new AddModeBanner(QStringLiteral("Tap a word row to save it as a flashcard"), this);
    column->addWidget(m_banner);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the board box paints a background, so the page's own shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto* boardBox = new QWidget(scroll);
    boardBox->setAttribute(Qt::WA_TranslucentBackground);
    m_board = new QVBoxLayout(boardBox);
    m_board->setContentsMargins(0, 0, 0, 0);
    m_board->setSpacing(2);
    scroll->setWidget(boardBox);
    column->addWidget(scroll, 1);

    m_keyboard = new QWidget(this);
    auto* keys = new QVBoxLayout(m_keyboard);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(6);
    for (const char* letters : {"qwertyuiop", "asdfghjkl", "zxcvbnm"}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(5);
        for (const char* c = letters; *c; ++c) {
            // The key shows a capital but sends the lower-case letter, the form the word lists
            // use.
            const QChar letter = QChar::fromLatin1(*c);
            auto* k = new QPushButton(QString(letter.toUpper()), m_keyboard);
            wordlook::apply(k, wordlook::key(palette));
            // The small minimum lets ten keys fit a narrow page: 10 × 16 plus nine gaps of 5 is
            // 205 pixels.
            k->setMinimumSize(16, 40);
            k->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // Clicking a key must not move the keyboard focus to it.
            k->setFocusPolicy(Qt::NoFocus);
            connect(k, &QPushButton::clicked, this, [this, letter] { typeLetter(letter); });
            row->addWidget(k, 2);
            m_keys.append(k);
        }
        // The view compares characters; == on two const char* would compare addresses.
        if (QByteArrayView(letters) == "zxcvbnm") {
            auto* back = new QPushButton(QStringLiteral("⌫"), m_keyboard);
            wordlook::apply(back, wordlook::key(palette));
            back->setMinimumSize(24, 40);
            back->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            back->setFocusPolicy(Qt::NoFocus);
            connect(back, &QPushButton::clicked, this, &WordLadderPage::backspace);
            // Stretch 3 against 2 makes the delete key half as wide again as a letter. It is left
            // out of m_keys, so key() does not find it.
            row->addWidget(back, 3);
        }
        keys->addLayout(row);
    }
    column->addWidget(m_keyboard);

    connect(m_timer, &QTimer::timeout, this, &WordLadderPage::refreshClock);
    // Comes last because it fills the board and refreshes the labels and buttons made above.
    setup(m_data->ladderFor(m_dayNumber));
}

WordLadderPage::~WordLadderPage() = default;

void WordLadderPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_checkedToday || !m_game)
        return;
    // A widget can be shown many times; the flag limits the check to the first show that has a
    // game.
    m_checkedToday = true;
    // Waits for the event loop so that the sheet opens after this show event is done. With the
    // page as context object, the call is dropped if the page is destroyed first. Practice is
    // tested inside, as it may have begun in the meantime.
    QTimer::singleShot(0, this, [this] {
        if (m_practice || !m_context.play.playedToday(ladderGameId()))
            return;
        detach(showSolvedTodaySheet(this, [this] { startPractice(); }, ladderTitle(), m_context.close),
               QStringLiteral("solved-today sheet"));
    });
}

// Picks a ladder from the current time in microseconds instead of the day number. m_dayNumber
// keeps its value, and m_practice only holds back the solved-today sheet.
void WordLadderPage::startPractice()
{
    m_practice = true;
    setup(m_data->ladderFor(m_context.clock.now().microsecondsSinceEpoch()));
}

// Order matters: the game must exist before rebuildBoard() asks for its row count, and the rows
// must exist before refresh() fills them. The timer is started again here because finish() stops
// it.
void WordLadderPage::setup(const WordLadderPuzzle& puzzle)
{
    m_game.emplace(*m_data, puzzle);
    m_watch.restart();
    m_timer->start(1000);
    rebuildBoard();
    refresh();
}

// Finds a key by its capital label, so either case of the letter works; null when no letter key
// matches.
QPushButton* WordLadderPage::key(QChar letter) const
{
    for (QPushButton* k : m_keys)
        if (k->text() == QString(letter.toUpper()))
            return k;
    return nullptr;
}

void WordLadderPage::typeLetter(QChar letter)
{
    if (!m_game)
        return;
    changed(m_game->type(letter));
}

void WordLadderPage::backspace()
{
    if (!m_game)
        return;
    // Deleting reports no change, so it can neither play a sound nor finish the ladder.
    m_game->backspace();
    refresh();
}

void WordLadderPage::hint()
{
    if (!m_game)
        return;
    changed(m_game->hint());
}

// Advanced plays the correct-answer feedback here, while Solved gets its own from finish(). None
// and Filled only redraw.
void WordLadderPage::changed(WordLadderGame::Change change)
{
    if (change == WordLadderGame::Change::Advanced)
        m_context.feedback.correct();
    refresh();
    if (change == WordLadderGame::Change::Solved)
        finish();
}

void WordLadderPage::reveal()
{
    // A finished ladder is left alone, otherwise a second result sheet would open.
    if (!m_game || m_game->finished())
        return;
    // Has to come before finish(), which reads revealed() to decide whether the result is
    // recorded.
    m_game->reveal();
    finish();
}

// In add mode a tap saves the row's word and leaves the active row unchanged; start and target can
// be saved too. Otherwise it moves the typing to that row.
void WordLadderPage::tapRow(int row)
{
    if (!m_game || row < 0 || row >= m_game->rowCount())
        return;
    if (m_addMode) {
        const QString word = m_game->flashcardWord(row);
        // Looked up by the word in the row, not by the stored solution, so a typed word without a
        // clue gives an empty clue text.
        const QString clue = m_data->clueFor(word).value_or(QString());
        detach(showAddToFlashcards(this, m_context.capture, clue, word.toUpper(),
                                   QStringLiteral("Mind Games — Word Ladder")),
               QStringLiteral("add a word to flashcards"));
        return;
    }
    m_game->selectRow(row);
    refresh();
}

void WordLadderPage::toggleAddMode()
{
    m_addMode = !m_addMode;
    m_modeButton->setActive(m_addMode);
    refresh();
}

// Ends the ladder after a win or a reveal. The game is marked finished before refresh(), which
// then hides the buttons and the clue and highlights no row. A revealed ladder skips the feedback,
// the completion mark, the best time and the share text.
void WordLadderPage::finish()
{
    m_game->finish();
    m_watch.stop();
    m_timer->stop();
    refresh();
    GameResult result;
    result.emoji = QStringLiteral("🪜");
    result.onDone = m_context.close;
    DailyPlay& play = m_context.play;
    if (m_game->revealed()) {
        result.title = QStringLiteral("Here's the answer");
        result.detail = QStringLiteral("Revealed · not recorded");
        result.celebrate = false;
    } else {
        m_context.feedback.win();
        play.markCompleted(ladderGameId());
        const qint64 seconds = m_watch.elapsedSeconds();
        const bool record = play.recordBestTime(ladderGameId(), seconds);
        // Asked after recordBestTime(), so that this run has already been handed in.
        const std::optional<int> best = play.bestTime(ladderGameId());
        result.title = record ? QStringLiteral("New record!") : QStringLiteral("Ladder complete!");
        result.detail = DailyPlay::fmtTime(seconds) + QStringLiteral(" · ") +
                        WordLadderGame::hintText(m_game->hints());
        if (best)
            result.detail += QStringLiteral(" · Best: ") + DailyPlay::fmtTime(*best);
        result.shareText = m_game->shareText(m_dayNumber);
    }
    // Read after markCompleted(), so a win is marked before the streak is fetched.
    result.streak = play.streak(ladderGameId());
    detach(showGameResult(this, std::move(result)), QStringLiteral("ladder result sheet"));
}

// Replaces all rows and arrows: five rows get four arrows between them. The old rows are deleted
// at once, so this must not run from a row's tapped() signal, because mousePressEvent() still uses
// the row after emitting it.
void WordLadderPage::rebuildBoard()
{
    while (QLayoutItem* item = m_board->takeAt(0)) {
        // takeAt() hands over only the layout item, so its widget is deleted separately. The
        // closing stretch has no widget, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
    m_rowWidgets.clear();
    for (int i = 0; i < m_game->rowCount(); ++i) {
        if (i > 0) {
            auto* arrow = new QLabel(QStringLiteral("↓"));
            arrow->setAlignment(Qt::AlignCenter);
            m_board->addWidget(arrow);
        }
        auto* row = new LadderRow;
        connect(row, &LadderRow::tapped, this, [this, i] { tapRow(i); });
        m_board->addWidget(row);
        m_rowWidgets.append(row);
    }
    m_board->addStretch(1);
}

void WordLadderPage::refreshClock()
{
    m_clock->setText(QStringLiteral("Change one letter at a time to reach the target  ·  ") +
                     DailyPlay::fmtTime(m_watch.elapsedSeconds()));
}

// Redraws everything that depends on the game; m_game must hold one.
void WordLadderPage::refresh()
{
    const WordLadderGame& game = *m_game;
    refreshClock();
    const bool finished = game.finished();
    m_modeButton->setVisible(!finished);
    m_revealButton->setVisible(!finished);
    m_hintButton->setVisible(!finished);
    // The clue belongs to the stored solution's word for the active rung, whatever has been typed
    // there. After the finish there is none.
    const auto clue = finished ? std::nullopt
                               : m_data->clueFor(game.puzzle().solution.value(game.activeRow()));
    const QString clueText = QStringLiteral("💡 ") + clue.value_or(QString());
    // A missing clue and an empty one both hide the line.
    const bool showClue = clue && !clue->isEmpty();
    // A new clue cross-fades in over the old one.
    if (showClue && m_clue->isVisible() && m_clue->text() != clueText && m_clue->width() > 0) {
        // The old picture must be taken before setText(). The condition above skips the fade when
        // the text is unchanged, as after most keystrokes, or when the label is not yet on screen.
        QPixmap from = m_clue->grab();
        m_clue->setText(clueText);
        new SnapshotTransition(m_clue, std::move(from), m_clue->grab(), TransitionKind::Fade, 200);
    }
    m_clue->setText(clueText);
    m_clue->setVisible(showClue);
    m_banner->setVisible(m_addMode);
    for (int i = 0; i < m_rowWidgets.size(); ++i)
        m_rowWidgets[i]->display(game.row(i), game.status(i), i == 0 || i == game.rowCount() - 1,
                              !finished && i == game.activeRow());
}

} // namespace tavora::games
