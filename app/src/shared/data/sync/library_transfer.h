#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/core/timestamp.h"
#include "src/shared/data/sync/sync_types.h"

namespace tavora {

class SyncContext;

// The library's push with the last-writer rule and its full load: folder, deck and card rows
// of the signed-in user.
class LibraryTransfer {
public:
    explicit LibraryTransfer(SyncContext& context);

    // Pushes what is newer here than in the backend and reads back the cards whose backend
    // row is at least as new. Signed out it sends nothing. A set whose rows the backend
    // refuses for their content is reported and the others go on; any other refused upsert
    // is thrown.
    QCoro::Task<LibraryPush> pushLibrary(QList<FlashFolder> folders, QList<FlashSet> sets);
    // The same without the report: content refusals are only logged.
    QCoro::Task<PullResult> syncToCloud(QList<FlashFolder> folders, QList<FlashSet> sets);
    // Throws "User not authenticated" signed out, and any failure of the reads.
    QCoro::Task<CloudLibrary> loadFromCloud();
    // The given ids that still have a deck row; all of them signed out or on a failure.
    QCoro::Task<QSet<QString>> fetchExistingDeckIds(QStringList deckIds);

    // Throw on a refusal and signed out.
    QCoro::Task<> upsertFolder(FlashFolder folder);
    QCoro::Task<> upsertDeck(FlashSet set);
    Json buildCardRow(const QString& deckId, const FlashCard& card) const;
    // The given cards of one set that are not deleted, with their attachments. Never fails.
    QCoro::Task<QList<FlashCard>> fetchCards(QString deckId, QStringList cardIds);

private:
    // The same; with `oldest`, many ids are read as the set's cards changed since then.
    QCoro::Task<QList<FlashCard>> fetchCards(QString deckId, QStringList cardIds,
                                             std::optional<Timestamp> oldest);
    // id -> updated_at of the rows of `table` whose `column` is among `values`. On a failure
    // (logged as "<what> failed: ...") none, so that everything is pushed.
    QCoro::Task<QHash<QString, Timestamp>> _cloudTimestamps(QString table, QString column,
                                                            QStringList values, QString what);

    SyncContext& m_context;
};

} // namespace tavora
