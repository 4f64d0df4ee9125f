/*
 * Stands in for the backend and the connectivity source, so a test can script answers, failures
 * and timing and then read back what was asked. Deck and card writes add one line of text to a
 * shared list, while library loads, shared-set loads, subscriptions and sync requests raise
 * counters instead. The signed-in user is a plain field that decides whether sync requests count
 * and whether shared data is returned. Changes are stored first and signalled second, so a
 * listener that asks back gets the new value.
 */
#pragma once

// Test doubles of the library's backend and connectivity monitor. Tests only.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "src/core/async.h"
#include "src/shared/data/library_backend.h"

namespace tavora::test {

// Records every call as "name:arg,arg" and answers from its fields.
class FakeLibraryBackend final : public LibraryBackend {
public:
    // None means signed out: sync requests are then not counted and the shared loads answer with
    // empty results, whatever the other fields hold.
    std::optional<QString> user;
    int syncRequests = 0;
    QStringList calls;
    bool failDeleteDeck = false;
    bool failDeckFlags = false; // setPublished, setShowInLanguageApp

    // Backend loads. A gate, when set, holds its load until completed; `onLibraryLoaded`
    // plays the part of the backend's copy arriving.
    std::optional<Completer<bool>> libraryGate;
    // Runs only after the gate has opened and when failLoadLibrary is off, so a failed load never
    // delivers a copy.
    std::function<void()> onLibraryLoaded;
    bool failLoadLibrary = false;
    int libraryLoads = 0;
    int ownDataSubscriptions = 0;
    std::optional<Completer<bool>> sharedSetsGate;
    QList<FlashSet> sharedSets;
    QSet<QString> activeSharerDeckIds;
    int sharedSetLoads = 0;
    AuthEvent authEvent = AuthEvent::initialSession;

    // A session change as the backend client announces it.
    void announce(AuthEvent event)
    {
        authEvent = event;
        emit authStateChanged(event);
    }

    std::optional<QString> userId() const override { return user; }
    void requestSync() override
    {
        if (user)
            ++syncRequests;
    }

    QCoro::Task<> deleteDeck(QString deckId) override
    {
        // Recorded before the failure check, so a delete that throws still appears in the list.
        calls << QStringLiteral("deleteDeck:") + deckId;
        if (failDeleteDeck)
            throw std::runtime_error("backend unreachable");
        co_return;
    }
    QCoro::Task<bool> deleteCardCollaborate(QString cardId, QString originDeckId) override
    {
        calls << QStringLiteral("deleteCardCollaborate:") + cardId + u',' + originDeckId;
        co_return true;
    }
    QCoro::Task<> setCardMnemonicImage(QString cardId, std::optional<QString> url) override
    {
        calls << QStringLiteral("setCardMnemonicImage:") + cardId + u',' +
                     url.value_or(QStringLiteral("<none>"));
        co_return;
    }
    QCoro::Task<> setCardSavedHints(QString cardId, QStringList hints) override
    {
        // Hints are joined with a bar: card c1 with hints a and b gives
        // "setCardSavedHints:c1,a|b", and an empty list ends right after the comma.
        calls << QStringLiteral("setCardSavedHints:") + cardId + u',' + hints.join(u'|');
        co_return;
    }
    QCoro::Task<> setCardAiVerdict(QString cardId, QString note, QString verdict) override
    {
        // The note comes before the verdict here, the reverse of
        // FlashRepository::updateCardAiVerdict.
        calls << QStringLiteral("setCardAiVerdict:") + cardId + u',' + note + u',' + verdict;
        co_return;
    }
    QCoro::Task<> setPublished(QString deckId, bool isPublic) override
    {
        calls << QStringLiteral("setPublished:") + deckId + u',' +
                     (isPublic ? QStringLiteral("true") : QStringLiteral("false"));
        if (failDeckFlags)
            throw std::runtime_error("update refused");
        co_return;
    }
    QCoro::Task<> setShowInLanguageApp(QString deckId, bool show) override
    {
        calls << QStringLiteral("setShowInLanguageApp:") + deckId + u',' +
                     (show ? QStringLiteral("true") : QStringLiteral("false"));
        if (failDeckFlags)
            throw std::runtime_error("update refused");
        co_return;
    }
    QCoro::Task<> loadLibrary() override
    {
        ++libraryLoads;
        if (libraryGate) {
            // Waits on its own copy of the completer, so a test may reset or replace the field
            // while the load is held.
            auto gate = *libraryGate;
            auto opened = gate.wait();
            co_await opened;
        }
        // Read after the gate, so a test can start a load, then decide that it fails, then let it
        // go on.
        if (failLoadLibrary)
            throw std::runtime_error("backend unreachable");
        if (onLibraryLoaded)
            onLibraryLoaded();
    }
    void subscribeOwnData() override { ++ownDataSubscriptions; }
    QCoro::Task<QList<FlashSet>> loadSharedSets() override
    {
        ++sharedSetLoads;
        if (sharedSetsGate) {
            auto gate = *sharedSetsGate;
            auto opened = gate.wait();
            co_await opened;
        }
        // The user is looked at after the wait: signing out while the gate is closed gives an
        // empty list.
        co_return user ? sharedSets : QList<FlashSet>{};
    }
    QCoro::Task<QSet<QString>> loadActiveSharerDeckIds() override
    {
        co_return user ? activeSharerDeckIds : QSet<QString>{};
    }
    AuthEvent lastAuthEvent() const override { return authEvent; }
};

// Answers with `kinds` (or fails) and announces changes when told.
class FakeConnectivityMonitor final : public ConnectivityMonitor {
public:
    QList<ConnectionKind> kinds{ConnectionKind::wifi};
    bool fail = false;

    QCoro::Task<QList<ConnectionKind>> currentState() override
    {
        if (fail)
            throw std::runtime_error("no connectivity service");
        // Hands out a copy; the field keeps its value for the next question.
        co_return std::as_const(kinds);
    }

    void change(QList<ConnectionKind> next)
    {
        kinds = std::move(next);
        emit stateChanged(kinds);
    }
};

} // namespace tavora::test
