#pragma once

#include <functional>

#include "src/shared/widgets/icon_button.h"

namespace tavora::games {

// The word games' title-bar toggle of the add-a-word mode: a checked list in the accent
// colour while active, a plain one in the secondary colour otherwise.
class FlashcardModeButton : public IconButton {
    Q_OBJECT
public:
    FlashcardModeButton(bool active, std::function<void()> onPressed, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }

private:
    bool m_active = false;
};

} // namespace tavora::games
