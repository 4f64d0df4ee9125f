#pragma once

#include <QtGlobal>
#include <array>

// The chart block's colours: the series palette, the stat lines and the painted chrome.
namespace tavora::notes::chart {

// New series, series read from a table or a CSV file and pie sectors, entry k mod 8.
inline constexpr std::array<quint32, 8> kChartPalette{0xFF2563EBu, 0xFFDC2626u, 0xFF16A34Au,
                                                      0xFFF59E0Bu, 0xFF9333EAu, 0xFF0D9488u,
                                                      0xFFDB2777u, 0xFF65A30Du};
inline constexpr quint32 kSeedSeries = 0xFF2563EBu;
inline constexpr quint32 kMeanLine = 0xFF7C3AEDu;
inline constexpr quint32 kMedianLine = 0xFF0D9488u;

inline constexpr quint32 kAxisText = 0xFF6B7280u;
inline constexpr quint32 kGridLine = 0xFFE5E7EBu;
inline constexpr quint32 kEmptyText = 0xFF9E9E9Eu;
inline constexpr quint32 kBoxGrid = 0xFFE3E6EAu;
inline constexpr quint32 kBoxValueText = 0xFF9AA3AFu;
inline constexpr quint32 kBoxLabelText = 0xDE000000u; // black at 87 %
inline constexpr quint32 kLegendText = 0xFF374151u;

inline constexpr quint32 kChartFrame = 0xFFEEEEEEu;
inline constexpr quint32 kEditorPanel = 0xFFF5F6F8u;
inline constexpr quint32 kChipEdge = 0xFFD1D5DBu;
inline constexpr quint32 kChipIcon = 0xFF4B5563u;
inline constexpr quint32 kMutedLabel = 0xFF757575u;
inline constexpr quint32 kEditorDivider = 0xFFE0E0E0u;

} // namespace tavora::notes::chart
