/*
 * Turns a path into a fixed row of bar heights, and a playback position into the bars to light and
 * the clock text to show. The functions keep no state, so equal input gives equal output on each
 * repaint.
 */
#include "waveform.h"

#include <QCryptographicHash>
#include <algorithm>

#include "src/shared/widgets/seeded_random.h"

namespace tavora::cards::waveform {

QList<double> barsFor(const QString& path)
{
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1);
    quint64 seed = 0;
    // Folds in the first eight digest bytes, highest first; the quint8 cast keeps a negative char
    // from sign-extending over the bytes already there.
    for (int i = 0; i < 8; ++i)
        seed = (seed << 8) | quint8(digest[i]);
    SeededRandom random(seed);
    QList<double> bars;
    for (int i = 0; i < kBars; ++i)
        bars.append(0.25 + 0.75 * random.nextDouble());
    return bars;
}

int barCount(double stripWidth)
{
    return std::clamp(int(stripWidth / 6.0), 12, kBars);
}

double progress(qint64 positionMs, qint64 durationMs)
{
    if (durationMs < 1)
        return 0.0;
    return std::clamp(double(positionMs) / double(durationMs), 0.0, 1.0);
}

bool isHighlighted(int index, int count, double progress)
{
    // Bar 12 of 48 lights once progress reaches 0.25; at zero progress even bar 0 stays dark.
    return progress > 0 && count > 0 && double(index) / double(count) <= progress;
}

QString formatClock(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString timeText(qint64 positionMs, qint64 durationMs, bool playing)
{
    if (durationMs <= 0)
        return QStringLiteral("Audio");
    if (positionMs > 0 || playing)
        return formatClock(positionMs) + QStringLiteral(" / ") + formatClock(durationMs);
    return formatClock(durationMs);
}

} // namespace tavora::cards::waveform
