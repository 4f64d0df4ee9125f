/*
 * Declares the ladder page and the row widget it is built from. The page owns the game and passes
 * each row its letters and status through display(); a row sends back only tapped(), and the page
 * adds the row's index when it connects the signal. Practice reuses the same page with a new game.
 */
#pragma once

#include <QList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "games/game_stopwatch.h"
#include "shell/game_context.h"
#include "word_ladder_game.h"

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace tavora::games {

class AddModeBanner;
class FlashcardModeButton;
class LadderRow;

// "Word Ladder": the body of its game page and its title-bar actions.
class WordLadderPage : public QWidget {
    Q_OBJECT
public:
    WordLadderPage(GameContext context, std::shared_ptr<const WordLadderData> data,
                   QWidget* parent = nullptr);
    ~WordLadderPage() override;

    QList<QWidget*> actions() const { return m_actions; }
    // Null when no ladders were loaded. startPractice() replaces the game, so ask again after it.
    const WordLadderGame* game() const { return m_game ? &*m_game : nullptr; }
    int dayNumber() const { return m_dayNumber; }

    // What the controls do, for the page's own buttons and for tests.
    void typeLetter(QChar letter);
    void backspace();
    void hint();
    void reveal();
    void tapRow(int row);
    void toggleAddMode();
    void startPractice();
    QPushButton* key(QChar letter) const;
    // Null for an index outside the board.
    LadderRow* rowWidget(int row) const { return m_rowWidgets.value(row); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setup(const WordLadderPuzzle& puzzle);
    void changed(WordLadderGame::Change change);
    void finish();
    void rebuildBoard();
    void refresh();
    void refreshClock();

    // Must stay ahead of m_watch and m_dayNumber, which are initialised from its clock.
    GameContext m_context;
    // Declared before m_game, which keeps a reference to this data, so it is destroyed after it.
    std::shared_ptr<const WordLadderData> m_data;
    // The game has a reference member and cannot be assigned, so a new one is put in with
    // emplace().
    std::optional<WordLadderGame> m_game;
    GameStopwatch m_watch;
    QTimer* m_timer;
    // Set once at construction; a page left open past midnight keeps its number.
    int m_dayNumber;
    bool m_practice = false;
    bool m_addMode = false;
    bool m_checkedToday = false;
    QList<QWidget*> m_actions;
    FlashcardModeButton* m_modeButton = nullptr;
    QWidget* m_revealButton = nullptr;
    QWidget* m_hintButton = nullptr;

    QLabel* m_clock = nullptr;
    QLabel* m_clue = nullptr;
    AddModeBanner* m_banner = nullptr;
    QVBoxLayout* m_board = nullptr;
    // Indexed like the game's rows; the widgets belong to the board.
    QList<LadderRow*> m_rowWidgets;
    QWidget* m_keyboard = nullptr;
    QList<QPushButton*> m_keys;
};

// One row of the ladder: four letter tiles coloured by the row's state; a click reports it.
class LadderRow : public QWidget {
    Q_OBJECT
public:
    explicit LadderRow(QWidget* parent = nullptr);
    void display(const std::array<QString, 4>& letters, WordLadderGame::Status status, bool end,
                 bool active);
    QString text() const;

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QLabel*, 4> m_tiles{};
};

} // namespace tavora::games
