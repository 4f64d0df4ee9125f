/*
 * Turns card ratings and study times into the counts, short texts, colours and ring arcs of the
 * analytics page. RatingCounts::of() tallies a card list in one pass, and that tally feeds the
 * self-test figure, the remaining-time estimate and the donut segments. The functions keep no
 * state between calls and touch no widget, so they can be called in any order and checked without
 * a window.
 */
#include "set_analytics_format.h"
#include "sets_look.h"

#include <cmath>

namespace tavora::sets {

namespace {

const QString kNone = QStringLiteral("—");

} // namespace

RatingCounts RatingCounts::of(const QList<FlashCard>& cards)
{
    RatingCounts counts;
    for (const FlashCard& card : cards) {
        switch (card.status) {
        case CardStatus::good:
            ++counts.good;
            break;
        case CardStatus::average:
            ++counts.average;
            break;
        case CardStatus::bad:
            ++counts.bad;
            break;
        case CardStatus::neutral:
            ++counts.neutral;
            break;
        }
    }
    counts.total = int(cards.size());
    return counts;
}

QRgb SetAnalyticsFormat::statusColor(CardStatus status)
{
    switch (status) {
    case CardStatus::good:
        return kAnalyticsGood;
    case CardStatus::average:
        return kAnalyticsAverage;
    case CardStatus::bad:
        return kAnalyticsBad;
    // Neutral leaves the switch and shares the final return with a value outside the enum.
    case CardStatus::neutral:
        break;
    }
    return kAnalyticsNeutral;
}

QString SetAnalyticsFormat::duration(std::optional<double> seconds)
{
    // The finite check keeps NaN and infinity away from llround, which has no defined result for
    // them.
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0)
        return kNone;
    // Rounding comes before the split into units: 59.5 becomes 60 and reads "1m", not "60s". A
    // positive 0.4 passes the check above and reads "0s".
    const auto whole = qint64(std::llround(*seconds));
    if (whole < 60)
        return QString::number(whole) + QStringLiteral("s");
    const qint64 minutes = whole / 60;
    const qint64 rest = whole % 60;
    if (rest == 0)
        return QString::number(minutes) + QStringLiteral("m");
    return QString::number(minutes) + QStringLiteral("m ") + QString::number(rest) +
           QStringLiteral("s");
}

QString SetAnalyticsFormat::expectedRemaining(std::optional<double> avgSecondsPerCard,
                                              const RatingCounts& counts)
{
    if (!avgSecondsPerCard || counts.notGood() <= 0)
        return kNone;
    // 25 seconds for 3 cards not rated good gives 75, shown as "1m 15s". A zero or negative
    // average still ends as a dash, through duration().
    return duration(*avgSecondsPerCard * counts.notGood());
}

QString SetAnalyticsFormat::selfTestValue(const RatingCounts& counts)
{
    return QString::number(counts.good) + QStringLiteral(" / ") + QString::number(counts.total);
}

QString SetAnalyticsFormat::impressions(qint64 viewCount)
{
    if (viewCount <= 0)
        return {};
    return QString::number(viewCount) + QStringLiteral(" search impression") +
           (viewCount == 1 ? QString() : QStringLiteral("s"));
}

QList<DonutSegment> SetAnalyticsFormat::donutSegments(const RatingCounts& counts)
{
    QList<DonutSegment> segments;
    if (counts.total <= 0)
        return segments;
    // This order is the order of the arcs around the ring, whatever the order of the cards.
    const std::pair<int, CardStatus> parts[] = {{counts.good, CardStatus::good},
                                                {counts.average, CardStatus::average},
                                                {counts.neutral, CardStatus::neutral},
                                                {counts.bad, CardStatus::bad}};
    double start = 0;
    for (const auto& [value, status] : parts) {
        if (value <= 0)
            continue;
        // One card of three has a share of 1/3: an arc of 120 degrees labelled "33%". Labels are
        // rounded one by one, so three such arcs add up to 99.
        const double share = double(value) / counts.total;
        DonutSegment segment;
        segment.startDegrees = start;
        segment.spanDegrees = share * 360.0;
        segment.color = statusColor(status);
        segment.label = QString::number(std::llround(share * 100)) + QStringLiteral("%");
        segments.append(segment);
        start += segment.spanDegrees;
    }
    return segments;
}

QString SetAnalyticsFormat::removeAccessMessage(const QString& receiverText)
{
    return receiverText +
           QStringLiteral(" will lose access to this deck.\n\nIf they have already added this set "
                          "to their library, removing access will NOT delete their copy. For a "
                          "Collaborate share it only stops future syncing — their existing copy "
                          "stays.");
}

} // namespace tavora::sets
