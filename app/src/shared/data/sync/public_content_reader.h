#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/shared/data/public_content.h"

namespace tavora {

class SyncContext;

// Public sets and publications as anybody reads them, and the moderation of public sets:
// reports and blocked owners.
class PublicContentReader {
public:
    explicit PublicContentReader(SyncContext& context);

    // Copies, inside the storage, the file of an attachment of a card of the deck to a key of
    // the user's. Throws "Sign in to copy this set." signed out and on a refusal.
    QCoro::Task<> copyDeckAttachmentObject(QString bucket, QString sourceKey,
                                           QString destinationKey, QString sourceDeckId);

    // Moderation. Throw signed out and on a refusal.
    QCoro::Task<> blockPublicDeckOwner(QString ownerId);
    QCoro::Task<> reportPublicDeck(QString deckId, QString details, QString reason);

    // None once it is taken down or on any error.
    QCoro::Task<std::optional<Json>> fetchPublicArtifact(QString artifactId);
    // Throws when a read fails.
    QCoro::Task<QList<Json>> fetchPublicDeckCards(QString deckId);
    // Never fails: an error reads as no rows.
    QCoro::Task<PublicContentPage> fetchPublicContent(
        std::optional<QString> contentType, int page, std::optional<QString> query,
        std::optional<QString> schoolId, std::optional<QString> subject,
        std::optional<PublicContentCursor> after, std::int64_t shownBefore);

private:
    SyncContext& m_context;
};

} // namespace tavora
