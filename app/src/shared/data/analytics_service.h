#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"

namespace tavora {

class BackendClient;

// One holder of a share of a set.
struct ShareReceiver {
    QString shareId;
    QString mode;
    std::optional<QString> receiverId; // none while the share has not been accepted
    // The holder's label: his e-mail address; without one "Pending" while nobody accepted,
    // else the first 8 characters of his id.
    QString receiverEmail;

    // A row of get_deck_share_receivers.
    static ShareReceiver fromRow(const Json& row);

    bool operator==(const ShareReceiver&) const = default;
};

// The figures of one set for its owner.
struct DeckAnalyticsData {
    // Over the set's cards with a recorded study time; none when no card has one.
    std::optional<double> avgSecondsPerCard;
    qint64 totalSeconds = 0;
    qint64 viewCount = 0;
    qint64 copyCount = 0;
    QList<ShareReceiver> receivers;

    // The receivers of one share mode ("test", "view", "collaborate", "share"), in order.
    QList<ShareReceiver> byMode(const QString& mode) const;
    int countByMode(const QString& mode) const;

    bool operator==(const DeckAnalyticsData&) const = default;
};

// Gathers a set's study time, public counters and share holders, revokes shares and counts
// the public views and copies. Holds no state; one per engine.
class AnalyticsService {
public:
    explicit AnalyticsService(BackendClient& client);

    // Never fails: signed out, and after any failure, the empty analytics.
    QCoro::Task<DeckAnalyticsData> fetchDeckAnalytics(QString deckId);
    // Signed out nothing happens; a failure is logged and passed on, and the share stays.
    QCoro::Task<> revokeShare(QString shareId);
    // One more view or copy of a public set. Never fail (logged only).
    QCoro::Task<> incrementView(QString deckId);
    QCoro::Task<> incrementCopy(QString deckId);

private:
    // The ids of the set's cards that are not deleted; empty on a failure (no study time).
    QCoro::Task<QStringList> _cardIdsForDeck(QString deckId);
    QCoro::Task<DeckAnalyticsData> gather(QString uid, QString deckId);
    QCoro::Task<> increment(QString procedure, QString deckId, QString logName);

    BackendClient& m_client;
};

} // namespace tavora
