#include "fair_queue.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace tavora::backend {
namespace {

// Drives a queue as the pool's workers would: each started job records its name and runs
// until the test finishes it.
class Workers {
public:
    Workers(int workers, int perLane) : m_queue(workers, perLane), m_free(workers) {}

    void push(const WorkLane& lane, const QString& name)
    {
        // The job only notes its name when run, so m_started shows the order in which take() gave
        // jobs out, not the order of the pushes.
        m_queue.push(lane, [this, name] { m_started.append(name); });
        fill();
    }
    // Finishes the running job `name`; its worker takes what may start next.
    void finish(const QString& name)
    {
        const auto found = std::find_if(m_running.begin(), m_running.end(),
                                        [&](const auto& r) { return r.first == name; });
        ASSERT_NE(found, m_running.end()) << name.toStdString() << " is not running";
        // The place is handed back to the queue before fill() asks again; otherwise the lane would
        // still count as full.
        m_queue.finished(found->second);
        m_running.erase(found);
        ++m_free;
        fill();
    }
    const QStringList& started() const { return m_started; }
    FairQueue& queue() { return m_queue; }

private:
    void fill()
    {
        // Ends when no worker is free or when the queue holds back what is left, which can happen
        // with workers still idle.
        while (m_free > 0) {
            std::optional<FairQueue::Start> start = m_queue.take();
            if (!start) {
                return;
            }
            --m_free;
            start->job();
            // The job has just run on this same thread, so the last name in m_started is its own.
            m_running.emplace_back(m_started.last(), std::move(*start));
        }
    }

