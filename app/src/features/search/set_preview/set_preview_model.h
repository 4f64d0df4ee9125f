#pragma once

// A public set, or a set shared with the user, before it is in his library: its cards, adding
// it with its media (copied inside the storage, only files of that set's cards), bringing a
// copy up to date from its origin, and reporting the set or blocking its publisher.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {
class FlashRepository;
}

namespace tavora::search {

// One card as the preview shows it.
struct PreviewCard {
    QString prompt;
    QString answer;
    bool hasImage = false;
    bool hasAudio = false;
    QList<Json> attachmentRows; // storage_key, mime_type, side, label
    QStringList options;
    std::optional<Json> tableData;
};
// A public card row; fields of the wrong type read as missing.
PreviewCard previewCardFromRow(const Json& row);
PreviewCard previewCardFromCard(const FlashCard& card);

// The bucket of a card attachment row or of an attachment type.
QString attachmentBucketFor(const QString& mimeType);
QString attachmentBucketFor(AttachmentType type);

inline constexpr qsizetype kReportDetailsMaxLength = 500;

// The origin a copy of a public set carries: "public:" and the set's id.
QString publicCopyOrigin(const QString& deckId);

struct PreviewReason {
    QString label;
    QString value;
};
const QList<PreviewReason>& reportReasons();

class SetPreviewModel : public QObject {
    Q_OBJECT
public:
    struct Input {
        QString name;
        std::optional<QString> description;
        std::optional<QString> emoji;
        std::optional<QString> publicDeckId;
        std::optional<QString> publisherUserId; // from the search row
        std::shared_ptr<const FlashSet> sharedSet;
    };
    struct Services {
        std::function<QCoro::Task<QList<Json>>(QString deckId)> fetchCards;
        // Copies an attachment file of a card of `sourceDeckId` to `destinationKey`.
        std::function<QCoro::Task<>(QString bucket, QString sourceKey, QString destinationKey,
                                    QString sourceDeckId)>
            copyObject;
        // Writes the new set's row, so that its storage folder is the user's.
        std::function<QCoro::Task<>(FlashSet set)> pushDeck;
        std::function<QCoro::Task<>(QString deckId, QString details, QString reason)> report;
        std::function<QCoro::Task<>(QString ownerId)> block;
        // The number of cards changed or added in the copy.
        std::function<QCoro::Task<int>(QString copyId, QString mode, QString originId)>
            updateCopy;
        std::function<void(QString deckId)> countView;
        std::function<void(QString deckId)> countCopy;
        std::function<std::optional<QString>()> signedInUserId;
    };

    SetPreviewModel(Input input, FlashRepository& repository, Services services,
                    QObject* parent = nullptr);

    const Input& input() const { return m_input; }
    // Fetches the public cards and counts a view; finds an existing copy. Once.
    QCoro::Task<> start();

    bool loading() const { return m_loading; }
    bool adding() const { return m_adding; }
    bool added() const { return m_added; }
    bool updating() const { return m_updating; }
    QList<PreviewCard> cards() const;
    const std::shared_ptr<FlashSet>& existingCopy() const { return m_existingCopy; }

    bool canModerate() const;
    bool showsAdd() const;
    bool showsUpdate() const;

    // The message to show, or none. Throws with a message for the user.
    QCoro::Task<std::optional<QString>> add();
    QCoro::Task<QString> update();
    QCoro::Task<> report(QString reason, QString details);
    QCoro::Task<> blockPublisher();

signals:
    void changed();

private:
    QString originId() const;
    std::shared_ptr<FlashSet> findCopy() const;
    // Copies the card's attachment files under the new set and card; a file that cannot be
    // copied is left out (public rows) or kept as it was (a shared set's attachments).
    QCoro::Task<QList<CardAttachment>> copyRows(QList<Json> rows, QString setId, QString cardId,
                                                QString sourceDeckId);
    QCoro::Task<QList<CardAttachment>> copyAttachments(QList<CardAttachment> attachments,
                                                       QString setId, QString cardId,
                                                       QString sourceDeckId);

    Input m_input;
    FlashRepository& m_repository;
    Services m_services;
    bool m_started = false;
    bool m_loading = false;
    bool m_adding = false;
    bool m_added = false;
    bool m_updating = false;
    QList<PreviewCard> m_publicCards;
    std::shared_ptr<FlashSet> m_existingCopy;
};

} // namespace tavora::search
