/*
 * Runs the school service of one or two accounts against the fixture's backend and database.
 * Unverified schools are added through submitUnlisted(), verified ones by SQL, and both are then
 * searched, detected from an address, or chosen and read back through the user's profile. One test
 * stops the backend and then signs out, to tell a failed request from one that was not sent. The
 * last test needs no backend: it hands JSON rows straight to School::fromMap().
 */
#include "src/shared/data/school_service.h"

#include "src/shared/data/account_data_fixture.h"

namespace tavora::test {
namespace {

// Keeps the order of the result, so comparing two name lists checks the ranking as well as the
// matches.
QStringList namesOf(const QList<School>& schools)
{
    QStringList names;
    for (const School& school : schools)
        names << school.name;
    return names;
}

class SchoolServiceTest : public AccountDataTest {
protected:
    // Verified schools come from the server, with their domains.
    void addVerifiedSchool(const QString& name, const QString& type, const QString& domain)
    {
        // The short name is the first three letters ("Nor" for "Northfield University") and the
        // country is fixed to NL, which the search test expects to read back.
        database()->exec(QStringLiteral("insert into public.schools (name, short_name, type, "
                                        "country, domain, is_verified) "
                                        "values ($1, $2, $3, 'NL', $4, true)"),
                         {name, name.left(3), type, domain});
    }
};

TEST_F(SchoolServiceTest, SearchFindsSchoolsOfOneTypeByPartOfTheNameVerifiedFirst)
{
    auto ada = account(kAda);
    SchoolService& schools = ada->context().service<SchoolService>();
    // The blanks round the name must be gone from the answered row already, not only from what a
    // later search finds.
    const School added =
        await(schools.submitUnlisted(QStringLiteral("  North Academy "), "university"));
    EXPECT_EQ(added.name, "North Academy");
    EXPECT_EQ(added.type, "university");
    EXPECT_FALSE(added.isVerified);
    EXPECT_FALSE(added.id.isEmpty());
    // Comes second both by time of adding and by name order, so its first place in the result
    // below can only come from being verified.
    addVerifiedSchool(QStringLiteral("Northfield University"), "university", "north.edu");
    // Also contains "north", so only its type keeps it out of the university search.
    addVerifiedSchool(QStringLiteral("Northfield High"), "high_school", "nhs.org");

    // The query has blanks and capitals that the names lack: it matches only once it is trimmed
    // and letter case is ignored.
    const QList<School> found = await(schools.search(QStringLiteral(" NORTH "), "university"));
    EXPECT_EQ(namesOf(found), (QStringList{"Northfield University", "North Academy"}));
    EXPECT_TRUE(found[0].isVerified);
    EXPECT_EQ(found[0].country, QStringLiteral("NL"));
    // Compares the whole struct: the id, type, country and flag found by the search must equal
    // those submitUnlisted() answered.
    EXPECT_EQ(found[1], added);
    // "field" stands in the middle of the name, so a match on the beginning alone would not find
    // it.
    EXPECT_EQ(namesOf(await(schools.search(QStringLiteral("field"), "high_school"))),
              QStringList{"Northfield High"});
    EXPECT_TRUE(await(schools.search(QStringLiteral("south"), "university")).isEmpty());

    // Fourteen matching schools against a limit of twelve, so the size below shows that the list
    // is cut.
    for (int i = 0; i < 14; ++i)
        await(schools.submitUnlisted(QStringLiteral("Bulk school %1").arg(i), "university"));
    EXPECT_EQ(await(schools.search(QStringLiteral("bulk"), "university")).size(),
              SchoolService::kSearchLimit);

    // Another user finds what this one added.
    auto bob = account(kBob);
    // Only Ada added this school, and it is unverified; the search still finds it from Bob's
    // account.
    EXPECT_EQ(namesOf(await(bob->context().service<SchoolService>().search(
                  QStringLiteral("academy"), "university"))),
              QStringList{"North Academy"});
}

TEST_F(SchoolServiceTest, DetectionMatchesTheWholeDomainOfAWellFormedAddressOnly)
{
    auto ada = account(kAda);
    SchoolService& schools = ada->context().service<SchoolService>();
    addVerifiedSchool(QStringLiteral("Northfield University"), "university", "north.edu");

    const struct {
        const char* email;
        bool found;
    } cases[] = {
        {"student@north.edu", true},
        {"  Student@North.EDU ", true},
        {"student@cs.north.edu", false}, // a sub-domain is not its parent
        {"student@south.edu", false},
        {"a@b@north.edu", false},
        {"north.edu", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        const auto school = await(schools.detectFromEmail(QString::fromUtf8(c.email)));
        ASSERT_EQ(school.has_value(), c.found);
        if (school) {
            EXPECT_EQ(school->name, "Northfield University");
        }
    }
}

TEST_F(SchoolServiceTest, TheChosenSchoolIsReadBackWithItsRow)
{
    auto ada = account(kAda);
    SchoolService& schools = ada->context().service<SchoolService>();

    // An account that has chosen nothing gets a profile with every field unset. An empty optional
    // would mean signed out or a failed read.
    const auto none = await(schools.fetchMyProfile());
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->hasSchool());
    EXPECT_FALSE(none->schoolId || none->schoolNameRaw || none->schoolType || none->school);

    // The dialog's order for a school that is not listed: add it, then choose it.
    const School added = await(
        schools.submitUnlisted(QStringLiteral("Lakeside College"), QStringLiteral("university")));
    // The id comes from the row the backend answered, so the school must have been added before it
    // can be chosen.
    await(schools.saveSchool(added.id, std::nullopt, QStringLiteral("university")));
    auto profile = await(schools.fetchMyProfile());
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->hasSchool());
    EXPECT_EQ(profile->schoolId, added.id);
    EXPECT_EQ(profile->schoolType, QStringLiteral("university"));
    // The read brings the whole school row along, not just its id.
    EXPECT_EQ(profile->school, added);

