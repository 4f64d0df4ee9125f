#pragma once

#include <QtGlobal>

class QLineEdit;

// The SmartArt block's own colours; the diagram takes its colours from its theme.
namespace tavora::notes::canvas {

inline constexpr quint32 kSmartArtGround = 0xFFFFFFFFu;
inline constexpr quint32 kSmartArtFrame = 0xFFE2E8F0u;
inline constexpr quint32 kSmartArtPanel = 0xFFF8FAFCu;
inline constexpr quint32 kSmartArtEdge = 0xFFE2E8F0u;
inline constexpr quint32 kSmartArtInk = 0xFF1E293Bu;
inline constexpr quint32 kSmartArtMuted = 0xFF64748Bu;
inline constexpr quint32 kSmartArtIcon = 0xFF475569u;
inline constexpr quint32 kSmartArtIconOff = 0xFFCBD5E1u;
inline constexpr quint32 kSmartArtHover = 0xFFF1F5F9u;

// The borderless title and subtitle fields of an element row.
void styleSmartArtField(QLineEdit* field, bool subtitle);

} // namespace tavora::notes::canvas
