/*
 * Builds the fixed table of decks the memory game deals from. makeDecks() assembles the table
 * once, converting UTF-8 and Latin-1 literals to QString, and memoryDecks() hands the same list to
 * each caller by reference. A deck fills just the list that its kind names and leaves the other
 * two empty; itemCount() reads the list by that same kind. Position in the table matters, because
 * the game picks a deck by index: Flags is 0, Animals 1, Fruit 2 and so on to Weather at 11.
 */
#include "memory_decks.h"

#include <initializer_list>

namespace tavora::games {

namespace {
// Turns u8 literals into QStrings in the order given. In C++20 char8_t is a type of its own, so
// the bytes are reinterpreted as char before fromUtf8 decodes them.
QStringList texts(std::initializer_list<const char8_t*> items)
{
    QStringList list;
    for (const char8_t* item : items)
        list.append(QString::fromUtf8(reinterpret_cast<const char*>(item)));
    return list;
}
// Appends the decks in table order. Inserting, removing or moving one shifts the indices after it,
// so the same day or practice seed would land on another deck. Within a deck the items must look
// different from each other: a repeated item would be dealt under two pair ids, and two tiles that
// look alike would count as a mismatch. The same emoji in two decks, like the rocket in Travel and
// Space, does no harm.
QList<MatchDeck> makeDecks()
{
    QList<MatchDeck> decks;
    MatchDeck flags{QStringLiteral("Flags"), MatchKind::labeled, {}, {}, {}};
    const std::initializer_list<std::pair<const char8_t*, const char*>> flagPairs = {
        {u8"🇫🇷", "France"},       {u8"🇯🇵", "Japan"},         {u8"🇧🇷", "Brazil"},
        {u8"🇨🇦", "Canada"},       {u8"🇮🇹", "Italy"},         {u8"🇩🇪", "Germany"},
        {u8"🇪🇸", "Spain"},        {u8"🇮🇳", "India"},         {u8"🇦🇺", "Australia"},
        {u8"🇲🇽", "Mexico"},       {u8"🇰🇷", "South Korea"},   {u8"🇬🇧", "United Kingdom"},
        {u8"🇿🇦", "South Africa"}, {u8"🇸🇪", "Sweden"},        {u8"🇪🇬", "Egypt"},
        {u8"🇦🇷", "Argentina"},    {u8"🇳🇬", "Nigeria"},       {u8"🇹🇭", "Thailand"},
        {u8"🇬🇷", "Greece"},       {u8"🇵🇹", "Portugal"},      {u8"🇳🇱", "Netherlands"},
        {u8"🇨🇭", "Switzerland"},  {u8"🇮🇪", "Ireland"},       {u8"🇳🇴", "Norway"},
        {u8"🇵🇱", "Poland"},       {u8"🇹🇷", "Turkey"},        {u8"🇨🇳", "China"},
        {u8"🇷🇺", "Russia"},       {u8"🇺🇸", "United States"}, {u8"🇻🇳", "Vietnam"},
        {u8"🇮🇩", "Indonesia"},    {u8"🇨🇱", "Chile"},         {u8"🇰🇪", "Kenya"},
        {u8"🇸🇦", "Saudi Arabia"}, {u8"🇳🇿", "New Zealand"},   {u8"🇦🇪", "UAE"},
    };
    // The flag needs UTF-8 decoding, while the country names are plain ASCII and pass through
    // fromLatin1 unchanged.
    for (const auto& [face, label] : flagPairs)
        flags.pairs.append(
            {QString::fromUtf8(reinterpret_cast<const char*>(face)), QString::fromLatin1(label)});
    decks.append(flags);
    MatchDeck animals{QStringLiteral("Animals"), MatchKind::image, {}, {}, {}};
    // Each name becomes a resource path, so "fox" gives
    // ":/lib/assets/mindgames/img/memory/fox.png". A new name needs a picture under that path in
    // the resources.
    for (const char* name : {"fox", "owl", "whale", "rabbit", "bear", "elephant", "penguin", "deer",
                             "cat", "turtle", "frog", "hedgehog"})
        animals.images.append(QStringLiteral(":/lib/assets/mindgames/img/memory/") +
                              QString::fromLatin1(name) + QStringLiteral(".png"));
    decks.append(animals);
    decks.append({QStringLiteral("Fruit"),
                  MatchKind::glyph,
                  texts({u8"🍎", u8"🍐", u8"🍊", u8"🍋", u8"🍌", u8"🍉", u8"🍇", u8"🍓", u8"🍒", u8"🍑",
                         u8"🥝", u8"🍍"}),
                  {},
                  {}});
    decks.append({QStringLiteral("Food"),
                  MatchKind::glyph,
                  texts({u8"🍕", u8"🍔", u8"🌮", u8"🌭", u8"🍟", u8"🍩", u8"🍪", u8"🧁", u8"🥐",
                         u8"🥨", u8"🍿", u8"🥞"}),
                  {},
                  {}});
    decks.append({QStringLiteral("Sports"),
                  MatchKind::glyph,
                  texts({u8"⚽", u8"🏀", u8"🏈", u8"⚾", u8"🎾", u8"🏐", u8"🏉", u8"🎱", u8"🏓",
                         u8"🏸", u8"🥊", u8"🥏"}),
                  {},
                  {}});
    decks.append({QStringLiteral("Travel"),
                  MatchKind::glyph,
                  texts({u8"🚗", u8"🚕", u8"🚌", u8"🚓", u8"🚑", u8"🚒", u8"🚜", u8"🏎️", u8"🚲",
                         u8"🛵", u8"✈️", u8"🚀"}),
                  {},
                  {}});
    decks.append({QStringLiteral("Nature"),
                  MatchKind::glyph,
                  texts({u8"🌵", u8"🌲", u8"🌴", u8"🌷", u8"🌻", u8"🌹", u8"🍁", u8"🍄", u8"🌾", u8"🌸",
                         u8"🌿", u8"🍀"}),
                  {},
                  {}});
    decks.append({QStringLiteral("Music"),
                  MatchKind::glyph,
                  texts({u8"🎸", u8"🎹", u8"🎺", u8"🎻", u8"🥁", u8"🎷", u8"🎤", u8"🎧", u8"🎼", u8"🔔",
                         u8"🔊", u8"🎵"}),
                  {},
                  {}});
    decks.append({QStringLiteral("Space"),
                  MatchKind::glyph,
                  texts({u8"🪐", u8"🌍", u8"🌙", u8"⭐", u8"☄️", u8"🚀", u8"🛸", u8"🌑", u8"🌕",
                         u8"☀️", u8"🔭", u8"✨"}),
                  {},
                  {}});
    decks.append({QStringLiteral("Faces"),
                  MatchKind::glyph,
                  texts({u8"😀", u8"😎", u8"🤩", u8"😍", u8"🥳", u8"😴", u8"🤔", u8"😇", u8"🤠",
                         u8"🥶", u8"🤯", u8"😡"}),
                  {},
                  {}});
    decks.append({QStringLiteral("Sea life"),
                  MatchKind::glyph,
                  texts({u8"🐳", u8"🐠", u8"🐬", u8"🦈", u8"🐙", u8"🦀", u8"🐡", u8"🐚", u8"🦞",
                         u8"🦑", u8"🐢", u8"🦭"}),
                  {},
                  {}});
    decks.append({QStringLiteral("Weather"),
                  MatchKind::glyph,
                  texts({u8"☀️", u8"🌙", u8"⭐", u8"🌈", u8"☁️", u8"❄️", u8"🔥", u8"🌊",
                         u8"⚡", u8"🌪️", u8"💧", u8"🌡️"}),
                  {},
                  {}});
    return decks;
}

} // namespace

// The number of distinct items, not of tiles: Fruit gives 12 and can fill up to 24 tiles. deal()
// uses it as the upper bound of a clamp that starts at 2, so a deck must hold at least two items.
int MatchDeck::itemCount() const
{
    switch (kind) {
    case MatchKind::glyph:
        return int(glyphs.size());
    case MatchKind::image:
        return int(images.size());
    case MatchKind::labeled:
        return int(pairs.size());
    }
    // Reached only when kind holds a value outside the enumerators.
    return 0;
}

const QList<MatchDeck>& memoryDecks()
{
    // A constant table, made once.
    static const QList<MatchDeck> decks = makeDecks();
    // The static is built on the first call and lives until the program ends, so callers may keep
    // references to the list and its decks.
    return decks;
}

} // namespace tavora::games
