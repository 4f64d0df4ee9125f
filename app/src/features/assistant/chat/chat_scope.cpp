/*
 * Builds the subject of a chat and turns it into what the rest of the chat needs: a memory key, a
 * name, prompt attachments, menu entries and cards. The factories are where a kind and its payload
 * are set together, and the readers below switch on the kind and then dereference the payload
 * without testing it. Decks and folders are held as copies, while notes and mind maps are held
 * through a shared handle whose callbacks are run on each read. An argument string is resolved
 * back to a scope, and whatever can't be resolved becomes the everything scope.
 */
#include "chat_scope.h"

#include "src/shared/data/flash_repository.h"

namespace tavora::assistant {

ChatScope ChatScope::deck(FlashSet set)
{
    ChatScope scope;
    scope.m_kind = ChatFocusKind::deck;
    scope.m_set = std::move(set);
    return scope;
}

ChatScope ChatScope::folder(FlashFolder folder)
{
    ChatScope scope;
    scope.m_kind = ChatFocusKind::folder;
    scope.m_folder = std::move(folder);
    return scope;
}

ChatScope ChatScope::note(std::shared_ptr<OpenDocHandle> handle)
{
    ChatScope scope;
    // A null handle leaves the default scope, whose kind is everything. So a note or mindmap kind
    // implies a handle, which storageKey() relies on.
    if (!handle)
        return scope;
    scope.m_kind = ChatFocusKind::note;
    scope.m_handle = std::move(handle);
    return scope;
}

ChatScope ChatScope::mindmap(std::shared_ptr<OpenDocHandle> handle)
{
    ChatScope scope;
    if (!handle)
        return scope;
    scope.m_kind = ChatFocusKind::mindmap;
    scope.m_handle = std::move(handle);
    return scope;
}

namespace {

QString chatScopeHandleTitle(const std::shared_ptr<OpenDocHandle>& handle)
{
    // Both the handle and its callback may be empty. Calling an empty std::function would throw,
    // so the title falls back to an empty string.
    return handle && handle->title ? handle->title() : QString();
}

QString chatScopeHandleContent(const std::shared_ptr<OpenDocHandle>& handle)
{
    return handle && handle->content ? handle->content() : QString();
}

} // namespace

QString ChatScope::storageKey() const
{
    // No payload is checked here: the kind alone says which one is set. A new kind needs its own
    // prefix, or its messages would share the "everything" history.
    switch (m_kind) {
    case ChatFocusKind::everything:
        break;
    case ChatFocusKind::deck:
        return QStringLiteral("deck:") + m_set->id;
    case ChatFocusKind::folder:
        return QStringLiteral("folder:") + m_folder->id;
    case ChatFocusKind::note:
        return QStringLiteral("note:") + m_handle->id;
    case ChatFocusKind::mindmap:
        return QStringLiteral("mindmap:") + m_handle->id;
    }
    return QStringLiteral("everything");
}

std::optional<QString> ChatScope::folderId() const
{
    // A deck that lies in a folder still gives nothing here; its folder becomes a scope of its own
    // in deriveScopes().
    if (m_kind == ChatFocusKind::folder && m_folder)
        return m_folder->id;
    return std::nullopt;
}

std::optional<QString> ChatScope::contextName() const
{
    switch (m_kind) {
    case ChatFocusKind::everything:
        break;
    case ChatFocusKind::deck:
        return m_set->name;
    case ChatFocusKind::folder:
        return m_folder->name;
    case ChatFocusKind::note:
    case ChatFocusKind::mindmap:
        return chatScopeHandleTitle(m_handle);
    }
    return std::nullopt;
}

std::optional<ChatAttachment> ChatScope::liveDocAttachment() const
{
    if (m_kind == ChatFocusKind::note)
        return ChatAttachment{QStringLiteral("CURRENTLY OPEN NOTE: ") +
                                  chatScopeHandleTitle(m_handle),
                              chatScopeHandleContent(m_handle)};
    if (m_kind == ChatFocusKind::mindmap)
        return ChatAttachment{QStringLiteral("CURRENTLY OPEN MINDMAP: ") +
                                  chatScopeHandleTitle(m_handle),
                              chatScopeHandleContent(m_handle)};
    return std::nullopt;
}

std::optional<ChatAttachment> ChatScope::liveStudySiteAttachment() const
{
    // The kind must be tested first, because m_handle is null for decks, folders and everything. A
    // note whose handle has no config callback simply has no site.
    if (m_kind != ChatFocusKind::note || !m_handle->studySiteConfig)
        return std::nullopt;
    return ChatAttachment{QStringLiteral("CURRENTLY OPEN STUDY SITE: ") +
                              chatScopeHandleTitle(m_handle),
                          m_handle->studySiteConfig()};
}

QString ChatScope::label() const
{
    switch (m_kind) {
    case ChatFocusKind::everything:
        break;
    case ChatFocusKind::deck:
        return QStringLiteral("This deck");
    case ChatFocusKind::folder:
        return QStringLiteral("This folder");
    case ChatFocusKind::note:
        return QStringLiteral("This note");
    case ChatFocusKind::mindmap:
        return QStringLiteral("This mindmap");
    }
    return QStringLiteral("Everything");
}

QList<ChatScope> deriveScopes(const ChatScope& scope, const FolderLookup& folderOf)
{
    if (scope.kind() == ChatFocusKind::everything)
        return {scope};
    QList<ChatScope> scopes{scope};
    // Stays empty for a folder scope, which is already the first entry and would otherwise be
    // listed twice.
    std::optional<QString> folderId;
    if (scope.kind() == ChatFocusKind::deck)
        folderId = scope.set()->folderId;
    else if (scope.kind() == ChatFocusKind::note || scope.kind() == ChatFocusKind::mindmap)
        folderId = scope.handle()->folderId;
    // An empty id counts as no folder, and the lookup itself may be unset. When the folder isn't
    // found the entry is left out, so a deck in a missing folder gives just the deck and
    // everything.
    if (folderId && !folderId->isEmpty() && folderOf) {
        if (std::optional<FlashFolder> folder = folderOf(*folderId))
            scopes.append(ChatScope::folder(std::move(*folder)));
    }
    scopes.append(ChatScope::everything());
    return scopes;
}

QList<ChatScope> deriveScopes(const ChatScope& scope, const FlashRepository& repository)
{
    // Adapts the repository's shared pointer to an optional copy. Capturing by reference is
    // enough, since the lookup is used only while this call runs.
    return deriveScopes(scope, [&repository](const QString& id) -> std::optional<FlashFolder> {
        if (std::shared_ptr<FlashFolder> folder = repository.getFolderById(id))
            return *folder;
        return std::nullopt;
    });
}

ChatScope chatScopeFromArgument(const QString& argument, const ChatScopeSources& sources)
{
    const qsizetype colon = argument.indexOf(QLatin1Char(':'));
    // Covers both no colon (-1) and a leading one (0). For "deck:s1" the colon is at 4, which
    // gives kind "deck" and id "s1"; later colons stay part of the id.
    if (colon <= 0)
        return ChatScope::everything();
    const QString kind = argument.left(colon);
    const QString id = argument.mid(colon + 1);
    if (id.isEmpty())
        return ChatScope::everything();
    if (kind == QStringLiteral("deck") && sources.ownSet) {
        if (std::shared_ptr<FlashSet> set = sources.ownSet(id))
            return ChatScope::deck(*set);
    } else if (kind == QStringLiteral("folder") && sources.folder) {
        if (std::shared_ptr<FlashFolder> folder = sources.folder(id))
            return ChatScope::folder(*folder);
    } else if (kind == QStringLiteral("note")) {
        // The id must match the open document, so an argument for a note that has since been
        // replaced in the editor falls through to everything.
        if (sources.openNote && sources.openNote->id == id)
            return ChatScope::note(sources.openNote);
    } else if (kind == QStringLiteral("mindmap")) {
        if (sources.openMindmap && sources.openMindmap->id == id)
            return ChatScope::mindmap(sources.openMindmap);
    }
    return ChatScope::everything();
}

QList<CardText> scopeCards(const ChatScope& scope, const QList<std::shared_ptr<FlashSet>>& ownSets)
{
    QList<CardText> cards;
    const auto addCardsOf = [&cards](const FlashSet& set) {
        for (const FlashCard& card : set.cards)
            cards.append(CardText{card.question, card.answer});
    };
    if (scope.kind() == ChatFocusKind::deck) {
        for (const std::shared_ptr<FlashSet>& set : ownSets) {
            // The stored set is preferred over the scope's copy, which keeps the cards it had when
            // the scope was made. That copy serves only when no own set has this id.
            if (set && set->id == scope.set()->id) {
                addCardsOf(*set);
                return cards;
            }
        }
        addCardsOf(*scope.set());
    } else if (scope.kind() == ChatFocusKind::folder) {
        for (const std::shared_ptr<FlashSet>& set : ownSets) {
            if (set && set->folderId == scope.folder()->id)
                addCardsOf(*set);
        }
    }
    return cards;
}

} // namespace tavora::assistant
