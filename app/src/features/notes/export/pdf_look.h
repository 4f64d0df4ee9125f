#pragma once

#include <QtGlobal>
#include <array>

// Fixed colours of the PDF export; every one is opaque.
namespace tavora::notes::exporting::look {

inline constexpr quint32 kPdfInk = 0xFF000000u;
inline constexpr quint32 kPdfCaption = 0xFF757575u;
inline constexpr quint32 kPdfTableTitle = 0xFF424242u;

inline constexpr quint32 kQuoteFill = 0xFFF5F5F5u;
inline constexpr quint32 kQuoteBorder = 0xFFBDBDBDu;
inline constexpr quint32 kCodeFill = 0xFFEEEEEEu;
inline constexpr quint32 kFileFill = 0xFFF5F5F5u;
inline constexpr quint32 kFileBorder = 0xFFE0E0E0u;

inline constexpr quint32 kGridLine = 0xFF9E9E9Eu;
inline constexpr quint32 kStatsTableLine = 0xFFE0E0E0u;

// Series without a colour of their own (table columns, pie rows), entry k mod 6.
inline constexpr std::array<quint32, 6> kPdfChartPalette{0xFF2563EBu, 0xFFDC2626u, 0xFF16A34Au,
                                                         0xFFF59E0Bu, 0xFF9333EAu, 0xFF0D9488u};

} // namespace tavora::notes::exporting::look
