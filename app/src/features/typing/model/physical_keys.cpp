/*
 * Turns physical key codes into keys of the chosen layout and then into text, composing dead keys
 * itself. A press finds its key by row and column, picks the character for the modifiers held, and
 * either stores a dead key or combines the stored one with the new character. The stored dead key
 * is the only state carried from one press to the next.
 */
#include "physical_keys.h"

#include <array>

namespace tavora::typing {

namespace {

// X11 key codes (evdev + 8) of the character keys, row by row, left to right.
constexpr std::array<quint32, 13> kNumberRow{49, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
// Code 51 stands in two rows, as column 12 here and column 11 in the home row, so keyAt excludes
// it from the plain lookups and places it by the layout's shape.
constexpr std::array<quint32, 13> kTopRow{24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 51};
constexpr std::array<quint32, 12> kHomeRow{38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 51};
constexpr std::array<quint32, 10> kBottomRow{52, 53, 54, 55, 56, 57, 58, 59, 60, 61};
constexpr quint32 kIsoExtraKey = 94; // between left Shift and Z on ISO keyboards
constexpr quint32 kSpace = 65;

template <std::size_t N>
int indexIn(const std::array<quint32, N>& codes, quint32 code)
{
    for (std::size_t i = 0; i < N; ++i)
        if (codes[i] == code)
            return static_cast<int>(i);
    return -1;
}

// The character keys of a row, without the modifiers around them.
QList<const KeyCap*> characterKeys(const KeyRow& row)
{
    // The pointers refer to the row's own elements, so they are valid only while the layout's rows
    // stay unchanged.
    QList<const KeyCap*> keys;
    for (const KeyCap& key : row)
        if (!key.isModifier)
            keys.append(&key);
    return keys;
}

} // namespace

const KeyCap* PhysicalKeys::keyAt(quint32 code) const
{
    const QList<KeyRow>& rows = m_layout.rows();
    if (code == kSpace)
        return m_layout.keyById(QStringLiteral("space"));
    if (rows.size() < 4)
        return nullptr;
    int row = -1;
    int column = -1;
    if ((column = indexIn(kNumberRow, code)) >= 0)
        row = 0;
    else if ((column = indexIn(kTopRow, code)) >= 0 && code != 51)
        row = 1;
    else if ((column = indexIn(kHomeRow, code)) >= 0 && code != 51)
        row = 2;
    else if (code == 51) {
        // Backslash ends the top row on ANSI keyboards and the home row on ISO ones.
        const QList<const KeyCap*> top = characterKeys(rows[1]);
        // A thirteenth character key in the top row means the key belongs there; otherwise it is
        // the twelfth of the home row, if there is one.
        if (top.size() > 12)
            return top[12];
        const QList<const KeyCap*> home = characterKeys(rows[2]);
        return home.size() > 11 ? home[11] : nullptr;
    } else if (code == kIsoExtraKey) {
        const QList<const KeyCap*> bottom = characterKeys(rows[3]);
        return bottom.size() > 10 ? bottom[0] : nullptr;
    } else if ((column = indexIn(kBottomRow, code)) >= 0) {
        const QList<const KeyCap*> bottom = characterKeys(rows[3]);
        // More than 10 character keys mean that the extra key comes first, so code 52, column 0,
        // maps to index 1 instead of 0.
        const int offset = bottom.size() > 10 ? 1 : 0;
        return column + offset < bottom.size() ? bottom[column + offset] : nullptr;
    }
    if (row < 0)
        return nullptr;
    const QList<const KeyCap*> keys = characterKeys(rows[row]);
    return column < keys.size() ? keys[column] : nullptr;
}

QString PhysicalKeys::characterOf(const KeyCap& key, bool shift, bool alt)
{
    if (key.id == QLatin1String("space"))
        return QStringLiteral(" ");
    if (shift && alt && !key.altShift.isEmpty())
        return key.altShift;
    if (alt && !key.alt.isEmpty())
        return key.alt;
    if (shift)
        return key.shift.isEmpty() ? key.label : key.shift;
    // Only a single capital is lowered: "A" gives "a", while "1" has no other case and is returned
    // as it is.
    if (key.label.size() == 1) {
        const QString lower = key.label.toLower();
        if (lower != key.label && key.label == key.label.toUpper())
            return lower;
    }
    return key.label;
}

PhysicalKeys::Result PhysicalKeys::press(quint32 code, bool shift, bool alt)
{
    const KeyCap* key = keyAt(code);
    // Shift's own code is in none of the tables, so pressing it ends here and a stored dead key
    // survives until the letter.
    if (!key)
        return {};
    if (!alt && m_layout.deadKeyIds().contains(key->id)) {
        // A second dead key replaces the first, as on the desktop's own keyboards.
        m_pendingDead = shift && !key->shift.isEmpty() ? key->shift : key->label;
        return {true, true, {}};
    }
    const QString c = characterOf(*key, shift, alt);
    if (m_pendingDead && !alt) {
        const std::optional<QString> composed = m_layout.compose(*m_pendingDead, c);
        // The dead key is used up even when nothing composes; the plain character is then returned
        // alone.
        m_pendingDead.reset();
        if (composed)
            return {true, false, *composed};
    }
    return {true, false, c};
}

} // namespace tavora::typing
