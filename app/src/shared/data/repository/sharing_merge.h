#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/timestamp.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {

class LibraryBackend;
struct LibraryState;

// The repository's side of sharing, as FlashRepository documents it: the marks of the user's
// shared sets, the sets others share with the user, received copies, and the cards of the
// collaborative copies.
class SharingMerge : public QObject {
    Q_OBJECT
public:
    SharingMerge(LibraryState& state, LibraryBackend& backend);
    ~SharingMerge() override;

    // ---- The user's own shared sets

    void markAsActiveSharer(const QString& setId);
    std::shared_ptr<FlashSet> getSetByOrigin(const QString& deckId) const;

    // ---- Sets others share with the user

    QCoro::Task<> loadSharedSetsFromCloud();
    void replaceSharedSets(const QList<FlashSet>& sets);
    void startSharedRealtime();
    // updateSharedCopy once the library is loaded.
    QCoro::Task<int> updateLoadedSharedCopy(QString localSetId, QString mode, QString senderDeckId);

    // ---- Collaborative copies and the user's sets others collaborate on

    QList<FlashSet> collaborativeCopies() const;
    bool holdsOwnCard(const QString& cardId) const;
    int addCollaboratorCards(const QString& setId, const QList<FlashCard>& cards);
    int applyCollaborateCards(const QString& setId, const QList<FlashCard>& pulled,
                              const QHash<QString, std::optional<Timestamp>>& deletedInOrigin);
    int dropCardsDeletedInCloud(const QStringList& setIds,
                                const QHash<QString, std::optional<Timestamp>>& deletedAt);
    QCoro::Task<> uploadCollaborateAttachmentsForCards(QSet<QString> cardIds, FlashSet set);

private:
    // The ids of the received sets before and after.
    QStringList installSharedSets(const QList<FlashSet>& sets);
    // Tells the listeners about the sets whose sharing changed.
    void notifySharing(const QStringList& touched);

    LibraryState& m_state;
    LibraryBackend& m_backend;
};

} // namespace tavora
