/*
 * Keeps the open document of the notes editor: it loads, saves, names, deletes and undoes it,
 * along with the tabs and the document list. Pages read by loadDocument go through adopt into the
 * shared editor state, with their encoded texts kept for the history and for later saves. An edit
 * calls autoSave, which marks the page shown and starts a timer; saveNow then takes the texts,
 * records them in the history and hands them to the library. Library calls are awaited in
 * coroutines, so after a wait the code checks that the object is alive before it touches members.
 */
#include "editor_document.h"

#include <QScopedValueRollback>
#include <algorithm>

#include "editor_edits.h"
#include "notes_editor_state.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/model/persistence_service.h"
#include "undo_caret.h"

namespace tavora::notes {
// Named apart: this file shares a translation unit with its neighbours in batched builds.
namespace document_impl {
namespace {

// Also the mark of a document without a name of its own: autoDeriveDocumentName compares titles
// and names with it, so a changed text here would make names already stored look like given ones.
const QString kUntitled = QStringLiteral("Untitled");
// The longest name a document takes from its text, in characters as a reader counts them.
constexpr qsizetype kMaxDerivedName = 80;

// The first line of text on a page, which is what the document's tile shows; empty without.
QString firstTextLine(const DocumentPageData& page)
{
    for (const BlockNode& node : page.nodes) {
        const TextContent* text = TextContent::of(node);
        // Text that links to a page is passed over, so a link does not become the document's name.
        if (!text || text->linkPageId)
            continue;
        // Just the first line of a block counts: a block holding "\nHello" gives an empty line and
        // the search moves on to the next block.
        const QString line = text->plainText().section(u'\n', 0, 0).trimmed();
        if (!line.isEmpty())
            return graphemeLeft(oneLine(line), kMaxDerivedName).trimmed();
    }
    return QString();
}

// The ids grow from the time given: with 5 the page is "page-5", its block "page-5-text-1" and the
// block's content "page-5-text-1-data". One empty text block gives the caret a place to go.
DocumentPages emptyDocPages(qint64 ms)
{
    const QString pageId = QStringLiteral("page-%1").arg(ms);
    std::vector<BlockNode> nodes;
    nodes.push_back(edits::textBlock(pageId + QStringLiteral("-text-1"),
                                     pageId + QStringLiteral("-text-1-data"), {}, 18));
    DocumentPages pages;
    pages.emplace_back(pageId, kUntitled, std::move(nodes));
    return pages;
}

void disposeAll(DocumentPages& pages)
{
    for (DocumentPageData& page : pages)
        page.dispose();
}

} // namespace
} // namespace document_impl

EditorDocument::EditorDocument(NotesEditorState& state, std::optional<QString> requestedId,
                               BlockKinds kinds)
    : m_state(state), m_requestedId(std::move(requestedId)), m_kinds(std::move(kinds))
{
    // With this as the context object, Qt drops the connections when the editor document is
    // destroyed. The handlers compare the folder first, since the signals name one and it may not
    // be the folder shown here.
    DocumentLibrary& library = m_state.library();
    connect(&library, &DocumentLibrary::documentRemoved, this, &EditorDocument::onDocumentRemoved);
    connect(&library, &DocumentLibrary::documentRenamed, this, &EditorDocument::onDocumentRenamed);
    connect(&library, &DocumentLibrary::documentReplaced, this,
            &EditorDocument::onDocumentReplaced);
}

// The first document of a folder that has none, made by the library when open passes this function
// to ensureInitialised. Ids are fixed, so they tell blocks apart within this document and not
// across documents.
DocumentPages EditorDocument::seedPages()
{
    DocumentPages pages;
    {
        std::vector<BlockNode> nodes;
        nodes.push_back(edits::textBlock(QStringLiteral("p1-text-1"),
                                         QStringLiteral("p1-text-1-data"), {}, 18));
        auto table = std::make_unique<TableContent>(QStringLiteral("p1-table-1-data"), 3, 4);
        table->height = 180;
        nodes.emplace_back(QStringLiteral("p1-table-1"), std::move(table), BlockType::table);
        nodes.push_back(
            edits::textBlock(QStringLiteral("p1-text-2"), QStringLiteral("p1-text-2-data"),
                             QStringLiteral("Keep typing after the table seamlessly.")));
        pages.emplace_back(QStringLiteral("page-1"), QStringLiteral("Introduction"),
                           std::move(nodes));
    }
    {
        std::vector<BlockNode> nodes;
        nodes.push_back(edits::textBlock(
            QStringLiteral("p2-text-1"), QStringLiteral("p2-text-1-data"),
            QStringLiteral(
                "Add more sections, drop images, and tailor typography to build documents "
                "that feel native and intentional."),
            18));
        pages.emplace_back(QStringLiteral("page-2"), QStringLiteral("Notes"), std::move(nodes));
    }
    return pages;
}

// ============================================================================================
// Loading

QCoro::Task<> EditorDocument::open(bool creatingNew)
{
    // Tells after a wait whether this object was destroyed meanwhile. It is tested before
    // isDisposed, as m_state is reached through this.
    const ObjectGuard alive(this);
    DocumentLibrary& library = m_state.library();
    const std::optional<QString> folder = m_state.folderId();
    // A folder that holds notes opens in one file job, its note decoded there too.
    auto opening = library.openCurrent(folder, m_requestedId, m_kinds);
    std::optional<OpenedDocument> opened = co_await opening;
    if (!alive || m_state.isDisposed())
        co_return;
    QList<DocumentMeta> listed;
    std::optional<QString> id;
    std::optional<LoadedDocument> loaded;
    if (opened) {
        // The document just opened need not wait for the cloud: the sync runs beside it and
        // refreshes the list when done.
        detach(syncThenRelist(), QStringLiteral("[Library] sync from cloud"));
        listed = std::move(opened->documents);
        id = opened->id;
        if (id) {
            // The pointer stays valid during the wait because opened lives in this coroutine's
            // frame.
            auto loading = loadDocument(*id, &*opened);
            loaded = co_await loading;
            if (!alive || m_state.isDisposed())
                co_return;
        }
    } else {
        // The folder may hold notes made on another device: fetch them before deciding that
        // it needs a first document, or every device adds its own.
        auto syncing = library.syncFromCloud(folder);
        co_await syncing;
        if (!alive || m_state.isDisposed())
            co_return;
        // With creatingNew the sample pages are not added, so the folder may still be empty below
        // and id may stay unset.
        if (!creatingNew) {
            auto initialising = library.ensureInitialised(folder, &EditorDocument::seedPages);
            co_await initialising;
            if (!alive || m_state.isDisposed())
                co_return;
        }
        auto setting = library.setCurrent(folder, m_requestedId);
        co_await setting;
        if (!alive || m_state.isDisposed())
            co_return;
        auto listing = library.list(folder);
        listed = co_await listing;
        if (!alive || m_state.isDisposed())
            co_return;
        auto asking = library.currentId(folder);
        id = co_await asking;
        if (!alive || m_state.isDisposed())
            co_return;
        if (!id && !listed.isEmpty())
            id = listed.first().id;
        if (id) {
            auto loading = loadDocument(*id);
            loaded = co_await loading;
            if (!alive || m_state.isDisposed())
                co_return;
        }
    }

    m_documents = std::move(listed);
    m_openId = id;
    if (id)
        ensureTab(*id);
    // Pages that were never loaded stay read-only: saving them would overwrite the note.
    if (loaded && !loaded->pages.empty())
        adopt(std::move(*loaded));
    m_state.emitChanged();
}

// Gives the pages with their encoded texts, or none when nothing could be read or this object is
// gone. With given, the text and pages that openCurrent has already read are used and the file is
// not read again, unless the text failed to decode. The pages are moved out of given, so it is
// spent afterwards.
QCoro::Task<std::optional<EditorDocument::LoadedDocument>>
EditorDocument::loadDocument(QString id, OpenedDocument* given)
{
    // The pages' texts as read serve as the history's first snapshot and as what later saves
    // keep of unchanged pages, which spares an encode of every page; only this encoder's own
    // text is what it would write again.
    static constexpr QByteArrayView kOwnHead = R"({"version":5,"savedAt":)";
    const ObjectGuard alive(this);
    DocumentLibrary& library = m_state.library();
    OpenedDocument readHere;
    OpenedDocument* read = given ? given : &readHere;
    if (!given) {
        auto reading = library.loadEncoded(m_state.folderId(), id);
        read->text = co_await reading;
        if (!alive || !read->text)
            co_return std::nullopt;
        read->pages = PersistenceService::decode(*read->text, &read->pageTexts, m_kinds);
    }
    if (!read->text)
        co_return std::nullopt;
    if (read->pages) {
        // Pictures and files made on another device point at this device's copies; the
        // text read then no longer matches the pages.
        const bool moved = library.resolveAssets(*read->pages);
        // Left empty, pageTexts makes seedHistory encode the pages anew instead of taking texts
        // that do not match them.
        LoadedDocument loaded{std::move(*read->pages), {}};
        if (!moved && read->text->startsWith(kOwnHead))
            loaded.pageTexts = std::move(read->pageTexts);
        co_return loaded;
    }
    // A text that does not decode: the library's load keeps it aside and tries the backend.
    auto loading = library.load(m_state.folderId(), id);
    std::optional<DocumentPages> pages = co_await loading;
    if (!alive || !pages)
        co_return std::nullopt;
    co_return LoadedDocument{std::move(*pages), {}};
}

// Needs at least one page, as it takes the front one, and m_openId already set to the new
// document, as seedHistory finds the history by it; open and switchDocument both see to that
// first.
void EditorDocument::adopt(LoadedDocument loaded)
{
    m_state.replacePages(std::move(loaded.pages));
    const DocumentPages& pages = m_state.m_pages;
    m_state.m_pageIndex = 0;
    m_state.m_activeBlockId = pages.front().nodes.empty()
                                  ? std::nullopt
                                  : std::optional<QString>(pages.front().nodes.front().id);
    m_pageTexts.adopt(pages, loaded.pageTexts);
    m_loaded = true;
    m_dirty = false;
    seedHistory(std::move(loaded.pageTexts));
}

// A document visited before in this session keeps its history, so going back to its tab does not
// lose its undo steps.
void EditorDocument::seedHistory(HistoryManager::Snapshot snapshot)
{
    if (history().isSeeded())
        return;
    history().seed(snapshot.isEmpty() ? currentTexts() : std::move(snapshot));
}

QCoro::Task<> EditorDocument::relistDocuments()
{
    const ObjectGuard alive(this);
    auto listing = m_state.library().list(m_state.folderId());
    QList<DocumentMeta> listed = co_await listing;
    if (!alive || m_state.isDisposed())
        co_return;
    m_documents = std::move(listed);
    m_state.emitChanged();
}

void EditorDocument::onDocumentRemoved(const std::optional<QString>& folder, const QString& id)
{
    // This editor's own deletions are followed by deleteDocument().
    if (m_state.isDisposed() || folder != m_state.folderId() || m_selfDeleting.contains(id))
        return;
    // Taken before the tab goes, to open its neighbour: with tabs A, B, C, removing B (1) leaves
    // A, C and opens C, while removing C (2) is clamped to 1 and opens B. An open document without
    // a tab has -1, clamped to 0.
    const int position = int(m_tabs.indexOf(id));
    const bool open = m_openId == id;
    if (position >= 0)
        m_tabs.removeAt(position);
    m_histories.remove(id);
    if (open) {
        // Deleted elsewhere while open here: nothing may be written under the id again.
        cancelAutosave();
        m_dirty = false;
        m_loaded = false;
        // Cleared before switchDocument runs, so neither its save nor its flush has an id to write
        // the old pages under.
        m_openId.reset();
        if (!m_tabs.isEmpty())
            detach(
                switchDocument(m_tabs.at(std::clamp(position, 0, int(m_tabs.size()) - 1)), false),
                QStringLiteral("[Library] open next tab"));
        else
            m_galleryShown = true;
    }
    detach(relistDocuments(), QStringLiteral("[Library] list"));
    m_state.emitChanged();
}

void EditorDocument::onDocumentReplaced(const std::optional<QString>& folder, const QString& id)
{
    if (m_state.isDisposed() || folder != m_state.folderId() || m_openId != id)
        return;
    detach(reopenReplaced(id), QStringLiteral("[Library] reopen replaced document"));
}

// Unsaved edits are kept as a separate document under a conflicted copy name, since the stored
// text has been replaced and saving them under the old id would overwrite it. Then the document is
// loaded again.
QCoro::Task<> EditorDocument::reopenReplaced(QString id)
{
    const ObjectGuard alive(this);
    cancelAutosave();
    if (m_dirty && m_loaded) {
        // Cleared before the wait, so that a close in the meantime does not flush the old pages
        // over the replaced text.
        m_dirty = false;
        QString name;
        for (const DocumentMeta& meta : m_documents)
            if (meta.id == id)
                name = meta.name;
        try {
            auto keeping = m_state.library().createEncoded(
                m_state.folderId(), DocumentLibrary::conflictedCopyName(name), encodedDocument());
            co_await keeping;
        } catch (...) {
            logTagged(u"Library", QStringLiteral("could not keep the unsaved edits: ") +
                                      describeException(std::current_exception()));
        }
        if (!alive || m_state.isDisposed() || m_openId != id)
            co_return;
    }
    // Read afresh, with a history that starts from the text now stored.
    m_histories.remove(id);
    m_loaded = false;
    // switchDocument returns early when asked for the open document, so the id has to be cleared
    // for it to load again.
    m_openId.reset();
    auto switching = switchDocument(id, false);
    co_await switching;
}

void EditorDocument::onDocumentRenamed(const std::optional<QString>& folder, const QString& id,
                                       const QString& name)
{
    if (m_state.isDisposed() || folder != m_state.folderId())
        return;
    // An automatic name is put into the entry before the library is told, so a signal carrying
    // that name finds it equal and stops here, without another relist.
    bool found = false;
    for (DocumentMeta& meta : m_documents)
        if (meta.id == id && meta.name != name) {
            meta.name = name;
            found = true;
        }
    if (!found)
        return;
    m_state.emitChanged();
    // The entry as stored, with whether the name was given by hand: automatic naming here
    // must not think it may still rename the document.
    detach(relistDocuments(), QStringLiteral("[Library] list"));
}

QCoro::Task<> EditorDocument::syncThenRelist()
{
    const ObjectGuard alive(this);
    auto syncing = m_state.library().syncFromCloud(m_state.folderId());
    co_await syncing;
    if (!alive || m_state.isDisposed())
        co_return;
    auto listing = m_state.library().list(m_state.folderId());
    QList<DocumentMeta> listed = co_await listing;
    if (!alive || m_state.isDisposed())
        co_return;
    m_documents = std::move(listed);
    m_state.emitChanged();
}

void EditorDocument::close()
{
    cancelAutosave();
    if (m_autoNameTimer) {
        // The shown name was derived already; store it rather than drop it.
        m_state.clock().cancel(*m_autoNameTimer);
        m_autoNameTimer.reset();
        if (m_pendingName)
            detach(m_state.library().rename(m_state.folderId(), m_pendingName->first,
                                            m_pendingName->second, false),
                   QStringLiteral("[Library] rename on close"));
    }
    flushInBackground();
    // What an autosave left waiting for its turn goes now.
    if (m_openId)
        m_state.library().uploadWaiting(*m_openId);
}

void EditorDocument::flushInBackground()
{
    if (!m_dirty || !m_loaded || !m_openId)
        return;
    m_dirty = false;
    // The write itself outlives this object.
    detach(m_state.library().savePageTexts(m_state.folderId(), *m_openId, textsToSave(),
                                           DocumentLibrary::previewOf(m_state.m_pages)),
           QStringLiteral("[Library] save"));
}

QString EditorDocument::docTitle() const
{
    if (m_openId)
        for (const DocumentMeta& meta : m_documents)
            if (meta.id == *m_openId)
                return meta.name;
    const DocumentPageData* current = m_state.currentPage();
    return current ? current->title : QString();
}

QString EditorDocument::currentDocName() const
{
    if (m_openId)
        for (const DocumentMeta& meta : m_documents)
            if (meta.id == *m_openId)
                return meta.name;
    return QStringLiteral("Document");
}

// ============================================================================================
// Documents

void EditorDocument::setGalleryShown(bool shown)
{
    m_galleryShown = shown;
    m_state.emitChanged();
}

void EditorDocument::ensureTab(const QString& id)
{
    if (!m_tabs.contains(id))
        m_tabs.append(id);
}

// Needs m_openId set. Not a coroutine itself, so the texts are taken during the call, while the
// old pages are still in place, and m_dirty is cleared first: an edit made while the library
// writes sets it again and is not forgotten.
QCoro::Task<> EditorDocument::saveBeforeLeaving()
{
    m_dirty = false;
    return m_state.library().savePageTexts(m_state.folderId(), *m_openId, textsToSave(),
                                           DocumentLibrary::previewOf(m_state.m_pages));
}

QCoro::Task<> EditorDocument::createDocument(QString name)
{
    if (m_state.isDisposed())
        co_return;
    const ObjectGuard alive(this);
    cancelAutosave();
    if (m_openId && m_loaded) {
        auto saving = saveBeforeLeaving();
        co_await saving;
        if (!alive || m_state.isDisposed())
            co_return;
    }
    DocumentPages fresh = document_impl::emptyDocPages(m_state.blocks().nowMs());
    auto creating = m_state.library().create(m_state.folderId(), name, fresh);
    const DocumentMeta made = co_await creating;
    // These pages were made for storing; switchDocument loads its own from the library. They are
    // disposed before the check below, so that it happens even when the editor has gone.
    document_impl::disposeAll(fresh);
    if (!alive || m_state.isDisposed())
        co_return;
    auto listing = m_state.library().list(m_state.folderId());
    QList<DocumentMeta> listed = co_await listing;
    if (!alive || m_state.isDisposed())
        co_return;
    m_documents = std::move(listed);
    // Edits made while the document was being made are saved by the switch.
    auto switching = switchDocument(made.id, m_dirty);
    co_await switching;
}

QCoro::Task<> EditorDocument::switchDocument(QString id, bool saveCurrent)
{
    if (m_state.isDisposed())
        co_return;
    if (m_openId == id) {
        m_state.m_navigatorShown = false;
        m_state.emitChanged();
        co_return;
    }
    const ObjectGuard alive(this);
    cancelAutosave();
    if (saveCurrent && m_openId && m_loaded) {
        auto saving = saveBeforeLeaving();
        co_await saving;
        if (!alive || m_state.isDisposed())
            co_return;
    }
    // Loaded before the present document is let go, so that one that cannot be read leaves the
    // present one open. adopt needs a first page, so a load without pages counts as unreadable.
    auto loading = loadDocument(id);
    std::optional<LoadedDocument> loaded = co_await loading;
    if (!alive || m_state.isDisposed() || !loaded || loaded->pages.empty())
        co_return;
    auto setting = m_state.library().setCurrent(m_state.folderId(), id);
    co_await setting;
    if (!alive || m_state.isDisposed())
        co_return;

    // A document opened from elsewhere (the library page, the assistant) may be new to the
    // list: the tabs and the title need its entry.
    if (std::none_of(m_documents.begin(), m_documents.end(),
                     [&](const DocumentMeta& meta) { return meta.id == id; })) {
        auto listing = m_state.library().list(m_state.folderId());
        QList<DocumentMeta> listed = co_await listing;
        if (!alive || m_state.isDisposed())
            co_return;
        m_documents = std::move(listed);
    }

    // Edits that arrived while the other document was loading belong to the one we leave.
    cancelAutosave();
    // Has to come before m_openId changes, because the flush saves the pages shown under that id.
    flushInBackground();
    m_openId = id;
    ensureTab(id);
    m_state.m_navigatorShown = false;
    m_galleryShown = false;
    adopt(std::move(*loaded));
    m_state.emitChanged();
}

QCoro::Task<> EditorDocument::deleteDocument(QString id)
{
    if (m_state.isDisposed())
        co_return;
    const ObjectGuard alive(this);
    const bool wasOpen = m_openId == id;
    const bool wasLoaded = m_loaded;
    if (wasOpen) {
        // Nothing may be written under the id from here on.
        cancelAutosave();
        m_dirty = false;
        m_loaded = false;
    }
    std::optional<QString> newCurrent;
    // While the id is in this set, onDocumentRemoved ignores the library's signal; otherwise it
    // would pick a next document at the same time as the code below.
    m_selfDeleting.insert(id);
    try {
        auto removing = m_state.library().remove(m_state.folderId(), id);
        newCurrent = co_await removing;
    } catch (...) {
        // After a failed removal the document can be saved again, provided it is still the open
        // one, and the error goes on to the caller.
        if (alive) {
            m_selfDeleting.remove(id);
            if (wasOpen && m_openId == id)
                m_loaded = wasLoaded;
        }
        throw;
    }
    if (!alive || m_state.isDisposed())
        co_return;
    m_selfDeleting.remove(id);
    m_histories.remove(id);
    m_tabs.removeAll(id);
    // Another document may have been opened while the library was working; its id must stay.
    if (wasOpen && m_openId == id)
        m_openId.reset();
    auto listing = m_state.library().list(m_state.folderId());
    QList<DocumentMeta> listed = co_await listing;
    if (!alive || m_state.isDisposed())
        co_return;
    m_documents = std::move(listed);
    if (!wasOpen) {
        m_state.emitChanged();
        co_return;
    }
    if (newCurrent && *newCurrent != id) {
        auto switching = switchDocument(*newCurrent, false);
        co_await switching;
        if (!alive || m_state.isDisposed())
            co_return;
    }
    // Reached without an open document when there was no other one or it could not be loaded; a
    // new untitled one then takes its place.
    if (!m_openId) {
        auto creating = createDocument(document_impl::kUntitled);
        co_await creating;
        co_return;
    }
    m_state.emitChanged();
}

QCoro::Task<> EditorDocument::renameDocument(QString id, QString name)
{
    if (m_state.isDisposed())
        co_return;
    const ObjectGuard alive(this);
    QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        trimmed = document_impl::kUntitled;
    // The last argument marks the name as given by hand, true here and false in the automatic
    // renames; through the list read again below, autoDeriveDocumentName sees it and leaves the
    // name alone.
    auto renaming = m_state.library().rename(m_state.folderId(), id, trimmed, true);
    co_await renaming;
    if (!alive || m_state.isDisposed())
        co_return;
    auto listing = m_state.library().list(m_state.folderId());
    QList<DocumentMeta> listed = co_await listing;
    if (!alive || m_state.isDisposed())
        co_return;
    m_documents = std::move(listed);
    m_state.emitChanged();
}

QCoro::Task<> EditorDocument::closeTab(QString id)
{
    const int position = int(m_tabs.indexOf(id));
    if (position < 0 || m_state.isDisposed())
        co_return;
    m_tabs.removeAt(position);
    if (m_openId != id) {
        m_state.emitChanged();
        co_return;
    }
    if (!m_tabs.isEmpty()) {
        // The tab that moved into the gap is opened, or the new last one: closing B of A, B, C
        // opens C, closing C opens B.
        const QString next = m_tabs.at(std::min(position, int(m_tabs.size()) - 1));
        auto switching = switchDocument(next, true);
        co_await switching;
        co_return;
    }
    // With the last tab gone the gallery is shown; the document itself stays open, as m_openId and
    // its pages are not touched.
    m_galleryShown = true;
    m_state.emitChanged();
}

// Names the open document after the title of its first page, or else after its first line of text.
// textChanged tells that the text was edited; a titled document, or one with a name of its own, is
// then left as it is.
void EditorDocument::autoDeriveDocumentName(bool textChanged)
{
    const DocumentPages& pages = m_state.m_pages;
    if (!m_openId || pages.empty())
        return;
    auto entry = std::find_if(m_documents.begin(), m_documents.end(),
                              [&](const DocumentMeta& meta) { return meta.id == *m_openId; });
    if (entry == m_documents.end() || entry->nameManuallySet)
        return;
    const QString title = pages.front().title.trimmed();
    const bool titled = !title.isEmpty() && title != document_impl::kUntitled;
    // A document without a title of its first page and without a name of its own is named
    // after its first line of text, as its tile shows it. A name it was given ("Tutorial
    // practice", an assistant's note) is never taken away by typing.
    const bool unnamed =
        entry->name == document_impl::kUntitled || entry->name == m_nameFromText.value(*m_openId);
    if (textChanged && (titled || !unnamed))
        return;
    // Example: a title "Plan" that gave the name is cleared. The name did not come from text, so
    // derived stays Untitled; on the next edit of the text the document counts as unnamed and
    // takes its first line.
    QString derived = titled ? title : document_impl::kUntitled;
    if (!titled && unnamed) {
        const QString line = document_impl::firstTextLine(pages.front());
        if (!line.isEmpty())
            derived = line;
        // Remembered so that the next edit recognises the name as its own and may go on changing
        // it: "Mee" can grow into "Meeting".
        m_nameFromText.insert(*m_openId, derived);
    }
    if (derived == entry->name)
        return;
    // The listed name changes at once, while the stored one waits: a further name cancels the
    // timer, so a run of typing ends in one rename.
    entry->name = derived;
    if (m_autoNameTimer)
        m_state.clock().cancel(*m_autoNameTimer);
    // The id is kept with the name because another document may be open when the timer fires.
    m_pendingName = std::make_pair(*m_openId, derived);
    m_autoNameTimer = m_state.clock().schedule(kAutoNameDelay, this, [this] {
        m_autoNameTimer.reset();
        if (!m_pendingName)
            return;
        const auto [id, name] = *std::exchange(m_pendingName, std::nullopt);
        detach(m_state.library().rename(m_state.folderId(), id, name, false),
               QStringLiteral("[Library] rename"));
    });
}

// ============================================================================================
// Undo and saving

QString EditorDocument::historyKey() const
{
    return m_openId.value_or(QStringLiteral("_"));
}

HistoryManager& EditorDocument::history()
{
    return m_histories[historyKey()];
}

const HistoryManager* EditorDocument::historyOf(const QString& documentId) const
{
    const auto it = m_histories.constFind(documentId);
    // Looks without creating, unlike history(), which adds an entry for an unknown id; canUndo and
    // canRedo are const and rely on that.
    return it == m_histories.constEnd() ? nullptr : &*it;
}

bool EditorDocument::canUndo() const
{
    const HistoryManager* h = historyOf(historyKey());
    return h && h->canUndo();
}

bool EditorDocument::canRedo() const
{
    const HistoryManager* h = historyOf(historyKey());
    return h && h->canRedo();
}

void EditorDocument::recordHistory()
{
    if (m_restoring || !m_loaded)
        return;
    history().record(currentTexts());
}

HistoryManager::Snapshot EditorDocument::currentTexts()
{
    return m_pageTexts.texts(m_state.m_pages);
}

HistoryManager::Snapshot EditorDocument::recordedSnapshot()
{
    // The same texts serve the history and the file.
    HistoryManager::Snapshot texts = currentTexts();
    if (!m_restoring && m_loaded)
        history().record(texts);
    return texts;
}

HistoryManager::Snapshot EditorDocument::textsToSave()
{
    // The page shown is marked so that its text is encoded anew, even for a change that did not
    // pass through autoSave.
    if (const DocumentPageData* shown = m_state.currentPage())
        markPageChanged(*shown);
    return recordedSnapshot();
}

QByteArray EditorDocument::encodedDocument()
{
    return PersistenceService::assemble(textsToSave());
}

void EditorDocument::cancelAutosave()
{
    if (m_autosaveTimer) {
        m_state.clock().cancel(*m_autosaveTimer);
        m_autosaveTimer.reset();
    }
}

void EditorDocument::autoSave()
{
    if (m_state.isReadOnly())
        return;
    m_dirty = true;
    // Edits come from the page shown; it may be another one by the time the save runs.
    if (const DocumentPageData* shown = m_state.currentPage())
        markPageChanged(*shown);
    m_state.find().documentChanged();
    if (const std::optional<QString>& active = m_state.activeBlockId())
        emit m_state.blockThumbnailStale(*active);
    cancelAutosave();
    // Each edit cancels the earlier timer, so the save runs after a pause of kAutosaveDelay in the
    // typing.
    m_autosaveTimer = m_state.clock().schedule(kAutosaveDelay, this, [this] {
        m_autosaveTimer.reset();
        detach(saveNow(/*whileTyping=*/true), QStringLiteral("[Library] autosave"));
    });
}

QCoro::Task<> EditorDocument::saveNow(bool whileTyping)
{
    if (m_state.isReadOnly() || !m_openId)
        co_return;
    const ObjectGuard alive(this);
    cancelAutosave();
    HistoryManager::Snapshot texts = textsToSave();
    // Cleared once the texts are taken and before the wait, so edits during the write make the
    // document dirty again.
    m_dirty = false;
    // Saves can overlap: with two running, the first to finish lowers the count to 1 and the
    // saving state stays, and the second brings it to 0 and ends it.
    ++m_savesRunning;
    setSaving(true, whileTyping);
    auto saving = m_state.library().savePageTexts(m_state.folderId(), *m_openId, std::move(texts),
                                                  DocumentLibrary::previewOf(m_state.m_pages),
                                                  whileTyping ? DocumentLibrary::Upload::soon
                                                              : DocumentLibrary::Upload::now);
    co_await saving;
    if (!alive)
        co_return;
    if (--m_savesRunning == 0)
        setSaving(false, whileTyping);
}

void EditorDocument::setSaving(bool saving, bool quietly)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit saveStateChanged(saving);
    // An autosave shows only in the bars (with the undo it recorded): a rebuild of the page
    // would cost the typist a pause at every one.
    if (!quietly)
        m_state.emitChanged();
}

