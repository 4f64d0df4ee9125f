#include "notes_editor_state.h"
#include "undo_caret.h"

#include <QDebug>
#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "editor_commands.h"
#include "editor_edits.h"
#include "notes_editor_look.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/model/persistence_service.h"

namespace tavora::notes {
namespace {

const QString kUntitled = QStringLiteral("Untitled");
// The longest name a document takes from its text, in characters as a reader counts them.
constexpr qsizetype kMaxDerivedName = 80;

// The first line of text on a page, which is what the document's tile shows; empty without.
QString firstTextLine(const DocumentPageData& page)
{
    for (const BlockNode& node : page.nodes) {
        const TextContent* text = TextContent::of(node);
        if (!text || text->linkPageId)
            continue;
        const QString line = text->plainText().section(u'\n', 0, 0).trimmed();
        if (!line.isEmpty())
            return graphemeLeft(oneLine(line), kMaxDerivedName).trimmed();
    }
    return QString();
}
const QString kHandlesSetting = QStringLiteral("showBlockHandles");
constexpr Argb kRed = kNewPlotRed;
// Removed blocks stay alive this long (in removals) so that no view outlives its content.
constexpr std::size_t kRetiredBlocksKept = 64;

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

// ============================================================================================
// Lifecycle

NotesEditorState::NotesEditorState(DocumentLibrary& library, AppSettings& settings, Clock& clock,
                                   std::optional<QString> folderId,
                                   std::optional<QString> documentId, QObject* parent)
    : QObject(parent), m_library(library), m_settings(settings), m_clock(clock),
      m_folder(std::move(folderId)), m_requestedId(std::move(documentId))
{
    m_library.setFolderContext(m_folder);
    connect(&m_library, &DocumentLibrary::documentRemoved, this,
            &NotesEditorState::onDocumentRemoved);
    connect(&m_library, &DocumentLibrary::documentRenamed, this,
            &NotesEditorState::onDocumentRenamed);
    connect(&m_library, &DocumentLibrary::documentReplaced, this,
            &NotesEditorState::onDocumentReplaced);
    m_pages = seedPages();
    if (!m_pages.empty() && !m_pages.front().nodes.empty())
        m_activeBlockId = m_pages.front().nodes.front().id;
}

NotesEditorState::~NotesEditorState()
{
    dispose();
}

DocumentPages NotesEditorState::seedPages()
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

QCoro::Task<> NotesEditorState::start(bool creatingNew)
{
    const ObjectGuard alive(this);
    if (const std::optional<bool> stored = m_settings.getBool(kHandlesSetting)) {
        m_showBlockHandles = *stored;
        emitChanged();
    }
    auto peeking = m_library.list(m_folder);
    const bool emptyHere = (co_await peeking).isEmpty();
    if (!alive || m_disposed)
        co_return;
    if (emptyHere) {
        // The folder may hold notes made on another device: fetch them before deciding that
        // it needs a first document, or every device adds its own.
        auto syncing = m_library.syncFromCloud(m_folder);
        co_await syncing;
        if (!alive || m_disposed)
            co_return;
    } else {
        detach(syncThenRelist(), QStringLiteral("[Library] sync from cloud"));
    }
    if (!creatingNew) {
        auto initialising = m_library.ensureInitialised(m_folder, &NotesEditorState::seedPages);
        co_await initialising;
        if (!alive || m_disposed)
            co_return;
    }

    auto setting = m_library.setCurrent(m_folder, m_requestedId);
    co_await setting;
    if (!alive || m_disposed)
        co_return;
    auto listing = m_library.list(m_folder);
    QList<DocumentMeta> listed = co_await listing;
    if (!alive || m_disposed)
        co_return;
    auto asking = m_library.currentId(m_folder);
    std::optional<QString> id = co_await asking;
    if (!alive || m_disposed)
        co_return;
    if (!id && !listed.isEmpty())
        id = listed.first().id;
    std::optional<LoadedDocument> loaded;
    if (id) {
        auto loading = loadDocument(*id);
        loaded = co_await loading;
        if (!alive || m_disposed)
            co_return;
    }

    m_documents = std::move(listed);
    m_openId = id;
    if (id)
        ensureTab(*id);
    // Pages that were never loaded stay read-only: saving them would overwrite the note.
    if (loaded && !loaded->pages.empty()) {
        replacePages(std::move(loaded->pages));
        m_pageIndex = 0;
        m_activeBlockId = m_pages.front().nodes.empty()
                              ? std::nullopt
                              : std::optional<QString>(m_pages.front().nodes.front().id);
        m_pageTexts.adopt(m_pages, loaded->pageTexts);
        m_loaded = true;
        m_dirty = false;
        seedHistory(std::move(loaded->pageTexts));
    }
    emitChanged();
}

QCoro::Task<std::optional<NotesEditorState::LoadedDocument>>
NotesEditorState::loadDocument(QString id)
{
    // The pages' texts as read serve as the history's first snapshot and as what later saves
    // keep of unchanged pages, which spares an encode of every page; only this encoder's own
    // text is what it would write again.
    static constexpr QByteArrayView kOwnHead = R"({"version":5,"savedAt":)";
    const ObjectGuard alive(this);
    auto reading = m_library.loadEncoded(m_folder, id);
    std::optional<QByteArray> text = co_await reading;
    if (!alive || !text)
        co_return std::nullopt;
    QList<QByteArray> pageTexts;
    if (std::optional<DocumentPages> pages = PersistenceService::decode(*text, &pageTexts)) {
        // Pictures and files made on another device point at this device's copies; the
        // text read then no longer matches the pages.
        const bool moved = m_library.resolveAssets(*pages);
        LoadedDocument loaded{std::move(*pages), {}};
        if (!moved && text->startsWith(kOwnHead))
            loaded.pageTexts = std::move(pageTexts);
        co_return loaded;
    }
    // A text that does not decode: the library's load keeps it aside and tries the backend.
    auto loading = m_library.load(m_folder, id);
    std::optional<DocumentPages> pages = co_await loading;
    if (!alive || !pages)
        co_return std::nullopt;
    co_return LoadedDocument{std::move(*pages), {}};
}

void NotesEditorState::seedHistory(HistoryManager::Snapshot snapshot)
{
    if (history().isSeeded())
        return;
    history().seed(snapshot.isEmpty() ? currentTexts() : std::move(snapshot));
}

QCoro::Task<> NotesEditorState::relistDocuments()
{
    const ObjectGuard alive(this);
    auto listing = m_library.list(m_folder);
    QList<DocumentMeta> listed = co_await listing;
    if (!alive || m_disposed)
        co_return;
    m_documents = std::move(listed);
    emitChanged();
}

void NotesEditorState::onDocumentRemoved(const std::optional<QString>& folder, const QString& id)
{
    // This editor's own deletions are followed by deleteDocument().
    if (m_disposed || folder != m_folder || m_selfDeleting.contains(id))
        return;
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
        m_openId.reset();
        if (!m_tabs.isEmpty())
            detach(
                switchDocument(m_tabs.at(std::clamp(position, 0, int(m_tabs.size()) - 1)), false),
                QStringLiteral("[Library] open next tab"));
        else
            m_galleryShown = true;
    }
    detach(relistDocuments(), QStringLiteral("[Library] list"));
    emitChanged();
}

void NotesEditorState::onDocumentReplaced(const std::optional<QString>& folder, const QString& id)
{
    if (m_disposed || folder != m_folder || m_openId != id)
        return;
    detach(reopenReplaced(id), QStringLiteral("[Library] reopen replaced document"));
}

QCoro::Task<> NotesEditorState::reopenReplaced(QString id)
{
    const ObjectGuard alive(this);
    cancelAutosave();
    if (m_dirty && m_loaded) {
        m_dirty = false;
        QString name;
        for (const DocumentMeta& meta : m_documents)
            if (meta.id == id)
                name = meta.name;
        try {
            auto keeping = m_library.createEncoded(
                m_folder, DocumentLibrary::conflictedCopyName(name), encodedDocument());
            co_await keeping;
        } catch (...) {
            logTagged(u"Library", QStringLiteral("could not keep the unsaved edits: ") +
                                      describeException(std::current_exception()));
        }
        if (!alive || m_disposed || m_openId != id)
            co_return;
    }
    // Read afresh, with a history that starts from the text now stored.
    m_histories.remove(id);
    m_loaded = false;
    m_openId.reset();
    auto switching = switchDocument(id, false);
    co_await switching;
}

void NotesEditorState::onDocumentRenamed(const std::optional<QString>& folder, const QString& id,
                                         const QString& name)
{
    if (m_disposed || folder != m_folder)
        return;
    bool found = false;
    for (DocumentMeta& meta : m_documents)
        if (meta.id == id && meta.name != name) {
            meta.name = name;
            found = true;
        }
    if (!found)
        return;
    emitChanged();
    // The entry as stored, with whether the name was given by hand: automatic naming here
    // must not think it may still rename the document.
    detach(relistDocuments(), QStringLiteral("[Library] list"));
}

QCoro::Task<> NotesEditorState::syncThenRelist()
{
    const ObjectGuard alive(this);
    auto syncing = m_library.syncFromCloud(m_folder);
    co_await syncing;
    if (!alive || m_disposed)
        co_return;
    auto listing = m_library.list(m_folder);
    QList<DocumentMeta> listed = co_await listing;
    if (!alive || m_disposed)
        co_return;
    m_documents = std::move(listed);
    emitChanged();
}

void NotesEditorState::dispose()
{
    if (m_disposed)
        return;
    // A recording running at close is kept as a block, not lost.
    if (m_mediaPart.isRecording())
        m_mediaPart.toggleAudioRecording();
    cancelAutosave();
    m_findPart.cancelRefresh();
    if (m_autoNameTimer) {
        // The shown name was derived already; store it rather than drop it.
        m_clock.cancel(*m_autoNameTimer);
        m_autoNameTimer.reset();
        if (m_pendingName)
            detach(m_library.rename(m_folder, m_pendingName->first, m_pendingName->second, false),
                   QStringLiteral("[Library] rename on close"));
    }
    flushInBackground();
    // What an autosave left waiting for its turn goes now.
    if (m_openId)
        m_library.uploadWaiting(*m_openId);
    m_disposed = true;
    disposeAll(m_pages);
    for (DocumentPages& pages : m_retired)
        disposeAll(pages);
    m_retired.clear();
    m_retiredBlocks.clear();
}

void NotesEditorState::flushInBackground()
{
    if (!m_dirty || !m_loaded || !m_openId)
        return;
    m_dirty = false;
    // The write itself outlives this object.
    detach(m_library.savePageTexts(m_folder, *m_openId, textsToSave(),
                                   DocumentLibrary::previewOf(m_pages)),
           QStringLiteral("[Library] save"));
}

bool NotesEditorState::editable() const
{
    return m_loaded && !m_disposed;
}

void NotesEditorState::replacePages(DocumentPages pages)
{
    // The previous replacement's pages have no views left by now.
    for (DocumentPages& old : m_retired)
        disposeAll(old);
    m_retired.clear();
    m_retiredBlocks.clear();
    m_retired.push_back(std::move(m_pages));
    m_pages = std::move(pages);
    m_pageTexts.clear();
    ++m_generation;
    m_findPart.documentChanged();
}

void NotesEditorState::retire(BlockNode block)
{
    if (m_retiredBlocks.size() >= kRetiredBlocksKept)
        m_retiredBlocks.erase(m_retiredBlocks.begin(),
                              m_retiredBlocks.begin() + kRetiredBlocksKept / 2);
    m_retiredBlocks.push_back(std::move(block));
}

// ============================================================================================
// Lookups

const DocumentPageData* NotesEditorState::currentPage() const
{
    if (m_pageIndex < 0 || m_pageIndex >= int(m_pages.size()))
        return nullptr;
    return &m_pages[std::size_t(m_pageIndex)];
}

DocumentPageData* NotesEditorState::pageForEditing()
{
    DocumentPageData* shown = page();
    if (shown)
        markPageChanged(*shown);
    return shown;
}

DocumentPageData* NotesEditorState::page()
{
    if (m_pageIndex < 0 || m_pageIndex >= int(m_pages.size()))
        return nullptr;
    return &m_pages[std::size_t(m_pageIndex)];
}

int NotesEditorState::indexOnPage(const QString& blockId) const
{
    const DocumentPageData* current = currentPage();
    if (!current)
        return -1;
    for (std::size_t i = 0; i < current->nodes.size(); ++i)
        if (current->nodes[i].id == blockId)
            return int(i);
    return -1;
}

const BlockNode* NotesEditorState::activeBlock() const
{
    if (!m_activeBlockId)
        return nullptr;
    const int index = indexOnPage(*m_activeBlockId);
    return index < 0 ? nullptr : &currentPage()->nodes[std::size_t(index)];
}

BlockNode* NotesEditorState::findBlockById(const QString& blockId)
{
    const int index = indexOnPage(blockId);
    return index < 0 ? nullptr : &page()->nodes[std::size_t(index)];
}

bool NotesEditorState::idTaken(const QString& id) const
{
    for (const DocumentPageData& p : m_pages) {
        if (p.id == id)
            return true;
        for (const BlockNode& node : p.nodes)
            if (node.id == id || (node.content && node.content->id() == id))
                return true;
    }
    return false;
}

qint64 NotesEditorState::freeStamp(qint64 t, const QStringList& shapes) const
{
    // Two insertions within one clock tick (or a stamp taken by a copied block) would repeat
    // an id; the next free stamp keeps the shape.
    for (;;) {
        const bool taken = std::any_of(shapes.begin(), shapes.end(),
                                       [&](const QString& shape) { return idTaken(shape.arg(t)); });
        if (!taken)
            return t;
        ++t;
    }
}

qint64 NotesEditorState::nowMs() const
{
    return m_clock.now().millisecondsSinceEpoch();
}

qint64 NotesEditorState::nowUs() const
{
    return m_clock.now().microsecondsSinceEpoch();
}

QString NotesEditorState::docTitle() const
{
    if (m_openId)
        for (const DocumentMeta& meta : m_documents)
            if (meta.id == *m_openId)
                return meta.name;
    const DocumentPageData* current = currentPage();
    return current ? current->title : QString();
}

QString NotesEditorState::currentDocName() const
{
    if (m_openId)
        for (const DocumentMeta& meta : m_documents)
            if (meta.id == *m_openId)
                return meta.name;
    return QStringLiteral("Document");
}

// ============================================================================================
// Documents

void NotesEditorState::ensureTab(const QString& id)
{
    if (!m_tabs.contains(id))
        m_tabs.append(id);
}

void NotesEditorState::setGalleryShown(bool shown)
{
    m_galleryShown = shown;
    emitChanged();
}

void NotesEditorState::setNavigatorShown(bool shown)
{
    m_navigatorShown = shown;
    emitChanged();
}

QCoro::Task<> NotesEditorState::createDocument(QString name)
{
    if (m_disposed)
        co_return;
    const ObjectGuard alive(this);
    cancelAutosave();
    if (m_openId && m_loaded) {
        m_dirty = false;
        auto saving = m_library.savePageTexts(m_folder, *m_openId, textsToSave(),
                                              DocumentLibrary::previewOf(m_pages));
        co_await saving;
        if (!alive || m_disposed)
            co_return;
    }
    DocumentPages fresh = emptyDocPages(nowMs());
    auto creating = m_library.create(m_folder, name, fresh);
    const DocumentMeta made = co_await creating;
    disposeAll(fresh);
    if (!alive || m_disposed)
        co_return;
    auto listing = m_library.list(m_folder);
    QList<DocumentMeta> listed = co_await listing;
    if (!alive || m_disposed)
        co_return;
    m_documents = std::move(listed);
    // Edits made while the document was being made are saved by the switch.
    auto switching = switchDocument(made.id, m_dirty);
    co_await switching;
}

QCoro::Task<> NotesEditorState::switchDocument(QString id, bool saveCurrent)
{
    if (m_disposed)
        co_return;
    if (m_openId == id) {
        m_navigatorShown = false;
        emitChanged();
        co_return;
    }
    const ObjectGuard alive(this);
    cancelAutosave();
    if (saveCurrent && m_openId && m_loaded) {
        m_dirty = false;
        auto saving = m_library.savePageTexts(m_folder, *m_openId, textsToSave(),
                                              DocumentLibrary::previewOf(m_pages));
        co_await saving;
        if (!alive || m_disposed)
            co_return;
    }
    auto loading = loadDocument(id);
    std::optional<LoadedDocument> loaded = co_await loading;
    if (!alive || m_disposed || !loaded || loaded->pages.empty())
        co_return;
    auto setting = m_library.setCurrent(m_folder, id);
    co_await setting;
    if (!alive || m_disposed)
        co_return;

    // A document opened from elsewhere (the library page, the assistant) may be new to the
    // list: the tabs and the title need its entry.
    if (std::none_of(m_documents.begin(), m_documents.end(),
                     [&](const DocumentMeta& meta) { return meta.id == id; })) {
        auto listing = m_library.list(m_folder);
        QList<DocumentMeta> listed = co_await listing;
        if (!alive || m_disposed)
            co_return;
        m_documents = std::move(listed);
    }

    // Edits that arrived while the other document was loading belong to the one we leave.
    cancelAutosave();
    flushInBackground();
    m_openId = id;
    ensureTab(id);
    replacePages(std::move(loaded->pages));
    m_pageIndex = 0;
    m_activeBlockId = m_pages.front().nodes.empty()
                          ? std::nullopt
                          : std::optional<QString>(m_pages.front().nodes.front().id);
    m_navigatorShown = false;
    m_galleryShown = false;
    m_pageTexts.adopt(m_pages, loaded->pageTexts);
    m_loaded = true;
    m_dirty = false;
    seedHistory(std::move(loaded->pageTexts));
    emitChanged();
}

QCoro::Task<> NotesEditorState::deleteDocument(QString id)
{
    if (m_disposed)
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
    m_selfDeleting.insert(id);
    try {
        auto removing = m_library.remove(m_folder, id);
        newCurrent = co_await removing;
    } catch (...) {
        if (alive) {
            m_selfDeleting.remove(id);
            if (wasOpen && m_openId == id)
                m_loaded = wasLoaded;
        }
        throw;
    }
    if (!alive || m_disposed)
        co_return;
    m_selfDeleting.remove(id);
    m_histories.remove(id);
    m_tabs.removeAll(id);
    if (wasOpen && m_openId == id)
        m_openId.reset();
    auto listing = m_library.list(m_folder);
    QList<DocumentMeta> listed = co_await listing;
    if (!alive || m_disposed)
        co_return;
    m_documents = std::move(listed);
    if (!wasOpen) {
        emitChanged();
        co_return;
    }
    if (newCurrent && *newCurrent != id) {
        auto switching = switchDocument(*newCurrent, false);
        co_await switching;
        if (!alive || m_disposed)
            co_return;
    }
    if (!m_openId) {
        auto creating = createDocument(kUntitled);
        co_await creating;
        co_return;
    }
    emitChanged();
}

QCoro::Task<> NotesEditorState::renameDocument(QString id, QString name)
{
    if (m_disposed)
        co_return;
    const ObjectGuard alive(this);
    QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        trimmed = kUntitled;
    auto renaming = m_library.rename(m_folder, id, trimmed, true);
    co_await renaming;
    if (!alive || m_disposed)
        co_return;
    auto listing = m_library.list(m_folder);
    QList<DocumentMeta> listed = co_await listing;
    if (!alive || m_disposed)
        co_return;
    m_documents = std::move(listed);
    emitChanged();
}

QCoro::Task<> NotesEditorState::closeTab(QString id)
{
    const int position = int(m_tabs.indexOf(id));
    if (position < 0 || m_disposed)
        co_return;
    m_tabs.removeAt(position);
    if (m_openId != id) {
        emitChanged();
        co_return;
    }
    if (!m_tabs.isEmpty()) {
        const QString next = m_tabs.at(std::min(position, int(m_tabs.size()) - 1));
        auto switching = switchDocument(next, true);
        co_await switching;
        co_return;
    }
    m_galleryShown = true;
    emitChanged();
}

void NotesEditorState::onTitleChanged(const QString& text)
{
    DocumentPageData* current = page();
    if (!editable() || !current)
        return;
    const QString trimmed = text.trimmed();
    if (trimmed == current->title)
        return;
    current->title = trimmed.isEmpty() ? kUntitled : trimmed;
    syncLinksForPage(*current);
    if (m_pageIndex == 0)
        autoDeriveDocumentName();
    emitPageChanged();
    autoSave();
}

void NotesEditorState::syncLinksForPage(const DocumentPageData& linked)
{
    for (DocumentPageData& p : m_pages)
        for (BlockNode& node : p.nodes)
            if (TextContent* text = TextContent::of(node); text && text->linkPageId == linked.id) {
                text->setText(linked.title);
                edits::modelEdited(*text);
                markPageChanged(p);
            }
}

void NotesEditorState::autoDeriveDocumentName(bool textChanged)
{
    if (!m_openId || m_pages.empty())
        return;
    auto entry = std::find_if(m_documents.begin(), m_documents.end(),
                              [&](const DocumentMeta& meta) { return meta.id == *m_openId; });
    if (entry == m_documents.end() || entry->nameManuallySet)
        return;
    const QString title = m_pages.front().title.trimmed();
    const bool titled = !title.isEmpty() && title != kUntitled;
    // A document without a title of its first page and without a name of its own is named
    // after its first line of text, as its tile shows it. A name it was given ("Tutorial
    // practice", an assistant's note) is never taken away by typing.
    const bool unnamed = entry->name == kUntitled || entry->name == m_nameFromText.value(*m_openId);
    if (textChanged && (titled || !unnamed))
        return;
    QString derived = titled ? title : kUntitled;
    if (!titled && unnamed) {
        const QString line = firstTextLine(m_pages.front());
        if (!line.isEmpty())
            derived = line;
        m_nameFromText.insert(*m_openId, derived);
    }
    if (derived == entry->name)
        return;
    entry->name = derived;
    if (m_autoNameTimer)
        m_clock.cancel(*m_autoNameTimer);
    m_pendingName = std::make_pair(*m_openId, derived);
    m_autoNameTimer = m_clock.schedule(kAutoNameDelay, this, [this] {
        m_autoNameTimer.reset();
        if (!m_pendingName)
            return;
        const auto [id, name] = *std::exchange(m_pendingName, std::nullopt);
        detach(m_library.rename(m_folder, id, name, false), QStringLiteral("[Library] rename"));
    });
}

// ============================================================================================
// Undo and saving

QString NotesEditorState::historyKey() const
{
    return m_openId.value_or(QStringLiteral("_"));
}

HistoryManager& NotesEditorState::history()
{
    return m_histories[historyKey()];
}

const HistoryManager* NotesEditorState::historyOf(const QString& documentId) const
{
    const auto it = m_histories.constFind(documentId);
    return it == m_histories.constEnd() ? nullptr : &*it;
}

bool NotesEditorState::canUndo() const
{
    const HistoryManager* h = historyOf(historyKey());
    return h && h->canUndo();
}

bool NotesEditorState::canRedo() const
{
    const HistoryManager* h = historyOf(historyKey());
    return h && h->canRedo();
}

void NotesEditorState::recordHistory()
{
    if (m_restoring || !m_loaded)
        return;
    history().record(currentTexts());
}

HistoryManager::Snapshot NotesEditorState::recordedSnapshot()
{
    // The same texts serve the history and the file.
    HistoryManager::Snapshot texts = currentTexts();
    if (!m_restoring && m_loaded)
        history().record(texts);
    return texts;
}

HistoryManager::Snapshot NotesEditorState::textsToSave()
{
    if (const DocumentPageData* shown = currentPage())
        markPageChanged(*shown);
    return recordedSnapshot();
}

QByteArray NotesEditorState::encodedDocument()
{
    return PersistenceService::assemble(textsToSave());
}

void NotesEditorState::emitChanged()
{
    if (const DocumentPageData* shown = currentPage())
        markPageChanged(*shown);
    emit changed();
}

void NotesEditorState::emitPageChanged()
{
    const DocumentPageData* shown = currentPage();
    if (!shown)
        return;
    markPageChanged(*shown);
    emit pageChanged(shown->id);
}

void NotesEditorState::emitEditedActive(const QString& blockId)
{
    // Another active block moves the canvas's highlight: the page repaints.
    if (std::exchange(m_activeBlockId, blockId) != blockId)
        emitPageChanged();
    else
        emitBlocksChanged({blockId});
}

void NotesEditorState::emitBlocksChanged(const QStringList& blockIds)
{
    const DocumentPageData* shown = currentPage();
    if (!shown)
        return;
    markPageChanged(*shown);
    emit blocksChanged(shown->id, blockIds);
}

void NotesEditorState::cancelAutosave()
{
    if (m_autosaveTimer) {
        m_clock.cancel(*m_autosaveTimer);
        m_autosaveTimer.reset();
    }
}

void NotesEditorState::autoSave()
{
    if (!editable())
        return;
    m_dirty = true;
    // Edits come from the page shown; it may be another one by the time the save runs.
    if (const DocumentPageData* shown = currentPage())
        markPageChanged(*shown);
    m_findPart.documentChanged();
    if (m_activeBlockId)
        emit blockThumbnailStale(*m_activeBlockId);
    cancelAutosave();
    m_autosaveTimer = m_clock.schedule(kAutosaveDelay, this, [this] {
        m_autosaveTimer.reset();
        detach(saveNow(/*whileTyping=*/true), QStringLiteral("[Library] autosave"));
    });
}

QCoro::Task<> NotesEditorState::saveNow(bool whileTyping)
{
    if (!editable() || !m_openId)
        co_return;
    const ObjectGuard alive(this);
    cancelAutosave();
    HistoryManager::Snapshot texts = textsToSave();
    m_dirty = false;
    ++m_savesRunning;
    setSaving(true, whileTyping);
    auto saving = m_library.savePageTexts(
        m_folder, *m_openId, std::move(texts), DocumentLibrary::previewOf(m_pages),
        whileTyping ? DocumentLibrary::Upload::soon : DocumentLibrary::Upload::now);
    co_await saving;
    if (!alive)
        co_return;
    if (--m_savesRunning == 0)
        setSaving(false, whileTyping);
}

void NotesEditorState::setSaving(bool saving, bool quietly)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit saveStateChanged(saving);
    // An autosave shows only in the bars (with the undo it recorded): a rebuild of the page
    // would cost the typist a pause at every one.
    if (!quietly)
        emitChanged();
}

