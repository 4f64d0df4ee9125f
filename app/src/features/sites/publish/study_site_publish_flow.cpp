/*
 * Runs the three user actions around publishing a note as a study site: asking for consent,
 * publishing, and showing past revisions. Asking and publishing each refresh the deck snapshots
 * and build their own public pack, but only publishing saves the config to the note, checks the
 * texts and uploads a bundle. publishStudySite does not ask by itself, so its caller has to run
 * the confirmation first. They are coroutines, and the editor or the anchor widget may be
 * destroyed while one is suspended, so the guarded pointers are tested again after waits.
 */
#include "study_site_publish_flow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

#include "src/features/notes/editor/study_site_host.h"
#include "src/features/notes/export/document_bundle.h"
#include "src/features/notes/export/markdown_export.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/snack_bar.h"
#include "study_site_publish_look.h"
#include "study_site_publishing.h"

namespace tavora::sites {

namespace {

// The returned function keeps the plain repository pointer, so it must not outlive the repository.
// It hands out a copy of the set, and a null repository simply finds nothing.
StudySiteSetLookup librarySets(FlashRepository* repository)
{
    return [repository](const QString& setId) -> std::optional<FlashSet> {
        if (!repository)
            return std::nullopt;
        if (std::shared_ptr<FlashSet> set = repository->getSetById(setId))
            return *set;
        return std::nullopt;
    };
}

// Both arguments are taken by value because they must live in the coroutine's frame across the
// wait; references to a caller's objects could dangle.
QCoro::Task<StudySitePublicPack> packFor(StudySitePublishing publishing,
                                         studysite::StudySiteConfig config)
{
    // documentId is itself a callable that may be unset, so the host, the callable and the id it
    // returns are tested in that order.
    if (!publishing.host || !publishing.host->documentId || !publishing.host->documentId())
        throw std::runtime_error("Save this note before publishing a Study Site.");
    // The lookups below read from the repository, so its initialization has to finish first.
    if (publishing.repository) {
        auto init = publishing.repository->ensureInitialized();
        co_await std::move(init);
    }
    // The guarded pointer becomes null if the editor was destroyed during the wait, and the host
    // is used right below.
    if (!publishing.host)
        throw std::runtime_error("The note editor was closed.");
    const StudySiteSetLookup sets = librarySets(publishing.repository);
    // This changes only the coroutine's own copy of the config; asking for consent leaves the note
    // as it was.
    refreshStudySiteDeckSnapshots(config, sets);
    std::shared_ptr<const notes::DocumentPages> pages = publishing.host->pages();
    if (!pages)
        pages = std::make_shared<const notes::DocumentPages>();
    co_return studySitePublicPack(*pages, config, sets);
}

} // namespace

QCoro::Task<bool> confirmStudySitePublication(StudySitePublishing publishing,
                                              studysite::StudySiteConfig config,
                                              QPointer<QWidget> anchor)
{
    // Errors from packing pass through to the caller, so the confirmation can end with an
    // exception as well as with true or false.
    auto packing = packFor(publishing, std::move(config));
    const StudySitePublicPack pack = co_await std::move(packing);
    // With the anchor gone there is nowhere to ask, and an unasked question counts as no consent.
    if (!anchor)
        co_return false;
    ConfirmOptions options;
    options.title = QStringLiteral("Publish this Study Site?");
    options.message = studySitePublicSummary(pack);
    options.confirmLabel = QStringLiteral("Publish");
    auto asking = confirm(anchor, std::move(options));
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> publishStudySite(StudySitePublishing publishing,
                                                     studysite::StudySiteConfig config)
{
    if (!publishing.host || !publishing.host->documentId || !publishing.host->documentId())
        throw std::runtime_error("Save this note before publishing a Study Site.");
    // Tested before the config is saved, so a signed-out user's note is not changed by the
    // attempt.
    if (!publishing.sync)
        throw std::runtime_error("Sign in to publish this export.");
    if (publishing.repository) {
        auto init = publishing.repository->ensureInitialized();
        co_await std::move(init);
    }
    if (!publishing.host)
        throw std::runtime_error("The note editor was closed.");
    // The note keeps the cards as they were published.
    refreshStudySiteDeckSnapshots(config, librarySets(publishing.repository));
    // Saving comes before the text check and the upload. If either of those fails, the note still
    // keeps the refreshed snapshots.
    auto saving = publishing.host->saveConfig(config);
    co_await std::move(saving);
    if (!publishing.host)
        throw std::runtime_error("The note editor was closed.");

    // Id, title and pages are read only after the save, with no wait between them and the building
    // of the bundle, so they belong to the same state of the note.
    const QString documentId = publishing.host->documentId().value_or(QString());
    const QString title = publishing.host->title();
    std::shared_ptr<const notes::DocumentPages> pages = publishing.host->pages();
    if (!pages)
        pages = std::make_shared<const notes::DocumentPages>();
    const StudySitePublicPack pack =
        studySitePublicPack(*pages, config, librarySets(publishing.repository));

    // The Markdown is used twice: for the content check and, together with the title, as the
    // publication's search text.
    const QString markdown =
        notes::exporting::MarkdownExportService::buildDocument(pack.pages, title);
    // Widget and deck texts are added to the title and Markdown so that they are checked too. An
    // issue stops publishing before the bundle is built, and its text becomes the error shown.
    if (const std::optional<QString> issue = PublicContentModerationService::issueInExport(
            QStringList{title, markdown} + studySiteInteractionTexts(pack)))
        throw std::runtime_error(issue->toStdString());

    // Only the pictures the site shows are read: attached files lost their paths in the pack.
    const auto read = publishing.host->readAsset;
    // The reader holds its own copy of the callable, so it does not reach back to the editor. With
    // no callable set, each picture reads as absent.
    const notes::exporting::DocumentBundleService::AssetReader reader =
        [read](const QString& path) -> std::optional<QByteArray> {
        return read ? read(path) : std::nullopt;
    };
    ArtifactPublication publication;
    publication.bytes = notes::exporting::DocumentBundleService::buildBundle(
        pack.pages, title, reader, publishing.now ? publishing.now() : Timestamp());
    publication.fileName = studySiteFileName(title);
    publication.itemCounts.insert(QStringLiteral("total"), 1);
    publication.itemCounts.insert(QStringLiteral("notes"), 1);
    publication.itemCounts.insert(QStringLiteral("study_sites"), 1);
    publication.mimeType = QStringLiteral("application/zip");
    publication.searchText = title + u' ' + markdown;
    publication.sourceId = documentId;
    publication.sourceType = QStringLiteral("note");
    publication.title = title;
    publication.description =
        QStringLiteral("Interactive Study Site · %1 sections").arg(pack.pages.size());
    auto publishing_ = publishing.sync->publishArtifact(std::move(publication));
    // Failures leave as exceptions, so a normal return holds a value even though the type is
    // optional.
    QString link = co_await std::move(publishing_);
    co_return link;
}

QCoro::Task<> showStudySiteRevisions(StudySitePublishing publishing, QPointer<QWidget> anchor)
{
    const std::optional<QString> documentId = publishing.host && publishing.host->documentId
                                                  ? publishing.host->documentId()
                                                  : std::nullopt;
    if (!documentId) {
        // Without an anchor or a snack bar host the action ends silently.
        if (anchor)
            if (SnackBarHost* snacks = SnackBarHost::of(anchor))
                snacks->showMessage(
                    QStringLiteral("Save this note before viewing publication revisions."));
        co_return;
    }
    // Without a sync service the list stays empty, and the dialog then shows its text for no
    // revisions.
    QList<Json> rows;
    if (publishing.sync) {
        auto loading = publishing.sync->loadPublishedArtifactRevisions(*documentId);
        rows = co_await std::move(loading);
    }
    // The anchor may have been closed while the rows were loading, and the dialog is built on it.
    if (!anchor)
        co_return;
    const QList<StudySiteRevisionRow> revisions = studySiteRevisionRows(rows);
    auto* dialog = new DialogCard(
        anchor, QStringLiteral("Study Site revisions"),
        revisions.isEmpty() ? QStringLiteral("No saved revisions yet. Publish this Study Site to "
                                             "create the first snapshot.")
                            : QString());
    dialog->setObjectName(QStringLiteral("studySiteRevisions"));
    dialog->setCardWidth(480);
    if (!revisions.isEmpty()) {
        auto* scroll = new QScrollArea(dialog->card());
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // Created without a parent because the scroll area takes ownership in setWidget below.
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (qsizetype i = 0; i < revisions.size(); ++i) {
            // Dividers go between rows only, so three rows get two of them.
            if (i > 0) {
                auto* divider = new QFrame(list);
                divider->setFixedHeight(1);
                lookRevisionDivider(divider);
                column->addWidget(divider);
            }
            auto* row = new QWidget(list);
            row->setObjectName(QStringLiteral("studySiteRevisionRow"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(4, 8, 4, 8);
            line->setSpacing(12);
            auto* badge = new QLabel(QString::number(revisions[i].number), row);
            badge->setAlignment(Qt::AlignCenter);
            badge->setFixedSize(34, 34);
            lookRevisionBadge(badge);
            line->addWidget(badge);
            auto* texts = new QVBoxLayout;
            auto* title = new QLabel(revisions[i].title, row);
            title->setObjectName(QStringLiteral("studySiteRevisionTitle"));
            // Plain text keeps QLabel from detecting markup and rendering it; the subtitle is
            // treated the same way.
            title->setTextFormat(Qt::PlainText);
            lookRevisionTitle(title);
            auto* subtitle = new QLabel(revisions[i].subtitle, row);
            subtitle->setTextFormat(Qt::PlainText);
            lookRevisionSubtitle(subtitle);
            texts->addWidget(title);
            texts->addWidget(subtitle);
            // The stretch gives the texts all the width left beside the fixed-size badge.
            line->addLayout(texts, 1);
            column->addWidget(row);
        }
        // Takes up spare height so that a short list stays at the top instead of spreading out.
        column->addStretch(1);
        scroll->setWidget(list);
        // Allows 68 pixels a row plus 8, up to 360: two rows ask for 144, five for 348, and six
        // would need 416 and so get 360 and scroll.
        scroll->setMinimumHeight(std::min<int>(360, int(revisions.size()) * 68 + 8));
        dialog->body()->addWidget(scroll);
    }
    dialog->addButton(QStringLiteral("Done"), true, true);
    dialog->open();
    co_await dialog->result();
}

} // namespace tavora::sites
