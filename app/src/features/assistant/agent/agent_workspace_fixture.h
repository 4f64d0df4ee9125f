#pragma once

// The stores the agent works on, real ones over a temporary directory: the repository with a
// fake library backend, a notes library without a backend (so the backend's note index stays
// empty, as offline) and the mind-map index over a fake of its rows.

#include <QStringList>
#include <memory>

#include "agent_read_tools.h"
#include "src/features/mindmaps/fake_mindmap_backend.h"
#include "src/features/notes/model/document_model.h"
#include "src/shared/data/flash_repository_fixture.h"

namespace tavora::assistant::workspace_test {

class AgentWorkspaceTest : public tavora::test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        library = std::make_unique<notes::DocumentLibrary>(hub(), clock(),
                                                           dir.path() + "/documents", nullptr);
        mindmapIndex = std::make_unique<mindmaps::MindmapIndex>(rows, clock());
    }
    void TearDown() override
    {
        mindmapIndex.reset();
        library.reset();
        FlashRepositoryTest::TearDown();
    }

    // Another start of the program: its notes index knows nothing until it is refreshed.
    void reopenLibrary()
    {
        library = std::make_unique<notes::DocumentLibrary>(hub(), clock(),
                                                           dir.path() + "/documents", nullptr);
    }

    AgentWorkspace workspace() { return {&repo(), library.get(), mindmapIndex.get()}; }

    // A note of one page whose text blocks hold `texts`.
    notes::DocumentMeta makeNote(const std::optional<QString>& folder, const QString& name,
                                 const QStringList& texts, const QString& pageTitle = {})
    {
        std::vector<notes::BlockNode> nodes;
        int n = 0;
        for (const QString& text : texts) {
            const QString id = QStringLiteral("b%1").arg(++n);
            nodes.emplace_back(id, std::make_unique<notes::TextContent>(id + "-t", text));
        }
        // Document ids come from the clock: each note gets its own moment.
        clock().advance(std::chrono::milliseconds(5));
        notes::DocumentPages pages;
        pages.emplace_back(QStringLiteral("p1"), pageTitle, std::move(nodes));
        return tavora::test::await(library->create(folder, name, pages));
    }

    static FlashMindmap mapRecord(const QString& id, const QString& folderId, const QString& title,
                                  std::optional<Json> content = {})
    {
        FlashMindmap record;
        record.id = id;
        record.folderId = folderId;
        record.title = title;
        if (content)
            record.content = std::make_shared<const Json>(*content);
        return record;
    }

    mindmaps::test::FakeMindmapBackend rows;
    std::unique_ptr<notes::DocumentLibrary> library;
    std::unique_ptr<mindmaps::MindmapIndex> mindmapIndex;
};

} // namespace tavora::assistant::workspace_test
