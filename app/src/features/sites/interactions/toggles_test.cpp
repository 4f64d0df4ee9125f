#include "toggles.h"

#include <gtest/gtest.h>

namespace tavora::sites {
namespace {

TEST(RevealToggle, StartsHiddenAndFlips)
{
    RevealToggle reveal;
    EXPECT_FALSE(reveal.isOpen());
    reveal.toggle();
    EXPECT_TRUE(reveal.isOpen());
    reveal.toggle();
    EXPECT_FALSE(reveal.isOpen());
    reveal.setOpen(true);
    EXPECT_TRUE(reveal.isOpen());
}

TEST(StudyChecklist, TicksAndRebuilds)
{
    const QStringList items{"Read", "Practise", "Review"};
    const struct {
        const char* name;
        std::vector<std::pair<int, bool>> ticks;
        QStringList rebuilt;
        QList<bool> ticked;
    } cases[] = {
        {"nothing ticked", {}, items, {false, false, false}},
        {"tick and untick", {{0, true}, {2, true}, {0, false}}, items, {false, false, true}},
        {"ticks beside the list are ignored",
         {{-1, true}, {3, true}},
         items,
         {false, false, false}},
        {"a shorter list drops ticks past its end", {{2, true}, {0, true}}, {"Read"}, {true}},
        {"another text at a ticked place is not ticked",
         {{1, true}},
         {"Read", "Sleep", "Review"},
         {false, false, false}},
        {"the list emptied", {{0, true}}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StudyChecklist checklist(items);
        for (const auto& [index, on] : c.ticks)
            checklist.setTicked(index, on);
        checklist.setItems(c.rebuilt);
        QList<bool> ticked;
        for (int i = 0; i < checklist.items().size(); ++i)
            ticked.append(checklist.isTicked(i));
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_EQ(checklist.tickedCount(), int(c.ticked.count(true)));
    }
}

} // namespace
} // namespace tavora::sites
