#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/services/agent_response.h"
#include "src/shared/services/ai_results.h"

namespace tavora {

class AiDataConsentService;
class Clock;
class Preferences;

struct GenerateCardsOptions {
    bool addMnemonics = false;
    QString audioMode = QStringLiteral("none");
    QString difficulty = QStringLiteral("exam");
    std::optional<QString> docxBase64; // a document file
    QString imageMode = QStringLiteral("auto");
    bool isPdf = false;
    bool isPptx = false;
    std::optional<QString> preferencesText;
    std::optional<QString> subjectContext;
    QString tier = QStringLiteral("pro");
};

struct ChatRagOptions {
    QList<ChatMessage> history;
    bool generalMode = false;
    QList<ChatAttachment> attachments;
};

struct AgentActRequest {
    std::optional<QString> contextName;
    QString tier;
    std::optional<QString> message;         // the first request only
    QList<ChatMessage> history;             // the first request only
    QList<ChatAttachment> attachments;      // the first request only
    std::optional<QList<Json>> rawMessages; // follow-up requests only
};

// The App's one client of the backend's AI function "ai-service". Every action checks the
// current account's AI data consent first, sends {"action", ...fields} and reads the reply
// into its result. Nothing throws to the caller: a failure gives none and leaves a text for
// the user in lastError(). One per engine.
class AiService : public QObject {
    Q_OBJECT
public:
    // Posts a request body to the function; the reply of any HTTP status, or an exception
    // when the server could not be reached.
    using FunctionCall = std::function<QCoro::Task<HttpReply>(QByteArray body)>;

    static constexpr auto kFunctionName = "ai-service";
    static constexpr auto kTierKey = "ai_tier";
    static constexpr auto kNativeLanguageKey = "capture_native_lang";

    // A call the function has not answered within its limit ends as a failure, so that no
    // spinner runs for ever: generation and transcription get the long limit.
    static constexpr std::chrono::seconds kShortLimit{60};
    static constexpr std::chrono::seconds kLongLimit{300};

    AiService(Preferences& preferences, Clock& clock, AiDataConsentService& consent,
              FunctionCall call, QObject* parent = nullptr);
    // Calls the function through the backend client, with the signed-in user's credentials.
    static FunctionCall backendCall(BackendClient& client);

    // The user-facing text of the latest failed call; none after a success. Shared by all
    // calls: read it right after your own call gave none.
    const std::optional<QString>& lastError() const { return m_lastError; }

    QCoro::Task<QString> getTier();
    QCoro::Task<> setTier(QString tier);
    QCoro::Task<QString> applyAiQuality(AiQuality quality);
    static bool isRomanceLang(const QString& code);
    static std::chrono::seconds timeLimit(const QString& action);

    QCoro::Task<std::optional<GenerateCardsResult>>
    generateCards(int quantity, std::optional<QString> text, GenerateCardsOptions options = {});
    QCoro::Task<std::optional<QString>> generateImage(QString prompt, QString tier);
    QCoro::Task<std::optional<QString>> generatePronunciation(QString text, QString tier);
    QCoro::Task<std::optional<QString>> sessionInsight(Json stats);
    QCoro::Task<std::optional<ExplainResult>>
    explainCard(QString prompt, QString answer, QString tier, std::optional<QString> userAnswer);
    QCoro::Task<std::optional<MnemonicResult>> findMnemonic(QString prompt, QString answer,
                                                            QString tier);
    QCoro::Task<std::optional<TranslationResult>> translate(QString text, QString targetLang);
    QCoro::Task<std::optional<QString>> smartHint(QString prompt, QString answer, int hintLevel,
                                                  QStringList savedHints = {});
    QCoro::Task<std::optional<GradeResult>> gradeAnswer(QString prompt, QString expectedAnswer,
                                                        QString userAnswer);
    QCoro::Task<std::optional<QString>> chatRag(QString message, QList<CardText> cards,
                                                QString tier, ChatRagOptions options = {});
    // Fewer than 2 cards: an empty list at once. Pairs whose indexes do not both point into
    // `cards` are left out.
    QCoro::Task<std::optional<QList<DuplicatePair>>> findDuplicates(QList<Json> cards);
    QCoro::Task<std::optional<QString>> understandImage(QString imageBase64, QString mimeType,
                                                        QString purpose, QString tier);
    // No cards: an empty list at once.
    QCoro::Task<std::optional<QList<FactCheckCardResult>>> factCheckCards(QList<Json> cards);
    QCoro::Task<std::optional<QString>> extractText(QString fileBase64, QString kind);
    // An empty list of distractors counts as none.
    QCoro::Task<std::optional<QStringList>> generateDistractors(QString prompt, QString answer,
                                                                QStringList contextCards);
    QCoro::Task<std::optional<QString>> transcribeAudio(QString audioUrl, bool highAccuracy);
    QCoro::Task<std::optional<AgentResponse>> agentAct(AgentActRequest request);

    // The message shown for a failure text (a transport error, a server's "error" value).
    static QString friendlyError(const QString& failure);

private:
    template <typename T>
    using Parse = std::function<std::optional<T>(const Json& reply)>;

    template <typename T>
    QCoro::Task<std::optional<T>> invoke(QString action, Json fields, Parse<T> parse);
    // A reply read whole by T::fromJson.
    template <typename T>
    QCoro::Task<std::optional<T>> invokeRecord(QString action, Json fields);
    QCoro::Task<std::optional<QString>> invokeText(QString action, Json fields,
                                                   const char* replyKey);

    Preferences& m_preferences;
    Clock& m_clock;
    AiDataConsentService& m_consent;
    FunctionCall m_call;
    std::optional<QString> m_lastError;
};

} // namespace tavora