void NotesEditorState::triggerUndo()
{
    if (!editable())
        return;
    cancelAutosave();
    recordHistory();
    if (const std::optional<HistoryManager::Snapshot> snapshot = history().undo())
        restorePages(*snapshot);
}

void NotesEditorState::triggerRedo()
{
    if (!editable())
        return;
    cancelAutosave();
    if (const std::optional<HistoryManager::Snapshot> snapshot = history().redo())
        restorePages(*snapshot);
}

void NotesEditorState::restoreSnapshot(const QByteArray& snapshot)
{
    if (!editable())
        return;
    QList<QByteArray> texts;
    if (PersistenceService::decode(snapshot, &texts))
        restorePages(texts);
}

void NotesEditorState::restorePages(const HistoryManager::Snapshot& texts)
{
    if (!editable() || texts.isEmpty())
        return;
    // Pages whose text the step shares with what is shown stay as they are.
    const HistoryManager::Snapshot shown = currentTexts();
    QHash<const char*, qsizetype> byText;
    byText.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        byText.insert(shown[i].constData(), i);
    std::vector<bool> taken(m_pages.size(), false);
    std::vector<qsizetype> from(std::size_t(texts.size()), -1);
    std::vector<std::optional<DocumentPageData>> decoded(std::size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        qsizetype same = byText.value(texts[i].constData(), -1);
        if (same < 0 && i < shown.size())
            same = i;
        if (same >= 0 && !taken[std::size_t(same)] &&
            HistoryManager::samePage(shown[same], texts[i])) {
            taken[std::size_t(same)] = true;
            from[std::size_t(i)] = same;
            continue;
        }
        decoded[std::size_t(i)] = PersistenceService::decodePage(texts[i]);
        if (!decoded[std::size_t(i)])
            return;
    }
    DocumentPages next;
    next.reserve(std::size_t(texts.size()));
    for (std::size_t i = 0; i < from.size(); ++i)
        next.push_back(from[i] >= 0 ? std::move(m_pages[std::size_t(from[i])])
                                    : std::move(*decoded[i]));

    m_restoring = true;
    for (DocumentPages& old : m_retired)
        disposeAll(old);
    m_retired.clear();
    m_retiredBlocks.clear();
    // What was taken out is left empty; what was not may still have views.
    m_retired.push_back(std::move(m_pages));
    m_pages = std::move(next);
    m_pageTexts.adopt(m_pages, texts);
    ++m_generation;
    m_findPart.documentChanged();
    m_pageIndex = std::min(m_pageIndex, int(m_pages.size()) - 1);
    m_activeBlockId.reset();
    m_restoring = false;
    cancelAutosave();
    m_dirty = true;
    flushInBackground();
    // The caret goes where the change was undone, so that typing goes on there.
    std::optional<UndoCaret> caret;
    // A page the step kept as it was has nothing undone on it (its old place is emptied).
    const bool shownKept = m_pageIndex >= 0 && std::size_t(m_pageIndex) < from.size() &&
                           from[std::size_t(m_pageIndex)] >= 0;
    if (const DocumentPageData* shown = currentPage(); shown && !shownKept) {
        const DocumentPageData* was = nullptr;
        for (const DocumentPageData& old : m_retired.back())
            if (old.id == shown->id)
                was = &old;
        caret = caretAfterRestore(was, *shown);
    }
    if (caret)
        m_activeBlockId = caret->blockId;
    emitChanged();
    if (caret && caret->offset) {
        const TextSelection at{caret->blockId, caret->nodeId, *caret->offset, caret->nodeId,
                               *caret->offset};
        m_savedSelection = at;
        emit selectionRestoreRequested(at);
    } else if (caret) {
        emit focusRequested(caret->blockId);
    }
}

