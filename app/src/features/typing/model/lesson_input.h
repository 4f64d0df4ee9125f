#pragma once

#include <QString>
#include <optional>

#include "keyboard_layout.h"

namespace tavora::typing {

class TypingEngine;

// A key event as the desktop delivers it: the text is what the active keyboard layout made
// of the key with its modifiers (empty for a dead key, a modifier, arrows...).
struct KeyEvent {
    enum class Kind { down, repeat, up };
    Kind kind = Kind::down;
    QString text;
    // A dead key of the desktop's layout (it types nothing yet); Shift, Backspace and the
    // like are not.
    bool dead = false;
};

// The lesson runner's keyboard rules without widgets: which key events type, when a dead key
// is armed, and which key (with which modifiers) to light for the next character.
class LessonInput {
public:
    enum class Outcome {
        ignored,  // left to other handlers
        accepted, // typed and accepted: the click sound
        rejected, // typed and wrong: the error sound
        armed,    // the dead key of the next character was pressed
    };

    // `courseLayout` answers whether a character needs a dead key (all variants of a layout
    // share one compose map); `shownLayout` is the variant drawn and lit. Both outlive this.
    LessonInput(const KeyboardLayout& courseLayout, const KeyboardLayout& shownLayout);

    void setEngine(TypingEngine* engine); // a new exercise: disarms
    // While the countdown or the results card is up, keys do nothing.
    void setBlocked(bool blocked) { m_blocked = blocked; }

    Outcome onKey(const KeyEvent& event);
    // From the physical keys and from the on-screen keyboard.
    Outcome type(const QString& text);
    void armCompose();
    void disarm() { m_armed = false; }
    bool composeArmed() const { return m_armed; }

    // The key to light for the engine's next character, none when nothing is to be lit.
    std::optional<KeyTarget> litKey() const;

private:
    const KeyboardLayout& m_courseLayout;
    const KeyboardLayout& m_shownLayout;
    TypingEngine* m_engine = nullptr;
    bool m_blocked = false;
    bool m_armed = false;
};

} // namespace tavora::typing
