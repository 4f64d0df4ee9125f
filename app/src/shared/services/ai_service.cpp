/*
 * Sends AI requests to one backend function and turns the replies into result structs. The public
 * calls build a Json of fields and go through invoke, directly or by way of invokeRecord or
 * invokeText. invoke asks for consent, adds the action name, waits with a time limit, checks the
 * reply and hands it to the caller's parse function. Failures inside invoke come back as none,
 * with a text for the user in m_lastError; a reply that merely holds nothing usable also gives
 * none, but leaves m_lastError unset. The tier lives in the preferences, and callers pass the tier
 * they want with a request.
 */
#include "src/shared/services/ai_service.h"

#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/core/preferences.h"
#include "src/shared/services/ai_data_consent_service.h"

namespace tavora {

namespace {

// Used when no tier is stored, and for the fast quality.
const QString kStandardTier = QStringLiteral("standard");

// Keeps the order of the messages. Starting from Json::array() makes an empty list [] and not
// null.
Json messagesJson(const QList<ChatMessage>& messages)
{
    Json list = Json::array();
    for (const ChatMessage& message : messages)
        list.push_back(Json{{"role", toJson(message.role)}, {"content", toJson(message.content)}});
    return list;
}

Json attachmentsJson(const QList<ChatAttachment>& attachments)
{
    Json list = Json::array();
    for (const ChatAttachment& attachment : attachments)
        list.push_back(
            Json{{"name", toJson(attachment.name)}, {"content", toJson(attachment.content)}});
    return list;
}

Json stringArray(const QStringList& texts)
{
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(toJson(text));
    return list;
}

Json arrayOf(const QList<Json>& items)
{
    Json list = Json::array();
    for (const Json& item : items)
        list.push_back(item);
    return list;
}

// The text of a server's "error" value: a string as it is, anything else as JSON.
QString errorText(const Json& value)
{
    // Dumping a string would put quotes around it and escape its contents. An object such as
    // {"code":429} becomes text too, so friendlyError can still find the number in it.
    if (value.is_string())
        return toQString(value);
    return QString::fromStdString(dumpJson(value));
}

// Entries of the array under `key` that are objects, each read by `read`; a missing key
// gives an empty list.
template <typename T, typename Read>
QList<T> readEntries(const Json& reply, std::string_view key, Read read)
{
    // `read` gives an optional: none drops that entry, while an exception leaves the loop and
    // fails the whole call. Entries that are not objects never reach `read`.
    QList<T> items;
    const Json* array = optArray(reply, key);
    if (!array)
        return items;
    for (const Json& entry : *array) {
        if (!entry.is_object())
            continue;
        if (std::optional<T> item = read(entry))
            items.append(std::move(*item));
    }
    return items;
}

} // namespace

AiService::AiService(Preferences& preferences, Clock& clock, AiDataConsentService& consent,
                     FunctionCall call, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_clock(clock), m_consent(consent),
      m_call(std::move(call))
{
}

AiService::FunctionCall AiService::backendCall(BackendClient& client)
{
    // Captures the client by reference, so the client must outlive the returned function and the
    // service that holds it.
    return [&client](QByteArray body) {
        return client.invokeFunction(QString::fromLatin1(kFunctionName), std::move(body));
    };
}

QCoro::Task<QString> AiService::getTier()
{
    co_return m_preferences.getString(QString::fromLatin1(kTierKey)).value_or(kStandardTier);
}

QCoro::Task<> AiService::setTier(QString tier)
{
    // A failed write is logged and otherwise ignored, so applyAiQuality still returns the tier it
    // picked.
    if (!m_preferences.setString(QString::fromLatin1(kTierKey), tier))
        logLine(LogKind::Failure, QStringLiteral("AiService could not store the AI tier"));
    co_return;
}

QCoro::Task<QString> AiService::applyAiQuality(AiQuality quality)
{
    // The native language matters only for balanced: "PT-BR" gives "pro-latin", "DE" gives "pro",
    // and so does a missing language, which counts as EN-US. Fast keeps the standard tier.
    QString tier = kStandardTier;
    if (quality == AiQuality::best) {
        tier = QStringLiteral("scholar");
    } else if (quality == AiQuality::balanced) {
        const QString language = m_preferences.getString(QString::fromLatin1(kNativeLanguageKey))
                                     .value_or(QStringLiteral("EN-US"));
        tier = isRomanceLang(language) ? QStringLiteral("pro-latin") : QStringLiteral("pro");
    }
    auto storing = setTier(tier);
    co_await std::move(storing);
    co_return tier;
}

bool AiService::isRomanceLang(const QString& code)
{
    static constexpr const char* kRomance[] = {"FR", "ES", "IT", "PT", "RO", "CA", "GL"};
    // Only the part before the first hyphen counts, in any case: "pt-BR" becomes "PT" and matches.
    // A code without a hyphen is compared whole.
    const QString language = code.section(u'-', 0, 0).toUpper();
    for (const char* romance : kRomance) {
        if (language == QLatin1String(romance))
            return true;
    }
    return false;
}

std::chrono::seconds AiService::timeLimit(const QString& action)
{
    // Matched against the exact action name that invoke sends. A new slow action has to be added
    // here, or it gets the short limit.
    static constexpr const char* kLong[] = {"generate_cards", "generate_image",
                                            "start_transcription"};
    for (const char* name : kLong) {
        if (action == QLatin1String(name))
            return kLongLimit;
    }
    return kShortLimit;
}

QString AiService::friendlyError(const QString& failure)
{
    // The words below are searched in the lowered text, so they must be written in lower case
    // themselves.
    const QString text = failure.toLower();
    // Plain substring search, and the first group that matches decides. "HTTP 429: slow down"
    // gives the busy text, but a failure that also contained "401" would be reported as an expired
    // session, because that group is tested earlier.
    const auto containsAny = [&text](std::initializer_list<const char*> words) {
        for (const char* word : words) {
            if (text.contains(QLatin1String(word)))
                return true;
        }
        return false;
    };
    // Our backend client opens every unreachable-server failure with "could not be reached";
    // Qt's own texts ("Host x not found") match none of the other words.
    if (containsAny({"socketexception", "failed host lookup", "connection refused",
                     "network is unreachable", "could not be reached"}))
        return QStringLiteral("I couldn't reach the server — check your connection.");
    if (containsAny({"401", "403", "jwt"}))
        return QStringLiteral("Your session has expired. Please sign in again.");
    if (containsAny({"429", "rate limit"}))
        return QStringLiteral("Mirel is busy right now. Please wait a moment and try again.");
    // A server without a model provider says so on every call: trying again cannot help.
    if (containsAny({"not configured"}))
        return QStringLiteral("AI isn't set up on this server yet.");
    // Timeouts, empty bodies and unreadable JSON end here, as their failure texts contain none of
    // the words above.
    return QStringLiteral("The AI service is temporarily unavailable. Please try again.");
}

// The parameters are taken by value because the coroutine uses them after it has been suspended,
// when references to a caller's variables could be dangling. `parse` may return none for a reply
// without usable content; that is not treated as a failure.
template <typename T>
QCoro::Task<std::optional<T>> AiService::invoke(QString action, Json fields, Parse<T> parse)
{
    // The service can be destroyed while this coroutine waits. The guard is made before the first
    // wait and tested after each one, before any member is touched; a vanished service gives none
    // without logging.
    const ObjectGuard alive(this);
    const QString logName = QStringLiteral("AiService.") + action;
    // Cleared at the start, so an error text found after this call does not stem from an earlier
    // one.
    m_lastError.reset();
    // Asked for each request and before the body is put together, so a choice changed in Settings
    // counts from the next call and nothing is sent without consent.
    auto asking = m_consent.hasConsent();
    const bool allowed = co_await std::move(asking);
    if (!alive)
        co_return std::nullopt;
    if (!allowed) {
        logLine(LogKind::Warning,
                logName + QStringLiteral(" blocked: AI data sharing is not allowed"));
        m_lastError = QStringLiteral("AI data sharing is disabled in Settings.");
        co_return std::nullopt;
    }

    Json body = Json::object();
    body["action"] = toJson(action);
    // Fields are copied over the body after "action", so a field of that name would replace it;
    // none of the callers here uses it.
    for (auto& [key, value] : fields.items())
        body[key] = std::move(value);
    const QByteArray bytes = QByteArray::fromStdString(dumpJson(body));

    // Declared outside the try block: the handlers only record the text, and the shared lines
    // after them log it and set the error once.
    QString failure;
    try {
        const std::chrono::seconds limit = timeLimit(action);
        // Starting the request inside the try block means an exception thrown right away is
        // handled like one that arrives later.
        auto request = m_call(bytes);
        auto waiting = withTimeout(m_clock, limit, std::move(request));
        const std::optional<HttpReply> reply = co_await std::move(waiting);
        if (!alive)
            co_return std::nullopt;
        // No reply means the time limit passed. This throw and the ones below are caught in this
        // same function, which gives them one common way out.
        if (!reply)
            throw std::runtime_error(
                QStringLiteral("no answer within %1 seconds").arg(limit.count()).toStdString());
        // The status is put into the text because friendlyError looks for it there: a 403 becomes
        // "HTTP 403: ..." and leads to the sign-in message.
        if (reply->status < 200 || reply->status > 299)
            throw std::runtime_error(QStringLiteral("HTTP %1: %2")
                                         .arg(reply->status)
                                         .arg(backendErrorMessage(*reply))
                                         .toStdString());
        // Checked before parsing, so the log names the empty body and not a syntax error.
        if (reply->body.trimmed().isEmpty())
            throw std::runtime_error("the reply has no body");
        const Json json = parseJson(reply->body);
        // A literal null is valid JSON but no answer, and it gets a message of its own instead of
        // one from friendlyError.
        if (json.is_null()) {
            m_lastError =
                QStringLiteral("The AI service returned an empty response. Please try again.");
            co_return std::nullopt;
        }
        if (!json.is_object())
            throw std::runtime_error(std::string("the reply is a JSON ") + json.type_name());
        // A reply with a good status can still carry an error. A null "error" counts as none.
        const auto error = json.find("error");
        if (error != json.end() && !error->is_null()) {
            const QString text = errorText(*error);
            logLine(LogKind::Failure,
                    logName + QStringLiteral(" server error: ") + redactSecrets(text));
            // The server's own words go to the log only, with secrets redacted; friendlyError
            // picks one of its fixed texts, so they do not reach the user.
            m_lastError = friendlyError(text);
            co_return std::nullopt;
        }
        // Still inside the try block, so a JsonTypeError for a value of the wrong type becomes an
        // ordinary failure of this call.
        co_return parse(json);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // The exception may have come out of the wait, so the service has to be checked again before
    // m_lastError is written.
    if (!alive)
        co_return std::nullopt;
    logLine(LogKind::Failure, logName + QStringLiteral(" error: ") + redactSecrets(failure));
    m_lastError = friendlyError(failure);
    co_return std::nullopt;
}

template <typename T>
QCoro::Task<std::optional<T>> AiService::invokeRecord(QString action, Json fields)
{
    // T must offer a static fromJson that returns a T. An empty object gives a record of defaults
    // here and not none; translate needs its own parse function for that reason.
    Parse<T> parse = [](const Json& reply) { return std::optional(T::fromJson(reply)); };
    auto calling = invoke<T>(std::move(action), std::move(fields), std::move(parse));
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<QString>> AiService::invokeText(QString action, Json fields,
                                                          const char* replyKey)
{
    // Captures the bare pointer, so `replyKey` must stay valid until the reply arrives; the
    // callers pass string literals.
    Parse<QString> parse = [replyKey](const Json& reply) -> std::optional<QString> {
        std::optional<QString> text = optString(reply, replyKey);
        // An empty text is treated like a missing one: none, without an error text.
        if (text && text->isEmpty())
            return std::nullopt;
        return text;
    };
    auto calling = invoke<QString>(std::move(action), std::move(fields), std::move(parse));
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<GenerateCardsResult>>
AiService::generateCards(int quantity, std::optional<QString> text, GenerateCardsOptions options)
{
    Json fields = Json::object();
    // Optional fields are left out when unset, not sent as null.
    if (text)
        fields["text"] = toJson(*text);
    if (options.docxBase64)
        fields["docx_base64"] = toJson(*options.docxBase64);
    // Quantity, difficulty and subject go into a nested object, while the tier, the modes and the
    // free text lie beside it at the top level.
    Json preferences = Json::object();
    preferences["quantity"] = quantity;
    preferences["difficulty"] = toJson(options.difficulty);
    if (options.subjectContext)
        preferences["subject_context"] = toJson(*options.subjectContext);
    fields["preferences"] = std::move(preferences);
    fields["tier"] = toJson(options.tier);
    fields["image_mode"] = toJson(options.imageMode);
    fields["audio_mode"] = toJson(options.audioMode);
    if (options.preferencesText)
        fields["preferences_text"] = toJson(*options.preferencesText);
    // The three flags are sent only when true; a missing key stands for false.
    if (options.addMnemonics)
        fields["add_mnemonics"] = true;
    if (options.isPptx)
        fields["is_pptx"] = true;
    if (options.isPdf)
        fields["is_pdf"] = true;
    auto calling =
        invokeRecord<GenerateCardsResult>(QStringLiteral("generate_cards"), std::move(fields));
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<QString>> AiService::generateImage(QString prompt, QString tier)
{
    Json fields = Json::object();
    fields["prompt"] = toJson(prompt);
    fields["tier"] = toJson(tier);
    // The result is the text under "image_url". This action has the long time limit.
    auto calling = invokeText(QStringLiteral("generate_image"), std::move(fields), "image_url");
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<QString>> AiService::generatePronunciation(QString text, QString tier)
{
    Json fields = Json::object();
    fields["text"] = toJson(text);
    fields["tier"] = toJson(tier);
    // Unlike generate_image this action is not in the list of slow ones, so the short limit
    // applies.
    auto calling =
        invokeText(QStringLiteral("generate_pronunciation"), std::move(fields), "audio_url");
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<QString>> AiService::sessionInsight(Json stats)
{
    Json fields = Json::object();
    // Passed on as it is; the shape of the statistics is left to the caller.
    fields["stats"] = std::move(stats);
    auto calling = invokeText(QStringLiteral("session_insights"), std::move(fields), "insight");
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<ExplainResult>> AiService::explainCard(QString prompt, QString answer,
                                                                 QString tier,
                                                                 std::optional<QString> userAnswer)
{
    Json fields = Json::object();
    fields["prompt"] = toJson(prompt);
    fields["answer"] = toJson(answer);
    // An empty answer of the user is handled as if none had been given.
    if (userAnswer && !userAnswer->isEmpty())
        fields["user_answer"] = toJson(*userAnswer);
    fields["tier"] = toJson(tier);
    auto calling = invokeRecord<ExplainResult>(QStringLiteral("explain_card"), std::move(fields));
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<MnemonicResult>> AiService::findMnemonic(QString prompt, QString answer,
                                                                   QString tier)
{
    Json fields = Json::object();
    fields["prompt"] = toJson(prompt);
    fields["answer"] = toJson(answer);
    fields["tier"] = toJson(tier);
    auto calling = invokeRecord<MnemonicResult>(QStringLiteral("find_mnemonic"), std::move(fields));
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<TranslationResult>> AiService::translate(QString text, QString targetLang)
{
    Json fields = Json::object();
    fields["text"] = toJson(text);
    fields["target_lang"] = toJson(targetLang);
    Parse<TranslationResult> parse = [](const Json& reply) -> std::optional<TranslationResult> {
        // Looked up before the record is read, because TranslationResult::fromJson would turn a
        // missing text into an empty one. A text that is present but empty still gives a result,
        // and one of the wrong type throws in fromJson.
        const auto text = reply.find("text");
        if (text == reply.end() || text->is_null())
            return std::nullopt;
        return TranslationResult::fromJson(reply);
    };
    auto calling =
        invoke<TranslationResult>(QStringLiteral("translate"), std::move(fields), std::move(parse));
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<QString>> AiService::smartHint(QString prompt, QString answer,
                                                         int hintLevel, QStringList savedHints)
{
    Json fields = Json::object();
    fields["prompt"] = toJson(prompt);
    fields["answer"] = toJson(answer);
    // The function reads the level as text.
    fields["hint_level"] = toJson(QString::number(hintLevel));
    if (!savedHints.isEmpty())
        fields["saved_hints"] = stringArray(savedHints);
    auto calling = invokeText(QStringLiteral("smart_hint"), std::move(fields), "hint");
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<GradeResult>>
AiService::gradeAnswer(QString prompt, QString expectedAnswer, QString userAnswer)
{
    Json fields = Json::object();
    fields["prompt"] = toJson(prompt);
    fields["expected_answer"] = toJson(expectedAnswer);
    fields["user_answer"] = toJson(userAnswer);
    // No tier is sent for grading. A grade word that GradeResult does not know comes back as
    // incorrect.
    auto calling = invokeRecord<GradeResult>(QStringLiteral("grade_answer"), std::move(fields));
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<QString>> AiService::chatRag(QString message, QList<CardText> cards,
                                                       QString tier, ChatRagOptions options)
{
    Json fields = Json::object();
    fields["message"] = toJson(message);
    // The card list is sent even when empty, as []; history, attachments and the general mode go
    // along only when they are set.
    Json cardList = Json::array();
    for (const CardText& card : cards)
        cardList.push_back(Json{{"prompt", toJson(card.prompt)}, {"answer", toJson(card.answer)}});
    fields["cards"] = std::move(cardList);
    fields["tier"] = toJson(tier);
    if (!options.history.isEmpty())
        fields["history"] = messagesJson(options.history);
    if (options.generalMode)
        fields["general_mode"] = true;
    if (!options.attachments.isEmpty())
        fields["attachments"] = attachmentsJson(options.attachments);
    auto calling = invokeText(QStringLiteral("chat_rag"), std::move(fields), "response");
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<QList<DuplicatePair>>> AiService::findDuplicates(QList<Json> cards)
{
    // A pair needs two cards. With fewer, the empty list is returned at once, without a consent
    // check or a request; it means nothing was found, while none means the call failed.
    if (cards.size() < 2)
        co_return QList<DuplicatePair>();
    // Kept by value for the parse function, which runs after the reply. With 5 cards sent, a pair
    // naming index 5 is dropped and the other pairs stay.
    const qsizetype sent = cards.size();
    Json fields = Json::object();
    fields["cards"] = arrayOf(cards);
    Parse<QList<DuplicatePair>> parse = [sent](const Json& reply) {
        return std::optional(
            readEntries<DuplicatePair>(reply, "duplicates", [sent](const Json& entry) {
                return DuplicatePair::fromJson(entry, sent);
            }));
    };
    auto calling = invoke<QList<DuplicatePair>>(QStringLiteral("find_duplicates"),
                                                std::move(fields), std::move(parse));
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<QString>>
AiService::understandImage(QString imageBase64, QString mimeType, QString purpose, QString tier)
{
    Json fields = Json::object();
    fields["image_base64"] = toJson(imageBase64);
    fields["mime_type"] = toJson(mimeType);
    fields["tier"] = toJson(tier);
    fields["purpose"] = toJson(purpose);
    auto calling = invokeText(QStringLiteral("understand_image"), std::move(fields), "content");
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<QList<FactCheckCardResult>>> AiService::factCheckCards(QList<Json> cards)
{
    // Nothing to check gives an empty list with no request, as distinct from none for a failed
    // call.
    if (cards.isEmpty())
        co_return QList<FactCheckCardResult>();
    Json fields = Json::object();
    fields["cards"] = arrayOf(cards);
    Parse<QList<FactCheckCardResult>> parse = [](const Json& reply) {
        return std::optional(
            readEntries<FactCheckCardResult>(reply, "results", [](const Json& entry) {
                // An entry without a verdict is kept and reads as "unverified". An index outside
                // int's range throws and fails the whole call.
                return std::optional(FactCheckCardResult::fromJson(entry));
            }));
    };
    auto calling = invoke<QList<FactCheckCardResult>>(QStringLiteral("fact_check"),
                                                      std::move(fields), std::move(parse));
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<QString>> AiService::extractText(QString fileBase64, QString kind)
{
    Json fields = Json::object();
    fields["file_base64"] = toJson(fileBase64);
    fields["kind"] = toJson(kind);
    // A file in which no text was found gives none with no error set, so callers can tell it from
    // a failure by m_lastError.
    auto calling = invokeText(QStringLiteral("extract_text"), std::move(fields), "text");
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<QStringList>>
AiService::generateDistractors(QString prompt, QString answer, QStringList contextCards)
{
    Json fields = Json::object();
    fields["prompt"] = toJson(prompt);
    fields["answer"] = toJson(answer);
    if (!contextCards.isEmpty())
        fields["context_cards"] = stringArray(contextCards);
    Parse<QStringList> parse = [](const Json& reply) -> std::optional<QStringList> {
        // A missing and an empty list both end as none: without wrong answers to offer there is no
        // result.
        QStringList distractors = readStringList(reply, "distractors");
        if (distractors.isEmpty())
            return std::nullopt;
        return distractors;
    };
    auto calling = invoke<QStringList>(QStringLiteral("generate_distractors"), std::move(fields),
                                       std::move(parse));
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<QString>> AiService::transcribeAudio(QString audioUrl, bool highAccuracy)
{
    Json fields = Json::object();
    fields["audio_url"] = toJson(audioUrl);
    if (highAccuracy)
        fields["high_accuracy"] = true;
    // The transcript is expected in the reply to this same request, hence the long time limit for
    // this action.
    auto calling =
        invokeText(QStringLiteral("start_transcription"), std::move(fields), "transcript");
    co_return co_await std::move(calling);
}

QCoro::Task<std::optional<AgentResponse>> AiService::agentAct(AgentActRequest request)
{
    Json fields = Json::object();
    // The message is optional, so a request can consist of raw messages alone.
    if (request.message)
        fields["message"] = toJson(*request.message);
    fields["tier"] = toJson(request.tier);
    if (request.contextName)
        fields["context"] = Json{{"name", toJson(*request.contextName)}};
    if (!request.history.isEmpty())
        fields["history"] = messagesJson(request.history);
    if (!request.attachments.isEmpty())
        fields["attachments"] = attachmentsJson(request.attachments);
    // Sent whenever the value is present, even as an empty list, unlike history and attachments,
    // which are left out when empty. The elements go out unchanged.
    if (request.rawMessages)
        fields["raw_messages"] = arrayOf(*request.rawMessages);
    // A call list holding anything but objects makes AgentResponse::fromJson throw, so the whole
    // reply is given up rather than acted on in part.
    auto calling = invokeRecord<AgentResponse>(QStringLiteral("agent_act"), std::move(fields));
    co_return co_await std::move(calling);
}

} // namespace tavora
