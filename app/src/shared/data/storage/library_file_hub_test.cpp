/*
 * Runs the file hub against real files in temporary folders and checks threads, queue order,
 * counters, signals and what is left on disk after a failure or at shutdown. Most tests share a
 * fixture with a fresh folder and hub; the failure table and the shutdown test build their own
 * hub, one to start each case from a known file, the other to control when the hub dies. Many jobs
 * capture locals by reference, which holds because the tasks are awaited, or the hub destroyed,
 * before those locals go out of scope.
 */
#include "src/shared/data/storage/library_file_hub.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <numeric>
#include <stdexcept>

#include "tests/support/test_support.h"

namespace tavora {
namespace {

using test::contentOf;
using test::errorOf;

// fileWritten carries a `const void*`, which QSignalSpy cannot hold.
struct Announcements {
    // The connection is tied to the hub and keeps a pointer to this object. The recorder must
    // therefore stay where it is and outlive the last signal of the hub it listens to.
    explicit Announcements(LibraryFileHub& hub)
    {
        QObject::connect(&hub, &LibraryFileHub::fileWritten, &hub,
                         [this](const QString& path, quint64 generation, const void* writer) {
                             EXPECT_EQ(QThread::currentThread(),
                                       QCoreApplication::instance()->thread());
                             seen.push_back({path, generation, writer});
                         });
    }
    struct Seen {
        QString path;
        quint64 generation;
        const void* writer;
    };
    std::vector<Seen> seen;
};

class LibraryFileHubTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.path() + QStringLiteral("/flash_store.json"); }

    // Declared before m_hub and so destroyed after it: the hub finishes its queued jobs while the
    // folder still exists.
    QTemporaryDir m_dir;
    LibraryFileHub m_hub;
    // Only the addresses matter. Both values are 0, yet the two members are different writers.
    const int m_writerA = 0;
    const int m_writerB = 0;
};

TEST_F(LibraryFileHubTest, ReplacesTheFileFromAWorkerThreadAndCountsGenerations)
{
    Announcements written(m_hub);
    const QThread* mainThread = QThread::currentThread();
    const QThread* produceThread = nullptr;

    const WriteResult first = test::await(m_hub.write(
        path(),
        [&] {
            // Written on the worker and read by the test only after the await, so the two accesses
            // do not overlap.
            produceThread = QThread::currentThread();
            return QByteArray("{\"sets\":[]}");
        },
        &m_writerA));
    const WriteResult second = test::await(m_hub.write(
        path(), [] { return QByteArray("{}"); }, &m_writerA));

    EXPECT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(first.generation, 1u);
    EXPECT_EQ(second.generation, 2u);
    EXPECT_NE(produceThread, nullptr);
    EXPECT_NE(produceThread, mainThread);
    EXPECT_EQ(contentOf(path()), QByteArray("{}"));
    // The exact listing also shows that the temporary file is gone after the rename.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"flash_store.json"});
    EXPECT_EQ(m_hub.generation(path()), 2u);
    // The same file named another way shares the counter.
    EXPECT_EQ(m_hub.generation(m_dir.path() + QStringLiteral("/./flash_store.json")), 2u);
    // A path that was never written has no counter and reports 0.
    EXPECT_EQ(m_hub.generation(m_dir.path() + QStringLiteral("/other.json")), 0u);

    ASSERT_EQ(written.seen.size(), 2u);
    EXPECT_EQ(written.seen[0].path, LibraryFileHub::normalizePath(path()));
    EXPECT_EQ(written.seen[1].generation, 2u);
    EXPECT_EQ(written.seen[1].writer, &m_writerA);
}

TEST_F(LibraryFileHubTest, CreatesMissingFolders)
{
    // Neither a nor a/b exists yet, so the write has to create both levels.
    const QString nested = m_dir.path() + QStringLiteral("/a/b/flash_store.json");
    const WriteResult result = test::await(m_hub.write(
        nested, [] { return QByteArray("x"); }, &m_writerA));
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(contentOf(nested), QByteArray("x"));
}

TEST_F(LibraryFileHubTest, AFailedWriteLeavesThePreviousFileIntact)
{
    // errorPart is only a fragment, because the full message may also hold the path and the
    // system's error text.
    struct Case {
        const char* name;
        std::function<void(LibraryFileHub&, const QString& path)> arrange;
        std::function<QByteArray()> produce;
        const char* errorPart;
    };
    const auto newContent = [] { return QByteArray("new library"); };
    // The cases fail at three different steps: at the rename, in produce, and when the temporary
    // file is opened. For the last one a folder takes the name path + ".tmp", so open() cannot
    // create a file there.
    const std::vector<Case> cases = {
        {"crash before the rename",
         [](LibraryFileHub& hub, const QString&) {
             // Returning false stops the write after the temporary file was written and flushed,
             // which leaves the disk as a crash at that moment would.
             hub.setRenamer([](const QString&, const QString&) { return false; });
         },
         newContent, "cannot replace"},
        {"encoding throws", [](LibraryFileHub&, const QString&) {},
         []() -> QByteArray { throw std::runtime_error("snapshot broke"); }, "snapshot broke"},
        {"temporary file cannot be created",
         [](LibraryFileHub&, const QString& path) { QDir().mkpath(path + QStringLiteral(".tmp")); },
         newContent, "cannot create"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        LibraryFileHub hub;
        const QString path = dir.path() + QStringLiteral("/flash_store.json");
        const QByteArray previous("{\"folders\":[1,2,3],\"sets\":[\"\xc3\xa9\"]}");
        // Goes before arrange, so each case starts with a good file and a counter of 1.
        ASSERT_TRUE(test::await(hub.write(
                                    path, [&] { return previous; }, &m_writerA))
                        .ok);
        c.arrange(hub, path);
        // Connected after the first write, so its signal is not recorded and the list must stay
        // empty.
        Announcements written(hub);

        const WriteResult result = test::await(hub.write(path, c.produce, &m_writerA));

        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.errorPart)))
            << result.error.toStdString();
        EXPECT_EQ(result.generation, 0u);
        EXPECT_EQ(contentOf(path), previous);
        // Still the 1 from the setup write: a failure does not count.
        EXPECT_EQ(hub.generation(path), 1u);
        EXPECT_TRUE(written.seen.empty());
    }
}

