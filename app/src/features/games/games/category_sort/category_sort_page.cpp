/*
 * Plays a word-sorting puzzle with sixteen tiles, four words to a group and a limited number of
 * mistakes. A CategorySortGame holds the state of play: the input handlers change it and then call
 * refresh(), which redraws bars, tiles, dots and buttons from it. load() swaps in a new game,
 * daily or practice, and restarts the stopwatch that the one-second timer displays. submit() turns
 * the verdict into sounds and messages and, once the game has ended, calls end(), which stops the
 * clock, stores a win and opens the result sheet.
 */
#include "category_sort_page.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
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
#include "shell/combo_stamp.h"
#include "shell/flashcard_mode_button.h"
#include "shell/game_sheets.h"
#include "shell/games_look.h"
#include "src/core/async.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"

namespace tavora::games {

namespace {
// One key serves the daily seed, the played-today check, the completion mark, the best time and
// the streak. With two spellings, playedToday() would not see what markCompleted() stored.
QString sortGameId()
{
    return QStringLiteral("category_sort");
}
QString sortTitle()
{
    return QStringLiteral("Category Sort");
}
} // namespace

// Four dots: the mistakes still allowed, solid, the others faded.
class MistakeDots : public QWidget {
public:
    // Four 12-pixel dots and three 6-pixel gaps make 66 pixels; the height of 14 leaves one pixel
    // above and below each dot for the antialiased edge.
    explicit MistakeDots(QWidget* parent) : QWidget(parent) { setFixedSize(4 * 12 + 3 * 6, 14); }
    void setRemaining(int remaining)
    {
        m_remaining = remaining;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const AppPalette palette = AppPalette::of(this);
        for (int i = 0; i < 4; ++i) {
            // With 3 mistakes left, dots 0 to 2 are solid and dot 3 is faded.
            p.setBrush(wordlook::mistakeDot(palette, i < m_remaining));
            // The step of 18 is a dot plus its gap, so the dots start at 0, 18, 36 and 54 and the
            // last one ends at 66, the fixed width.
            p.drawEllipse(QRectF(i * 18.0, 1, 12, 12));
        }
    }

private:
    int m_remaining = 4;
};

// The initialisers read the clock from m_context because the parameter has been moved from by
// then. That relies on m_context being declared before the members that use it.
CategorySortPage::CategorySortPage(GameContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)),
      m_dayNumber(DailySeed::dayNumber(m_context.clock)),
      m_dailySeed(DailySeed::seedFor(sortGameId(), m_context.clock)), m_watch(m_context.clock),
      m_timer(new QTimer(this))
{
    const AppPalette palette = AppPalette::of(this);
    m_modeButton = new FlashcardModeButton(false, [this] { toggleAddMode(); }, this);
    m_actions.append(m_modeButton);

    auto* column = new QVBoxLayout(this);
    // The window's snack bar rises from the bottom edge: the buttons stay above it, so
    // "One away!" never hides Submit.
    const Spacing spacing = Theme::of(this).spacing;
    column->setContentsMargins(16, 8, 16, SnackBarHost::kMinHeight + 2 * spacing.l);
    column->setSpacing(10);
    m_clock = new QLabel(this);
    m_clock->setTextFormat(Qt::PlainText);
    column->addWidget(m_clock);
    m_banner = new AddModeBanner(QStringLiteral("Tap a word to save it as a flashcard"), this);
    column->addWidget(m_banner);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(8);
    // Solved groups get a container of their own, so refresh() can empty m_bars without disturbing
    // the tile grid below it.
    auto* bars = new QWidget(content);
    m_bars = new QVBoxLayout(bars);
    m_bars->setContentsMargins(0, 0, 0, 0);
    m_bars->setSpacing(8);
    contentColumn->addWidget(bars);
    m_gridBox = new QWidget(content);
    m_grid = new QGridLayout(m_gridBox);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    contentColumn->addWidget(m_gridBox);
    // The stretch takes up spare height, which keeps bars and tiles together at the top of the
    // scroll area.
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto* dotsRow = new QHBoxLayout;
    auto* dotsLabel = new QLabel(QStringLiteral("Mistakes remaining:  "), this);
    dotsLabel->setTextFormat(Qt::PlainText);
    m_dots = new MistakeDots(this);
    dotsRow->addStretch(1);
    dotsRow->addWidget(dotsLabel);
    dotsRow->addWidget(m_dots);
    dotsRow->addStretch(1);
    column->addLayout(dotsRow);

    m_buttons = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(m_buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto makeButton = [&](const QString& text, gameslook::Sheet sheet) {
        auto* b = new QPushButton(text, m_buttons);
        gameslook::style(b, sheet, palette);
        b->setMinimumHeight(40);
        b->setCursor(Qt::PointingHandCursor);
        buttonRow->addWidget(b);
        return b;
    };
    m_shuffle = makeButton(QStringLiteral("Shuffle"), gameslook::Sheet::outlinedButton);
    m_deselect = makeButton(QStringLiteral("Deselect"), gameslook::Sheet::outlinedButton);
    m_submit = makeButton(QStringLiteral("Submit"), gameslook::Sheet::filledButton);
    connect(m_shuffle, &QPushButton::clicked, this, &CategorySortPage::shuffle);
    connect(m_deselect, &QPushButton::clicked, this, &CategorySortPage::deselect);
    connect(m_submit, &QPushButton::clicked, this, &CategorySortPage::submit);
    column->addWidget(m_buttons);

    // The tiles are created once and stay without a word or a cell until refresh() assigns both.
    for (int i = 0; i < 16; ++i) {
        auto* tile = new QPushButton(m_gridBox);
        tile->setMinimumSize(40, 38);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        tile->setCursor(Qt::PointingHandCursor);
        // The word is read at the moment of the click, since refresh() gives the same tile another
        // word after a shuffle or a solved group.
        connect(tile, &QPushButton::clicked, this, [this, tile] { tapWord(tile->property("word").toString()); });
        m_tiles.append(tile);
    }

    connect(m_timer, &QTimer::timeout, this, &CategorySortPage::refreshClock);
    // Loading comes last because it ends in refresh(), which touches the widgets built above.
    load(dailySortPuzzle(m_dayNumber), m_dailySeed);
}

CategorySortPage::~CategorySortPage() = default;

// Offers practice when today's puzzle was already played. The flag limits the check to the first
// show, so hiding and showing the page again does not bring the sheet back.
void CategorySortPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_checkedToday)
        return;
    m_checkedToday = true;
    // A zero timer runs the check from the event loop, after the show event has been handled. With
    // this page as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Tested when the timer fires rather than when it is set, so a practice game started in
        // between also suppresses the sheet.
        if (m_practice || !m_context.play.playedToday(sortGameId()))
            return;
        detach(showSolvedTodaySheet(this, [this] { startPractice(); }, sortTitle(), m_context.close),
               QStringLiteral("solved-today sheet"));
    });
}

void CategorySortPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sizeTiles();
}

// Tiles slightly wider than tall, as far as a desktop window leaves room for four rows.
void CategorySortPage::sizeTiles()
{
    // Four columns have three gaps between them: a box 424 wide with spacing 8 gives (424 - 24) /
    // 4 = 100 per tile.
    const int tileWidth = (m_gridBox->width() - 3 * m_grid->horizontalSpacing()) / 4;
    // A width of 100 gives 95; wider tiles stop growing at 96, and narrow ones never drop below
    // 38, the minimum set in the constructor.
    const int height = std::clamp(static_cast<int>(tileWidth / 1.05), 38, 96);
    for (QPushButton* tile : m_tiles) {
        tile->setFixedHeight(height);
        // Long words shrink to fit their tile rather than being cut.
        QFont font = tile->font();
        // Each pass starts again at 15 pixels, so a tile that had to shrink for a long word
        // returns to full size for a short one.
        int pixels = 15;
        font.setPixelSize(pixels);
        // The 12 pixels held back leave room at the sides of the text. At 8 pixels the loop gives
        // up, even if the word is still too wide.
        while (pixels > 8 && QFontMetrics(font).horizontalAdvance(tile->text()) > tileWidth - 12)
            font.setPixelSize(--pixels);
        tile->setFont(font);
    }
}

