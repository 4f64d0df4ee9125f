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

    QCoro::Task<> saveMindmap(FlashMindmap record) override
    {
        calls << QStringLiteral("saveMindmap:") + record.id;
        savedMindmaps << record;
        co_return;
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
        co_return content;
    }
};

} // namespace tavora::mindmaps::test
