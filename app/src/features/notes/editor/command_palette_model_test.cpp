/*
 * Checks the palette's list, selection and run order on a small fixture of two featured and three
 * other commands. Lists are compared by title, through a helper that follows the model's row
 * indexes back to its entries. The selection test works as one sequence on a single model, so its
 * later expectations depend on the moves and queries before them.
 */
#include "command_palette_model.h"

#include <gtest/gtest.h>

namespace tavora::notes {
namespace {

// Builds an entry with no action; the test of run() sets one itself.
CommandEntry entry(const char* title, bool featured, QStringList keywords = {},
                   std::optional<QString> subtitle = std::nullopt)
{
    CommandEntry e;
    e.title = QString::fromUtf8(title);
    e.featured = featured;
    e.keywords = std::move(keywords);
    e.subtitle = std::move(subtitle);
    return e;
}

// Given order: two suggested, three more; titles start with upper and lower case letters.
QList<CommandEntry> fixture()
{
    return {
        entry("New page", true, {QStringLiteral("page"), QStringLiteral("subpage")}),
        entry("Charts", false, {QStringLiteral("graph")}),
        entry("Record audio", true, {QStringLiteral("dictaphone")},
              QStringLiteral("Record a voice clip")),
        entry("bold", false, {QStringLiteral("strong")}),
        entry("Divider", false, {QStringLiteral("line")}),
    };
}

// Keeps the order of filtered(), so comparing the result checks the sorting as well as the
// filtering.
QStringList titles(const CommandPaletteModel& model)
{
    QStringList out;
    for (int i : model.filtered())
        out << model.entries()[i].title;
    return out;
}

TEST(CommandPaletteModelTest, FiltersAndOrdersAsTyped)
{
    struct Case {
        const char* what;
        QString query;
        CommandSort sort;
        bool showAll;
        QStringList expected;
    };
    // In the "r" cases, bold is found through its keyword "strong", while "New page", "page" and
    // "subpage" hold no r. Comparing titles without lower-casing would put "Charts" before "bold",
    // as capitals have smaller code units.
    const QList<Case> cases = {
        {"empty query: suggested only",
         "",
         CommandSort::frequency,
         false,
         {"New page", "Record audio"}},
        {"blanks are an empty query",
         "   ",
         CommandSort::frequency,
         false,
         {"New page", "Record audio"}},
        {"empty query with More: all, given order",
         "",
         CommandSort::frequency,
         true,
         {"New page", "Charts", "Record audio", "bold", "Divider"}},
        {"a keyword alone finds its entry",
         "dictaph",
         CommandSort::frequency,
         false,
         {"Record audio"}},
        {"the subtitle is searched", "voice clip", CommandSort::frequency, false, {"Record audio"}},
        {"case and surrounding blanks do not matter",
         "  PAGE ",
         CommandSort::frequency,
         false,
         {"New page"}},
        {"substring, not word: 'r' everywhere",
         "r",
         CommandSort::frequency,
         false,
         {"Charts", "Record audio", "bold", "Divider"}},
        {"A-Z ignores case: bold before Charts",
         "r",
         CommandSort::alpha,
         false,
         {"bold", "Charts", "Divider", "Record audio"}},
        {"A-Z over everything",
         "",
         CommandSort::alpha,
         true,
         {"bold", "Charts", "Divider", "New page", "Record audio"}},
        {"no match", "zebra", CommandSort::frequency, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new model for each case, since toggleShowAll() flips the flag and would otherwise
        // carry over to the next one.
        CommandPaletteModel model(fixture());
        model.setQuery(c.query);
        model.setSort(c.sort);
        if (c.showAll)
            model.toggleShowAll();
        EXPECT_EQ(titles(model), c.expected);
    }
}

TEST(CommandPaletteModelTest, TheMoreRowCountsEveryEntryThatIsNotSuggested)
{
    CommandPaletteModel model(fixture());
    EXPECT_TRUE(model.showsMoreRow());
    // Charts, bold and Divider are the three that are not featured.
    EXPECT_EQ(model.hiddenCount(), 3);
    model.setQuery(QStringLiteral("page"));
    EXPECT_FALSE(model.showsMoreRow());
    EXPECT_EQ(model.hiddenCount(), 3); // whatever the query

    CommandPaletteModel allSuggested({entry("A", true), entry("B", true)});
    // The query is blank here too, so the row is missing because nothing is hidden.
    EXPECT_FALSE(allSuggested.showsMoreRow());
}

TEST(CommandPaletteModelTest, SelectionStaysOnTheListAndTypingStartsAtTheTop)
{
    CommandPaletteModel model(fixture(), QStringLiteral("r"));
    // Charts, Record audio, bold and Divider, in that order; the row numbers below refer to this
    // list.
    ASSERT_EQ(model.filtered().size(), 4);
    EXPECT_TRUE(model.move(1));
    EXPECT_EQ(model.selected(), 1);
    model.setQuery(QStringLiteral("re"));
    EXPECT_EQ(model.selected(), 0);

    model.setQuery(QStringLiteral("r"));
    // True means that the list has rows, not that the selection changed.
    EXPECT_TRUE(model.move(-1)); // at the top: stays
    EXPECT_EQ(model.selected(), 0);
    // Ten steps overshoot the four rows, which leaves the last index, 3.
    for (int i = 0; i < 10; ++i)
        model.move(1);
    EXPECT_EQ(model.selected(), 3); // at the bottom: stays
    EXPECT_EQ(model.chosen()->title, QStringLiteral("Divider"));

    // A narrower list keeps the selection on its last row.
    model.setEntries(fixture().mid(0, 3));
    // The first three entries leave Charts and Record audio for "r", so the selection of 3 is
    // clamped to 1.
    EXPECT_EQ(model.selected(), 1);
    EXPECT_EQ(model.query(), QStringLiteral("r"));

    model.setQuery(QStringLiteral("zebra"));
    EXPECT_FALSE(model.move(1));
    EXPECT_FALSE(model.chosen().has_value()); // Enter with nothing listed does nothing
}

TEST(CommandPaletteModelTest, ChoosingClosesThenReportsThenRuns)
{
    QStringList order;
    CommandEntry e = entry("Divider", true);
    // Captures the list by reference, which holds because run() calls its callbacks before it
    // returns.
    e.action = [&] { order << QStringLiteral("action"); };
    CommandPaletteModel::run(
        e, [&] { order << QStringLiteral("close"); }, [&] { order << QStringLiteral("will-run"); });
    EXPECT_EQ(order, (QStringList{"close", "will-run", "action"}));
}

TEST(CommandPaletteModelTest, AHugeQueryIsCut)
{
    // Goes through the constructor, which cuts the query itself rather than calling setQuery().
    CommandPaletteModel model(fixture(), QString(100000, QLatin1Char('a')));
    EXPECT_EQ(model.query().size(), CommandPaletteModel::kMaxQueryLength);
    // The 200 letters that remain are still longer than the fixture's words, so nothing can
    // contain them.
    EXPECT_TRUE(model.filtered().isEmpty());
}

} // namespace
} // namespace tavora::notes
