#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "src/core/json.h"

namespace tavora {

// The values AiService hands back, read from the AI function's replies. Every fromJson reads
// a missing or null key as its default and throws JsonTypeError for a value of another JSON
// type, which fails the whole call.

// The user's quality choice; applyAiQuality turns it into a tier.
enum class AiQuality { fast, balanced, best };

enum class AiGrade { correct, partial, incorrect };

struct GeneratedCard {
    QString type = QStringLiteral("single"); // callers treat "mcq" as multiple choice
    QString prompt;
    QString answer;
    std::optional<QStringList> options;
    std::optional<QString> imagePrompt;
    std::optional<Json> diagram; // an object
    std::optional<QString> audioNote;

    static GeneratedCard fromJson(const Json& json);
};

struct GenerateCardsResult {
    QList<GeneratedCard> cards;
    bool truncated = false;

    // Entries that are no objects, and cards without a prompt or an answer, are left out.
    static GenerateCardsResult fromJson(const Json& json);
};

struct ExplainResult {
    QString explanation;
    QString commonMisconception;
    QString memoryTip;

    static ExplainResult fromJson(const Json& json);
};

struct MnemonicResult {
    QString mnemonic;
    QString quality = QStringLiteral("neutral");
    QString qualityNote;
    std::optional<QString> imagePrompt;

    static MnemonicResult fromJson(const Json& json);
};

struct GradeResult {
    AiGrade grade = AiGrade::incorrect;
    QString feedback;
    QString rating = QStringLiteral("Bad");

    static GradeResult fromJson(const Json& json);
};

// Two cards of the list sent that look alike; the indexes point into that list.
struct DuplicatePair {
    int indexA = 0;
    int indexB = 0;
    double similarity = 0;
    QString category = QStringLiteral("duplicate");

    // None when an index is missing or outside the `sentCount` cards sent: such a pair
    // would name a card that was never asked about.
    static std::optional<DuplicatePair> fromJson(const Json& json, qsizetype sentCount);
    bool operator==(const DuplicatePair&) const = default;
};

struct FactCheckCardResult {
    // Given to a result that carries no verdict: an unchecked card must not pass as correct.
    static constexpr auto kUnverified = "unverified";

    int index = 0; // the "index" sent with the card
    QString verdict = QString::fromLatin1(kUnverified);
    QString note;

    static FactCheckCardResult fromJson(const Json& json);
    bool operator==(const FactCheckCardResult&) const = default;
};

// A "text" that is missing or null means no translation: the call gives none.
struct TranslationResult {
    QString text;
    QString detectedLanguage; // empty when the service names none

    static TranslationResult fromJson(const Json& json);
    bool operator==(const TranslationResult&) const = default;
};

// One message of the assistant chat as requests carry it.
struct ChatMessage {
    QString role; // "user" or "assistant"
    QString content;
};

// A text handed to the assistant with a message (a file's text, a note).
struct ChatAttachment {
    QString name;
    QString content;
};

// A question and its answer, as the chat sends the cards it talks about.
struct CardText {
    QString prompt;
    QString answer;
};

} // namespace tavora
