/*
 * Holds the fixed table of category-sort puzzles and turns a day number into one of them. The
 * table is constant UTF-16 text; the first call to sortPuzzles converts it into SortPuzzle objects
 * with QString text, which later calls share. dailySortPuzzle wraps the day number into that list,
 * so a day maps to a position and the order of the table is part of the result. Adding, removing
 * or reordering entries therefore changes which puzzle a day gets.
 */
#include "category_sort_content.h"

namespace tavora::games {
namespace {

// Table form of a group: plain pointers to string literals, so the table can be a compile-time
// constant. Exactly four words are expected. A fifth would not compile, but a shorter list would:
// the remaining pointers become null and turn into empty words in the grid.
struct GroupText {
    // The title identifies the group within its puzzle: CategorySortGame compares titles to judge
    // a guess and to find the groups still unsolved. Two groups of one puzzle must not share a
    // title, or a mix of their words would count as correct.
    const char16_t* title;
    // Words must differ within a puzzle, across its four groups too, since the game takes the
    // first group that contains a word and removes solved words from the grid by their text. The
    // same word may return in another puzzle, because a game works on a single one: Beagle is a
    // dog breed in one puzzle and a famous ship in another.
    const char16_t* words[4];
};
// The position of a group carries meaning: index 0 to 3 becomes its colour index, which squareOf
// turns into green, yellow, orange and red in the share text. Swapping two groups changes their
// colours and the order in which unsolved groups are revealed at the end of a game.
struct PuzzleText {
    GroupText groups[4];
};

// One group of days held a word that is no weekday; it has Monday, the day it lacked.
constexpr PuzzleText kPuzzles[] = {
    {{{u"Citrus fruits", {u"Lemon", u"Lime", u"Orange", u"Grapefruit"}},
      {u"Planets", {u"Mars", u"Venus", u"Saturn", u"Neptune"}},
      {u"Chess pieces", {u"Knight", u"Bishop", u"Rook", u"Pawn"}},
      {u"Precious gems", {u"Ruby", u"Pearl", u"Opal", u"Jade"}}}},
    {{{u"Oceans", {u"Pacific", u"Atlantic", u"Indian", u"Arctic"}},
      {u"Dog breeds", {u"Beagle", u"Boxer", u"Poodle", u"Husky"}},
      {u"Shades of red", {u"Crimson", u"Scarlet", u"Cherry", u"Brick"}},
      {u"___ + fly", {u"Butter", u"Dragon", u"Fire", u"May"}}}},
    {{{u"Primary colours", {u"Red", u"Blue", u"Yellow", u"Green"}},
      {u"Months", {u"March", u"May", u"June", u"April"}},
      {u"Continents", {u"Asia", u"Africa", u"Europe", u"Australia"}},
      {u"Sounds like a letter", {u"Bee", u"Sea", u"Why", u"Queue"}}}},
    {{{u"Big cats", {u"Lion", u"Tiger", u"Leopard", u"Jaguar"}},
      {u"Car brands", {u"Ford", u"Toyota", u"Honda", u"Tesla"}},
      {u"US coins", {u"Penny", u"Nickel", u"Dime", u"Quarter"}},
      {u"___ + back", {u"Set", u"Draw", u"Throw", u"Feed"}}}},
    {{{u"Fruits", {u"Apple", u"Banana", u"Cherry", u"Grape"}},
      {u"Tech companies", {u"Google", u"Amazon", u"Meta", u"Intel"}},
      {u"Rivers", {u"Nile", u"Thames", u"Danube", u"Volga"}},
      {u"___ + berry", {u"Blue", u"Straw", u"Rasp", u"Black"}}}},
    {{{u"Body parts", {u"Arm", u"Leg", u"Hand", u"Foot"}},
      {u"Furniture", {u"Chair", u"Table", u"Couch", u"Desk"}},
      {u"Units of length", {u"Inch", u"Mile", u"Yard", u"Metre"}},
      {u"___ + ball", {u"Base", u"Basket", u"Volley", u"Pin"}}}},
    {{{u"Days of the week", {u"Monday", u"Tuesday", u"Friday", u"Sunday"}},
      {u"Greek letters", {u"Alpha", u"Beta", u"Delta", u"Sigma"}},
      {u"Card suits", {u"Heart", u"Spade", u"Club", u"Diamond"}},
      {u"___ + stone", {u"Lime", u"Mile", u"Cobble", u"Brim"}}}},
    {{{u"Seasons", {u"Spring", u"Summer", u"Autumn", u"Winter"}},
      {u"Pizza toppings", {u"Cheese", u"Pepperoni", u"Mushroom", u"Onion"}},
      {u"Shades of blue", {u"Navy", u"Teal", u"Cobalt", u"Azure"}},
      {u"___ + house", {u"Green", u"Light", u"Ware", u"Farm"}}}},
    {{{u"Farm animals", {u"Cow", u"Pig", u"Sheep", u"Goat"}},
      {u"Shapes", {u"Circle", u"Square", u"Triangle", u"Hexagon"}},
      {u"Board games", {u"Chess", u"Checkers", u"Clue", u"Risk"}},
      {u"___ + room", {u"Bath", u"Bed", u"Class", u"Mush"}}}},
    {{{u"Weather", {u"Snow", u"Hail", u"Fog", u"Thunder"}},
      {u"Instruments", {u"Piano", u"Violin", u"Flute", u"Cello"}},
      {u"Zodiac signs", {u"Aries", u"Leo", u"Virgo", u"Libra"}},
      {u"___ + light", {u"Spot", u"Moon", u"Sun", u"Flash"}}}},
    {{{u"Vegetables", {u"Carrot", u"Potato", u"Pea", u"Bean"}},
      {u"European capitals", {u"Paris", u"Rome", u"Madrid", u"Berlin"}},
      {u"Shades of green", {u"Olive", u"Mint", u"Forest", u"Emerald"}},
      {u"___ + cake", {u"Cup", u"Pan", u"Cheese", u"Beef"}}}},
    {{{u"Bodies of water", {u"Lake", u"Pond", u"Bay", u"Gulf"}},
      {u"Superheroes", {u"Batman", u"Superman", u"Hulk", u"Thor"}},
      {u"Card games", {u"Poker", u"Bridge", u"Rummy", u"Solitaire"}},
      {u"___ + fish", {u"Cat", u"Star", u"Sword", u"Jelly"}}}},
    {{{u"Kitchen utensils", {u"Spoon", u"Fork", u"Knife", u"Whisk"}},
      {u"Trees", {u"Oak", u"Pine", u"Maple", u"Birch"}},
      {u"Dances", {u"Tango", u"Waltz", u"Salsa", u"Samba"}},
      {u"___ + work", {u"Net", u"Home", u"Team", u"Frame"}}}},
    {{{u"Insects", {u"Ant", u"Bee", u"Wasp", u"Moth"}},
      {u"Metals", {u"Iron", u"Gold", u"Silver", u"Copper"}},
      {u"Olympic sports", {u"Judo", u"Fencing", u"Rowing", u"Archery"}},
      {u"___ + man", {u"Fire", u"Mail", u"Gentle", u"Crafts"}}}},
    {{{u"Pasta shapes", {u"Penne", u"Fusilli", u"Ravioli", u"Lasagne"}},
      {u"Famous painters", {u"Monet", u"Picasso", u"Dali", u"Rembrandt"}},
      {u"Currencies", {u"Dollar", u"Euro", u"Yen", u"Peso"}},
      {u"___ + word", {u"Pass", u"Cross", u"Key", u"Buzz"}}}},
    {{{u"Pets", {u"Hamster", u"Rabbit", u"Parrot", u"Gerbil"}},
      {u"Mountains", {u"Everest", u"Kilimanjaro", u"Fuji", u"Denali"}},
      {u"Shakespeare plays", {u"Hamlet", u"Macbeth", u"Othello", u"Tempest"}},
      {u"___ + print", {u"Foot", u"Finger", u"Blue", u"News"}}}},
    {{{u"Breakfast foods", {u"Bacon", u"Eggs", u"Toast", u"Cereal"}},
      {u"Reptiles", {u"Snake", u"Lizard", u"Turtle", u"Gecko"}},
      {u"Famous scientists", {u"Newton", u"Einstein", u"Curie", u"Darwin"}},
      {u"___ + age", {u"Post", u"Cab", u"Vill", u"Cour"}}}},
    {{{u"Types of bread", {u"Rye", u"Naan", u"Pita", u"Bagel"}},
      {u"Tennis terms", {u"Ace", u"Serve", u"Volley", u"Fault"}},
      {u"Constellations", {u"Orion", u"Lyra", u"Draco", u"Cygnus"}},
      {u"___ + dom", {u"King", u"Free", u"Bore", u"Ran"}}}},
    {{{u"Coffee drinks", {u"Latte", u"Mocha", u"Espresso", u"Cappuccino"}},
      {u"Birds", {u"Robin", u"Sparrow", u"Eagle", u"Falcon"}},
      {u"Norse gods", {u"Odin", u"Loki", u"Freya", u"Heimdall"}},
      {u"___ + tail", {u"Cock", u"Pony", u"Fox", u"Dove"}}}},
    {{{u"Salad ingredients", {u"Lettuce", u"Tomato", u"Cucumber", u"Crouton"}},
      {u"Card ranks", {u"Jack", u"Queen", u"King", u"Ace"}},
      {u"Roman gods", {u"Juno", u"Vesta", u"Vulcan", u"Minerva"}},
      {u"___ + cup", {u"Tea", u"Hic", u"Butter", u"Mark"}}}},
    {{{u"Ice cream flavours", {u"Vanilla", u"Chocolate", u"Strawberry", u"Pistachio"}},
      {u"Languages", {u"French", u"German", u"Mandarin", u"Arabic"}},
      {u"Units of time", {u"Second", u"Minute", u"Hour", u"Decade"}},
      {u"___ + ship", {u"Friend", u"Champion", u"Hard", u"Owner"}}}},
    {{{u"Desserts", {u"Pie", u"Brownie", u"Pudding", u"Sorbet"}},
      {u"US states", {u"Texas", u"Ohio", u"Utah", u"Maine"}},
      {u"Greek heroes", {u"Achilles", u"Hercules", u"Perseus", u"Jason"}},
      {u"___ + let", {u"Pig", u"Tab", u"Wal", u"Book"}}}},
    {{{u"Spices", {u"Pepper", u"Cumin", u"Paprika", u"Ginger"}},
      {u"Seas", {u"Baltic", u"Caspian", u"Coral", u"Aegean"}},
      {u"Movie genres", {u"Comedy", u"Horror", u"Drama", u"Western"}},
      {u"___ + board", {u"Key", u"Card", u"Surf", u"Dash"}}}},
    {{{u"Root vegetables", {u"Beet", u"Turnip", u"Radish", u"Parsnip"}},
      {u"Hairstyles", {u"Bun", u"Braid", u"Bob", u"Mohawk"}},
      {u"Chemical elements", {u"Helium", u"Carbon", u"Oxygen", u"Neon"}},
      {u"___ + nut", {u"Coco", u"Wal", u"Pea", u"Dough"}}}},
    {{{u"Tropical fruits", {u"Mango", u"Papaya", u"Guava", u"Lychee"}},
      {u"Types of cloud", {u"Cumulus", u"Cirrus", u"Stratus", u"Nimbus"}},
      {u"Mythical creatures", {u"Dragon", u"Phoenix", u"Griffin", u"Kraken"}},
      {u"___ + smith", {u"Black", u"Lock", u"Gold", u"Word"}}}},
    {{{u"Facial features", {u"Nose", u"Chin", u"Cheek", u"Brow"}},
      {u"Egyptian gods", {u"Ra", u"Anubis", u"Horus", u"Isis"}},
      {u"Programming languages", {u"Python", u"Java", u"Ruby", u"Swift"}},
      {u"___ + bird", {u"Black", u"Mocking", u"Lady", u"Thunder"}}}},
    {{{u"Sandwiches", {u"BLT", u"Reuben", u"Club", u"Wrap"}},
      {u"Cocktails", {u"Mojito", u"Martini", u"Margarita", u"Negroni"}},
      {u"Ancient landmarks", {u"Colosseum", u"Pyramid", u"Sphinx", u"Acropolis"}},
      {u"___ + hole", {u"Pot", u"Key", u"Loop", u"Man"}}}},
    {{{u"Condiments", {u"Ketchup", u"Mustard", u"Mayo", u"Relish"}},
      {u"Track events", {u"Sprint", u"Hurdles", u"Relay", u"Marathon"}},
      {u"Volcanoes", {u"Vesuvius", u"Etna", u"Krakatoa", u"Kilauea"}},
      {u"___ + way", {u"Free", u"High", u"Run", u"Drive"}}}},
    {{{u"Flowers", {u"Rose", u"Tulip", u"Daisy", u"Lily"}},
      {u"Famous authors", {u"Orwell", u"Austen", u"Tolkien", u"Dickens"}},
      {u"Poker terms", {u"Pair", u"Flush", u"Straight", u"Bluff"}},
      {u"___ + pot", {u"Jack", u"Tea", u"Crack", u"Hot"}}}},
    {{{u"Cheeses", {u"Cheddar", u"Brie", u"Gouda", u"Feta"}},
      {u"Snakes", {u"Cobra", u"Viper", u"Mamba", u"Adder"}},
      {u"Keyboard keys", {u"Shift", u"Enter", u"Tab", u"Escape"}},
      {u"___ + box", {u"Mail", u"Sand", u"Tool", u"Match"}}}},
    {{{u"Drinks", {u"Water", u"Juice", u"Soda", u"Milk"}},
      {u"Deserts", {u"Sahara", u"Gobi", u"Mojave", u"Kalahari"}},
      {u"Famous ships", {u"Titanic", u"Mayflower", u"Beagle", u"Nautilus"}},
      {u"___ + drop", {u"Rain", u"Dew", u"Tear", u"Gum"}}}},
    {{{u"Nuts", {u"Almond", u"Cashew", u"Pecan", u"Pistachio"}},
      {u"Composers", {u"Bach", u"Mozart", u"Chopin", u"Brahms"}},
      {u"Sushi types", {u"Maki", u"Nigiri", u"Sashimi", u"Tempura"}},
      {u"___ + side", {u"Out", u"In", u"Sea", u"Country"}}}},
    {{{u"Tools", {u"Hammer", u"Wrench", u"Drill", u"Pliers"}},
      {u"Famous lakes", {u"Superior", u"Tahoe", u"Como", u"Baikal"}},
      {u"Star Wars characters", {u"Yoda", u"Vader", u"Leia", u"Chewbacca"}},
      {u"___ + walk", {u"Board", u"Side", u"Cake", u"Cross"}}}},
    {{{u"Halloween", {u"Ghost", u"Witch", u"Pumpkin", u"Skeleton"}},
      {u"Fictional detectives", {u"Holmes", u"Poirot", u"Marple", u"Columbo"}},
      {u"Phonetic alphabet", {u"Tango", u"Foxtrot", u"Bravo", u"Charlie"}},
      {u"___ + book", {u"Note", u"Face", u"Text", u"Cook"}}}},
    {{{u"Marsupials", {u"Kangaroo", u"Koala", u"Wombat", u"Possum"}},
      {u"Tennis champions", {u"Federer", u"Nadal", u"Serena", u"Djokovic"}},
      {u"Herbs", {u"Basil", u"Thyme", u"Mint", u"Sage"}},
      {u"___ + fall", {u"Down", u"Pit", u"Wind", u"Foot"}}}},
    {{{u"Office supplies", {u"Stapler", u"Eraser", u"Tape", u"Glue"}},
      {u"Islands", {u"Bali", u"Maui", u"Crete", u"Cyprus"}},
      {u"Famous towers", {u"Eiffel", u"Pisa", u"Babel", u"Sears"}},
      {u"___ + line", {u"Dead", u"Out", u"Base", u"Time"}}}},
};

} // namespace

// The static local runs its lambda on the first call only, and the language makes other threads
// wait while it runs. The reference stays valid for the rest of the run, so callers can hold on to
// it or to a single puzzle inside it.
const std::vector<SortPuzzle>& sortPuzzles()
{
    // Built once from constant text: the same for every window, never changed.
    static const std::vector<SortPuzzle> puzzles = [] {
        std::vector<SortPuzzle> all;
        // Table order is kept, so entry 6 of kPuzzles, the one with the days of the week, is also
        // sortPuzzles()[6].
        for (const PuzzleText& text : kPuzzles) {
            SortPuzzle puzzle;
            for (int g = 0; g < 4; ++g) {
                SortGroup group;
                // Without a length, fromUtf16 reads up to the terminating zero and copies the
                // text, so the table needs no lengths for its titles and words.
                group.title = QString::fromUtf16(text.groups[g].title);
                for (const char16_t* word : text.groups[g].words)
                    group.words.append(QString::fromUtf16(word));
                // Numbered from the position and not stored in the table, which keeps the colour
                // indexes at 0, 1, 2, 3 in order, as SortPuzzle requires. In the first puzzle
                // Citrus fruits gets 0 and Planets gets 1.
                group.colorIndex = g;
                puzzle.groups.push_back(group);
            }
            all.push_back(puzzle);
        }
        return all;
    }();
    return puzzles;
}

// Days run through the table and start again after the last puzzle: with 36 entries, days 0, 36
// and 72 all give the first one. The result refers into the shared list, so nothing is copied
// here; CategorySortGame stores its own copy.
const SortPuzzle& dailySortPuzzle(int dayNumber)
{
    const auto& puzzles = sortPuzzles();
    // The count must be signed for the next line. With an unsigned 64-bit size a negative day
    // would first become a huge positive number, and day -1 would land on index 15 instead of 35.
    const int count = static_cast<int>(puzzles.size());
    // In C++ the remainder takes the sign of the day, so one % is not enough: -1 % 36 is -1,
    // adding 36 gives 35, and the second % leaves 35. For day 37 the steps give 1, 37 and 1. The
    // sum stays between 1 and 71, so it cannot overflow even for the lowest int. The table must
    // not be empty, as a remainder by zero is undefined.
    return puzzles[static_cast<std::size_t>(((dayNumber % count) + count) % count)];
}

} // namespace tavora::games
