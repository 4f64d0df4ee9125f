/*
 * Looks for blocked phrases in the texts of a set, a card or an export and turns a hit into the
 * message to show. The checks all end in containsBlockedPhrase, which matches one pattern built
 * from kBlockedPhrases on first use. setTexts, cardOwnTexts and cardLabels decide which fields
 * count, so a new text field has to be added there to be checked. issueIn looks at the whole set,
 * while the two edit checks first compare before and after and let unchanged texts pass.
 */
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
    // "buy followers" becomes [bB][uU][yY][ -]?[fF] and so on. This relies on phrases of
    // lower-case letters and spaces: other characters would go into the brackets unescaped, and a
    // capital K would give [KK], which misses "k".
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
    // The look-arounds test the neighbouring character without consuming it. Unlike \b they let
    // digits, "_" and "é" stand next to a phrase: "3kill yourself_" matches, "skill yourself" does
    // not.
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

QStringList setTexts(const FlashSet& set)
{
    QStringList texts{set.name, set.context};
    if (set.subject)
        texts.append(*set.subject);
    texts += set.tags;
    return texts;
}

QStringList cardOwnTexts(const FlashCard& card)
{
    QStringList texts{card.question, card.answer};
    texts += card.options;
    if (card.table)
        for (const auto& [key, cell] : card.table->cells)
            texts.append(cell);
    return texts;
}

// Kept apart from cardOwnTexts because issueInCardEdit compares labels one by one, not as a whole
// list.
QStringList cardLabels(const FlashCard& card)
{
    QStringList labels;
    for (const CardAttachment& attachment : card.attachments)
        if (attachment.label)
            labels.append(*attachment.label);
    return labels;
}

} // namespace

PublicContentRefusal::PublicContentRefusal(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

bool PublicContentModerationService::containsBlockedPhrase(QStringView text)
{
    // Built from a constant list and never changed, so sharing it between threads is safe.
    static const QRegularExpression pattern(blockedPhrasePatternText());
    return pattern.match(text).hasMatch();
}

std::optional<QString> PublicContentModerationService::issueIn(const FlashSet& set)
{
    if (anyHoldsBlockedPhrase(setTexts(set)))
        return kSetTitleConflictMessage.toString();
    for (const FlashCard& card : set.cards)
        if (anyHoldsBlockedPhrase(cardOwnTexts(card)) || anyHoldsBlockedPhrase(cardLabels(card)))
            return kSetCardsConflictMessage.toString();
    return std::nullopt;
}

std::optional<QString> PublicContentModerationService::issueInSetEdit(const FlashSet& before,
                                                                      const FlashSet& after)
{
    const QStringList texts = setTexts(after);
    // The lists are compared whole and in order, so a new description also brings up a phrase that
    // was already in the name.
    if (texts != setTexts(before) && anyHoldsBlockedPhrase(texts))
        return kSetTitleConflictMessage.toString();
    return std::nullopt;
}

std::optional<QString> PublicContentModerationService::issueInCardEdit(const FlashCard* before,
                                                                       const FlashCard& after)
{
    const QStringList texts = cardOwnTexts(after);
    if ((!before || texts != cardOwnTexts(*before)) && anyHoldsBlockedPhrase(texts))
        return kSetCardsConflictMessage.toString();
    // Labels are rows of their own: only those written anew are checked.
    const QStringList earlier = before ? cardLabels(*before) : QStringList();
    for (const QString& label : cardLabels(after))
        if (!earlier.contains(label) && containsBlockedPhrase(label))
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