    FairQueue m_queue;
    int m_free;
    QStringList m_started;
    std::vector<std::pair<QString, FairQueue::Start>> m_running;
};

const WorkLane kAda = WorkLane::ofUser(QStringLiteral("ada"));
const WorkLane kBob = WorkLane::ofUser(QStringLiteral("bob"));
const WorkLane kCyd = WorkLane::ofUser(QStringLiteral("cyd"));

TEST(FairQueueTest, AUsersRequestsBeyondHisShareWaitInTheirOrder)
{
    // Four workers and two jobs per lane: a3 to a5 wait although two workers are idle.
    Workers workers(4, 2);
    for (const char* name : {"a1", "a2", "a3", "a4", "a5"}) {
        workers.push(kAda, QString::fromLatin1(name));
    }
    EXPECT_EQ(workers.started(), (QStringList{"a1", "a2"}));
    // Another user goes past Ada's waiting requests.
    workers.push(kBob, QStringLiteral("b1"));
    EXPECT_EQ(workers.started(), (QStringList{"a1", "a2", "b1"}));
    // Each finish frees one place in Ada's lane, so a3, a4 and a5 start one by one, in the order
    // they were pushed and not by which job ended.
    workers.finish(QStringLiteral("a2"));
    workers.finish(QStringLiteral("a1"));
    workers.finish(QStringLiteral("a3"));
    EXPECT_EQ(workers.started(), (QStringList{"a1", "a2", "b1", "a3", "a4", "a5"}));
}

TEST(FairQueueTest, UsersAndSharedLanesEachLeaveAWorkerToTheOther)
{
    // The limit for all users together is 4 - 1 = 3. Ada's a3 waits for her own share, c1 takes
    // the third place, and c2 and b1 wait for the users' limit although their lanes have room.
    Workers workers(4, 2);
    for (const char* name : {"a1", "a2", "a3"}) {
        workers.push(kAda, QString::fromLatin1(name));
    }
    workers.push(kCyd, QStringLiteral("c1"));
    workers.push(kCyd, QStringLiteral("c2"));
    workers.push(kBob, QStringLiteral("b1"));
    // Users hold three of the four workers; the last one is for the shared lanes.
    EXPECT_EQ(workers.started(), (QStringList{"a1", "a2", "c1"}));
    workers.push(WorkLane::accounts(), QStringLiteral("sign-in"));
    EXPECT_EQ(workers.started(), (QStringList{"a1", "a2", "c1", "sign-in"}));

    // The other way round: sign-ins and anonymous requests never take the users' last worker.
    Workers shared(4, 2);
    // s1 and s2 fill the accounts lane and n1 takes the third shared place. n2 and the delivery
    // then wait for the shared limit, while a1 still gets the fourth worker.
    for (const char* name : {"s1", "s2", "s3"}) {
        shared.push(WorkLane::accounts(), QString::fromLatin1(name));
    }
    for (const char* name : {"n1", "n2"}) {
        shared.push(WorkLane::anonymous(), QString::fromLatin1(name));
    }
    shared.push(WorkLane::server(), QStringLiteral("delivery"));
    shared.push(kAda, QStringLiteral("a1"));
    EXPECT_EQ(shared.started(), (QStringList{"s1", "s2", "n1", "a1"}));
}

TEST(FairQueueTest, AFreedPlaceGoesToTheLaneWithTheFewestUnderWay)
{
    Workers workers(4, 2);
    workers.push(kAda, QStringLiteral("a1"));
    workers.push(kAda, QStringLiteral("a2"));
    workers.push(kBob, QStringLiteral("b1"));
    workers.push(kAda, QStringLiteral("a3"));
    workers.push(kBob, QStringLiteral("b2"));
    workers.push(kCyd, QStringLiteral("c1"));
    // Three users' jobs are running, the limit for the kind, so a3, b2 and c1 wait with one worker
    // idle.
    EXPECT_EQ(workers.started(), (QStringList{"a1", "a2", "b1"}));
    // Ada holds her share, so Bob's place goes to Bob; Ada's next to Cyd, who has nothing
    // under way yet.
    workers.finish(QStringLiteral("b1"));
    workers.finish(QStringLiteral("a1"));
    EXPECT_EQ(workers.started(), (QStringList{"a1", "a2", "b1", "b2", "c1"}));
    // Only a3 is still waiting, and Ada has nothing under way any more.
    workers.finish(QStringLiteral("a2"));
    EXPECT_EQ(workers.started().last(), QStringLiteral("a3"));
}

TEST(FairQueueTest, SharesFitSmallPools)
{
    struct Case {
        int workers;
        int perLane;
        int share;
    };
    // The share is perLane held between 1 and one less than the workers, with 1 as the least upper
    // bound: 8 workers asked for 20 give 7, 4 asked for 0 give 1, and a single worker gives 1.
    const Case cases[] = {{1, 2, 1}, {2, 2, 1},  {3, 2, 2}, {8, 2, 2},
                          {8, 5, 5}, {8, 20, 7}, {4, 0, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(FairQueue(c.workers, c.perLane).perLane(), c.share)
            << c.workers << " workers, " << c.perLane << " asked";
    }
    // One worker serves the lanes in turn.
    Workers one(1, 2);
    for (const char* name : {"a1", "a2", "a3"}) {
        one.push(kAda, QString::fromLatin1(name));
    }
    one.push(WorkLane::anonymous(), QStringLiteral("n1"));
    // Ada's lane was listed before the anonymous one, so a2 starts; that puts her lane last, and
    // the next free place goes to n1 ahead of a3.
    one.finish(QStringLiteral("a1"));
    one.finish(QStringLiteral("a2"));
    EXPECT_EQ(one.started(), (QStringList{"a1", "a2", "n1"}));
}

TEST(FairQueueTest, ClearDropsWaitingWorkAndKeepsCountingTheRunning)
{
    Workers workers(4, 2);
    for (const char* name : {"a1", "a2", "a3"}) {
        workers.push(kAda, QString::fromLatin1(name));
    }
    workers.queue().clear();
    EXPECT_FALSE(workers.queue().hasWaiting());
    // Two of the four workers are idle, yet a4 has to wait: the lane kept its count of two running
    // jobs through clear(). Had the count been lost, a4 would start here.
    workers.push(kAda, QStringLiteral("a4"));
    EXPECT_EQ(workers.started(), (QStringList{"a1", "a2"}));
    workers.finish(QStringLiteral("a1"));
    // a3 was dropped by clear(), so the freed place goes to a4.
    EXPECT_EQ(workers.started(), (QStringList{"a1", "a2", "a4"}));
}

} // namespace
} // namespace tavora::backend
