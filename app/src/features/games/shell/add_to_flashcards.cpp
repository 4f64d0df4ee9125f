/*
 * Runs the capture of a word as a coroutine and reports the saved card in a snack bar.
 */
#include "add_to_flashcards.h"

#include <QPointer>
#include <QWidget>

#include "src/shared/widgets/snack_bar.h"

namespace tavora::games {

QString addedToFlashcardsMessage(const QString& front, const QString& setName)
{
    return QStringLiteral("Added \"") + front + QStringLiteral("\" to ") + setName;
}

// The strings and the opener are taken by value, so the coroutine keeps its own copies across the
// wait.
QCoro::Task<> showAddToFlashcards(QWidget* context, CaptureOpener capture, QString back,
                                  QString front, QString sourceLabel)
{
    if (!context || !capture)
        co_return;
    // The widget can be destroyed during the wait, so this guard is checked afterwards instead of
    // the raw pointer.
    const QPointer<QWidget> guard(context);
    auto opening = capture(context, CaptureWord{front, back, sourceLabel});
    const std::optional<QString> setName = co_await std::move(opening);
    if (!setName || !guard || !guard->isVisible())
        co_return;
    if (SnackBarHost* snacks = SnackBarHost::of(guard))
        snacks->showMessage({.text = addedToFlashcardsMessage(front, *setName),
                             .duration = std::chrono::milliseconds(2000)});
}

} // namespace tavora::games
