#pragma once

#include <QList>
#include <QString>

namespace tavora::cards {

// The audio tile's bar strip and time text, without widgets.
namespace waveform {

inline constexpr int kBars = 48;

// 48 height factors in 0.25 … 1, the same for the same path.
QList<double> barsFor(const QString& path);
// One bar per 6 px, 12 to 48 bars.
int barCount(double stripWidth);
// Position over duration in 0 … 1; 0 while the duration is under a millisecond.
double progress(qint64 positionMs, qint64 durationMs);
bool isHighlighted(int index, int count, double progress);
// "m:ss", minutes unpadded.
QString formatClock(qint64 ms);
QString timeText(qint64 positionMs, qint64 durationMs, bool playing);

} // namespace waveform
} // namespace tavora::cards
