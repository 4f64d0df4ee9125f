#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class QWidget;

namespace tavora::games {

struct GameContext;

// What a solved puzzle shows on its result sheet.
struct PuzzleWin {
    QString id; // the game id its progress is kept under
    QString emoji;
    QString solvedTitle; // the title when the time is no new record
    QString summary;     // the detail line before " · Best: …"
    std::optional<QString> shareText;
};

// Plays the win, records the completion and the time, then opens the result sheet over `page`;
// its "Done" leaves the page.
void recordAndShowWin(QWidget* page, GameContext& context, qint64 seconds, PuzzleWin win);

} // namespace tavora::games