// ============================================================================================
// Insertion

int NotesEditorState::ruleAIndex() const
{
    const DocumentPageData* current = currentPage();
    if (!current)
        return -1;
    if (m_activeBlockId) {
        const int active = indexOnPage(*m_activeBlockId);
        if (active >= 0)
            return active + 1;
    }
    return int(current->nodes.size());
}

void NotesEditorState::insertBlocks(int at, std::vector<BlockNode> blocks, const QString& activeId,
                                    std::optional<QString> focusId)
{
    DocumentPageData* current = page();
    if (!current)
        return;
    at = std::clamp(at, 0, int(current->nodes.size()));
    current->nodes.insert(current->nodes.begin() + at, std::make_move_iterator(blocks.begin()),
                          std::make_move_iterator(blocks.end()));
    m_activeBlockId = activeId;
    emitPageChanged();
    if (focusId)
        emit focusRequested(*focusId);
    autoSave();
}

void NotesEditorState::insertMade(int at, const QString& kind, const ContentMaker& make, bool focus)
{
    const DocumentPageData* current = currentPage();
    if (!editable() || !current || at < 0)
        return;
    const QString pageId = current->id;
    const qint64 t = freeStamp(nowMs(), {pageId + u'-' + kind + QStringLiteral("-%1"),
                                         pageId + u'-' + kind + QStringLiteral("-data-%1")});
    const QString id = pageId + u'-' + kind + u'-' + QString::number(t);
    const QString contentId = pageId + u'-' + kind + QStringLiteral("-data-") + QString::number(t);
    std::vector<BlockNode> blocks;
    blocks.push_back(make(id, contentId));
    insertBlocks(at, std::move(blocks), id, focus ? std::optional<QString>(id) : std::nullopt);
}

