/*
 * Checks how typing values move between an observer's memory, the preferences and the backend row
 * for users who are signed in, signed out or cut off from the backend. A test starts a run, makes
 * changes through changeAndWait, then compares what rowsOf and local read back. Order matters: an
 * observer loads at its first operation, so signing in or out, altering the preferences or
 * stopping the backend must come before that operation to influence the load. Where a second run
 * is started, it shows what a later start makes of the state the first one left.
 */
#include "typing_observer.h"

#include "src/shell/feature_registry.h"
#include "typing_feature.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "src/shared/data/backend_client/client_test_fixture.h"

namespace tavora::test {
namespace {

using namespace tavora::typing;

using namespace std::chrono_literals;
using Values = TypingObserver::Values;

constexpr auto kPassword = "pass-word-1";

// The observer against a real local backend: a run of a window is an engine with its own
// observer; engines share the preferences file and the stored session, as windows do.
class TypingObserverBackendTest : public BackendClientTestBase {
protected:
    struct Run {
        std::unique_ptr<ClientEngine> engine;
        // Not owned: the service belongs to the engine's context, so the pointer is good only
        // while engine lives.
        TypingObserver* observer = nullptr;
        Preferences& preferences() { return engine->context.preferences(); }
    };

    Run startRun(const QString& name = QStringLiteral("main"))
    {
        Run run;
        run.engine = makeEngine(name);
        // The client is ready before the observer exists. Nothing is loaded yet at this point, so
        // a test can still sign up or out after startRun and have the first load see that user.
        await(run.engine->client->initialize());
        FeatureRegistry registry(run.engine->context);
        registerFeature(registry);
        run.observer = &run.engine->context.service<TypingObserver>();
        return run;
    }

    static QString signUp(Run& run, const QString& email)
    {
        const SignUpResult result =
            await(run.engine->client->signUp(email, QString::fromLatin1(kPassword)));
        // Needs a sign-up that returns a user. The run is signed in afterwards, which the tests
        // rely on when they record straight away.
        return result.user->id;
    }

    // The user's rows as the backend holds them, read with the run's session.
    static Json rowsOf(Run& run)
    {
        // No user_id filter is sent, unlike in the observer's own read, so the row counts the
        // tests expect depend on which rows the backend shows to this session.
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("select"), QStringLiteral("*"));
        const HttpReply reply = await(run.engine->client->sendChecked(
            "GET", QStringLiteral("/rest/v1/typing_progress"), query));
        return parseJson(reply.body);
    }

    // Starts the change that `makeChange` makes and waits until the write it starts has
    // ended.
    template <typename MakeChange>
    static void changeAndWait(Run& run, MakeChange makeChange)
    {
        // The spy must exist before the change: signed out, the write ends inside the operation
        // itself, and a later spy would miss the signal. The change must also be one that writes;
        // an answer under five characters or a speed that doesn't beat the best never emits
        // stored.
        QSignalSpy stored(run.observer, &TypingObserver::stored);
        await(makeChange(*run.observer));
        // Awaiting the operation isn't enough, because the push is detached and may still be
        // sending. A failed assertion leaves only this helper, so the test itself goes on.
        ASSERT_TRUE(runUntil([&] { return stored.count() > 0; }));
    }

