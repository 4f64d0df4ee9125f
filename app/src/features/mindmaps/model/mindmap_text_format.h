#pragma once

// The line-based text form of a whole mind map ("VAZOVIRAZEVA 1.0"): short (a field equal to
// its default is left out) and readable by people. Texts that could break the line structure
// are written with backslash escapes, so that reading a written map gives it back; a text
// without backslashes reads unchanged.

#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <optional>

#include "src/core/timestamp.h"
#include "src/features/mindmaps/model/mindmap_model.h"

namespace tavora::mindmap {

inline constexpr QLatin1String kMirelHeader("VAZOVIRAZEVA 1.0");
// Longer text is refused unread.
inline constexpr qsizetype kMaxMirelChars = 64 * 1024 * 1024;
// Deeper lists and maps in a metadata value are written and read as null.
inline constexpr int kMaxMirelValueDepth = 64;

QString writeMirel(const MindMapData& map);

// None when the text is too long, lacks the header line, the node section or its root line,
// or holds more than kMaxNodes nodes or kMaxConnections connections. Anything else unreadable
// takes its default. Node and connection times, which the text does not hold, are `now`; the
// tree is repaired (MindMapData::repairTree).
std::optional<MindMapData> readMirel(QStringView text,
                                     const Timestamp& now = Timestamp::systemNow());

} // namespace tavora::mindmap