void NotesEditorState::insertListItemAfter(const QString& blockId)
{
    const int index = indexOnPage(blockId);
    if (!editable() || index < 0)
        return;
    const BlockNode& item = page()->nodes[std::size_t(index)];
    const TextContent* text = TextContent::of(item);
    if (!text || !edits::isList(*text))
        return;
    const QString pageId = page()->id;
    const qint64 t = freeStamp(
        nowUs(), {pageId + QStringLiteral("-list-%1"), pageId + QStringLiteral("-list-data-%1")});
    const QString id = pageId + QStringLiteral("-list-") + QString::number(t);
    auto content = edits::textContent(pageId + QStringLiteral("-list-data-") + QString::number(t));
    content->blockType = text->blockType;
    content->fontSize = text->fontSize;
    content->lineHeight = text->lineHeight;
    std::vector<BlockNode> blocks;
    blocks.emplace_back(id, std::move(content), BlockType::text);
    insertBlocks(index + 1, std::move(blocks), id, id);
}

void NotesEditorState::insertReminder(const QString& afterBlockId)
{
    const int index = indexOnPage(afterBlockId);
    if (!editable() || index < 0)
        return;
    const QString pageId = page()->id;
    const qint64 t = freeStamp(nowMs(), {pageId + QStringLiteral("-reminder-%1"),
                                         pageId + QStringLiteral("-reminder-%1-data")});
    const QString id = pageId + QStringLiteral("-reminder-") + QString::number(t);
    auto content = edits::textContent(id + QStringLiteral("-data"));
    content->isReminder = true;
    std::vector<BlockNode> blocks;
    blocks.emplace_back(id, std::move(content), BlockType::reminder);
    insertBlocks(index + 1, std::move(blocks), id, id);
}

