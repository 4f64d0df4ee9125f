/*
 * Declares the page widget that shows one CategorySortGame and exposes its controls as plain
 * methods, so buttons and tests take the same path. load() fills the game, and the private refresh
 * methods copy its state into the widgets.
 */
#pragma once

#include <QList>
#include <QWidget>
#include <optional>

#include "category_sort_game.h"
#include "games/game_stopwatch.h"
#include "shell/game_context.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace tavora::games {

class AddModeBanner;
class FlashcardModeButton;
class MistakeDots;

// "Category Sort": the body of its game page and its add-a-word toggle.
class CategorySortPage : public QWidget {
    Q_OBJECT
public:
    explicit CategorySortPage(GameContext context, QWidget* parent = nullptr);
    ~CategorySortPage() override;

    QList<QWidget*> actions() const { return m_actions; }
    // Dereferences the optional without a check, which holds because the constructor ends by
    // loading a game. The reference shows the new game after startPractice().
    const CategorySortGame& game() const { return *m_game; }
    int dayNumber() const { return m_dayNumber; }
    bool addMode() const { return m_addMode; }

    // What the controls do, for the page's own buttons and for tests.
    void tapWord(const QString& word);
    void submit();
    void deselect();
    void shuffle();
    void toggleAddMode();
    void startPractice();
    QPushButton* wordButton(const QString& word) const;
    QPushButton* submitButton() const { return m_submit; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load(const SortPuzzle& puzzle, std::int64_t seed);
    void end();
    void refresh();
    void refreshClock();
    void sizeTiles();

    // Must stay ahead of the day number, seed and stopwatch: members are initialised in
    // declaration order, and those three read the clock from it.
    GameContext m_context;
    int m_dayNumber;
    int m_dailySeed;
    // Optional so that load() can construct it late and replace it in place.
    std::optional<CategorySortGame> m_game;
    GameStopwatch m_watch;
    QTimer* m_timer;
    bool m_practice = false;
    bool m_addMode = false;
    bool m_checkedToday = false;
    QList<QWidget*> m_actions;
    FlashcardModeButton* m_modeButton;

    QLabel* m_clock;
    AddModeBanner* m_banner;
    QVBoxLayout* m_bars;
    QWidget* m_gridBox;
    QGridLayout* m_grid;
    // All sixteen tiles in grid order; those past the end of the grid are hidden.
    QList<QPushButton*> m_tiles;
    MistakeDots* m_dots;
    QWidget* m_buttons;
    QPushButton* m_shuffle;
    QPushButton* m_deselect;
    QPushButton* m_submit;
};

} // namespace tavora::games
