#pragma once

#include <QString>
#include <optional>

#include "keyboard_layout.h"

namespace tavora::typing {

// The physical-position mode: a key is read by where it sits on the keyboard (its X11 key
// code, as the desktop reports it in a key event's native scan code) and typed as the
// course's keyboard would type it, whatever layout or input method the desktop has. Dead
// keys of the course's keyboard wait for their base letter here.
class PhysicalKeys {
public:
    struct Result {
        bool known = false; // the position is a character key of the layout
        bool dead = false;  // a dead key: nothing typed yet, the next key composes
        QString text;       // what the key types; empty for a dead key
    };

    explicit PhysicalKeys(const KeyboardLayout& layout) : m_layout(layout) {}

    // The key at an X11 key code; null when the layout has none there.
    const KeyCap* keyAt(quint32 nativeScanCode) const;
    // A key pressed with the given levels.
    Result press(quint32 nativeScanCode, bool shift, bool alt);
    void reset() { m_pendingDead.reset(); }
    bool deadPending() const { return m_pendingDead.has_value(); }

    // What a key types on its levels (the on-screen keyboard's rule): a letter key's label is
    // its capital, so it types its lower-case form unshifted.
    static QString characterOf(const KeyCap& key, bool shift, bool alt);

private:
    const KeyboardLayout& m_layout;
    std::optional<QString> m_pendingDead;
};

} // namespace tavora::typing
