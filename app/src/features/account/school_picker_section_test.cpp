/*
 * Drives the school section through its buttons, key presses and public coroutines, then reads the
 * profile back through the service to see what was stored. Each test prepares its data first and
 * builds the section afterwards, since makeSection() loads the profile once. Searches need two
 * steps: advancing the fake clock ends the typing delay, and running the event loop lets the
 * answer arrive.
 */
#include "school_picker_section.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "src/shared/data/account_data_fixture.h"

using namespace std::chrono_literals;

namespace tavora::account {
namespace {

using test::await;

// The section of one signed-in account against the local backend; its search timer runs on
// the account's fake clock.
class SchoolPickerSectionTest : public test::AccountDataTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before an account is requested from it.
        test::AccountDataTest::SetUp();
        ada = account(QStringLiteral("ada@north.edu"));
    }

    SchoolService& schools() { return ada->context().service<SchoolService>(); }

    std::unique_ptr<SchoolPickerSection> makeSection()
    {
        auto section = std::make_unique<SchoolPickerSection>(schools(), ada->clock());
        // Waiting for the load here means no test acts on a section that is still filling itself
        // from the profile.
        await(section->loadProfile());
        return section;
    }

    void addVerifiedSchool(const QString& name, const QString& domain)
    {
        // The fixed type 'university' equals the section's starting type, so a search can find the
        // row without switching type first.
        database()->exec(QStringLiteral("insert into public.schools (name, type, domain, "
                                        "is_verified) values ($1, 'university', $2, true)"),
                         {name, domain});
    }

    // Asks the service and not the widget, so a test checks what was saved and not just what is
    // displayed.
    std::optional<UserSchoolProfile> stored() { return await(schools().fetchMyProfile()); }

    std::unique_ptr<test::Account> ada;
};

TEST_F(SchoolPickerSectionTest, TypedNameIsPrefilledAndAnEmptyManualSaveIsRefused)
{
    // A name without a school id is what makes the section open in manual entry.
    await(schools().saveSchool(std::nullopt, QStringLiteral("Hill School"),
                               QStringLiteral("high_school")));
    auto section = makeSection();
    EXPECT_TRUE(section->manualEntry());
    EXPECT_EQ(section->schoolType(), "high_school");
    EXPECT_EQ(section->queryField()->text(), "Hill School");

    section->queryField()->clear();
    EXPECT_FALSE(section->saveButton()->isEnabled());
    // Calling the method directly goes past the disabled button, so this shows that saveSchool()
    // itself refuses an empty field.
    await(section->saveSchool());
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->schoolNameRaw, QStringLiteral("Hill School"));
}

TEST_F(SchoolPickerSectionTest, ManualSaveAddsAnUnlistedSchoolAndSelectsIt)
{
    auto section = makeSection();
    section->notListedButton()->click();
    EXPECT_TRUE(section->manualEntry());
    // The surrounding spaces are deliberate: the school must come out as "Lakeside College".
    QTest::keyClicks(section->queryField(), QStringLiteral("  Lakeside College "));
    ASSERT_TRUE(section->saveButton()->isEnabled());
    await(section->saveSchool());
    ASSERT_TRUE(section->selectedSchool());
    EXPECT_EQ(section->selectedSchool()->name, "Lakeside College");
    EXPECT_FALSE(section->selectedSchool()->isVerified);
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->schoolId, section->selectedSchool()->id);
}

TEST_F(SchoolPickerSectionTest, SearchWaitsForQuietTypingAndATypedQueryIsStoredAsAName)
{
    addVerifiedSchool(QStringLiteral("Northfield University"), QStringLiteral("north.edu"));
    auto section = makeSection();
    QTest::keyClicks(section->queryField(), QStringLiteral("north"));
    // The section counts as searching from the first key press, while the delay is still running
    // and no result exists.
    EXPECT_TRUE(section->isSearching());
    EXPECT_TRUE(section->suggestions().isEmpty());
    // The five key presses take no fake time, so a single advance of 300 ms ends the wait for all
    // of them.
    ada->clock().advance(SchoolPickerSection::kSearchDelay);
    ASSERT_TRUE(test::runUntil([&] { return !section->isSearching(); }));
    ASSERT_EQ(section->suggestions().size(), 1);
    EXPECT_EQ(section->suggestionButtons().size(), 1);

    // Saved without picking: a typed name, no new row.
    await(section->saveSchool());
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->schoolNameRaw, QStringLiteral("north"));
    EXPECT_EQ(stored()->schoolId, std::nullopt);

    // Changing the type empties field and suggestions.
    section->highSchoolButton()->click();
    EXPECT_EQ(section->schoolType(), "high_school");
    EXPECT_TRUE(section->queryField()->text().isEmpty());
    EXPECT_TRUE(section->suggestions().isEmpty());
}

TEST_F(SchoolPickerSectionTest, DetectionOffersTheSchoolOfTheExactDomainOnly)
{
    addVerifiedSchool(QStringLiteral("Northfield University"), QStringLiteral("north.edu"));
    auto section = makeSection();
    // Two at signs give no match, even though the text after the last one is a known domain.
    await(section->tryDetectSchool(QStringLiteral("a@b@north.edu")));
    EXPECT_FALSE(section->detectedSchool());
    // A subdomain is not reduced to its parent: "cs.north.edu" does not match "north.edu".
    await(section->tryDetectSchool(QStringLiteral("student@cs.north.edu")));
    EXPECT_FALSE(section->detectedSchool());
    await(section->tryDetectSchool(QStringLiteral("ada@north.edu")));
    ASSERT_TRUE(section->detectedSchool());

    section->useDetectedButton()->click();
    ASSERT_TRUE(section->selectedSchool());
    EXPECT_EQ(section->selectedSchool()->name, "Northfield University");
    // Accepting the offer moves the school from detected to selected, so the offer is gone
    // afterwards.
    EXPECT_FALSE(section->detectedSchool());
    await(section->saveSchool());
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->schoolId, section->selectedSchool()->id);

    // Clearing, then a new search and save, without reopening.
    await(section->clearSchool());
    EXPECT_FALSE(section->selectedSchool());
    EXPECT_FALSE(stored()->hasSchool());
    QTest::keyClicks(section->queryField(), QStringLiteral("Other"));
    // The clock is not advanced here: a typed name can be saved while its search is still waiting.
    await(section->saveSchool());
    EXPECT_EQ(stored()->schoolNameRaw, QStringLiteral("Other"));
}

} // namespace
} // namespace tavora::account
