/*
 * Turns a local item into a public upload, or withdraws one that is already public. The public
 * toggles find a display name and hand toggle() a builder; toggle() asks the backend which way to
 * go, and for a new upload runs the builder, the confirmation, the upload and the link dialog in
 * that order. Builders return an Export, or nullopt to stop without an error message from
 * toggle(). Each co_await lets other events run, and the anchor may be destroyed meanwhile, taking
 * this object with it, which is why QPointers are tested again after waits.
 */
#include "public_export_flow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>
#include <QWidget>

#include "public_export_rules.h"
#include "src/core/clock.h"
#include "src/core/json.h"
#include "src/core/preferences.h"
#include "src/features/mindmaps/mindmap_index.h"
#include "src/features/mindmaps/model/mindmap_service.h"
#include "src/features/notes/export/document_bundle.h"
#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/search/bundles/public_artifact_bundle.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/public_content.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"

namespace tavora::search {

// What a builder hands to toggle(). The publication is moved into the upload, while texts holds
// the full, uncut wording for moderation; the publication's own searchText is shortened.
struct PublicExportFlow::Export {
    ArtifactPublication publication;
    QStringList texts;
};

namespace {

// Set once the user has confirmed the publishing rights; later confirmations then leave out the
// consent wording.
const QString kRightsKey = QStringLiteral("publish_rights_accepted");

// A map's stored content read as a map; a new map with the title when it has none.
mindmap::MindMapData mapOf(const std::optional<Json>& content, const QString& title,
                           const Timestamp& now)
{
    // An empty JSON object counts as no content and gets the titled blank map too.
    if (content && content->is_object() && !content->empty()) {
        // Content that cannot be parsed falls through to the blank map, so the exception does not
        // end the export.
        try {
            return mindmap::MindMapData::fromJson(*content, now);
        } catch (...) {
        }
    }
    return mindmap::MindMapData::withTitle(title, now);
}

} // namespace

// The anchor is also the QObject parent, so it deletes this flow when it goes. Services is stored
// by value, but its first members are references, whose targets must outlive the flow.
PublicExportFlow::PublicExportFlow(QWidget* anchor, Services services)
    : QObject(anchor), m_anchor(anchor), m_services(std::move(services))
{
}

// Finds its listeners by method name through the meta-object, so this code needs no knowledge of
// the page's class. A widget is reached only if reloadPublished() takes no arguments and is a slot
// or Q_INVOKABLE.
void PublicExportFlow::tellAnchor()
{
    // The folder page shows which items are published; other anchors have nothing to follow.
    if (!m_anchor)
        return;
    // findChildren searches all descendants but leaves out the anchor itself, so the anchor is put
    // in first.
    QList<QWidget*> candidates{m_anchor.data()};
    candidates += m_anchor->findChildren<QWidget*>();
    for (QWidget* widget : candidates)
        if (widget->metaObject()->indexOfMethod("reloadPublished()") >= 0)
            QMetaObject::invokeMethod(widget, "reloadPublished", Qt::QueuedConnection);
}

void PublicExportFlow::showMessage(const QString& text)
{
    if (!m_anchor)
        return;
    // Without a snack bar host around the anchor the message is dropped.
    if (SnackBarHost* snacks = SnackBarHost::of(m_anchor))
        snacks->showMessage(text);
}

// Publishes or unpublishes depending on what the backend reports now, not on what the page shows.
// The kind is part of the lookup key and also a word in the messages, so it must be "folder",
// "note" or "mindmap" as the callers pass it. Strings and the builder come by value because they
// must survive the waits.
QCoro::Task<> PublicExportFlow::toggle(
    QString kind, QString sourceId, QString name,
    std::function<QCoro::Task<std::optional<Export>>()> build)
{
    // Guards each use of the members after a wait; a QPointer turns null when this object is
    // destroyed.
    const QPointer<PublicExportFlow> self(this);
    try {
        auto loadingKeys = m_services.sync.loadMyPublishedArtifactKeys();
        const QSet<QString> published = co_await loadingKeys;
        if (!self)
            co_return;
        if (published.contains(publishedArtifactKey(kind, sourceId))) {
            // The id comes first here, while publishedArtifactKey takes the kind first. Both are
            // QStrings, so the compiler would not notice a swap.
            auto unpublishing = m_services.sync.unpublishArtifact(sourceId, kind);
            co_await unpublishing;
            if (self) {
                tellAnchor();
                showMessage(QStringLiteral("\"") + name + QStringLiteral("\" is no longer public."));
            }
            co_return;
        }
        // The builder captures a bare this. That holds because it is called right after the self
        // check above, with no wait in between.
        auto building = build();
        std::optional<Export> made = co_await building;
        // No export means the builder has stopped on purpose, and anything the user should know
        // has been shown by then.
        if (!self || !made)
            co_return;
        auto confirming = confirmExport(kind, made->texts, name);
        const bool yes = co_await confirming;
        if (!self || !yes)
            co_return;
        // The publication is moved out, so made must not be used for it afterwards.
        auto publishing = m_services.sync.publishArtifact(std::move(made->publication));
        const QString link = co_await publishing;
        if (!self)
            co_return;
        // Comes before the dialog, because the next wait lasts until the dialog is closed and the
        // page should not show the old state until then.
        tellAnchor();
        co_await showPublishedLink(name, link);
    } catch (...) {
        // Failures of the lookup, the unpublishing, the builder and the upload all end up here,
        // including the exceptions buildNote throws. The error text is read inside the handler,
        // while the exception is still current.
        if (self)
            showMessage(exportFailurePrefix(kind) + rest_requests::caughtErrorText());
    }
}

// A folder that no longer exists ends the run quietly, before anything is asked of the backend.
QCoro::Task<> PublicExportFlow::toggleFolder(QString folderId)
{
    const auto folder = m_services.repository.getFolderById(folderId);
    if (!folder)
        co_return;
    const QString name = folder->name;
    auto toggling = toggle(QStringLiteral("folder"), folderId, name,
                           [this, folderId, name] { return buildFolder(folderId, name); });
    co_await toggling;
}

// The name found here serves the dialogs and messages; buildNote reads the listing again for the
// title it publishes. An id missing from the listing keeps "Untitled".
QCoro::Task<> PublicExportFlow::toggleNote(QString documentId, std::optional<QString> folderId)
{
    QString name = QStringLiteral("Untitled");
    if (m_services.documents) {
        auto listing = m_services.documents->list(folderId);
        const QList<notes::DocumentMeta> documents = co_await listing;
        for (const notes::DocumentMeta& meta : documents)
            if (meta.id == documentId)
                name = meta.name;
    }
    auto toggling = toggle(QStringLiteral("note"), documentId, name,
                           [this, documentId, folderId] { return buildNote(documentId, folderId); });
    co_await toggling;
}

// As with notes, this title is for the messages, and buildMindmap looks it up again for the
// publication.
QCoro::Task<> PublicExportFlow::toggleMindmap(QString mindmapId)
{
    QString name = QStringLiteral("Untitled");
    if (m_services.mindmaps)
        for (const FlashMindmap& map : m_services.mindmaps->allMindmaps())
            if (map.id == mindmapId)
                name = map.title;
    auto toggling = toggle(QStringLiteral("mindmap"), mindmapId, name,
                           [this, mindmapId] { return buildMindmap(mindmapId); });
    co_await toggling;
}

// Goes through sets, then notes, then mind maps. Each one adds a file to items, its wording to
// texts and one to its counter, and these must stay in step because the totals below rely on it.
QCoro::Task<std::optional<PublicExportFlow::Export>>
PublicExportFlow::buildFolder(QString folderId, QString name)
{
    const QPointer<PublicExportFlow> self(this);
    const auto folder = m_services.repository.getFolderById(folderId);
    QList<PublicFolderExportItem> items;
    // The name was fixed by the caller; only the subtitle comes from the folder, and it stays
    // blank if the folder has gone.
    QStringList texts{name, folder ? folder->subtitle : QString()};
    int sets = 0;
    int noteCount = 0;
    int mapCount = 0;
    // There is no wait inside this loop, so other events cannot change the sets while they are
    // walked.
    for (const auto& set : m_services.repository.sets()) {
        if (set->folderId != folderId)
            continue;
        // Only the file name is made safe: a set called "a/b" keeps that title and is stored as
        // "a_b.json".
        items.append({QStringLiteral("set"), set->name, safeExportName(set->name) + ".json",
                      QByteArray::fromStdString(dumpJson(set->toJson(), 1))});
        texts << set->name << set->context;
        for (const FlashCard& card : set->cards)
            texts << card.question << card.answer;
        ++sets;
    }
    // Taken once, so that all notes and maps in the bundle carry the same time.
    const Timestamp now = m_services.clock.now();
    if (m_services.documents) {
        // Syncing comes before listing so that notes brought in from the cloud are part of the
        // bundle.
        auto syncing = m_services.documents->syncFromCloud(folderId);
        co_await syncing;
        if (!self || !m_services.documents)
            co_return std::nullopt;
        auto listing = m_services.documents->list(folderId);
        const QList<notes::DocumentMeta> documents = co_await listing;
        for (const notes::DocumentMeta& meta : documents) {
            // Repeated on each round because the previous load was a wait, during which the flow
            // or the library may have gone.
            if (!self || !m_services.documents)
                co_return std::nullopt;
            auto loading = m_services.documents->load(folderId, meta.id);
            const std::optional<notes::DocumentPages> pages = co_await loading;
            // A listed note whose pages cannot be loaded is left out of the files, the texts and
            // the count.
            if (!pages)
                continue;
            // Without an image store the reader finds no asset, and the note is still bundled.
            const notes::exporting::DocumentBundleService::AssetReader reader =
                m_services.images ? notes::exporting::DocumentBundleService::imageStoreReader(
                                        *m_services.images)
                                  : notes::exporting::DocumentBundleService::AssetReader(
                                        [](const QString&) { return std::optional<QByteArray>(); });
            items.append({QStringLiteral("note"), meta.name,
                          safeExportName(meta.name) + ".vidazurero",
                          notes::exporting::DocumentBundleService::buildBundle(*pages, meta.name,
                                                                               reader, now)});
            // The bundle is binary, so the Markdown form supplies the note's wording for
            // moderation and search.
            texts << meta.name << meta.preview
                  << notes::exporting::MarkdownExportService::buildDocument(*pages, meta.name);
            ++noteCount;
        }
    }
    if (m_services.mindmaps) {
        for (const FlashMindmap& map : m_services.mindmaps->mindmapsForFolder(folderId)) {
            auto loading = m_services.mindmaps->loadMindmapContent(map.id);
            const std::optional<Json> content = co_await loading;
            if (!self)
                co_return std::nullopt;
            // The service is used for exporting only, so nothing needs undoing.
            const mindmap::MindMapService service(mapOf(content, map.title, now),
                                                  mindmap::MindMapService::UndoRecording::off);
            // The map is exported twice: this form is the file that is published, the Markdown
            // below is the wording to check and search.
            items.append({QStringLiteral("mindmap"), map.title, safeExportName(map.title) + ".mirel",
                          service.exportToMirel().toUtf8()});
            texts << map.title << service.exportToMarkdown();
            ++mapCount;
        }
    }
    // Also reached when the folder holds only notes that failed to load. The message is shown here
    // because toggle() says nothing on nullopt.
    if (items.isEmpty()) {
        showMessage(QStringLiteral("Add a set, note, or mindmap before publishing."));
        co_return std::nullopt;
    }
    Export made;
    made.publication.bytes = buildFolderBundle(items, name);
    made.publication.fileName = safeExportName(name) + QStringLiteral(".mirelfolder");
    // Equals the three counters together: 2 sets, 1 note and 1 map give a total of 4.
    made.publication.itemCounts.insert(QStringLiteral("total"), items.size());
    made.publication.itemCounts.insert(QStringLiteral("sets"), sets);
    made.publication.itemCounts.insert(QStringLiteral("notes"), noteCount);
    made.publication.itemCounts.insert(QStringLiteral("mindmaps"), mapCount);
    made.publication.mimeType = QStringLiteral("application/zip");
    // Only this copy is cut to the limit; made.texts below stays whole, so moderation sees what
    // lies beyond it.
    made.publication.searchText = boundedSearchText(texts);
    made.publication.sourceId = folderId;
    made.publication.sourceType = QStringLiteral("folder");
    made.publication.title = name;
    made.publication.description = folderSummaryLine(sets, noteCount, mapCount);
    made.texts = texts;
    co_return made;
}

// Missing data is thrown, so toggle() shows it as "Could not update this note: The note could not
// be loaded." Losing the library halfway returns nullopt and ends quietly.
QCoro::Task<std::optional<PublicExportFlow::Export>>
PublicExportFlow::buildNote(QString documentId, std::optional<QString> folder)
{
    if (!m_services.documents)
        throw std::runtime_error("The note could not be loaded.");
    auto listing = m_services.documents->list(folder);
    const QList<notes::DocumentMeta> documents = co_await listing;
    std::optional<notes::DocumentMeta> meta;
    for (const notes::DocumentMeta& entry : documents)
        if (entry.id == documentId)
            meta = entry;
    if (!m_services.documents)
        co_return std::nullopt;
    auto loading = m_services.documents->load(folder, documentId);
    const std::optional<notes::DocumentPages> pages = co_await loading;
    // Both are needed: the pages give the content, the listing entry gives the name and preview.
    if (!pages || !meta)
        throw std::runtime_error("The note could not be loaded.");
    const QString markdown = notes::exporting::MarkdownExportService::buildDocument(*pages, meta->name);
    const notes::exporting::DocumentBundleService::AssetReader reader =
        m_services.images
            ? notes::exporting::DocumentBundleService::imageStoreReader(*m_services.images)
            : notes::exporting::DocumentBundleService::AssetReader(
                  [](const QString&) { return std::optional<QByteArray>(); });
    Export made;
    made.publication.bytes = notes::exporting::DocumentBundleService::buildBundle(
        *pages, meta->name, reader, m_services.clock.now());
    made.publication.fileName = safeExportName(meta->name) + QStringLiteral(".vidazurero");
    made.publication.itemCounts.insert(QStringLiteral("total"), 1);
    made.publication.itemCounts.insert(QStringLiteral("notes"), 1);
    made.publication.mimeType = QStringLiteral("application/zip");
    made.publication.searchText = boundedSearchText({meta->preview, markdown});
    made.publication.sourceId = documentId;
    made.publication.sourceType = QStringLiteral("note");
    made.publication.title = meta->name;
    // The preview doubles as the public description, where a folder has its summary of counts.
    made.publication.description = meta->preview;
    made.texts = {meta->name, meta->preview, markdown};
    co_return made;
}

// Unlike a note, a map with no stored content is still published, as a blank map with its title.
QCoro::Task<std::optional<PublicExportFlow::Export>>
PublicExportFlow::buildMindmap(QString mindmapId)
{
    if (!m_services.mindmaps)
        co_return std::nullopt;
    QString title = QStringLiteral("Untitled");
    for (const FlashMindmap& map : m_services.mindmaps->allMindmaps())
        if (map.id == mindmapId)
            title = map.title;
    auto loading = m_services.mindmaps->loadMindmapContent(mindmapId);
    const std::optional<Json> content = co_await loading;
    const mindmap::MindMapService service(mapOf(content, title, m_services.clock.now()),
                                          mindmap::MindMapService::UndoRecording::off);
    const QString markdown = service.exportToMarkdown();
    Export made;
    made.publication.bytes = service.exportToMirel().toUtf8();
    made.publication.fileName = safeExportName(title) + QStringLiteral(".mirel");
    made.publication.itemCounts.insert(QStringLiteral("total"), 1);
    made.publication.itemCounts.insert(QStringLiteral("mindmaps"), 1);
    // A map is a single UTF-8 text, not a zip like the folder and note bundles.
    made.publication.mimeType = QStringLiteral("text/plain; charset=utf-8");
    made.publication.searchText = boundedSearchText({markdown});
    made.publication.sourceId = mindmapId;
    made.publication.sourceType = QStringLiteral("mindmap");
    made.publication.title = title;
    made.texts = {title, markdown};
    co_return made;
}

// Moderation runs first, so refused content never gets as far as the publish dialog.
QCoro::Task<bool> PublicExportFlow::confirmExport(QString kind, QStringList texts, QString name)
{
    const QPointer<PublicExportFlow> self(this);
    // The issue found is shown to the user as the reason; the answer is false whether or not an
    // anchor is left to show it on.
    if (const auto issue = PublicContentModerationService::issueInExport(texts)) {
        if (m_anchor) {
            auto refusing = info(m_anchor,
                                 QStringLiteral("This ") + kind +
                                     QStringLiteral(" cannot be published"),
                                 *issue + QStringLiteral("\n\nYou can keep using it privately, or "
                                                         "edit the content before publishing."));
            co_await refusing;
        }
        co_return false;
    }
    // A preference that was never saved counts as not accepted.
    const bool accepted = m_services.preferences.getBool(kRightsKey).value_or(false);
    if (!self || !m_anchor)
        co_return false;
    auto asking = confirmWithConsent(
        m_anchor,
        ConsentOptions{
            .title = QStringLiteral("Publish to everyone?"),
            .message = QStringLiteral("\"") + name +
                       QStringLiteral("\" will appear in Search. Anyone with the public link can "
                                      "open a read-only Tavora preview and choose whether to "
                                      "download a copy."),
            .note = QStringLiteral("Public exports must follow the Community Guidelines and must "
                                   "only contain material you have the right to share."),
            .consent = accepted ? QString()
                                : QStringLiteral("I confirm I have the right to share this "
                                                 "content and that it follows the Community "
                                                 "Guidelines."),
            .confirmLabel = QStringLiteral("Publish"),
        });
    const bool yes = co_await asking;
    // Saved only after a yes, so cancelling leaves the consent wording in place for next time. The
    // self test comes before m_services is touched, as the flow may have gone while the dialog was
    // open.
    if (yes && !accepted && self)
        m_services.preferences.setBool(kRightsKey, true);
    co_return yes && self;
}

// Shared by a fresh upload and by showFolderLink. It finishes when the dialog gives its result.
QCoro::Task<> PublicExportFlow::showPublishedLink(QString name, QString link)
{
    if (!m_anchor)
        co_return;
    QPointer<DialogCard> dialog = new DialogCard(
        m_anchor, QStringLiteral("Published"),
        QStringLiteral("\"") + name + QStringLiteral("\" is now available in Search."));
    dialog->setObjectName(QStringLiteral("publishedLinkDialog"));
    auto* linkLabel = new QLabel(link, dialog->card());
    linkLabel->setObjectName(QStringLiteral("publishedLink"));
    // Plain text keeps the link from being read as rich text and shown differently.
    linkLabel->setTextFormat(Qt::PlainText);
    linkLabel->setWordWrap(true);
    linkLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    linkLabel->setFont(Theme::of(m_anchor).font(TextRole::Caption));
    dialog->body()->addWidget(linkLabel);
    QPushButton* copy = dialog->addButton(QStringLiteral("Copy link"), QVariant(), false);
    // Removes the connections the button has so far, so a click runs just the handler connected
    // below.
    copy->disconnect();
    const QPointer<PublicExportFlow> self(this);
    // With the dialog as context the connection ends when the dialog does; the flow can go
    // separately, hence the self test. The link is copied into the handler.
    connect(copy, &QPushButton::clicked, dialog, [self, link] {
        if (!self)
            return;
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(link);
        if (self->m_anchor)
            if (SnackBarHost* snacks = SnackBarHost::of(self->m_anchor))
                snacks->showMessage(SnackBarMessage{.text = QStringLiteral("Link copied"),
                                                    .duration = std::chrono::seconds(4)});
    });
    QPushButton* open = dialog->addButton(QStringLiteral("Open preview"), QVariant(), false);
    open->disconnect();
    // openLink is optional, and calling an empty std::function would throw.
    connect(open, &QPushButton::clicked, dialog, [self, link] {
        if (self && self->m_services.openLink)
            self->m_services.openLink(link);
    });
    // Done keeps the connections addButton gave it, unlike the two buttons above.
    dialog->addButton(QStringLiteral("Done"), true, true);
    dialog->open();
    auto waiting = dialog->result();
    co_await waiting;
}

// Works outside toggle(), so it has its own error handling and changes nothing on the backend. A
// folder that is gone locally is called "Folder", and its link is still looked up.
QCoro::Task<> PublicExportFlow::showFolderLink(QString folderId)
{
    const QPointer<PublicExportFlow> self(this);
    const auto folder = m_services.repository.getFolderById(folderId);
    const QString name = folder ? folder->name : QStringLiteral("Folder");
    try {
        auto loading = m_services.sync.loadPublishedArtifactShareUrl(folderId);
        const std::optional<QString> link = co_await loading;
        if (!self)
            co_return;
        // No link is an ordinary answer with its own message; a failed request goes to the handler
        // below.
        if (!link) {
            showMessage(QStringLiteral("The public link could not be found."));
            co_return;
        }
        co_await showPublishedLink(name, *link);
    } catch (...) {
        if (self)
            showMessage(QStringLiteral("Could not load the public link: ") +
                        rest_requests::caughtErrorText());
    }
}

} // namespace tavora::search
