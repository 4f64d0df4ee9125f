#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "src/shared/models/flash_entities.h"

class QWidget;

namespace tavora {
class FileChooser;
class FlashRepository;
class SupabaseSync;
} // namespace tavora

namespace tavora::sets {

class CardSelection;

// What the set page does to its cards: delete, move, copy, reverse and the CSV import. Each
// works on the ids it was handed, talks to the user over the anchor and changes the library
// only through the repository. A view-only set refuses changes to its cards with a message.
class CardOperations : public QObject {
    Q_OBJECT
public:
    // `sync` may be null (no collaboration marks).
    CardOperations(QWidget* anchor, FlashRepository& repository, SupabaseSync* sync,
                   FileChooser& picker, CardSelection& selection, QString setId);

    QCoro::Task<> confirmDeleteCards(QSet<QString> ids);
    QCoro::Task<> promptMoveCards(QSet<QString> ids);
    QCoro::Task<> promptCopyCards(QSet<QString> ids);
    void reverseCards(const QSet<QString>& ids);
    // Picks a CSV file, then images when the file names some, and adds the cards.
    QCoro::Task<> importCardsFromCsv();

    // Whether the set may be changed; says why not when it may not.
    bool refuseIfViewOnly();
signals:
    // Cards from a CSV file were added to the set.
    void cardsImported();
    // Cards were deleted from the set.
    void cardsRemoved();

public:
    // Cards can be added only to the user's own sets; says so for a set shared with them.
    bool refuseIfNotOwn(const QString& message);

private:
    std::shared_ptr<FlashSet> set() const;
    bool isOwn() const;
    void showMessage(const QString& text);
    QCoro::Task<> importFile(QString path);

    QPointer<QWidget> m_anchor;
    FlashRepository& m_repository;
    QPointer<SupabaseSync> m_sync;
    FileChooser& m_picker;
    CardSelection& m_selection;
    QString m_setId;
};

inline constexpr auto kSharedCardsText =
    "This set is shared with you: its cards can't be deleted or moved. Copy them instead.";
inline constexpr auto kSharedAddText =
    "Cards can't be added to a set shared with you. Duplicate it to add cards.";

} // namespace tavora::sets