// ============================================================================================
// The selection

const TextContent* NotesEditorState::activeText() const
{
    const BlockNode* block = activeBlock();
    if (!block || (block->type != BlockType::text && block->type != BlockType::reminder))
        return nullptr;
    return TextContent::of(*block);
}

TextContent* NotesEditorState::activeTextContent()
{
    if (!activeText())
        return nullptr;
    return TextContent::of(*findBlockById(*m_activeBlockId));
}

std::optional<TextSelection> NotesEditorState::activeSelection() const
{
    if (m_activeBlockId && m_savedSelection && m_savedSelection->blockId == *m_activeBlockId)
        return m_savedSelection;
    return std::nullopt;
}

void NotesEditorState::refocusActive(const TextSelection* selection)
{
    if (!m_activeBlockId)
        return;
    if (selection && selection->blockId == *m_activeBlockId)
        emit selectionRestoreRequested(*selection);
    else if (const std::optional<TextSelection> current = activeSelection())
        emit selectionRestoreRequested(*current);
    else
        emit focusRequested(*m_activeBlockId);
}

void NotesEditorState::rebuildQuietly(const QStringList& blockIds)
{
    // Views that get the model's text anew move their carets; those moves are not the user's.
    const QScopedValueRollback quiet(m_modelEditing, true);
    if (blockIds.isEmpty())
        emitPageChanged();
    else
        emitBlocksChanged(blockIds);
}

