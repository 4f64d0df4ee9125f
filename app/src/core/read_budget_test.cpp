/*
 * Checks that the budget adds up charges across nesting levels, accepts a value exactly at a limit
 * and refuses the next one, and that a cancel or a past deadline ends the reading with
 * ReadCancelled.
 */
#include "src/core/read_budget.h"

#include <gtest/gtest.h>
#include <thread>

namespace tavora {
namespace {

TEST(ReadBudgetTest, ChargesAddUpAcrossNestedArchivesAndStopAtTheLimit)
{
    ReadBudget budget({.maxInflatedBytes = 100, .maxEntries = 3, .maxNesting = 1});
    budget.chargeInflated(60);
    budget.chargeEntries(2);
    {
        ReadBudget::Nested inner(budget);
        EXPECT_EQ(budget.nesting(), 1);
        // Depth would become 2 with a maximum of 1. The failed constructor must leave the count at
        // 1, or the outer level would never get back to 0.
        EXPECT_THROW(ReadBudget::Nested deeper(budget), ReadLimitError);
        EXPECT_EQ(budget.nesting(), 1);
        budget.chargeInflated(40); // exactly at the limit
        EXPECT_THROW(budget.chargeInflated(1), ReadLimitError);
        // Entries go from 2 to 4, past 3, and are judged apart from the byte total that has
        // already overrun.
        EXPECT_THROW(budget.chargeEntries(2), ReadLimitError);
    }
    EXPECT_EQ(budget.nesting(), 0);
}

TEST(ReadBudgetTest, JsonAndManifestCapsNameTheLimitInTheirMessage)
{
    ReadBudget budget({.maxJsonBytes = 2 * 1024 * 1024, .maxManifestItems = 10});
    budget.checkJsonSize(2 * 1024 * 1024);
    budget.checkManifestItems(10);
    try {
        // One byte over; the message names the limit of 2 MB, not the size asked for.
        budget.checkJsonSize(2 * 1024 * 1024 + 1);
        FAIL() << "no refusal";
    } catch (const ReadLimitError& error) {
        EXPECT_NE(std::string(error.what()).find("2 MB"), std::string::npos) << error.what();
    }
    EXPECT_THROW(budget.checkManifestItems(11), ReadLimitError);
}

TEST(ReadBudgetTest, CancelFromAnotherThreadAndThePastDeadlineStopTheNextCheckpoint)
{
    ReadBudget budget;
    budget.checkpoint();
    // The join makes sure the flag is set before the next checkpoint looks at it.
    std::thread([handle = budget.cancelHandle()] { handle->store(true); }).join();
    EXPECT_THROW(budget.checkpoint(), ReadCancelled);
    EXPECT_THROW(budget.chargeInflated(1), ReadCancelled);

    ReadBudget late({}, QDeadlineTimer(0));
    // A deadline of 0 ms has expired from the start.
    try {
        late.checkpoint();
        FAIL() << "no stop";
    } catch (const ReadCancelled& error) {
        EXPECT_EQ(QString::fromStdString(error.what()), kReadTimedOutText);
    }
}

} // namespace
} // namespace tavora