    // A name typed by hand is saved without an id. The second case sets a name with no characters:
    // it is read back as set, but hasSchool() does not count it.
    const struct {
        std::optional<QString> raw;
        bool hasSchool;
    } typed[] = {{QStringLiteral("My village school"), true}, {QString(), false}};
    for (const auto& c : typed) {
        SCOPED_TRACE(c.raw->toStdString());
        await(schools.saveSchool(std::nullopt, c.raw, QStringLiteral("high_school")));
        profile = await(schools.fetchMyProfile());
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->hasSchool(), c.hasSchool);
        EXPECT_EQ(profile->schoolNameRaw, c.raw);
        // The id saved earlier must be gone: a save without an id replaces the former choice
        // instead of leaving it beside the typed name.
        EXPECT_FALSE(profile->school);
    }

    await(schools.clearSchool());
    profile = await(schools.fetchMyProfile());
    ASSERT_TRUE(profile);
    EXPECT_FALSE(profile->schoolId || profile->schoolNameRaw || profile->schoolType);

    // Each user has his own profile.
    auto bob = account(kBob);
    // Ada chooses again after the clear, so Bob's empty profile shows that the two are separate
    // and not merely that hers was cleared.
    await(schools.saveSchool(added.id, std::nullopt, QStringLiteral("university")));
    EXPECT_FALSE(await(bob->context().service<SchoolService>().fetchMyProfile())->hasSchool());
}

TEST_F(SchoolServiceTest, SignedOutAndFailingReadsAreEmptyWhileWritesFail)
{
    // The account is made while the backend still runs, so the failures that follow come from the
    // stopped backend and not from a missing sign-in.
    auto ada = account(kAda);
    SchoolService& schools = ada->context().service<SchoolService>();
    backend->stop();
    {
        LogCapture log;
        EXPECT_TRUE(await(schools.search(QStringLiteral("north"), "university")).isEmpty());
        EXPECT_FALSE(await(schools.detectFromEmail(QStringLiteral("a@north.edu"))));
        EXPECT_FALSE(await(schools.fetchMyProfile()));
        // The reads hide a failure from their caller, so the log is where it can still be seen.
        EXPECT_TRUE(log.hasStart(QStringLiteral("SchoolService.search error: ")));
        EXPECT_TRUE(log.hasStart(QStringLiteral("SchoolService.fetchMyProfile error: ")));
        // errorOf() answers the message of what the task threw, and an empty text when it
        // succeeded.
        EXPECT_FALSE(await(errorOf(schools.saveSchool(std::nullopt, QStringLiteral("x"),
                                                      QStringLiteral("university"))))
                         .isEmpty());
        EXPECT_FALSE(await(errorOf(schools.clearSchool())).isEmpty());
        EXPECT_FALSE(
            await(errorOf(schools.submitUnlisted(QStringLiteral("x"), "university"))).isEmpty());

        // A query of blanks is not even sent.
        log.clear();
        EXPECT_TRUE(await(schools.search(QStringLiteral("   "), "university")).isEmpty());
        // With the backend stopped, a query that was sent would have logged an error as above, so
        // an empty log shows that none was.
        EXPECT_TRUE(log.lines().isEmpty());
    }

    // The sign-out throws, yet the local session must be gone afterwards: the checks below expect
    // "Not authenticated" instead of a backend failure.
    EXPECT_ANY_THROW(await(ada->client().signOut(SignOutScope::local)));
    // Opened after the sign-out, so that whatever it logs is not counted below.
    LogCapture log;
    EXPECT_TRUE(await(schools.search(QStringLiteral("north"), "university")).isEmpty());
    EXPECT_FALSE(await(schools.detectFromEmail(QStringLiteral("a@north.edu"))));
    EXPECT_FALSE(await(schools.fetchMyProfile()));
    EXPECT_EQ(await(errorOf(schools.saveSchool(std::nullopt, QStringLiteral("x"),
                                               QStringLiteral("university")))),
              "Not authenticated");
    // Succeeds, unlike saveSchool(): without a user there is no choice to remove.
    EXPECT_EQ(await(errorOf(schools.clearSchool())), QString());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST(SchoolRowTest, MissingFieldsTakeTheirDefaultsAndWrongTypesAreRefused)
{
    const School minimal = School::fromMap(Json{{"id", "s1"}, {"name", "Lakeside"}});
    EXPECT_EQ(minimal.type, "university");
    EXPECT_FALSE(minimal.country);
    EXPECT_FALSE(minimal.isVerified);
    // A null counts as a missing field, so type keeps "university" and is_verified stays false.
    const School nulls = School::fromMap(Json{{"id", "s1"},
                                              {"name", "Lakeside"},
                                              {"type", nullptr},
                                              {"short_name", nullptr},
                                              {"domain", nullptr},
                                              {"is_verified", nullptr}});
    EXPECT_EQ(nulls.type, "university");

    // One fault for each row: no id, an id that is a number, then wrong types in short_name,
    // domain and country. The first two of those are checked although School keeps neither.
    const Json refused[] = {
        Json{{"name", "Lakeside"}},
        Json{{"id", 7}, {"name", "Lakeside"}},
        Json{{"id", "s1"}, {"name", "Lakeside"}, {"short_name", 3}},
        Json{{"id", "s1"}, {"name", "Lakeside"}, {"domain", false}},
        Json{{"id", "s1"}, {"name", "Lakeside"}, {"country", Json::array()}},
    };
    for (const Json& row : refused)
        EXPECT_ANY_THROW(School::fromMap(row)) << dumpJson(row);
}

} // namespace
} // namespace tavora::test
