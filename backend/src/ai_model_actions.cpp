/*
 * Builds the prompts for the actions a chat model answers and turns the model's JSON into the
 * reply the App reads. The table in modelAction pairs a prompt function with a check function by
 * action name; the prompt spells out a JSON shape and its check reads the same keys back. The two
 * share no state: whatever the check must compare against, such as the card count or the card
 * indexes, it reads again from the request. For card generation, withCardSource has to run first,
 * because the prompt and the check rely on the "text" and "truncated" fields it sets.
 */
#include "ai_model_actions.h"

#include "ai_common.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>

namespace tavora::backend {

namespace {

// What one prompt carries of a source document or of a set's cards.
constexpr qsizetype kMaxSourceChars = 60000;
// Counts from the start of the list: chatPrompt drops cards from the end until this many are left.
constexpr qsizetype kMaxChatCards = 300;
// Holds for one attachment, not for their sum, so a request with three long ones can add 60000
// characters to the prompt.
constexpr qsizetype kMaxAttachmentChars = 20000;
// Upper bound on the cards asked for in the prompt and on the cards kept from the answer.
constexpr int kMaxCards = 100;

// Writes an array or an object without extra whitespace, which keeps prompts short. A value that
// is neither comes out as "{}", because toObject() then gives an empty object.
QString compact(const QJsonValue& value)
{
    return QString::fromUtf8(value.isArray()
                                 ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// A text the model must give; anything else makes the answer unusable.
QString requiredText(const QJsonObject& reply, const QString& key)
{
    // toString() gives an empty string for a missing key, a null or a number, so these fail in the
    // same way as a blank text.
    const QString text = reply.value(key).toString().trimmed();
    if (text.isEmpty()) {
        throw unusableAnswer();
    }
    return text;
}

// A text the model may leave out; another type counts as left out.
QString optionalText(const QJsonObject& reply, const QString& key)
{
    return reply.value(key).toString().trimmed();
}

// The order matters: the system message with the task and shape comes first, then the learner's
// material as the user message.
QJsonArray twoMessages(const QString& task, const QString& shape, const QString& input)
{
    return {systemMessage(task, shape), userMessage(input)};
}

// --- generate_cards

QJsonArray cardsPrompt(const QJsonObject& request)
{
    // Missing preferences read as an empty object, so the defaults below apply: 10 cards at the
    // difficulty "exam".
    const QJsonObject preferences = request.value(QStringLiteral("preferences")).toObject();
    // Out-of-range numbers are pulled in, not refused: 0 becomes 1 and 500 becomes 100. A missing
    // or non-numeric quantity gives 10.
    const int quantity =
        std::clamp(preferences.value(QStringLiteral("quantity")).toInt(10), 1, kMaxCards);
    QString task =
        QStringLiteral("Write %1 flashcards from the source text below, at the difficulty "
                       "\"%2\". Each card asks one thing and answers it briefly and correctly. "
                       "Use \"mcq\" cards (with 4 options, the answer among them) only where "
                       "choices help; otherwise \"single\".")
            .arg(quantity)
            .arg(preferences.value(QStringLiteral("difficulty")).toString(QStringLiteral("exam")));
    // The subject and the wishes are filled into strings of their own and then appended, so a "%1"
    // typed by the learner stays plain text.
    const QString subject = preferences.value(QStringLiteral("subject_context")).toString();
    if (!subject.isEmpty()) {
        task += QStringLiteral(" Subject: %1.").arg(subject);
    }
    const QString wishes = request.value(QStringLiteral("preferences_text")).toString();
    if (!wishes.isEmpty()) {
        task += QStringLiteral(" The learner asks: %1").arg(wishes);
    }
    if (request.value(QStringLiteral("add_mnemonics")).toBool()) {
        task +=
            QStringLiteral(" End each answer with a line \"Mnemonic: \" and a short memory aid.");
    }
    // The shape is left open after "options" so that the optional keys can follow inside the same
    // card object. The last append closes the card, the list and the outer object; without it the
    // model would be shown broken JSON.
    QString shape = QStringLiteral(
        R"({"cards": [{"type": "single" or "mcq", "prompt": "the question", "answer": "the answer", "options": ["only for mcq"])");
    // The two modes differ when they are missing: without "image_mode" picture prompts are asked
    // for, while a missing "audio_mode" counts as "none".
    if (request.value(QStringLiteral("image_mode")).toString() != QLatin1String("none")) {
        shape += QStringLiteral(R"(, "image_prompt": "only where a picture helps: what it shows")");
    }
    if (request.value(QStringLiteral("audio_mode")).toString(QStringLiteral("none")) !=
        QLatin1String("none")) {
        shape += QStringLiteral(R"(, "audio_note": "only where hearing it helps: what to say")");
    }
    shape += QStringLiteral("}]}");
    // The source text is sent as it stands. Cutting it and refusing an empty one happen in
    // withCardSource, before this runs.
    return twoMessages(task, shape, request.value(QStringLiteral("text")).toString());
}

// Filters the model's cards one by one instead of refusing the whole answer for a single bad card.
// It fails when "cards" is no array or when nothing usable is left.
QJsonObject checkCards(const QJsonObject& reply, const QJsonObject& request)
{
    const QJsonValue cards = reply.value(QStringLiteral("cards"));
    if (!cards.isArray()) {
        throw unusableAnswer();
    }
    // The default here is the upper bound, not the 10 of the prompt: without a quantity in the
    // request, extra cards from the model are kept, up to 100.
    const int quantity = std::clamp(request.value(QStringLiteral("preferences"))
                                        .toObject()
                                        .value(QStringLiteral("quantity"))
                                        .toInt(kMaxCards),
                                    1, kMaxCards);
    QJsonArray usable;
    for (const QJsonValue& value : cards.toArray()) {
        const QJsonObject card = value.toObject();
        const QString prompt = optionalText(card, QStringLiteral("prompt"));
        const QString answer = optionalText(card, QStringLiteral("answer"));
        // Blank cards are skipped before they count towards the limit. With a quantity of 5 and 8
        // answers, the second of them blank, cards 1, 3, 4, 5 and 6 are kept.
        if (prompt.isEmpty() || answer.isEmpty() || usable.size() == quantity) {
            continue;
        }
        // A card starts as "single" and becomes "mcq" only after its options pass, so a choice
        // card with poor options is still kept as a plain question.
        QJsonObject checked{{QStringLiteral("type"), QStringLiteral("single")},
                            {QStringLiteral("prompt"), prompt},
                            {QStringLiteral("answer"), answer}};
        QJsonArray options;
        // Options are trimmed like the answer was, because contains() below compares exactly:
        // "Paris " matches "Paris" after trimming, but "paris" does not. Entries that are not
        // text, or are blank, do not count towards the two needed.
        for (const QJsonValue& option : card.value(QStringLiteral("options")).toArray()) {
            if (option.isString() && !option.toString().trimmed().isEmpty()) {
                options.append(option.toString().trimmed());
            }
        }
        // A choice without the right answer among its options cannot be studied.
        if (card.value(QStringLiteral("type")).toString() == QLatin1String("mcq") &&
            options.size() >= 2 && options.contains(answer)) {
            // insert() replaces the "single" set above.
            checked.insert(QStringLiteral("type"), QStringLiteral("mcq"));
            checked.insert(QStringLiteral("options"), options);
        }
        // Both keys are left out when blank, so their presence in the reply means there is text.
        // The request's modes are not looked at again here.
        for (const QString& key : {QStringLiteral("image_prompt"), QStringLiteral("audio_note")}) {
            const QString text = optionalText(card, key);
            if (!text.isEmpty()) {
                checked.insert(key, text);
            }
        }
        usable.append(checked);
    }
    // Covers an empty list as well as one whose cards were all dropped; a reply with no cards
    // would otherwise look like a success.
    if (usable.isEmpty()) {
        throw AiFailure(QStringLiteral("The AI model gave no usable cards"));
    }
    // Passes on the flag that withCardSource put in the request, so the App can tell that the
    // cards cover just the first part of the source.
    return {{QStringLiteral("cards"), usable},
            {QStringLiteral("truncated"), request.value(QStringLiteral("truncated")).toBool()}};
}

// --- explain_card, find_mnemonic

QString cardText(const QJsonObject& request)
{
    // Both texts go into one arg() call, which fills the places in a single pass; with two chained
    // calls, a "%2" inside the question would be replaced by the answer.
    return QStringLiteral("Question: %1\nAnswer: %2")
        .arg(textField(request, QStringLiteral("prompt")),
             textField(request, QStringLiteral("answer")));
}

QJsonArray explainPrompt(const QJsonObject& request)
{
    QString input = cardText(request);
    // The learner's answer may be missing. Its line is added only when there is one, which fits
    // the condition in the task text below.
    const QString given = textField(request, QStringLiteral("user_answer"), false);
    if (!given.isEmpty()) {
        input += QStringLiteral("\nThe learner answered: %1").arg(given);
    }
    return twoMessages(
        QStringLiteral("Explain the flashcard's answer to a learner in a few sentences; when "
                       "the learner's answer is given, say what it got wrong."),
        QStringLiteral(
            R"({"explanation": "...", "common_misconception": "...", "memory_tip": "..."})"),
        input);
}

// Only the explanation is required. The other two keys are still present when the model leaves
// them out, with an empty string as value.
QJsonObject checkExplanation(const QJsonObject& reply, const QJsonObject&)
{
    return {{QStringLiteral("explanation"), requiredText(reply, QStringLiteral("explanation"))},
            {QStringLiteral("common_misconception"),
             optionalText(reply, QStringLiteral("common_misconception"))},
            {QStringLiteral("memory_tip"), optionalText(reply, QStringLiteral("memory_tip"))}};
}

QJsonArray mnemonicPrompt(const QJsonObject& request)
{
    return twoMessages(
        QStringLiteral("Find a memorable mnemonic for the flashcard and rate how well it "
                       "works: \"good\", \"neutral\" or \"weak\"."),
        QStringLiteral(R"({"mnemonic": "...", "quality": "good" or "neutral" or "weak", )"
                       R"("quality_note": "why, in a few words", )"
                       R"("image_prompt": "optional: a picture that carries the mnemonic"})"),
        cardText(request));
}

QJsonObject checkMnemonic(const QJsonObject& reply, const QJsonObject&)
{
    // Lowercased first, so "Good" counts as "good". Any other word, or none, becomes "neutral": a
    // missing rating does not cost the learner the mnemonic.
    QString quality = optionalText(reply, QStringLiteral("quality")).toLower();
    if (quality != QLatin1String("good") && quality != QLatin1String("weak")) {
        quality = QStringLiteral("neutral");
    }
    QJsonObject checked{
        {QStringLiteral("mnemonic"), requiredText(reply, QStringLiteral("mnemonic"))},
        {QStringLiteral("quality"), quality},
        {QStringLiteral("quality_note"), optionalText(reply, QStringLiteral("quality_note"))}};
    // Unlike "quality_note", which may be an empty string, this key is absent when there is no
    // picture to suggest.
    const QString image = optionalText(reply, QStringLiteral("image_prompt"));
    if (!image.isEmpty()) {
        checked.insert(QStringLiteral("image_prompt"), image);
    }
    return checked;
}

// --- fact_check

QJsonArray factCheckPrompt(const QJsonObject& request)
{
    // The cards go out as JSON just as they came, so the model sees each card's own "index" and
    // can repeat it; checkFactCheck matches results by that number, not by position.
    return twoMessages(
        QStringLiteral("Check whether each flashcard's answer is factually right. The verdict "
                       "is \"correct\", \"imprecise\" (misleading or incomplete) or \"false\"; "
                       "the note says what is wrong. Give one result per card, with its index."),
        QStringLiteral(R"({"results": [{"index": 0, "verdict": "correct" or "imprecise" or )"
                       R"("false", "note": "..."}]})"),
        compact(arrayField(request, QStringLiteral("cards"))));
}

// Keeps the results that belong to a card that was sent, at most one per index. Cards the model
// skipped are simply absent from the reply, so the caller cannot expect one result per card.
QJsonObject checkFactCheck(const QJsonObject& reply, const QJsonObject& request)
{
    QSet<int> sent;
    for (const QJsonValue& card : arrayField(request, QStringLiteral("cards"))) {
        // A card without a numeric index is entered as -1, which keeps the set non-empty whenever
        // cards were sent; the last check depends on that.
        sent.insert(card.toObject().value(QStringLiteral("index")).toInt(-1));
    }
    const QJsonValue results = reply.value(QStringLiteral("results"));
    if (!results.isArray()) {
        throw unusableAnswer();
    }
    static const QStringList kVerdicts{QStringLiteral("correct"), QStringLiteral("imprecise"),
                                       QStringLiteral("false")};
    QJsonArray checked;
    QSet<int> answered;
    for (const QJsonValue& value : results.toArray()) {
        const QJsonObject result = value.toObject();
        // The number test below is needed because toInt() gives 0 for a missing index or one sent
        // as text, which would pin the verdict on card 0. With cards 0 and 1 sent and results for
        // 0, 0 and 7, the first result for 0 is kept and the others are dropped.
        const QJsonValue index = result.value(QStringLiteral("index"));
        const QString verdict = optionalText(result, QStringLiteral("verdict")).toLower();
        // A result for no card sent, or without a verdict, must not read as "correct".
        if (!index.isDouble() || !sent.contains(index.toInt()) ||
            answered.contains(index.toInt()) || !kVerdicts.contains(verdict)) {
            continue;
        }
        answered.insert(index.toInt());
        checked.append(
            QJsonObject{{QStringLiteral("index"), index.toInt()},
                        {QStringLiteral("verdict"), verdict},
                        {QStringLiteral("note"), optionalText(result, QStringLiteral("note"))}});
    }
    // No cards sent gives an empty list, which is a proper reply. Cards sent without a single
    // usable result is a failure, since an empty list would read as "nothing found wrong".
    if (checked.isEmpty() && !sent.isEmpty()) {
        throw unusableAnswer();
    }
    return {{QStringLiteral("results"), checked}};
}

// --- chat_rag

QJsonArray chatPrompt(const QJsonObject& request)
{
    const QString message = textField(request, QStringLiteral("message"));
    QJsonArray cards = arrayField(request, QStringLiteral("cards"));
    // Removing from the end keeps the order of the request: of 450 cards the first 300 go into the
    // prompt.
    while (cards.size() > kMaxChatCards) {
        cards.removeLast();
    }
    QString task = request.value(QStringLiteral("general_mode")).toBool()
                       ? QStringLiteral("Answer the learner's message helpfully from your own "
                                        "knowledge; the flashcards are context.")
                       : QStringLiteral("Answer the learner's message from the flashcards "
                                        "given; say so when they do not hold the answer.");
    // Cards and attachments become part of the system message, so the turns after it hold nothing
    // but the conversation.
    task += QStringLiteral(" Be brief; Markdown is allowed.\nFlashcards: ") + compact(cards);
    task += attachmentsText(request);
    QJsonArray messages{systemMessage(task, QStringLiteral(R"({"response": "your answer"})"))};
    for (const QJsonValue& value : arrayField(request, QStringLiteral("history"))) {
        const QJsonObject turn = value.toObject();
        const QString role = turn.value(QStringLiteral("role")).toString();
        // A role other than "assistant" is sent as "user". A history entry marked "system"
        // therefore cannot add a second set of instructions after the one above.
        messages.append(QJsonObject{
            {QStringLiteral("role"),
             role == QLatin1String("assistant") ? role : QStringLiteral("user")},
            {QStringLiteral("content"), turn.value(QStringLiteral("content")).toString()}});
    }
    // The new message goes last, after the history, so it is the turn the model answers.
    messages.append(userMessage(message));
    return messages;
}

QJsonObject checkChat(const QJsonObject& reply, const QJsonObject&)
{
    return {{QStringLiteral("response"), requiredText(reply, QStringLiteral("response"))}};
}

// --- translate

QJsonArray translatePrompt(const QJsonObject& request)
{
    return twoMessages(
        QStringLiteral("Translate the text into the language with the code \"%1\" and name the "
                       "language it was written in by its two-letter code in capitals.")
            .arg(textField(request, QStringLiteral("target_lang"))),
        QStringLiteral(R"({"text": "the translation", "detected_language": "ES"})"),
        textField(request, QStringLiteral("text")));
}

// The translation must be there, while the language code may be empty. It is put in capitals, so
// "es" becomes "ES", but its length is not checked.
QJsonObject checkTranslation(const QJsonObject& reply, const QJsonObject&)
{
    return {{QStringLiteral("text"), requiredText(reply, QStringLiteral("text"))},
            {QStringLiteral("detected_language"),
             optionalText(reply, QStringLiteral("detected_language")).toUpper()}};
}

// --- understand_image

QJsonArray understandPrompt(const QJsonObject& request)
{
    const QString image = textField(request, QStringLiteral("image_base64"));
    const QString type = textField(request, QStringLiteral("mime_type"), false);
    // A message with a picture needs a list of parts as its content, one of text and one of image,
    // so userMessage, which sets a plain string, does not fit here. The image travels inside the
    // request as a data URL, for example "data:image/jpeg;base64,...", and counts as PNG when no
    // type was given.
    const QJsonArray content{
        QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                    {QStringLiteral("text"),
                     QStringLiteral("Transcribe any text in this image and describe what it "
                                    "shows, for a learner making study notes.")}},
        QJsonObject{
            {QStringLiteral("type"), QStringLiteral("image_url")},
            {QStringLiteral("image_url"),
             QJsonObject{{QStringLiteral("url"),
                          QStringLiteral("data:%1;base64,%2")
                              .arg(type.isEmpty() ? QStringLiteral("image/png") : type, image)}}}}};
    return {systemMessage(QStringLiteral("Read the learner's image."),
                          QStringLiteral(R"({"content": "the text and description"})")),
            QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                        {QStringLiteral("content"), content}}};
}

QJsonObject checkUnderstanding(const QJsonObject& reply, const QJsonObject&)
{
    return {{QStringLiteral("content"), requiredText(reply, QStringLiteral("content"))}};
}

} // namespace

QJsonObject systemMessage(const QString& task, const QString& shape)
{
    // Task and shape are filled in together. The task may hold card or attachment text, and a "%2"
    // in it would swallow the shape if the two were filled one after the other.
    return {{QStringLiteral("role"), QStringLiteral("system")},
            {QStringLiteral("content"),
             QStringLiteral("You are Mirel, the study assistant of a flashcard app. %1\nReply "
                            "with one JSON object and nothing else, of exactly this shape: %2")
                 .arg(task, shape)}};
}

QJsonObject userMessage(const QString& text)
{
    return {{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), text}};
}

