#include "src/shared/data/public_content_moderation_service.h"

#include <QRegularExpression>

#include "src/shared/models/flash_entities.h"
#include "tavora/blocked_phrases.h"

namespace tavora {

namespace {

// Letter case is spelt out as [kK] instead of asking for a caseless match: PCRE folds case
// over Unicode, where "ſ" matches "s" and the Kelvin sign "k", and only A-Z may count here.
QString blockedPhrasePatternText()
{
    QStringList alternatives;
    for (const std::u16string_view phrase : kBlockedPhrases) {
        QString alternative;
        for (const char16_t c : phrase) {
            if (c == u' ') {
                alternative += QStringLiteral("[ -]?");
            } else {
                const QChar letter(c);
                alternative += u'[' + letter + letter.toUpper() + u']';
            }
        }
        alternatives.append(alternative);
    }
    return QStringLiteral("(?<![A-Za-z])(?:") + alternatives.join(u'|') +
           QStringLiteral(")(?![A-Za-z])");
}

bool anyHoldsBlockedPhrase(const QStringList& texts)
{
    for (const QString& text : texts)
        if (PublicContentModerationService::containsBlockedPhrase(text))
            return true;
    return false;
}

QStringList cardTexts(const FlashCard& card)
{
    QStringList texts{card.question, card.answer};
    texts += card.options;
    if (card.table)
        for (const auto& [key, cell] : card.table->cells)
            texts.append(cell);
    for (const CardAttachment& attachment : card.attachments)
        if (attachment.label)
            texts.append(*attachment.label);
    return texts;
}

} // namespace

bool PublicContentModerationService::containsBlockedPhrase(QStringView text)
{
    // Built from a constant list and never changed, so sharing it between threads is safe.
    static const QRegularExpression pattern(blockedPhrasePatternText());
    return pattern.match(text).hasMatch();
}

std::optional<QString> PublicContentModerationService::issueIn(const FlashSet& set)
{
    QStringList ownTexts{set.name, set.context};
    if (set.subject)
        ownTexts.append(*set.subject);
    ownTexts += set.tags;
    if (anyHoldsBlockedPhrase(ownTexts))
        return kSetTitleConflictMessage.toString();
    for (const FlashCard& card : set.cards)
        if (anyHoldsBlockedPhrase(cardTexts(card)))
            return kSetCardsConflictMessage.toString();
    return std::nullopt;
}

std::optional<QString> PublicContentModerationService::issueInExport(const QStringList& texts)
{
    if (anyHoldsBlockedPhrase(texts))
        return kExportConflictMessage.toString();
    return std::nullopt;
}

} // namespace tavora
