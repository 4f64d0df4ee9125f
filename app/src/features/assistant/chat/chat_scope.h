#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"
#include "src/shared/services/agent_editor_context.h"
#include "src/shared/services/ai_results.h"

namespace tavora {
class FlashRepository;
}

namespace tavora::assistant {

enum class ChatFocusKind { everything, deck, folder, note, mindmap };

// What a chat is about. The document scopes read their handle each time, so a message
// carries the note or map as it is when sent.
class ChatScope {
public:
    ChatScope() = default; // everything
    static ChatScope everything() { return {}; }
    static ChatScope deck(FlashSet set);
    static ChatScope folder(FlashFolder folder);
    static ChatScope note(std::shared_ptr<OpenDocHandle> handle);
    static ChatScope mindmap(std::shared_ptr<OpenDocHandle> handle);

    ChatFocusKind kind() const { return m_kind; }
    const std::optional<FlashSet>& set() const { return m_set; }
    const std::optional<FlashFolder>& folder() const { return m_folder; }
    const std::shared_ptr<OpenDocHandle>& handle() const { return m_handle; }

    // The chat memory's key: "everything", "deck:<id>", "folder:<id>", "note:<id>",
    // "mindmap:<id>".
    QString storageKey() const;
    std::optional<QString> contextName() const;
    // The folder the chat is about (the folder scope's); none for the others.
    std::optional<QString> folderId() const;
    std::optional<ChatAttachment> liveDocAttachment() const;
    std::optional<ChatAttachment> liveStudySiteAttachment() const;
    // What the scope menu shows: "Everything", "This deck", ...
    QString label() const;

private:
    ChatFocusKind m_kind = ChatFocusKind::everything;
    std::optional<FlashSet> m_set;
    std::optional<FlashFolder> m_folder;
    std::shared_ptr<OpenDocHandle> m_handle;
};

using FolderLookup = std::function<std::optional<FlashFolder>(const QString& folderId)>;

// The scopes the scope menu offers: the scope, its folder when known, then everything.
QList<ChatScope> deriveScopes(const ChatScope& scope, const FolderLookup& folderOf);
QList<ChatScope> deriveScopes(const ChatScope& scope, const FlashRepository& repository);

// Where a scope argument ("deck:<set id>", "folder:<folder id>", "note:<id>",
// "mindmap:<id>") finds its item: the user's own sets and folders, and the open editors.
struct ChatScopeSources {
    std::function<std::shared_ptr<FlashSet>(const QString& id)> ownSet;
    std::function<std::shared_ptr<FlashFolder>(const QString& id)> folder;
    std::shared_ptr<OpenDocHandle> openNote;
    std::shared_ptr<OpenDocHandle> openMindmap;
};

// The scope an argument names; everything when it names nothing of the user's (another
// user's set, an editor that shows another document by now) or is malformed.
ChatScope chatScopeFromArgument(const QString& argument, const ChatScopeSources& sources);

// The cards a retrieval answer is given: a set's own, or those of the folder's own sets
// (not of its subfolders), set after set. Other scopes have none.
QList<CardText> scopeCards(const ChatScope& scope, const QList<std::shared_ptr<FlashSet>>& ownSets);

} // namespace tavora::assistant
