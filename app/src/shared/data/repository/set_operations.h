#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/timestamp.h"
#include "src/shared/data/repository/library_change.h"
#include "src/shared/data/repository/library_changes.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {

class AttachmentSaver;
class LibraryBackend;
struct LibraryState;

// The repository's operations on sets and their cards, as FlashRepository documents them.
// Each change ends in a save, a sync request and a notification.
class SetOperations : public QObject {
    Q_OBJECT
public:
    SetOperations(LibraryState& state, LibraryBackend& backend,
                  std::unique_ptr<AttachmentSaver> attachmentSaver);
    ~SetOperations() override;

    // ---- Sets

    std::shared_ptr<FlashSet> createSet(const QString& name, NewSetFields fields);
    std::shared_ptr<FlashSet> duplicateSet(const QString& setId);
    void updateSet(const QString& setId, const SetChanges& changes);
    void updateAverageGood(const QString& setId, std::optional<double> milliseconds);
    void reorderSets(const QStringList& setIds);
    // Changed here first, then in the backend when signed in.
    QCoro::Task<> publishSet(QString setId, bool isPublic);
    QCoro::Task<> setShowInLanguageApp(QString setId, bool show);
    QCoro::Task<> deleteSet(QString setId);

    // ---- Cards

    // New cards, and the files picked for them (the library is not changed by those).
    FlashCard addCardToSet(const QString& setId, const QString& question, const QString& answer,
                           QList<CardAttachment> attachments, QStringList options,
                           std::optional<FlashTable> table);
    QList<FlashCard> addCardsToSet(const QList<CardRecord>& records, const QString& setId);
    void copyCards(const QSet<QString>& cardIds, const QString& sourceSetId,
                   const QString& targetSetId);
    QCoro::Task<CardAttachment> saveAttachment(QString fileName, AttachmentSide side,
                                               QString sourcePath, AttachmentType type);
    // Changes of cards where they are.
    void updateCard(const QString& setId, const QString& cardId, const QString& question,
                    const QString& answer, std::optional<QList<CardAttachment>> attachments,
                    std::optional<QStringList> options, std::optional<FlashTable> table);
    void updateCardStatus(const QString& setId, const QString& cardId, CardStatus status);
    void updateCardReview(const QString& setId, const QString& cardId,
                          const Timestamp& nextReviewDate, std::int64_t reviewInterval);
    void rateCards(const QString& setId, const QList<CardRating>& ratings,
                   std::optional<double> averageGoodMs);
    void toggleFlag(const QString& setId, const QString& cardId);
    // Changed here first, then in the backend.
    QCoro::Task<> updateCardMnemonicImage(QString setId, QString cardId,
                                          std::optional<QString> url);
    QCoro::Task<> updateCardSavedHints(QString setId, QString cardId, QStringList hints);
    QCoro::Task<> updateCardAiVerdict(QString setId, QString cardId, QString verdict, QString note);
    // Cards leaving a set.
    void moveCards(const QSet<QString>& cardIds, const QString& sourceSetId,
                   const QString& targetSetId);
    void removeCards(const QString& setId, const QStringList& cardIds);

private:
    // A card's text and contents as a change stamped now; what is left out stays.
    FlashCard::Changes contentChange(const QString& question, const QString& answer,
                                     std::optional<QList<CardAttachment>> attachments,
                                     std::optional<QStringList> options,
                                     std::optional<FlashTable> table) const;
    // A new card with a fresh id, stamped now.
    FlashCard newCard(const QString& question, const QString& answer,
                      QList<CardAttachment> attachments, QStringList options,
                      std::optional<FlashTable> table) const;
    // Sets a flag of an own set and stamps and saves it; false when there is no such set.
    bool stampFlag(const QString& setId, bool FlashSet::*flag, bool value);
    // Replaces a card with its changed copy and saves; false when there is no such card.
    bool changeCard(const QString& setId, FlashCard* card, FlashCard::Changes changes,
                    LibraryChange::Kinds kinds);

    LibraryState& m_state;
    LibraryBackend& m_backend;
    std::unique_ptr<AttachmentSaver> m_attachmentSaver;
};

} // namespace tavora