// The pointer leads into a static table that is built on the first call and not changed
// afterwards, so it stays valid and the caller must not delete it. Null has two meanings: an
// unknown action, or an image whose text is read without a model.
const ModelAction* modelAction(const QString& action, const QJsonObject& request)
{
    // The third value marks an action that needs a model able to see images; the entries without
    // it keep the default, false.
    static const QHash<QString, ModelAction> kActions{
        {QStringLiteral("generate_cards"), {cardsPrompt, checkCards}},
        {QStringLiteral("explain_card"), {explainPrompt, checkExplanation}},
        {QStringLiteral("find_mnemonic"), {mnemonicPrompt, checkMnemonic}},
        {QStringLiteral("fact_check"), {factCheckPrompt, checkFactCheck}},
        {QStringLiteral("chat_rag"), {chatPrompt, checkChat}},
        {QStringLiteral("translate"), {translatePrompt, checkTranslation}},
        {QStringLiteral("understand_image"), {understandPrompt, checkUnderstanding, true}},
    };
    // Reading printed text is done here, without a model.
    if (action == QLatin1String("understand_image") &&
        request.value(QStringLiteral("purpose")).toString() == QLatin1String("ocr")) {
        return nullptr;
    }
    const auto found = kActions.constFind(action);
    return found == kActions.constEnd() ? nullptr : &found.value();
}