TEST_F(LibraryFileHubTest, TheNextWriteAfterAFailureSucceeds)
{
    m_hub.setRenamer([](const QString&, const QString&) { return false; });
    EXPECT_FALSE(test::await(m_hub.write(
                                 path(), [] { return QByteArray("a"); }, &m_writerA))
                     .ok);
    // The failed write leaves its temporary file behind; the next write truncates it and renames
    // it away.
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral(".tmp")));
    // An empty std::function tests as false, so writeNow goes back to std::rename.
    m_hub.setRenamer({});
    EXPECT_TRUE(test::await(m_hub.write(
                                path(), [] { return QByteArray("b"); }, &m_writerA))
                    .ok);
    EXPECT_EQ(contentOf(path()), QByteArray("b"));
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".tmp")));
}

TEST_F(LibraryFileHubTest, WritesOfTwoWritersRunInSubmissionOrderAndAreAnnounced)
{
    QMutex mutex;
    std::vector<int> produced;
    Announcements announced(m_hub);

    constexpr int kWrites = 40;
    std::vector<QCoro::Task<WriteResult>> tasks;
    for (int i = 0; i < kWrites; ++i) {
        const void* writer = i % 2 == 0 ? &m_writerA : &m_writerB;
        // All writes are queued before the first await, so the order seen below comes from the
        // queue and not from waiting for one write after another.
        tasks.push_back(m_hub.write(
            path(),
            [&, i] {
                const QMutexLocker lock(&mutex);
                // Only the hub's single worker appends here, so the vector shows the order in
                // which the jobs ran.
                produced.push_back(i);
                return QByteArray::number(i);
            },
            writer));
    }
    std::vector<quint64> generations;
    for (auto& task : tasks)
        generations.push_back(test::await(std::move(task)).generation);

    std::vector<int> expectedOrder(kWrites);
    std::iota(expectedOrder.begin(), expectedOrder.end(), 0);
    EXPECT_EQ(produced, expectedOrder);
    ASSERT_EQ(announced.seen.size(), std::size_t(kWrites));
    for (int i = 0; i < kWrites; ++i) {
        // Counting starts at 1: write 0 gets generation 1 and write 39 gets generation 40, while
        // the file ends up holding "39".
        EXPECT_EQ(generations[i], quint64(i + 1));
        EXPECT_EQ(announced.seen[i].generation, quint64(i + 1));
        EXPECT_EQ(announced.seen[i].writer, i % 2 == 0 ? &m_writerA : &m_writerB);
    }
    EXPECT_EQ(contentOf(path()), QByteArray::number(kWrites - 1));
}

TEST_F(LibraryFileHubTest, AJobInOrderSeesEveryWriteSubmittedBeforeIt)
{
    // Not awaited until the end, so the read below is queued behind a write that may still be
    // running. If it overtook the write, it would not find this text.
    auto write = m_hub.write(
        path(), [] { return QByteArray("written first"); }, &m_writerA);
    const QString target = path();
    const QByteArray seen =
        test::await(m_hub.runInOrder<QByteArray>([target] { return contentOf(target); }));
    EXPECT_EQ(seen, QByteArray("written first"));
    EXPECT_TRUE(test::await(std::move(write)).ok);
}

TEST_F(LibraryFileHubTest, AJobInOrderRethrowsOnTheCallersThread)
{
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void.
    auto failing = m_hub.runInOrder<int>([]() -> int { throw std::runtime_error("disk gone"); });
    EXPECT_EQ(test::await(errorOf(std::move(failing))), QStringLiteral("disk gone"));
    // The queue still works after a job has thrown.
    EXPECT_EQ(test::await(m_hub.runInOrder<int>([] { return 7; })), 7);
}

TEST(LibraryFileHubShutdown, DestructionWaitsForEveryQueuedWrite)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/flash_store.json");
    // 8 MiB of one letter cannot be mistaken for "first", so the final content shows which write
    // came last.
    const QByteArray big(8 * 1024 * 1024, 'x');
    // Both semaphores are declared before the hub's scope, so they outlive the job that uses them.
    QSemaphore started;
    QSemaphore go;
    const int writer = 0;
    {
        LibraryFileHub hub;
        // The first write is held inside produce until the hub is being destroyed; the last
        // one has not even started then.
        hub.write(
            path,
            [&] {
                started.release();
                go.acquire();
                return QByteArray("first");
            },
            &writer);
        hub.write(
            path, [&] { return big; }, &writer);
        // Returns once the worker is inside the first produce. The job is then let go right before
        // the hub's destructor, which has to wait for the second write as well.
        started.acquire();
        go.release();
    }
    EXPECT_EQ(contentOf(path), big);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
    // The callers' coroutines resume after the hub is gone without touching it.
    test::drainEvents();
}

TEST(RunInBackground, ReturnsTheValueOnTheCallersThread)
{
    const QThread* jobThread = nullptr;
    // Uses Qt's shared pool, so no hub is needed.
    const int value = test::await(runInBackground<int>([&] {
        jobThread = QThread::currentThread();
        return 42;
    }));
    EXPECT_EQ(value, 42);
    EXPECT_NE(jobThread, QThread::currentThread());
}

} // namespace
} // namespace tavora