// m_practice is not reset afterwards, so the solved-today sheet stays away for the rest of the
// page's life.
void CategorySortPage::startPractice()
{
    m_practice = true;
    // The clock's microseconds serve as a cheap random pick: 1000 % 36 is 28, so puzzle 28 would
    // be loaded. The index runs from 0 to 35, so the table must hold at least 36 puzzles.
    const std::int64_t micros = m_context.clock.now().microsecondsSinceEpoch();
    load(sortPuzzles()[static_cast<std::size_t>(micros % 36)], DailySeed::practiceSeed(m_context.clock));
}

// The one entry point for a new game. Replacing m_game destroys the previous one, so no pointer or
// reference into it, such as a SortGroup from groupOf(), may be kept across this call.
void CategorySortPage::load(const SortPuzzle& puzzle, std::int64_t seed)
{
    // The daily seed is passed along with the puzzle's own seed; for the daily puzzle the two are
    // equal, for practice they come from different calls.
    m_game.emplace(puzzle, seed, m_dailySeed);
    m_watch.restart();
    m_timer->start(1000);
    refresh();
}

// Tiles beyond the current grid are hidden but still carry their last word, so only visible ones
// count. The result is null for a word no longer in the grid, and also while the page itself is
// not on screen.
QPushButton* CategorySortPage::wordButton(const QString& word) const
{
    for (QPushButton* tile : m_tiles)
        if (tile->isVisible() && tile->property("word").toString() == word)
            return tile;
    return nullptr;
}

// In add mode a tap opens the flashcard sheet and leaves the selection as it was; otherwise it
// selects or deselects the word.
void CategorySortPage::tapWord(const QString& word)
{
    if (m_addMode) {
        // The group's title goes along with the word. If no group is found, an empty title is
        // passed instead.
        const SortGroup* group = m_game->groupOf(word);
        detach(showAddToFlashcards(this, m_context.capture, group ? group->title : QString(), word,
                                   QStringLiteral("Mind Games — Category Sort")),
               QStringLiteral("add a word to flashcards"));
        return;
    }
    m_game->toggle(word);
    refresh();
}

void CategorySortPage::deselect()
{
    m_game->deselect();
    refresh();
}

void CategorySortPage::shuffle()
{
    m_game->shuffle();
    refresh();
}

// Switching modes leaves the game alone, so a half-made selection is still there when add mode is
// turned off.
void CategorySortPage::toggleAddMode()
{
    m_addMode = !m_addMode;
    m_modeButton->setActive(m_addMode);
    refresh();
}

void CategorySortPage::submit()
{
    const CategorySortGame::SubmitResult result = m_game->submit();
    switch (result.verdict) {
    case CategorySortGame::Verdict::Ignored:
        // An ignored submit changes nothing on screen and makes no sound.
        return;
    case CategorySortGame::Verdict::Correct:
        m_context.feedback.correct();
        if (const auto label = comboLabelFor(result.combo))
            showComboStamp(this, *label);
        // A combo of 1 is just a single correct group, so the extra feedback starts at 2. A
        // winning submit can trigger the correct, combo and win feedback in turn.
        if (result.combo > 1)
            m_context.feedback.combo(result.combo);
        if (result.won)
            m_context.feedback.win();
        break;
    case CategorySortGame::Verdict::OneAway:
    case CategorySortGame::Verdict::NotAGroup:
        m_context.feedback.wrong();
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->showMessage(SnackBarMessage{
                .text = result.verdict == CategorySortGame::Verdict::OneAway
                            ? QStringLiteral("One away!")
                            : QStringLiteral("Not a group"),
                .duration = std::chrono::milliseconds(1000)});
        break;
    }
    // The final group or the last lost dot is drawn before the result sheet opens over it.
    refresh();
    if (result.ended)
        end();
}

