#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/shared/data/public_content.h"

namespace tavora {

class SyncContext;

// The user's publications: files in the public bucket, the publication rows and their
// revisions, taking them down again, and the published files' addresses.
class ArtifactPublishing {
public:
    explicit ArtifactPublishing(SyncContext& context);

    // No request.
    QString publicArtifactShareUrl(const QString& artifactId) const;
    QUrl publicArtifactUrl(const QString& objectPath) const;
    // Throws when the storage refuses or the path leaves the bucket, and BackendError
    // "too_large" as soon as more than `maxBytes` arrive or are announced.
    QCoro::Task<QByteArray> downloadPublicArtifact(QString objectPath,
                                                   qint64 maxBytes = kPublicArtifactMaxBytes);

    // The share URL. Throws, before any request, the moderation message when the title,
    // description, file name or search text holds a blocked phrase; throws signed out and on a
    // refused upload or row write.
    QCoro::Task<QString> publishArtifact(ArtifactPublication publication);
    // Never fail (empty).
    QCoro::Task<QSet<QString>> loadMyPublishedArtifactKeys();
    QCoro::Task<QList<Json>> loadPublishedArtifactRevisions(QString documentId);
    // None signed out or when it is not published; throws when the read fails.
    QCoro::Task<std::optional<QString>> loadPublishedArtifactShareUrl(QString folderId);

    // Files first, then the row. Throw signed out and on any refusal.
    QCoro::Task<> unpublishArtifactById(QString artifactId);
    QCoro::Task<> unpublishArtifact(QString sourceId, QString sourceType);

private:
    struct OwnArtifact {
        QString id;
        QString storagePath;
    };
    // The user's publication of the item, if any. Throws when the read fails.
    QCoro::Task<std::optional<OwnArtifact>> _findOwnArtifact(QString userId, QString sourceType,
                                                             QString sourceId);
    // Removes the given file and every revision's file of the publication in one storage
    // call. A failed revision read is logged; a failed removal is thrown.
    QCoro::Task<> _removeArtifactRevisionFiles(std::optional<QString> artifactId,
                                               std::optional<QString> storagePath);
    QCoro::Task<> _removeArtifactObjects(QStringList objectPaths);

    SyncContext& m_context;
};

} // namespace tavora
