/*
 * Builds a working repository without network or real time. Each engine owns its own fakes and
 * repository, while the engines of one test share the process services and the directory, and with
 * them the library file and the hub that writes it. A test normally calls start(), edits through
 * repo(), calls settle() so that the writes are finished, and then reads the file or the write
 * counter. The free functions turn failures and lists into values that are easy to compare.
 */
#pragma once

// Shared set-up of the repository tests: engines over one temporary directory with a fake
// clock, backend and connectivity monitor, and helpers to read the library file.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtGlobal>
#include <exception>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "src/core/clock.h"
#include "src/core/engine_context.h"
#include "src/core/json.h"
#include "src/core/process_services.h"
#include "src/shared/data/data_services.h"
#include "src/shared/data/fake_library_backend.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::test {

// One window's engine, with a fake backend and connectivity monitor.
struct RepoEngine {
    // Each raw pointer is taken before its fake is moved into the context, since the unique_ptr is
    // empty afterwards. The fakes are provided before the data services are defined on top of
    // them.
    RepoEngine(const QString& name, const AppPaths& paths, std::shared_ptr<ProcessServices> process)
        : context(name, paths, std::move(process))
    {
        auto fakeClock = std::make_unique<FakeClock>();
        clock = fakeClock.get();
        context.setClock(std::move(fakeClock));
        auto fakeBackend = std::make_unique<FakeLibraryBackend>();
        backend = fakeBackend.get();
        context.provide<LibraryBackend>(std::move(fakeBackend));
        auto fakeMonitor = std::make_unique<FakeConnectivityMonitor>();
        connectivity = fakeMonitor.get();
        context.provide<ConnectivityMonitor>(std::move(fakeMonitor));
        defineDataServices(context);
    }

    FlashRepository& repo() { return context.service<FlashRepository>(); }

    // Owns the fakes that the three pointers below refer to, so those are valid only as long as
    // this context is.
    EngineContext context;
    FakeClock* clock = nullptr;
    FakeLibraryBackend* backend = nullptr;
    FakeConnectivityMonitor* connectivity = nullptr;
};

class FlashRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here leaves SetUp before the engine exists, so nothing runs on a
        // missing directory.
        ASSERT_TRUE(dir.isValid());
        paths = AppPaths::under(dir.path());
        ASSERT_TRUE(paths.ensureExist());
        engine = makeEngine(QStringLiteral("main"));
    }

    // A second engine from here shares process with the first and so acts as another window on the
    // same file.
    std::unique_ptr<RepoEngine> makeEngine(const QString& name)
    {
        return std::make_unique<RepoEngine>(name, paths, process);
    }

    FlashRepository& repo() { return engine->repo(); }
    FakeLibraryBackend& backend() { return *engine->backend; }
    FakeClock& clock() { return *engine->clock; }
    LibraryFileHub& hub() { return process->get<LibraryFileHub>(); }

    // Initialises and waits for the first write.
    FlashRepository& start()
    {
        await(repo().ensureInitialized());
        settle();
        return repo();
    }

    void settle() { await(repo().settled()); }

    QString filePath() const { return paths.appSupport + QStringLiteral("/flash_store.json"); }
    // Tests compare two readings, for example before and before + 1 for exactly one save; the
    // absolute value does not matter.
    quint64 writes() { return hub().generation(filePath()); }

    QByteArray fileBytes() const
    {
        QFile file(filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }
    Json fileJson() const { return parseJson(fileBytes()); }

    // The assertion returns from this helper only; the calling test goes on, marked as failed.
    void writeFile(const QByteArray& bytes) const
    {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void writeFile(const Json& document) const
    {
        writeFile(QByteArray::fromStdString(dumpJson(document)));
    }

    QStringList corruptCopies() const
    {
        return QDir(paths.appSupport)
            .entryList({QStringLiteral("flash_store.json.corrupt-*")}, QDir::Files);
    }

    // Members are destroyed in reverse order, so the engine goes first and the directory is
    // removed last.
    QTemporaryDir dir;
    AppPaths paths;
    std::shared_ptr<ProcessServices> process = std::make_shared<ProcessServices>();
    std::unique_ptr<RepoEngine> engine;
};

// QCoro::waitFor never returns when the task throws, so failures are awaited through this:
// true when the task failed with an exception of type E.
template <typename E, typename T>
bool failsWith(QCoro::Task<T>&& task)
{
    // A null error stands for a task that finished normally.
    struct Outcome {
        std::exception_ptr error;
    };
    // The task is passed as a parameter, which keeps it in the coroutine's own frame while it
    // runs. The exception comes back as a value, so the awaited coroutine itself never throws.
    const std::exception_ptr error = await([](QCoro::Task<T> running) -> QCoro::Task<Outcome> {
                                         try {
                                             co_await std::move(running);
                                         } catch (...) {
                                             co_return Outcome{std::current_exception()};
                                         }
                                         co_return Outcome{};
                                     }(std::move(task)))
                                         .error;
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
        // An exception of another type gives false, just as success does.
        return false;
    }
}

inline QStringList setNames(const FlashRepository& repo)
{
    QStringList names;
    for (const auto& set : repo.sets())
        names << set->name;
    return names;
}

inline QStringList folderNames(const FlashRepository& repo)
{
    QStringList names;
    for (const auto& folder : repo.folders())
        names << folder->name;
    return names;
}

inline QStringList questions(const FlashSet& set)
{
    QStringList out;
    for (const FlashCard& card : set.cards)
        out << card.question;
    return out;
}


} // namespace tavora::test
