#pragma once

// Test doubles of the library's backend and connectivity monitor. Tests only.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "src/shared/data/library_backend.h"

namespace tavora::test {

// Records every call as "name:arg,arg" and answers from its fields.
class FakeLibraryBackend final : public LibraryBackend {
public:
    std::optional<QString> user;
    int syncRequests = 0;
    QStringList calls;
    bool failDeleteDeck = false;
    bool failDeckFlags = false; // setPublished, setShowInLanguageApp
    QList<FlashMindmap> folderMindmaps;
    QList<FlashMindmap> everyMindmap;
    QList<FlashMindmap> savedMindmaps;

    std::optional<QString> userId() const override { return user; }
    void requestSync() override
    {
        if (user)
            ++syncRequests;
    }

    QCoro::Task<> deleteDeck(QString deckId) override
    {
        calls << QStringLiteral("deleteDeck:") + deckId;
        if (failDeleteDeck)
            throw std::runtime_error("backend unreachable");
        co_return;
    }
    QCoro::Task<> deleteFolder(QString folderId) override
    {
        calls << QStringLiteral("deleteFolder:") + folderId;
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
        calls << QStringLiteral("setCardSavedHints:") + cardId + u',' + hints.join(u'|');
        co_return;
    }
    QCoro::Task<> setCardAiVerdict(QString cardId, QString note, QString verdict) override
    {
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
    QCoro::Task<> saveMindmap(FlashMindmap record) override
    {
        calls << QStringLiteral("saveMindmap:") + record.id;
        savedMindmaps << record;
        co_return;
    }
    QCoro::Task<QList<FlashMindmap>> loadMindmapsForFolder(QString folderId) override
    {
        calls << QStringLiteral("loadMindmapsForFolder:") + folderId;
        co_return folderMindmaps;
    }
    QCoro::Task<QList<FlashMindmap>> loadAllMindmaps() override
    {
        calls << QStringLiteral("loadAllMindmaps");
        co_return everyMindmap;
    }
    QCoro::Task<> renameMindmap(QString mindmapId, QString title) override
    {
        calls << QStringLiteral("renameMindmap:") + mindmapId + u',' + title;
        co_return;
    }
    QCoro::Task<> setMindmapIcon(QString mindmapId, std::optional<QString> icon) override
    {
        calls << QStringLiteral("setMindmapIcon:") + mindmapId + u',' +
                     icon.value_or(QStringLiteral("<none>"));
        co_return;
    }
    QCoro::Task<> deleteMindmap(QString mindmapId) override
    {
        calls << QStringLiteral("deleteMindmap:") + mindmapId;
        co_return;
    }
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
        co_return kinds;
    }

    void change(QList<ConnectionKind> next)
    {
        kinds = std::move(next);
        emit stateChanged(kinds);
    }
};

} // namespace tavora::test
