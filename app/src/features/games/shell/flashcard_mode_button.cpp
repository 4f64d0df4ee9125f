/*
 * A toggle whose look follows setActive(); a click runs the callback and leaves the state alone,
 * so the owner has to call setActive() to change it.
 */
#include "flashcard_mode_button.h"

#include "games_look.h"

namespace tavora::games {

FlashcardModeButton::FlashcardModeButton(bool active, std::function<void()> onPressed,
                                         QWidget* parent)
    : IconButton(QStringLiteral("playlist_add"), QStringLiteral("Add a word to flashcards"), parent)
{
    setObjectName(QStringLiteral("flashcardModeButton"));
    connect(this, &IconButton::clicked, this, [onPressed = std::move(onPressed)] {
        // Calling an empty std::function would throw.
        if (onPressed)
            onPressed();
    });
    // Also replaces the base class's starting icon when the mode is already on.
    setActive(active);
}

void FlashcardModeButton::setActive(bool active)
{
    m_active = active;
    const AppPalette palette = AppPalette::of(this);
    setIconName(active ? QStringLiteral("playlist_add_check") : QStringLiteral("playlist_add"));
    setColor(active ? palette.accent : palette.textSecondary);
}

} // namespace tavora::games
