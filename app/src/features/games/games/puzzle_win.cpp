/*
 * Turns a solved puzzle into stored progress and a result sheet. The completion and time are
 * recorded first, because the sheet's title, best time and streak are read from that record.
 */
#include "puzzle_win.h"

#include <QPointer>
#include <QWidget>

#include "model/daily_play.h"
#include "model/game_feedback.h"
#include "shell/game_context.h"
#include "shell/game_sheets.h"
#include "src/core/async.h"

namespace tavora::games {

void recordAndShowWin(QWidget* page, GameContext& context, qint64 seconds, PuzzleWin win)
{
    context.feedback.win();
    DailyPlay& play = context.play;
    play.markCompleted(win.id);
    // Must run before bestTime() below, so that the best time shown already includes this win.
    const bool record = play.recordBestTime(win.id, seconds);
    QString detail = std::move(win.summary);
    if (const auto best = play.bestTime(win.id))
        detail += QStringLiteral(" · Best: ") + DailyPlay::fmtTime(*best);
    // The sheet runs on after this function returns. The guard turns Done into a no-op once the
    // page is gone, and close is copied so the callback does not depend on the context reference.
    const QPointer<QWidget> guard(page);
    std::function<void()> close = context.close;
    detach(showGameResult(page, GameResult{.emoji = win.emoji,
                                           .title = record ? QStringLiteral("New record!")
                                                           : win.solvedTitle,
                                           .onDone =
                                               [guard, close] {
                                                   if (guard && close)
                                                       close();
                                               },
                                           .detail = detail,
                                           .streak = play.streak(win.id),
                                           .shareText = std::move(win.shareText)}),
           win.id + QStringLiteral(" result"));
}

} // namespace tavora::games
