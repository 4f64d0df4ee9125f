/*
 * Turns the JSON of AI replies into the result structs. Each fromJson starts from the defaults
 * declared in the header and replaces what the reply holds. List readers differ in strictness:
 * unusable cards and duplicate pairs are dropped one by one, while a value of the wrong JSON type
 * throws and ends the whole read.
 */
#include "src/shared/services/ai_results.h"

#include <limits>

namespace tavora {

namespace {

// Keeps a missing list (none) apart from an empty one.
std::optional<QStringList> optStringList(const Json& json, std::string_view key)
{
    if (!optArray(json, key))
        return std::nullopt;
    return readStringList(json, key);
}

// An integer the reply must hold within int's range; a wider one is as wrong as a text.
int readIndex(const Json& json, std::string_view key)
{
    const std::int64_t value = readInt(json, key);
    // Checked before the cast, so 2147483648 throws instead of turning into some other index.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw JsonTypeError('"' + std::string(key) + "\" is out of range");
    return int(value);
}

} // namespace

GeneratedCard GeneratedCard::fromJson(const Json& json)
{
    GeneratedCard card;
    // The member's own value is passed as the default, so the header stays the one place that sets
    // it.
    card.type = readString(json, "type", card.type);
    card.prompt = readString(json, "prompt");
    card.answer = readString(json, "answer");
    card.options = optStringList(json, "options");
    card.imagePrompt = optString(json, "image_prompt");
    if (const Json* diagram = optObject(json, "diagram"))
        card.diagram = *diagram;
    card.audioNote = optString(json, "audio_note");
    return card;
}

GenerateCardsResult GenerateCardsResult::fromJson(const Json& json)
{
    GenerateCardsResult result;
    if (const Json* cards = optArray(json, "cards")) {
        for (const Json& entry : *cards) {
            if (!entry.is_object())
                continue;
            GeneratedCard card = GeneratedCard::fromJson(entry);
            // A card with an empty prompt or answer is skipped alone, but a prompt of the wrong
            // type throws in the line above and loses the cards already read.
            if (!card.prompt.isEmpty() && !card.answer.isEmpty())
                result.cards.append(std::move(card));
        }
    }
    result.truncated = readBool(json, "truncated");
    return result;
}

ExplainResult ExplainResult::fromJson(const Json& json)
{
    // Filled by position: all three are texts, so a changed member order in the struct would
    // compile and mix them up.
    return {readString(json, "explanation"), readString(json, "common_misconception"),
            readString(json, "memory_tip")};
}

MnemonicResult MnemonicResult::fromJson(const Json& json)
{
    MnemonicResult result;
    result.mnemonic = readString(json, "mnemonic");
    result.quality = readString(json, "quality", result.quality);
    result.qualityNote = readString(json, "quality_note");
    result.imagePrompt = optString(json, "image_prompt");
    return result;
}

TranslationResult TranslationResult::fromJson(const Json& json)
{
    TranslationResult result;
    result.text = readString(json, "text");
    result.detectedLanguage = readString(json, "detected_language");
    return result;
}

GradeResult GradeResult::fromJson(const Json& json)
{
    GradeResult result;
    // Only the two exact words raise the grade; a missing, unknown or differently cased one stays
    // incorrect.
    const QString grade = readString(json, "grade");
    if (grade == QLatin1String("correct"))
        result.grade = AiGrade::correct;
    else if (grade == QLatin1String("partial"))
        result.grade = AiGrade::partial;
    result.feedback = readString(json, "feedback");
    result.rating = readString(json, "rating", result.rating);
    return result;
}

std::optional<DuplicatePair> DuplicatePair::fromJson(const Json& json, qsizetype sentCount)
{
    const auto a = optInt(json, "indexA");
    const auto b = optInt(json, "indexB");
    DuplicatePair pair;
    // Read before the index check, so a wrong type here throws even for a pair that would be
    // dropped.
    pair.similarity = readReal(json, "similarity");
    pair.category = readString(json, "category", pair.category);
    // Compared in 64 bits before narrowing, so 4294967296 cannot pass as 0. With 10 cards sent, 0
    // to 9 are accepted.
    const auto inRange = [sentCount](std::int64_t index) {
        return index >= 0 && index < sentCount;
    };
    if (!a || !b || !inRange(*a) || !inRange(*b))
        return std::nullopt;
    pair.indexA = int(*a);
    pair.indexB = int(*b);
    return pair;
}

FactCheckCardResult FactCheckCardResult::fromJson(const Json& json)
{
    FactCheckCardResult result;
    result.index = readIndex(json, "index");
    result.verdict = readString(json, "verdict", result.verdict);
    result.note = readString(json, "note");
    return result;
}

} // namespace tavora