    // Reads the preferences directly, bypassing the observer. A missing number shows as -1, which
    // keeps it apart from a stored 0; a missing flag can't be told from false.
    static Values local(Run& run)
    {
        Preferences& p = run.preferences();
        return {p.getDouble("typing_observed_avg_wpm").value_or(-1),
                p.getInt("typing_observed_count").value_or(-1),
                p.getDouble("typing_best_wpm").value_or(-1),
                p.getBool("typing_nudge_done_v1").value_or(false)};
    }
};

TEST_F(TypingObserverBackendTest, SignedInEveryChangeUpsertsTheOneRow)
{
    Run run = startRun();
    const QString userId = signUp(run, QStringLiteral("ada@example.com"));
    // Set before the first change because each push takes updated_at from this clock at the moment
    // it builds the row.
    run.engine->clock->setNow(Timestamp::fromParts(2026, 7, 14, 16, 5, 9, 250));

    changeAndWait(run, [](TypingObserver& o) { return o.recordAnswer(10, 1s); });  // 120
    changeAndWait(run, [](TypingObserver& o) { return o.recordAnswer(60, 30s); }); // 24
    changeAndWait(run, [](TypingObserver& o) { return o.recordTypingSession({61.25}); });
    changeAndWait(run, [](TypingObserver& o) { return o.markNudgeShown(); });

    const Json rows = rowsOf(run);
    // Four pushes leave one row, since the POST names user_id as the conflict column and asks for
    // duplicates to be merged.
    ASSERT_EQ(rows.size(), 1u);
    const Json& row = rows[0];
    EXPECT_EQ(readString(row, "user_id"), userId);
    // The mean of 120 and 24, folded in as (120 * 1 + 24) / 2 = 72.
    EXPECT_EQ(readReal(row, "observed_avg_wpm"), 72.0);
    EXPECT_EQ(readInt(row, "observed_count"), 2);
    EXPECT_EQ(readReal(row, "best_typing_wpm"), 61.25);
    EXPECT_TRUE(readBool(row, "nudge_done"));
    // 16:05 in Berlin's summer, written in UTC with its zone.
    EXPECT_EQ(readString(row, "updated_at"), QStringLiteral("2026-07-14T14:05:09.250Z"));
    EXPECT_EQ(local(run), (Values{72, 2, 61.25, true}));
}

TEST_F(TypingObserverBackendTest, SignedOutNothingIsSentAndTheNextChangeCreatesTheRow)
{
    Run first = startRun();
    signUp(first, QStringLiteral("bo@example.com"));
    await(first.engine->client->signOut(SignOutScope::local));
    changeAndWait(first, [](TypingObserver& o) { return o.recordAnswer(10, 1s); });
    // Ten characters in 2 seconds are 60 wpm, so the mean with the earlier 120 is 90.
    changeAndWait(first, [](TypingObserver& o) { return o.recordAnswer(10, 2s); });
    EXPECT_EQ(local(first), (Values{90, 2, 0, false}));

    // Signing in later in the same run: no reload, but the next change goes to the backend.
    await(first.engine->client->signInWithPassword(QStringLiteral("bo@example.com"),
                                                   QString::fromLatin1(kPassword)));
    // Signing in by itself pushes nothing; the values gathered while signed out wait for a change.
    EXPECT_EQ(rowsOf(first).size(), 0u);
    // The user is looked up anew at each push, and a push carries all the values. A trainer speed
    // therefore also delivers the two answers counted before signing in.
    changeAndWait(first, [](TypingObserver& o) { return o.recordTypingSession({50}); });
    const Json rows = rowsOf(first);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(readInt(rows[0], "observed_count"), 2);
    EXPECT_EQ(readReal(rows[0], "observed_avg_wpm"), 90.0);
}

TEST_F(TypingObserverBackendTest, SignedInWithoutARowTheLocalValuesStay)
{
    Run signedOut = startRun();
    changeAndWait(signedOut, [](TypingObserver& o) { return o.recordAnswer(5, 3s); }); // 20
    Run next = startRun(QStringLiteral("next"));
    // Comes before the observer's first operation, so the load does ask the backend, gets an empty
    // list and falls back to the preferences shared with the first run.
    signUp(next, QStringLiteral("cy@example.com"));

    EXPECT_EQ(await(next.observer->observedWpm()), 20.0);
    // Loading only reads: values taken from the local copy aren't uploaded until something
    // changes.
    EXPECT_EQ(rowsOf(next).size(), 0u);
    changeAndWait(next, [](TypingObserver& o) { return o.recordAnswer(5, 3s); });
    ASSERT_EQ(rowsOf(next).size(), 1u);
    EXPECT_EQ(readInt(rowsOf(next)[0], "observed_count"), 2);
}

TEST_F(TypingObserverBackendTest, TheRowWinsOverTheLocalCopyAtTheNextStart)
{
    Run first = startRun();
    signUp(first, QStringLiteral("di@example.com"));
    for (int i = 0; i < 3; ++i)
        changeAndWait(first,
                      [](TypingObserver& o) { return o.recordAnswer(5, 3s); }); // 20 wpm each

    // The local copy drifts (a write that never reached the backend, another program).
    Preferences& prefs = first.preferences();
    // Either the average of 99 or the done flag alone would turn the nudge down, so the yes below
    // can only come from the row's 20 wpm over 3 answers.
    prefs.setDouble("typing_observed_avg_wpm", 99);
    prefs.setInt("typing_observed_count", 40);
    prefs.setBool("typing_nudge_done_v1", true);

    Run next = startRun(QStringLiteral("next"));
    // The session has to carry over to the new engine; without a user the load would read the
    // altered preferences instead.
    ASSERT_TRUE(next.engine->client->currentUser());
    EXPECT_TRUE(await(next.observer->shouldShowNudge()));
    EXPECT_EQ(next.observer->values(), (Values{20, 3, 0, false}));
    // Taking the row also writes it back, so the drifted local values are gone before any change
    // is made.
    EXPECT_EQ(local(next), (Values{20, 3, 0, false}));
}

// Operations that come while the backend read is under way wait for it and then work on
// the row's values.
TEST_F(TypingObserverBackendTest, OperationsDuringTheLoadWaitForIt)
{
    Run first = startRun();
    signUp(first, QStringLiteral("ed@example.com"));
    changeAndWait(first, [](TypingObserver& o) { return o.recordAnswer(5, 3s); });
    changeAndWait(first, [](TypingObserver& o) { return o.recordAnswer(5, 3s); });
    // Makes the sources tell apart: the row says 2 answers, the preferences 0. Counting on from
    // the preferences would give 1 and no nudge.
    first.preferences().setInt("typing_observed_count", 0);

    Run next = startRun(QStringLiteral("next"));
    QSignalSpy stored(next.observer, &TypingObserver::stored);
    // Both tasks start running when called and stop at the shared load, before either is awaited
    // here.
    auto answering = next.observer->recordAnswer(5, 3s);
    auto asking = next.observer->shouldShowNudge();
    // True as soon as the load has begun, not once it has finished.
    EXPECT_TRUE(next.observer->isLoaded());
    await(std::move(answering));
    // Shows the order too: the answer resumes first and raises the count from 2 to 3, the smallest
    // count at which the nudge is due. Asked first, it would have been refused.
    EXPECT_TRUE(await(std::move(asking)));
    EXPECT_EQ(next.observer->values().count, 3);
    ASSERT_TRUE(runUntil([&] { return stored.count() > 0; }));
    EXPECT_EQ(readInt(rowsOf(next)[0], "observed_count"), 3);
}

TEST_F(TypingObserverBackendTest, UnreachableBackendFallsBackToThePreferences)
{
    Run first = startRun();
    signUp(first, QStringLiteral("flo@example.com"));
    changeAndWait(first,
                  [](TypingObserver& o) { return o.recordAnswer(10, 1s); }); // 120, in the row too

    // The row keeps 120, so reading 30 later proves that the value came from the preferences.
    first.preferences().setDouble("typing_observed_avg_wpm", 30);
    backend->stop();
    Run next = startRun(QStringLiteral("next"));
    ASSERT_TRUE(next.engine->client->currentUser());
    EXPECT_EQ(await(next.observer->observedWpm()), 30.0);
    // The write fails quietly; the preferences still take it.
    changeAndWait(next, [](TypingObserver& o) { return o.recordAnswer(10, 1s); });
    // The fallback average of 30 over one answer takes in 120: (30 + 120) / 2 = 75.
    EXPECT_EQ(local(next), (Values{75, 2, 0, false}));

    backend->restart();
    const Json rows = rowsOf(first);
    ASSERT_EQ(rows.size(), 1u);
    // The failed write isn't queued or repeated when the backend returns; the row keeps its old
    // count until another change pushes.
    EXPECT_EQ(readInt(rows[0], "observed_count"), 1);
}

} // namespace
} // namespace tavora::test