// ============================================================================================
// Block operations and canvas callbacks

CanvasCallbacks NotesEditorState::canvasCallbacks()
{
    CanvasCallbacks callbacks;
    callbacks.onBlockTextChanged = [this](const QString& id, const QString& text) {
        onBlockTextChanged(id, text);
    };
    callbacks.onToggleReminderDone = [this](const QString& id) { toggleReminderDone(id); };
    callbacks.onTableResize = [this](const QString& id, double dw, double dh) {
        onTableResize(id, dw, dh);
    };
    callbacks.onReorderBlocks = [this](int from, int to) { onReorderBlocks(from, to); };
    callbacks.onBlockMoved = [this](const QString& id, Point p) { onBlockMoved(id, p); };
    callbacks.onBlockResized = [this](const QString& id, double width) {
        onBlockResized(id, width);
    };
    callbacks.onDeleteBlock = [this](const QString& id) { deleteBlock(id); };
    callbacks.onTapEmptyArea = [this] { onTapEmptyArea(); };
    callbacks.onToggleBlockHandles = [this] { toggleBlockHandles(); };
    callbacks.onSelectionChanged = [this](const TextSelection& s) { onSelectionChanged(s); };
    callbacks.onBlockFocused = [this](const QString& id) { onBlockFocused(id); };
    callbacks.onNavigateToPage = [this](const QString& pageId, std::optional<QString> blockId) {
        m_pagesPart.navigateToPage(pageId, std::move(blockId));
    };
    callbacks.onEnter = [this](const QString& id) { onEnterInBlock(id); };
    callbacks.onBackspaceAtEmpty = [this](const QString& id) { onBackspaceAtEmptyBlock(id); };
    callbacks.onSlash = [this](const QString& id, const QString& query) {
        openSlashPalette(id, query);
    };
    return callbacks;
}

void NotesEditorState::onEnterInBlock(const QString& blockId)
{
    const BlockNode* block = findBlockById(blockId);
    const TextContent* text = block ? TextContent::of(*block) : nullptr;
    if (!text)
        return;
    if (text->isReminder)
        insertReminder(blockId);
    else if (edits::isList(*text))
        insertListItemAfter(blockId);
}

void NotesEditorState::openSlashPalette(const QString& blockId, const QString& query)
{
    m_palettePart.openSlash(blockId, query);
}

void NotesEditorState::onSelectionChanged(const TextSelection& selection)
{
    if (m_modelEditing)
        return;
    m_formattingPart.rememberSelection(selection);
    emit selectionChanged();
}

void NotesEditorState::onBlockFocused(const QString& blockId)
{
    if (m_activeBlockId == blockId || indexOnPage(blockId) < 0)
        return;
    if (TextContent::of(*findBlockById(blockId))) {
        m_formattingPart.onTextSelection(blockId);
        return;
    }
    m_activeBlockId = blockId;
    emitPageChanged();
}