void EditorDocument::triggerUndo()
{
    if (m_state.isReadOnly())
        return;
    cancelAutosave();
    // Typing since the last record becomes a step of its own first; otherwise undo would skip past
    // it and redo could not bring it back.
    recordHistory();
    if (const std::optional<HistoryManager::Snapshot> snapshot = history().undo())
        restorePages(*snapshot);
}

void EditorDocument::triggerRedo()
{
    if (m_state.isReadOnly())
        return;
    cancelAutosave();
    if (const std::optional<HistoryManager::Snapshot> snapshot = history().redo())
        restorePages(*snapshot);
}

void EditorDocument::restoreSnapshot(const QByteArray& snapshot)
{
    if (m_state.isReadOnly())
        return;
    QList<QByteArray> texts;
    // Decoding checks the snapshot and splits it into page texts; the decoded pages are dropped,
    // as restorePages decodes those that differ. An unreadable snapshot changes nothing.
    if (PersistenceService::decode(snapshot, &texts, m_kinds))
        restorePages(texts);
}

void EditorDocument::restorePages(const HistoryManager::Snapshot& texts)
{
    if (m_state.isReadOnly() || texts.isEmpty())
        return;
    DocumentPages& pages = m_state.m_pages;
    // Pages whose text the step shares with what is shown stay as they are.
    const HistoryManager::Snapshot shown = currentTexts();
    // Texts that were not encoded again share their data, as QByteArray is implicitly shared, so
    // an equal address means an equal text without comparing bytes. The addresses stay valid as
    // long as shown lives.
    QHash<const char*, qsizetype> byText;
    byText.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        byText.insert(shown[i].constData(), i);
    std::vector<bool> taken(pages.size(), false);
    std::vector<qsizetype> from(std::size_t(texts.size()), -1);
    std::vector<std::optional<DocumentPageData>> decoded(std::size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        qsizetype same = byText.value(texts[i].constData(), -1);
        // Without a shared text the page at the same place is tried, and samePage decides whether
        // its contents match; taken keeps one page from being moved to two places.
        if (same < 0 && i < shown.size())
            same = i;
        if (same >= 0 && !taken[std::size_t(same)] &&
            HistoryManager::samePage(shown[same], texts[i])) {
            taken[std::size_t(same)] = true;
            from[std::size_t(i)] = same;
            continue;
        }
        // All decoding comes before the first move, so a page that cannot be decoded ends the
        // restore with the shown pages whole.
        decoded[std::size_t(i)] = PersistenceService::decodePage(texts[i], m_kinds);
        if (!decoded[std::size_t(i)])
            return;
    }
    DocumentPages next;
    // Example: with A, B shown, a step of A, B2 gives from = 0, -1: A is moved over as it is and
    // B2 comes from decoded.
    next.reserve(std::size_t(texts.size()));
    for (std::size_t i = 0; i < from.size(); ++i)
        next.push_back(from[i] >= 0 ? std::move(pages[std::size_t(from[i])])
                                    : std::move(*decoded[i]));

    m_restoring = true;
    // What was taken out is left empty; what was not may still have views.
    m_state.replacePages(std::move(next));
    m_pageTexts.adopt(pages, texts);
    int& pageIndex = m_state.m_pageIndex;
    // The step may have fewer pages: on index 2 of three, a step of two shows index 1.
    pageIndex = std::min(pageIndex, int(pages.size()) - 1);
    m_state.m_activeBlockId.reset();
    m_restoring = false;
    cancelAutosave();
    m_dirty = true;
    flushInBackground();
    // The caret goes where the change was undone, so that typing goes on there.
    std::optional<UndoCaret> caret;
    // A page the step kept as it was has nothing undone on it (its old place is emptied).
    const bool shownKept =
        pageIndex >= 0 && std::size_t(pageIndex) < from.size() && from[std::size_t(pageIndex)] >= 0;
    if (const DocumentPageData* shownPage = m_state.currentPage(); shownPage && !shownKept) {
        const DocumentPageData* was = nullptr;
        // Looks for the page as it was, by id, among the pages replacePages set aside; a page that
        // the step brought back has none, and was stays null.
        for (const DocumentPageData& old : m_state.m_retired.back())
            if (old.id == shownPage->id)
                was = &old;
        caret = caretAfterRestore(was, *shownPage);
    }
    if (caret)
        m_state.m_activeBlockId = caret->blockId;
    m_state.emitChanged();
    if (caret && caret->offset) {
        // Start and end are the same point, which makes the selection a caret.
        const TextSelection at{caret->blockId, caret->nodeId, *caret->offset, caret->nodeId,
                               *caret->offset};
        m_state.formatting().setSavedSelection(at);
        emit m_state.selectionRestoreRequested(at);
    } else if (caret) {
        emit m_state.focusRequested(caret->blockId);
    }
}

} // namespace tavora::notes
