/*
 * Gathers the fixed colours of the graph as 32-bit values with alpha in the top byte, then red,
 * green and blue. The painter turns them into colours with `QColor::fromRgba`, which keeps that
 * alpha.
 */
#pragma once

#include <QtGlobal>
#include <array>

namespace tavora::notes::canvas {

// The colours new functions and data sets take, in order.
inline constexpr std::array<quint32, 6> kGraphPalette = {0xFF2563EBu, 0xFFDC2626u, 0xFF16A34Au,
                                                         0xFFF59E0Bu, 0xFF9333EAu, 0xFF0D9488u};

inline constexpr quint32 kGraphBackground = 0xFFFFFFFFu;
inline constexpr quint32 kGraphGridLine = 0xFFEDEFF2u;
inline constexpr quint32 kGraphAxis = 0xFF9AA3AFu; // also the tick labels
inline constexpr quint32 kGraphTangent = 0xFF7C3AEDu;
inline constexpr quint32 kGraphIntersection = 0xFF111827u;
inline constexpr quint32 kGraphText = 0xDE000000u; // black at 87 %
// Slightly see-through (0xF2 of 0xFF, about 95 %), so the plot shows faintly behind badges and the
// hover readout.
inline constexpr quint32 kGraphBadgeFill = 0xF2FFFFFFu;
// Alpha 0x55 is a third, which leaves curves visible under the hover line.
inline constexpr quint32 kGraphTraceLine = 0x553B82F6u;
inline constexpr quint32 kGraphReadoutEdge = 0xFFDDE1E6u;
// Outlines dots, so they stand out from a curve of the same colour.
inline constexpr quint32 kGraphRing = 0xFFFFFFFFu;

// The block around the plot and its editor.
inline constexpr quint32 kGraphFrame = 0xFFEEEEEEu;
inline constexpr quint32 kGraphButtonFill = 0xFFFFFFFFu;
inline constexpr quint32 kGraphButtonEdge = 0xFFD1D5DBu;
inline constexpr quint32 kGraphIcon = 0xFF424242u;
inline constexpr quint32 kGraphCaption = 0xFF757575u;
inline constexpr quint32 kGraphError = 0xFFDC2626u;
inline constexpr quint32 kGraphChipOffEdge = 0xFFBDBDBDu;
inline constexpr quint32 kGraphChipOffText = 0xFF424242u;
inline constexpr quint32 kGraphFieldEdge = 0xFFD1D5DBu;
inline constexpr quint32 kGraphKeyFill = 0xFFF3F4F6u;
inline constexpr quint32 kGraphDivider = 0xFFEEEEEEu;

} // namespace tavora::notes::canvas