void NotesEditorState::changeBlockType(const QString& type)
{
    if (!editable() || !m_activeBlockId)
        return;
    const int index = indexOnPage(*m_activeBlockId);
    if (index < 0)
        return;
    BlockNode& block = page()->nodes[std::size_t(index)];
    TextContent* text = TextContent::of(block);
    if (!text)
        return;
    const QString blockId = block.id;
    const bool toHeading = type == QLatin1String("h1") || type == QLatin1String("h2");
    if (!toHeading && type != QLatin1String("body"))
        return;
    // The paragraph of the saved selection and the range in it; a caret takes the paragraph.
    std::optional<TextSelection> selection;
    int nodeIndex = -1;
    int from = 0;
    int to = 0; // exclusive
    if (m_savedSelection && m_savedSelection->blockId == blockId) {
        selection = *m_savedSelection;
        nodeIndex = text->document.indexOf(selection->baseNodeId);
    }
    if (nodeIndex >= 0) {
        const int length = text->document.nodes()[std::size_t(nodeIndex)].text.length();
        to = length;
        if (!selection->isCollapsed()) {
            const int extent =
                selection->extentNodeId == selection->baseNodeId ? selection->extentOffset : length;
            from = std::clamp(std::min(selection->baseOffset, extent), 0, length);
            to = std::clamp(std::max(selection->baseOffset, extent), 0, length);
        }
    }
    // Headings off the range, and `level` on it.
    const auto restyle = [&](std::optional<int> level) {
        if (to > from) {
            DocNode node = text->document.nodes()[std::size_t(nodeIndex)];
            node.text.removeAttribution(HeadingAttribution{1}, from, to - 1);
            node.text.removeAttribution(HeadingAttribution{2}, from, to - 1);
            if (level)
                node.text.addAttribution(HeadingAttribution{*level}, from, to - 1);
            text->document.replace(nodeIndex, std::move(node));
            edits::modelEdited(*text);
        }
        emitPageChanged();
        // The selection comes back with the focus: focusing the block would move the caret
        // to its end.
        emit selectionRestoreRequested(*selection);
        autoSave();
    };
    if (toHeading) {
        if (nodeIndex >= 0)
            restyle(type == QLatin1String("h1") ? 1 : 2);
        return;
    }
    // With the caret in a heading, body text ends that heading alone: the paragraph, or the
    // range selected in it. The rest of the block keeps its headings and its style.
    const bool pointed = nodeIndex >= 0;
    if (pointed) {
        const AttributedText& runs = text->document.nodes()[std::size_t(nodeIndex)].text;
        const bool heading =
            std::any_of(runs.spans().begin(), runs.spans().end(), [&](const AttributionSpan& span) {
                return std::holds_alternative<HeadingAttribution>(span.attribution) &&
                       span.start < to && span.end >= from;
            });
        if (heading && to > from) {
            restyle(std::nullopt);
            return;
        }
    }
    // Without a caret in the block the whole block becomes body text.
    for (int i = 0; !pointed && i < text->document.size(); ++i) {
        DocNode node = text->document.nodes()[std::size_t(i)];
        if (!node.isParagraph() || node.text.text().isEmpty())
            continue;
        node.text.removeAttribution(HeadingAttribution{1}, 0, node.text.length() - 1);
        node.text.removeAttribution(HeadingAttribution{2}, 0, node.text.length() - 1);
        text->document.replace(i, std::move(node));
    }
    edits::modelEdited(*text);
    text->headingLevel = 0;
    text->blockType = TextBlockType::body;
    text->fontSize = 12;
    // A reminder becomes a plain text block; its place on a free-layout page stays.
    BlockNode replacement(block.id, std::move(block.content), BlockType::text);
    replacement.position = block.position;
    replacement.freeWidth = block.freeWidth;
    block = std::move(replacement);
    emitPageChanged();
    emit focusRequested(blockId);
    autoSave();
}

void NotesEditorState::applyBlockLevel(const QString& blockId, int level, double fontSize,
                                       std::optional<TextBlockType> blockType)
{
    const int index = indexOnPage(blockId);
    if (!editable() || blockId.isEmpty() || index < 0 || !std::isfinite(fontSize))
        return;
    BlockNode& block = page()->nodes[std::size_t(index)];
    if (TextContent* text = TextContent::of(block)) {
        text->headingLevel = level;
        if (blockType)
            text->blockType = *blockType;
        text->fontSize = fontSize;
    }
    emitPageChanged();
    emit focusRequested(blockId);
    autoSave();
}

void NotesEditorState::deleteBlock(const QString& blockId)
{
    const int index = indexOnPage(blockId);
    if (!editable() || index < 0)
        return;
    auto& nodes = page()->nodes;
    if (nodes.size() <= 1)
        return;
    retire(std::move(nodes[std::size_t(index)]));
    nodes.erase(nodes.begin() + index);
    m_activeBlockId = nodes[std::size_t(std::max(index - 1, 0))].id;
    emitPageChanged();
    autoSave();
}

void NotesEditorState::onBackspaceAtEmptyBlock(const QString& blockId)
{
    const int index = indexOnPage(blockId);
    if (!editable() || index <= 0)
        return;
    auto& nodes = page()->nodes;
    if (nodes.size() <= 1)
        return;
    retire(std::move(nodes[std::size_t(index)]));
    nodes.erase(nodes.begin() + index);
    m_activeBlockId = nodes[std::size_t(index - 1)].id;
    emitChanged();
    emit focusRequested(*m_activeBlockId);
    autoSave();
}

void NotesEditorState::duplicateBlock(const QString& blockId)
{
    const int index = indexOnPage(blockId);
    if (!editable() || blockId.isEmpty() || index < 0)
        return;
    const QString pageId = page()->id;
    const qint64 t = freeStamp(
        nowUs(), {pageId + QStringLiteral("-dup-%1"), pageId + QStringLiteral("-dup-data-%1")});
    const BlockNode& source = page()->nodes[std::size_t(index)];
    std::optional<BlockNode> copy;
    try {
        copy.emplace(
            duplicateBlockNode(source, pageId + QStringLiteral("-dup-") + QString::number(t),
                               pageId + QStringLiteral("-dup-data-") + QString::number(t)));
    } catch (const ModelError&) {
        emit snackRequested(QStringLiteral("This block can't be duplicated."));
        return;
    }
    if (source.position)
        copy->position = Point{source.position->x + 24, source.position->y + 24};
    copy->freeWidth = source.freeWidth;
    const QString copyId = copy->id;
    std::vector<BlockNode> blocks;
    blocks.push_back(std::move(*copy));
    insertBlocks(index + 1, std::move(blocks), copyId, std::nullopt);
}

