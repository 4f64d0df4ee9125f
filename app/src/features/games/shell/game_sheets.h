#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora {
class Sheet;
} // namespace tavora

namespace tavora::games {

// The rules sheet of a game; completes when closed, at once for an id without rules.
QCoro::Task<> showHowToPlay(QWidget* context, QString id);

// A sheet lies over the whole window, so the page it was opened from can go while it shows
// (the palette or the tray open another screen): it then closes too, and the sheet functions
// call nothing of the page back.
void closeWithPage(tavora::Sheet* sheet, QWidget* page);

struct GameResult {
    QString emoji;
    QString title;
    // Called after the sheet has closed through "Done".
    std::function<void()> onDone;
    QString detail;
    int streak = 0;
    bool celebrate = true;
    // Adds "Copy result".
    std::optional<QString> shareText;
};

// The sheet after a finished game: emoji, title, streak, summary, "Copy result", "Done". Taps
// outside it and Escape do not close it. Completes when it is closed; `onDone` is not called
// once `context` is gone.
QCoro::Task<> showGameResult(QWidget* context, GameResult result);

// "🔥 N days in a row" above 1, else "Streak started!".
QString streakText(int streak);

// The sheet for a player who already solved today's puzzle: practice (calls `practice`),
// replay (keeps today's puzzle) or back to the games (calls `backToGames` after closing).
// Neither is called once `context` is gone.
QCoro::Task<> showSolvedTodaySheet(QWidget* context, std::function<void()> practice, QString title,
                                   std::function<void()> backToGames);

} // namespace tavora::games
