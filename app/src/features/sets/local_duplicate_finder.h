#pragma once

#include <QList>
#include <QString>

#include "src/shared/models/flash_entities.h"
#include "src/shared/services/ai_results.h"

namespace tavora::sets {

// Finds look-alike cards on this device, without the model: the same question written
// differently (case, punctuation, spacing) or cards whose texts differ by a few letters.
class LocalDuplicateFinder {
public:
    static constexpr double kSimilarFrom = 0.8;
    static constexpr double kDuplicateFrom = 0.9;

    // Pairs of indexes into `cards`, in card order.
    static QList<DuplicatePair> find(const QList<FlashCard>& cards);
    // 0..1 from the edit distance of the normalised texts.
    static double similarity(const QString& a, const QString& b);
    static QString normalized(const QString& text);
};

} // namespace tavora::sets