void NotesEditorState::duplicateActiveBlock()
{
    if (m_activeBlockId)
        duplicateBlock(*m_activeBlockId);
}

void NotesEditorState::onBlockMoved(const QString& blockId, Point topLeft)
{
    BlockNode* block = findBlockById(blockId);
    if (!editable() || !block || !std::isfinite(topLeft.x) || !std::isfinite(topLeft.y))
        return;
    block->position = topLeft;
    emitEditedActive(blockId);
    autoSave();
}

void NotesEditorState::onBlockResized(const QString& blockId, double width)
{
    BlockNode* block = findBlockById(blockId);
    if (!editable() || !block || !std::isfinite(width))
        return;
    block->freeWidth = width;
    emitEditedActive(blockId);
    autoSave();
}

void NotesEditorState::onReorderBlocks(int oldIndex, int newIndex)
{
    DocumentPageData* current = page();
    if (!editable() || !current)
        return;
    auto& nodes = current->nodes;
    const int count = int(nodes.size());
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count)
        return;
    if (oldIndex < newIndex)
        --newIndex;
    BlockNode moved = std::move(nodes[std::size_t(oldIndex)]);
    nodes.erase(nodes.begin() + oldIndex);
    nodes.insert(nodes.begin() + newIndex, std::move(moved));
    emitPageChanged();
    autoSave();
}

void NotesEditorState::onTableResize(const QString& blockId, double widthDelta, double heightDelta)
{
    BlockNode* block = findBlockById(blockId);
    TableContent* table = block ? TableContent::of(*block) : nullptr;
    if (!editable() || !table || !std::isfinite(widthDelta) || !std::isfinite(heightDelta))
        return;
    table->widthFraction = std::clamp(table->widthFraction + widthDelta, 0.4, 1.0);
    table->height = std::clamp(table->height + heightDelta, 120.0, 800.0);
    emitBlocksChanged({blockId});
    autoSave();
}

void NotesEditorState::onTapEmptyArea()
{
    DocumentPageData* current = page();
    if (!editable() || !current)
        return;
    if (!current->nodes.empty()) {
        const BlockNode& last = current->nodes.back();
        if (const TextContent* text = TextContent::of(last);
            text && !text->linkPageId && text->paragraphNode().text.text().trimmed().isEmpty()) {
            m_activeBlockId = last.id;
            emitPageChanged();
            emit focusRequested(last.id);
            return;
        }
    }
    insertMade(
        int(current->nodes.size()), QStringLiteral("text"),
        [](const QString& id, const QString& contentId) {
            return BlockNode(id, edits::textContent(contentId), BlockType::text);
        },
        true);
}

void NotesEditorState::ensureActiveTextBlock()
{
    const BlockNode* active = activeBlock();
    if (!active || !TextContent::of(*active))
        onTapEmptyArea();
}

void NotesEditorState::onBlockTextChanged(const QString& blockId, const QString& plainText)
{
    if (!plainText.trimmed().isEmpty())
        emit tutorialEvent(QStringLiteral("typed"));
    // A change anywhere in the document is saved, not only on the page shown.
    for (const DocumentPageData& p : m_pages)
        for (const BlockNode& node : p.nodes)
            if (node.id == blockId) {
                // An untitled document takes its name from the first page's text.
                const bool onFirstPage = &p == &m_pages.front();
                markPageChanged(p);
                // Charts elsewhere on the page may read the table.
                if (node.type == BlockType::table)
                    emitPageChanged();
                else if (node.type == BlockType::image)
                    emitBlocksChanged({blockId});
                if (onFirstPage)
                    autoDeriveDocumentName(true);
                autoSave();
                return;
            }
}

void NotesEditorState::toggleReminderDone(const QString& blockId)
{
    const int index = indexOnPage(blockId);
    if (!editable() || index < 0)
        return;
    auto& nodes = page()->nodes;
    TextContent* text = TextContent::of(nodes[std::size_t(index)]);
    if (!text)
        return;
    if (!text->reminderDone) {
        text->reminderDone = true;
        emitBlocksChanged({blockId});
    } else {
        retire(std::move(nodes[std::size_t(index)]));
        nodes.erase(nodes.begin() + index);
        if (index < int(nodes.size())) {
            const BlockNode& next = nodes[std::size_t(index)];
            const TextContent* nextText = TextContent::of(next);
            if (next.type == BlockType::text && nextText &&
                nextText->paragraphNode().text.text().isEmpty()) {
                retire(std::move(nodes[std::size_t(index)]));
                nodes.erase(nodes.begin() + index);
            }
        }
        m_activeBlockId =
            index > 0 ? std::optional<QString>(nodes[std::size_t(index - 1)].id) : std::nullopt;
        emitPageChanged();
    }
    autoSave();
}

void NotesEditorState::toggleFreeLayout()
{
    DocumentPageData* current = page();
    if (!editable() || !current)
        return;
    current->freeLayout = !current->freeLayout;
    if (current->freeLayout) {
        int i = 0;
        for (BlockNode& block : current->nodes) {
            if (!block.position)
                block.position = Point{16, 16 + 132.0 * i};
            if (!block.freeWidth)
                block.freeWidth = 340;
            ++i;
        }
    }
    const bool on = current->freeLayout;
    emitPageChanged();
    autoSave();
    emit snackRequested(on ? QStringLiteral("Free layout on — drag blocks by their handle")
                           : QStringLiteral("Free layout off — back to document flow"));
}

void NotesEditorState::toggleBlockHandles()
{
    m_showBlockHandles = !m_showBlockHandles;
    emitPageChanged();
    m_settings.setBool(kHandlesSetting, m_showBlockHandles);
    emit tutorialEvent(QStringLiteral("handlesToggled"));
}

void NotesEditorState::setCanvasScale(double requested)
{
    if (!std::isfinite(requested))
        return;
    m_canvasScale = std::clamp(requested, 0.8, 2.5);
    emitPageChanged();
}

// ============================================================================================
// Key bindings

QList<EditorKeyBinding> NotesEditorState::keyBindings()
{
    QList<EditorKeyBinding> bindings;
    for (const EditorKeyRow& row : editorKeyTable()) {
        const EditorAction action = row.action;
        bindings.append({QKeySequence(row.keys), editorActionName(action),
                         [this, action] { runEditorAction(*this, action, {}); }});
    }
    return bindings;
}

} // namespace tavora::notes
