#pragma once

// What the published item preview shows, without widgets: the publication's record, its
// downloaded file read as a study site or a note, the failure that ended loading, the title
// and which app bar actions show.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/core/read_control.h"
#include "src/features/search/bundles/public_artifact_bundle.h"
#include "src/shared/models/notes/document_model.h"

namespace tavora::search {

inline const QString kPreviewAppBarTitle = QStringLiteral("Tavora · Public Search");
inline const QString kUnavailableText =
    QStringLiteral("This publication is unavailable or has been unpublished.");
inline const QString kMissingExportText = QStringLiteral("The published export is missing.");
inline constexpr int kCompactPreviewWidth = 680;

// The window is narrower than the wide app bar needs: actions become icon buttons.
bool isCompactPreviewWidth(int width);

// The companion mind-map app's address that imports the room published at `fileUrl`.
QUrl companionRoomUrl(const QUrl& fileUrl);

// The record's name; else the hint; else "Published study material".
QString publicationTitle(const std::optional<Json>& record, const QString& titleHint);
// The record's "content_type", "folder" when missing.
QString publicationContentType(const Json& record);

struct PublicationKind {
    QString line; // "Public note", ...
    QString icon;
};
PublicationKind publicationKind(const QString& contentType);

// The count chips of `item_counts`, in their fixed order ("1 deck", "3 notes").
QStringList publicationCountChips(const Json& itemCounts);

// Up to 6 distinct text lines of a notes document's JSON, in document order.
QStringList notePreviewLines(const Json& document);

// One published note or mind map as a tile shows it.
struct PublicationItem {
    QString type;
    QString title;
    std::optional<qint64> count;
    QStringList lines;
};

// A published note that carries a study site, as the site viewer takes it.
struct PublishedStudySite {
    std::shared_ptr<const notes::DocumentPages> pages;
    studysite::StudySiteConfig config;
    QHash<QString, QByteArray> assets; // archive name -> bytes
    std::optional<QString> revisionId;
    std::optional<QDateTime> date;
};

// A published note's file read: its study site, or else its tile. Runs where it is called
// (call it on a worker); an unreadable file gives a tile without count or lines. Throws only
// ReadStopped: the file overran `budget` (DocumentBundleService::bundleReadLimits) or the
// reading was stopped.
struct PublishedNote {
    std::optional<PublishedStudySite> site;
    std::optional<PublicationItem> item;
};
PublishedNote readPublishedNote(const QByteArray& bytes, const QString& name,
                                const std::optional<QString>& updatedAt, ReadBudget& budget);

struct PreviewActions {
    bool openInMindmap = false;
    bool download = false;
    bool remix = false;
    bool roomVisibility = false;
    bool operator==(const PreviewActions&) const = default;
};

// Where the record and the file come from (the backend in the App, fakes in tests).
struct PublicationSource {
    std::function<QCoro::Task<std::optional<Json>>(QString id)> fetchRecord;
    // Throws BackendError "too_large" once more than `maxBytes` arrive.
    std::function<QCoro::Task<QByteArray>(QString storagePath, qint64 maxBytes)> download;
    // How long the downloaded file may take to read.
    std::chrono::milliseconds readTime = kPreviewReadTime;
};

class PublicArtifactPreview : public QObject {
    Q_OBJECT
public:
    PublicArtifactPreview(QString id, QString titleHint, PublicationSource source,
                          QObject* parent = nullptr);
    // Stops a reading that still runs.
    ~PublicArtifactPreview() override;

    // Runs once; a second call does nothing. Never throws: a failure becomes error(). The
    // downloaded file is read on a worker within the source's readTime; a stop is an error too.
    QCoro::Task<> load();

    const QString& id() const { return m_id; }
    bool loading() const { return m_loading; }
    // The downloaded file is being read (the page shows it, with a Cancel).
    bool reading() const { return m_reading != nullptr; }
    // Stops that reading: loading ends with the cancelled text as its error.
    void cancelReading();
    const std::optional<Json>& record() const { return m_record; }
    const std::optional<QString>& error() const { return m_error; }
    QString title() const { return publicationTitle(m_record, m_titleHint); }
    QString contentType() const;
    // The record's non-empty storage path.
    std::optional<QString> storagePath() const;

    // A note with a study site, with its file kept for remixing.
    const std::optional<PublishedStudySite>& studySite() const { return m_site; }
    const QByteArray& bundleBytes() const { return m_bundleBytes; }
    // A note without a study site, or a mind map.
    const std::optional<PublicationItem>& item() const { return m_item; }
    // A folder export, item by item.
    const std::optional<PublicFolderBundlePreview>& folder() const { return m_folder; }
    // A learning room.
    const std::optional<PublicRoomBundlePreview>& room() const { return m_room; }

    PreviewActions actions(const std::optional<QString>& signedInUserId) const;

signals:
    void changed();

private:
    QString m_id;
    QString m_titleHint;
    PublicationSource m_source;
    std::shared_ptr<ReadControl> m_reading;
    bool m_started = false;
    bool m_loading = true;
    std::optional<Json> m_record;
    std::optional<QString> m_error;
    std::optional<PublishedStudySite> m_site;
    QByteArray m_bundleBytes;
    std::optional<PublicationItem> m_item;
    std::optional<PublicFolderBundlePreview> m_folder;
    std::optional<PublicRoomBundlePreview> m_room;
};

} // namespace tavora::search
