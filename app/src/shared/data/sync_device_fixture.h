#pragma once

#include <chrono>
#include <gtest/gtest.h>
#include <memory>

#include "src/shared/data/backend_client/client_test_fixture.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/supabase_library_backend.h"
#include "src/shared/data/supabase_sync.h"

namespace tavora::test {

// One program against the local backend: its own folder, engine, library and sync runner.
struct SyncDevice {
    SyncDevice(const QString& name, const AppPaths& paths, const BackendSettings& settings)
        : engine(name, paths, settings)
    {
        backend = &static_cast<SupabaseLibraryBackend&>(engine.context.service<LibraryBackend>());
        await(engine.client->initialize());
    }

    FlashRepository& repo() { return engine.context.service<FlashRepository>(); }
    SupabaseSync& sync() { return engine.context.service<SupabaseSync>(); }
    FakeClock& clock() { return *engine.clock; }

    // Waits until no request is being handled and the file is written.
    void idle()
    {
        ASSERT_TRUE(runUntil([this] { return !backend->isSyncing(); }, std::chrono::seconds(30)));
        await(repo().settled());
    }
    void runSync()
    {
        backend->requestSync();
        idle();
    }
    void start()
    {
        await(repo().ensureInitialized());
        idle();
    }

    // Signs up `email` (the account's first device) or signs it in.
    void signIn(const QString& email, const QString& password, bool signUp)
    {
        if (signUp)
            await(engine.client->signUp(email, password));
        else
            await(engine.client->signInWithPassword(email, password));
    }

    ClientEngine engine;
    SupabaseLibraryBackend* backend = nullptr;
};

} // namespace tavora::test
