#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "mindmap_backend.h"
#include "src/core/async.h"

namespace tavora::mindmaps::test {

// Records every call as "name:arg,arg" and answers from its fields.
class FakeMindmapBackend final : public MindmapBackend {
public:
    QStringList calls;
    QList<FlashMindmap> folderMindmaps;
    QList<FlashMindmap> everyMindmap;
    QList<FlashMindmap> savedMindmaps;
    std::optional<Completer<bool>> mindmapListGate; // holds both list loads while set
    // What fetchMindmapContent answers; it throws while `fetchFails`.
    std::optional<FlashMindmap> content;
    bool fetchFails = false;
    // What fetchMindmapUpdatedAt answers when no saved record has the id; it throws while
    // `stampFails`. A save fails while `saveFails`.
    std::optional<Timestamp> storedAt;
    bool stampFails = false;
    bool saveFails = false;
    // Who is signed in; none: nobody.
    std::optional<QString> user;

    std::optional<QString> userId() const override { return user; }
    QCoro::Task<bool> saveMindmap(FlashMindmap record) override
    {
        calls << QStringLiteral("saveMindmap:") + record.id;
        if (saveFails)
            co_return false;
        savedMindmaps << record;
        co_return true;
    }
    // The last saved record's stamp, else `storedAt`.
    QCoro::Task<std::optional<Timestamp>> fetchMindmapUpdatedAt(QString mindmapId) override
    {
        calls << QStringLiteral("fetchMindmapUpdatedAt:") + mindmapId;
        if (stampFails)
            throw std::runtime_error("backend unreachable");
        for (auto it = savedMindmaps.crbegin(); it != savedMindmaps.crend(); ++it)
            if (it->id == mindmapId)
                co_return it->updatedAt;
        co_return storedAt;
    }
    QCoro::Task<QList<FlashMindmap>> loadMindmapsForFolder(QString folderId) override
    {
        calls << QStringLiteral("loadMindmapsForFolder:") + folderId;
        if (mindmapListGate) {
            auto gate = *mindmapListGate;
            auto opened = gate.wait();
            co_await opened;
        }
        co_return std::as_const(folderMindmaps);
    }
    QCoro::Task<QList<FlashMindmap>> loadAllMindmaps() override
    {
        calls << QStringLiteral("loadAllMindmaps");
        if (mindmapListGate) {
            auto gate = *mindmapListGate;
            auto opened = gate.wait();
            co_await opened;
        }
        co_return std::as_const(everyMindmap);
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
    QCoro::Task<> moveMindmap(QString mindmapId, QString folderId) override
    {
        calls << QStringLiteral("moveMindmap:") + mindmapId + u',' + folderId;
        co_return;
    }
    QCoro::Task<> deleteMindmap(QString mindmapId) override
    {
        calls << QStringLiteral("deleteMindmap:") + mindmapId;
        co_return;
    }
    QCoro::Task<std::optional<FlashMindmap>> fetchMindmapContent(QString mindmapId) override
    {
        calls << QStringLiteral("fetchMindmapContent:") + mindmapId;
        if (fetchFails)
            throw std::runtime_error("backend unreachable");
        // A copy: co_return of a member would move it out of the fake.
        co_return std::optional<FlashMindmap>(content);
    }
};

} // namespace tavora::mindmaps::test
