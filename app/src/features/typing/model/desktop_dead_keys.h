#pragma once

#include <QString>
#include <optional>

namespace tavora::typing {

// The desktop's dead keys, composed here: a lesson turns the input method off (so it can
// neither convert romaji nor build syllables), and with it goes the desktop's own composing of
// a dead key with the next letter. A dead key (its Qt key code) waits; the next key's text
// takes its accent when Unicode has that letter, a space gives the accent itself, and any
// other text comes through as it is.
class DesktopDeadKeys {
public:
    // True when the key is a dead key (and now waits).
    bool press(int qtKey);
    // The text to type for a key that typed `text`; clears what waited.
    QString compose(const QString& text);
    bool waiting() const { return m_mark.has_value(); }
    void reset() { m_mark.reset(); }

    static bool isDeadKey(int qtKey);
    // The combining mark of a dead key, none for a key that is not one.
    static std::optional<QChar> combiningMark(int qtKey);

private:
    std::optional<QChar> m_mark;
};

} // namespace tavora::typing
