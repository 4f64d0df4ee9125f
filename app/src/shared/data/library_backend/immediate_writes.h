#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"

namespace tavora {

class BackendClient;
class Clock;

// The single-field writes of cards and decks that cannot wait for the next sync run: they go
// to the user's rows at once. Signed out nothing is sent.
class ImmediateWrites {
public:
    ImmediateWrites(BackendClient& client, Clock& clock,
                    std::function<std::optional<QString>()> userId);

    // Card metadata. Never fail: a failure is logged.
    QCoro::Task<> setCardMnemonicImage(QString cardId, std::optional<QString> url);
    QCoro::Task<> setCardSavedHints(QString cardId, QStringList hints);
    QCoro::Task<> setCardAiVerdict(QString cardId, QString note, QString verdict);
    // Deck flags. Fail when signed out ("Not authenticated") or when the update fails.
    QCoro::Task<> setPublished(QString deckId, bool isPublic);
    QCoro::Task<> setShowInLanguageApp(QString deckId, bool show);
    // The duration is limited to 0..3600 s. Never fails.
    QCoro::Task<> recordCardReview(QString cardId, QString deckId, int durationSeconds,
                                   bool isCorrect);

private:
    // Sets the given columns of the user's deck row together with updated_at (now).
    QCoro::Task<> updateDeck(QString deckId, Json changes);
    // Replaces the given keys of a card's metadata object (null values remove the key),
    // keeping the others. Never fails: a failure is logged as "<operation> failed: ...".
    QCoro::Task<> updateCardMetadata(QString cardId, Json changes, QString operation);

    BackendClient& m_client;
    Clock& m_clock;
    std::function<std::optional<QString>()> m_userId;
};

} // namespace tavora
