/*
 * Holds one keyboard layout and answers how a character is typed on it. The constructor builds
 * lookup tables once from the rows and compose entries, and the query methods then only read them.
 * resolve() finds characters that one key gives, with or without modifiers, while composeFor() and
 * compose() cover dead-key sequences in both directions.
 */
#include "keyboard_layout.h"

#include <QtGlobal>
#include <utility>

namespace tavora::typing {

QString toString(Hand value)
{
    return value == Hand::left ? QStringLiteral("Hand.left") : QStringLiteral("Hand.right");
}

QString toString(Finger value)
{
    switch (value) {
    case Finger::pinky:
        return QStringLiteral("Finger.pinky");
    case Finger::ring:
        return QStringLiteral("Finger.ring");
    case Finger::middle:
        return QStringLiteral("Finger.middle");
    case Finger::indexFinger:
        return QStringLiteral("Finger.indexFinger");
    case Finger::thumb:
        return QStringLiteral("Finger.thumb");
    }
    return {};
}

QString toString(OsVariant value)
{
    return value == OsVariant::windows ? QStringLiteral("OsVariant.windows")
                                       : QStringLiteral("OsVariant.mac");
}

QString toString(LayoutId value)
{
    // The enum value is the index, so the names must stay in the order of LayoutId. Values outside
    // the range give a null string.
    static constexpr const char* kNames[kLayoutIdCount] = {
        "qwerty",   "qwertyUk", "azerty",   "qwertz",   "qwertzCh", "qwertyEs", "qwertyLatam",
        "qwertyIt", "qwertyPl", "qwertyPt", "qwertyBr", "korean",   "arabic",   "hebrew"};
    const int at = static_cast<int>(value);
    if (at < 0 || at >= kLayoutIdCount)
        return {};
    return QStringLiteral("LayoutId.") + QLatin1String(kNames[at]);
}

// Any other setting, including an empty one, falls back to the platform the program was built for.
OsVariant osVariantForSetting(const QString& setting)
{
    if (setting == QLatin1String("windows"))
        return OsVariant::windows;
    if (setting == QLatin1String("mac"))
        return OsVariant::mac;
#ifdef Q_OS_MACOS
    return OsVariant::mac;
#else
    return OsVariant::windows;
#endif
}

size_t qHash(const FingerId& id, size_t seed) noexcept
{
    // Multiplying by 8 keeps hand and finger apart as long as finger values stay below 8. The
    // leading :: is needed to reach Qt's overload for int from inside this namespace.
    return ::qHash(static_cast<int>(id.hand) * 8 + static_cast<int>(id.finger), seed);
}

KeyboardLayout::KeyboardLayout(QString name, QList<KeyRow> rows, QList<ComposeEntry> composeMap)
    : m_name(std::move(name)), m_rows(std::move(rows)), m_compose(std::move(composeMap))
{
    // The stored pointers refer to elements inside m_rows, so the rows must not change after this
    // loop.
    for (const KeyRow& row : std::as_const(m_rows))
        for (const KeyCap& key : row)
            m_allKeys.append(&key);
    // If two keys share an id, the first in row order wins.
    for (const KeyCap* key : m_allKeys)
        if (!m_byId.contains(key->id))
            m_byId.insert(key->id, key);
    // Has to follow the m_byId loop, because it looks up the space key by id.
    buildCharIndex();
    for (qsizetype i = 0; i < m_compose.size(); ++i) {
        const ComposeEntry& entry = m_compose[i];
        if (!m_composeByChar.contains(entry.composed))
            m_composeByChar.insert(entry.composed, i);
        // compose() joins its arguments in the same order, dead character first, to form the
        // lookup key.
        const QString pair = entry.seq.deadChar + entry.seq.base;
        if (!m_composeForward.contains(pair))
            m_composeForward.insert(pair, entry.composed);
        m_deadKeyIds.insert(entry.seq.deadKeyId);
    }
}

void KeyboardLayout::buildCharIndex()
{
    const auto add = [this](const QString& character, const KeyCap* key, bool shift, bool alt) {
        // The first entry for a character wins, so the order of the passes below decides which key
        // is suggested.
        if (!m_byChar.contains(character))
            m_byChar.insert(character, KeyTarget{key, shift, alt});
    };
    // Plain and shifted characters first, so that they win over any AltGr/Option character.
    for (const KeyCap* key : m_allKeys) {
        if (key->isModifier)
            continue;
        if (key->label.size() == 1) {
            const QString lower = key->label.toLower();
            const QString upper = key->label.toUpper();
            // A key labelled "A" yields "a" without Shift and "A" with it. For "1" both cases are
            // equal, and "ß" has the two-letter capital "SS", so each is added only as a plain
            // character.
            if (lower != upper && key->label == upper && upper.size() == 1) {
                add(lower, key, false, false);
                add(key->label, key, true, false);
            } else {
                add(key->label, key, false, false);
            }
        }
        if (key->shift.size() == 1)
            add(key->shift, key, true, false);
    }
    for (const KeyCap* key : m_allKeys) {
        if (key->isModifier)
            continue;
        if (key->alt.size() == 1)
            add(key->alt, key, false, true);
        if (key->altShift.size() == 1)
            add(key->altShift, key, true, true);
    }
    // Uses insert and not add, so the space key replaces any key that registered a space earlier.
    if (const KeyCap* space = keyById(QStringLiteral("space")))
        m_byChar.insert(QStringLiteral(" "), KeyTarget{space, false, false});
}

std::optional<KeyTarget> KeyboardLayout::resolve(const QString& character) const
{
    const auto it = m_byChar.constFind(character);
    if (it == m_byChar.cend())
        return std::nullopt;
    return *it;
}

const KeyCap* KeyboardLayout::keyById(const QString& id) const
{
    return m_byId.value(id, nullptr);
}

// Returns the first sequence listed for the character, or nothing if the layout has none.
std::optional<ComposeSeq> KeyboardLayout::composeFor(const QString& character) const
{
    const auto it = m_composeByChar.constFind(character);
    if (it == m_composeByChar.cend())
        return std::nullopt;
    return m_compose[*it].seq;
}

std::optional<QString> KeyboardLayout::compose(const QString& deadChar, const QString& base) const
{
    const auto it = m_composeForward.constFind(deadChar + base);
    if (it == m_composeForward.cend())
        return std::nullopt;
    return *it;
}

} // namespace tavora::typing
