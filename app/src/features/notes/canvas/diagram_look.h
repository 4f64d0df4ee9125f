/*
 * Fixed colours for the diagram's palette and drawing, each with alpha in the top byte, then red,
 * green and blue.
 */
#pragma once

#include <QtGlobal>
#include <array>

namespace tavora::notes::canvas {

// The colours the diagram palette offers after "none", in order.
inline constexpr std::array<quint32, 6> kDiagramColours = {0xFF1F2937u, 0xFF2563EBu, 0xFFDC2626u,
                                                           0xFF16A34Au, 0xFFF59E0Bu, 0xFF9333EAu};

// Equals the first palette colour; keep the two alike.
inline constexpr quint32 kDiagramInk = 0xFF1F2937u;
inline constexpr quint32 kDiagramBlue = 0xFF2563EBu;
// kDiagramBlue at alpha 0x14, 20 of 255 or about 8 percent.
inline constexpr quint32 kDiagramBoxFill = 0x142563EBu;
inline constexpr quint32 kDiagramFrame = 0xFFEEEEEEu;
inline constexpr quint32 kDiagramGround = 0xFFFCFCFDu;
inline constexpr quint32 kDiagramDots = 0xFFE3E6EAu;
inline constexpr quint32 kDiagramPanel = 0xFFF3F4F6u;
inline constexpr quint32 kDiagramButtonEdge = 0xFFD1D5DBu;
inline constexpr quint32 kDiagramIcon = 0xFF374151u;
inline constexpr quint32 kDiagramNoSign = 0xFF9CA3AFu;
inline constexpr quint32 kDiagramBin = 0xFFDC2626u;

} // namespace tavora::notes::canvas
