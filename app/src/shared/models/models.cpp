/*
 * Derives from the library's entities what tiles and learning modes show. toSummary copies a set's
 * fields, puts a default text in place of an empty context, works out the counts and sharing flags
 * and then, unless told not to, adds one preview per card, tinted through scaleAlpha. The
 * summary's subtitle counts those previews when it is called, so its number depends on how the
 * summary was built.
 */
#include "src/shared/models/models.h"

#include <algorithm>
#include <cmath>

#include "src/core/text.h"

namespace tavora {

std::uint32_t scaleAlpha(std::uint32_t argb, double factor)
{
    // The clamp keeps the product within 0..255, so it fits the top byte; a factor of 3.0 leaves
    // alpha as it was.
    const double alpha = double(argb >> 24) * std::clamp(factor, 0.0, 1.0);
    return (std::uint32_t(std::lround(alpha)) << 24) | (argb & 0x00FFFFFFu);
}

void sortByName(QList<SrsPlanEntry>& entries)
{
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const SrsPlanEntry& a, const SrsPlanEntry& b) { return lessCodeUnits(a.name, b.name); });
}

QString SetSummary::subtitle() const
{
    return context + QStringLiteral(" • ") + countedNoun(cards.size(), QStringLiteral("card"));
}

SetSummary FlashSet::toSummary(SummaryPreviews previews) const
{
    SetSummary summary{
        .id = id,
        .folderId = folderId,
        .name = name,
        .context = context.isEmpty() ? QStringLiteral("Personal deck") : context,
        .statusText =
            cards.isEmpty() ? QStringLiteral("No cards yet") : QStringLiteral("Updated just now"),
        .color = color,
        .emoji = emoji,
        .cardCount = int(cards.size()),
        .isShared = isShared,
        .sharedMode = sharedMode,
        .isActiveSharer = isActiveSharer,
        .isReceivedCopy = !isShared && sharedMode && originSharedId && *originSharedId != id,
        .isPublic = isPublic,
    };
    summary.goodCount = int(std::count_if(cards.cbegin(), cards.cend(), [](const FlashCard& card) {
        return card.status == CardStatus::good;
    }));
    // cardCount and goodCount are set by now, so a summary without previews still carries both.
    if (previews == SummaryPreviews::none)
        return summary;
    const std::uint32_t tint = scaleAlpha(color, 0.2);
    summary.cards.reserve(cards.size());
    for (const FlashCard& card : cards) {
        summary.cards.append(CardPreviewData{
            .question = card.question,
            .answer = card.answer,
            .tint = tint,
            .choices = card.buildChoiceList(),
            .table = card.table,
            .attachments = card.attachments,
        });
    }
    return summary;
}

} // namespace tavora