// Reached for a win and a loss alike, but only a win is marked completed and can set a best time.
void CategorySortPage::end()
{
    // The watch stops first, so the time shown by refresh(), the time recorded and the time in the
    // result text are the same.
    m_watch.stop();
    m_timer->stop();
    refresh();
    DailyPlay& play = m_context.play;
    const bool won = m_game->won();
    bool record = false;
    const qint64 seconds = m_watch.elapsedSeconds();
    if (won) {
        play.markCompleted(sortGameId());
        record = play.recordBestTime(sortGameId(), seconds);
    }
    // Read after recordBestTime(), so a new record already appears as the best time in the detail
    // text.
    const std::optional<int> best = play.bestTime(sortGameId());
    GameResult result;
    result.emoji = won ? QStringLiteral("🧩") : QStringLiteral("😅");
    // record can only be true after a win, so a lost game falls through to the last title.
    result.title = record ? QStringLiteral("New record!")
                   : won  ? QStringLiteral("Solved!")
                          : QStringLiteral("Out of guesses");
    if (won) {
        // The plural ending is left off for exactly one: "0 mistakes", "1 mistake", "2 mistakes".
        const int n = m_game->mistakes();
        result.detail = DailyPlay::fmtTime(seconds) + QStringLiteral(" · %1 mistake").arg(n) +
                        (n == 1 ? QString() : QStringLiteral("s"));
        if (best)
            result.detail += QStringLiteral(" · Best: ") + DailyPlay::fmtTime(*best);
    } else {
        result.detail = QStringLiteral("Come back tomorrow");
    }
    result.streak = play.streak(sortGameId());
    result.celebrate = won;
    result.shareText = m_game->shareText(m_dayNumber);
    result.onDone = m_context.close;
    detach(showGameResult(this, std::move(result)), QStringLiteral("category result sheet"));
}

void CategorySortPage::refreshClock()
{
    m_clock->setText(QStringLiteral("Make four groups of four  ·  ") +
                     DailyPlay::fmtTime(m_watch.elapsedSeconds()));
}

// Rebuilds the whole view from the game and can be called at any time after load(). Handlers need
// not know which parts their change affects.
void CategorySortPage::refresh()
{
    const CategorySortGame& game = *m_game;
    const AppPalette palette = AppPalette::of(this);
    refreshClock();
    m_banner->setVisible(m_addMode);
    m_modeButton->setVisible(!game.finished());

    // takeAt() hands the layout item over to the caller, and deleting that item does not delete
    // its widget, so both are deleted here.
    while (QLayoutItem* item = m_bars->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const SortGroup& group : game.solved()) {
        // The bar has no parent yet; adding it to m_bars below gives it one, and with it an owner.
        auto* bar = new QFrame;
        wordlook::apply(bar, wordlook::solvedBar(group.colorIndex));
        auto* lines = new QVBoxLayout(bar);
        lines->setContentsMargins(14, 10, 14, 10);
        lines->setSpacing(2);
        auto* title = new QLabel(group.title.toUpper(), bar);
        title->setObjectName(QStringLiteral("title"));
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignCenter);
        auto* words = new QLabel(group.words.join(QStringLiteral(" · ")), bar);
        words->setTextFormat(Qt::PlainText);
        words->setAlignment(Qt::AlignCenter);
        words->setWordWrap(true);
        lines->addWidget(title);
        lines->addWidget(words);
        m_bars->addWidget(bar);
    }

    const QStringList& grid = game.grid();
    m_gridBox->setVisible(!grid.isEmpty());
    // Tiles are reused, not recreated, because refresh() often runs inside a tile's own clicked
    // signal, where deleting the sender would be dangerous. With 12 words left, tiles 12 to 15 are
    // hidden.
    for (int i = 0; i < m_tiles.size(); ++i) {
        QPushButton* tile = m_tiles[i];
        // Taken out of its old cell first, so that a tile never occupies two cells and hidden
        // tiles hold no space.
        m_grid->removeWidget(tile);
        if (i >= grid.size()) {
            tile->hide();
            continue;
        }
        const QString& word = grid[i];
        tile->setProperty("word", word);
        tile->setText(word);
        wordlook::apply(tile, wordlook::wordTile(game.isSelected(word), palette));
        // Row by row, four to a row: word 6 goes to row 1, column 2.
        m_grid->addWidget(tile, i / 4, i % 4);
        tile->show();
    }
    // The tiles have new texts now, so their font sizes must be measured again even though the
    // width is unchanged.
    sizeTiles();
    m_dots->setRemaining(game.mistakesRemaining());
    m_buttons->setVisible(!game.finished());
    m_deselect->setEnabled(!game.selection().isEmpty());
    // A group is four words, so fewer cannot be submitted.
    m_submit->setEnabled(game.selection().size() == 4);
}

} // namespace tavora::games
