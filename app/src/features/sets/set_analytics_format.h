#pragma once

#include <QList>
#include <QRgb>
#include <QString>
#include <optional>

#include "src/shared/models/flash_entities.h"

namespace tavora::sets {

// A set's cards counted by their rating, as the analytics page shows them.
struct RatingCounts {
    int good = 0;
    int average = 0;
    int bad = 0;
    int neutral = 0;
    int total = 0;

    static RatingCounts of(const QList<FlashCard>& cards);
    int notGood() const { return average + bad + neutral; }
};

// One arc of the rating ring: angles in degrees, clockwise from the top.
struct DonutSegment {
    double startDegrees = 0;
    double spanDegrees = 0;
    QRgb color = 0;
    QString label; // its share, "33%"
};

// The texts and figures of the set analytics page, free of widgets.
class SetAnalyticsFormat {
public:
    static QRgb statusColor(CardStatus status);
    // "—" for none, zero or negative; else "59s", "2m", "2m 5s" (no hour unit).
    static QString duration(std::optional<double> seconds);
    // The average time per card times the cards not rated good; "—" when either is missing.
    static QString expectedRemaining(std::optional<double> avgSecondsPerCard,
                                     const RatingCounts& counts);
    static QString selfTestValue(const RatingCounts& counts);
    // Empty when nobody saw the set in the search.
    static QString impressions(qint64 viewCount);
    // Good, average, neutral and bad, leaving out the empty ones.
    static QList<DonutSegment> donutSegments(const RatingCounts& counts);
    static QString removeAccessMessage(const QString& receiverText);
};

} // namespace tavora::sets