// Each piece starts with a blank line, so the result can be appended to a prompt directly, and
// without attachments it is empty. A content of 25000 characters is cut to its first 20000, with
// no mark where it was cut.
QString attachmentsText(const QJsonObject& request)
{
    QString text;
    for (const QJsonValue& value : arrayField(request, QStringLiteral("attachments"))) {
        const QJsonObject attachment = value.toObject();
        text += QStringLiteral("\n\nAttachment \"%1\":\n%2")
                    .arg(attachment.value(QStringLiteral("name")).toString(),
                         attachment.value(QStringLiteral("content"))
                             .toString()
                             .left(kMaxAttachmentChars));
    }
    return text;
}

// The PDF flag wins when both flags are set; with neither, the document counts as DOCX.
QString cardDocumentKind(const QJsonObject& request)
{
    if (request.value(QStringLiteral("is_pdf")).toBool()) {
        return QStringLiteral("pdf");
    }
    return request.value(QStringLiteral("is_pptx")).toBool() ? QStringLiteral("pptx")
                                                             : QStringLiteral("docx");
}

// Works on its own copy of the request and returns it, so the caller must go on with the result.
// The document's text has to be extracted beforehand; an empty one means that just the request's
// own text is used.
QJsonObject withCardSource(QJsonObject request, const QString& documentText)
{
    QString text = textField(request, QStringLiteral("text"), false);
    if (!documentText.isEmpty()) {
        // The learner's own text comes first, so the cut below hits the document's end. 10000
        // characters of text and 70000 from the document make 80002 with the blank line, and the
        // last 20002 are lost.
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + documentText;
    }
    // The encoded file is no longer needed once its text is in, and would only weigh on the
    // request as it is passed along.
    request.remove(QStringLiteral("docx_base64"));
    if (text.trimmed().isEmpty()) {
        throw AiFailure(QStringLiteral("There is no text to make cards from"), 400);
    }
    // Measured before the cut; exactly 60000 characters do not count as truncated. The insert
    // below also replaces a "truncated" value the request brought along.
    const bool truncated = text.size() > kMaxSourceChars;
    request.insert(QStringLiteral("text"), text.left(kMaxSourceChars));
    request.insert(QStringLiteral("truncated"), truncated);
    return request;
}

} // namespace tavora::backend
