/*
 * Builds the page around a G2048Game: score and best boxes, a hint, the board and two banners,
 * wrapped in a GameShell. Directions arrive from the board's signal at handleDirection, which lets
 * the game take the turn, plays the feedback that the turn reports and calls sync if something
 * changed. The labels, board and banners are filled only from m_game by sync, so code that changes
 * the game must call sync afterwards.
 */
#include "g2048_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include "g2048_board.h"
#include "model/daily_play.h"
#include "model/game_feedback.h"
#include "shell/combo_stamp.h"
#include "shell/game_shell.h"
#include "shell/games_look.h"
#include "src/shared/widgets/icon_button.h"

namespace tavora::games {

namespace {

// The frame is returned without a parent, so the caller must add it to a layout. `value` is an
// output: it is pointed at the number label, which sync later rewrites.
QFrame* scoreBox(const QString& caption, QLabel*& value, const AppPalette& palette)
{
    auto* box = new QFrame;
    gameslook::style(box, gameslook::Sheet::scoreBox, palette);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(0);
    auto* title = new QLabel(caption);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    value = new QLabel(QStringLiteral("0"));
    value->setAlignment(Qt::AlignCenter);
    QFont font = value->font();
    font.setPixelSize(22);
    font.setBold(true);
    value->setFont(font);
    layout->addWidget(value);
    return box;
}

// The frame comes back hidden, so it shows only once sync decides so. `button` is an output for
// the caller to connect, and its object name derives from `name`: g2048Won gives g2048WonButton.
QFrame* banner(const QString& text, const QString& action, const QColor& colour,
               const QString& name, QPushButton*& button)
{
    auto* frame = new QFrame;
    frame->setObjectName(name);
    gameslook::banner2048(frame, colour);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(16, 10, 10, 10);
    auto* label = new QLabel(text);
    layout->addWidget(label, 1);
    button = new QPushButton(action);
    button->setObjectName(name + QStringLiteral("Button"));
    button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(button);
    frame->hide();
    return frame;
}

} // namespace

// The initializers rely on the member order in the class: m_context and m_engine must exist before
// m_game. The stored best score (0 if there is none) is read through m_context, since `context`
// has been moved from by then. An empty `random` is replaced by draws from m_engine between 0 and
// n - 1, so n = 4 gives 0 to 3. The max keeps the range valid for n = 0, where the result is 0.
G2048Page::G2048Page(GameContext context, G2048Game::Random random, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)),
      m_engine(QRandomGenerator::global()->generate()),
      m_game(random ? std::move(random) : G2048Game::Random([this](int n) {
                 return std::uniform_int_distribution<int>(0, std::max(0, n - 1))(m_engine);
             }),
             m_context.play.bestScore(QString::fromLatin1(kGameId)).value_or(0)),
      m_board(new G2048Board)
{
    setObjectName(QStringLiteral("g2048Page"));
    DailyPlay& play = m_context.play;
    // The callback keeps a reference to the play object, so that object must stay alive as long as
    // m_game can report a new best.
    m_game.setOnBest([&play](int best) { play.recordBestHigh(best); });
    const AppPalette palette = AppPalette::of(this);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(10);
    auto* scores = new QHBoxLayout;
    scores->addStretch(1);
    scores->addWidget(scoreBox(QStringLiteral("SCORE"), m_score, palette));
    scores->addWidget(scoreBox(QStringLiteral("BEST"), m_best, palette));
    scores->addStretch(1);
    m_score->setObjectName(QStringLiteral("g2048Score"));
    m_best->setObjectName(QStringLiteral("g2048Best"));
    column->addLayout(scores);
    auto* hint = new QLabel(QStringLiteral("Swipe or use arrow keys"));
    hint->setAlignment(Qt::AlignCenter);
    gameslook::style(hint, gameslook::Sheet::secondary, palette);
    column->addWidget(hint);
    column->addWidget(m_board, 1);
    QPushButton* keepGoing = nullptr;
    QPushButton* again = nullptr;
    m_wonBanner = banner(QStringLiteral("You reached 2048!"), QStringLiteral("Keep going!"),
                         gameslook::wonBanner(), QStringLiteral("g2048Won"), keepGoing);
    m_overBanner = banner(QStringLiteral("Game over"), QStringLiteral("New game"),
                          gameslook::overBanner(), QStringLiteral("g2048Over"), again);
    column->addWidget(m_wonBanner);
    column->addWidget(m_overBanner);
    // sync has to follow keepGoing, because the won banner depends on keepingGoing(). The click
    // may have moved focus to the button, so the board takes it back for the arrow keys.
    connect(keepGoing, &QPushButton::clicked, this, [this] {
        m_game.keepGoing();
        sync();
        m_board->setFocus();
    });
    connect(again, &QPushButton::clicked, this, [this] { newGame(); });
    connect(m_board, &G2048Board::direction, this, &G2048Page::handleDirection);

    auto* newGameButton = new IconButton(QStringLiteral("refresh"), QStringLiteral("New game"));
    newGameButton->setObjectName(QStringLiteral("g2048NewGame"));
    newGameButton->setColor(palette.text);
    // Keeps a click or the Tab key from moving keyboard focus off the board to this button.
    newGameButton->setFocusPolicy(Qt::NoFocus);
    connect(newGameButton, &IconButton::clicked, this, [this] { newGame(); });
    m_shell = new GameShell(m_context, QStringLiteral("2048"), body, {newGameButton},
                            QString::fromLatin1(kGameId));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    // Starts the game directly and not through newGame(), as showEvent sets the focus once the
    // page appears.
    m_game.newGame();
    sync();
}

void G2048Page::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_board->setFocus();
}

void G2048Page::newGame()
{
    m_game.newGame();
    sync();
    m_board->setFocus();
}

void G2048Page::handleDirection(int rowStep, int columnStep)
{
    const G2048Game::Turn turn = m_game.handleDirection(rowStep, columnStep);
    switch (turn.feedback) {
    case G2048Game::Feedback::win:
        m_context.feedback.win();
        showComboStamp(this, QStringLiteral("2048!"));
        break;
    case G2048Game::Feedback::correct:
        m_context.feedback.correct();
        break;
    case G2048Game::Feedback::tap:
        m_context.feedback.tap();
        break;
    case G2048Game::Feedback::none:
        break;
    }
    // Checked apart from the switch, so a turn that ends the game gives this feedback on top of
    // its own.
    if (turn.becameOver)
        m_context.feedback.wrong();
    if (turn.move.moved || turn.becameOver || turn.feedback != G2048Game::Feedback::none)
        sync();
}

void G2048Page::sync()
{
    m_score->setText(QString::number(m_game.score()));
    m_best->setText(QString::number(m_game.best()));
    m_board->setGrid(m_game.grid());
    m_overBanner->setVisible(m_game.over());
    // At most one banner shows: a game that is both won and over shows only the game-over one.
    m_wonBanner->setVisible(m_game.won() && !m_game.over() && !m_game.keepingGoing());
}

} // namespace tavora::games
