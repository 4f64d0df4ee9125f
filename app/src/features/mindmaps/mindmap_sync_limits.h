#pragma once

// What a map may hold and still sync. A map's content travels in one request with its row, and
// the backend refuses a request body over 8 MiB: a map past that would fail to sync on every
// try, so it is refused where it is made or grown instead, in words the user can act on.

#include <QString>
#include <optional>

#include "src/core/json.h"
#include "src/features/mindmaps/model/mindmap_model.h"

namespace tavora::mindmaps {

// Half the backend's body cap: the row's other fields and the request around it fit beside it
// with room to spare.
inline constexpr qsizetype kMaxSyncedMapBytes = 4 * 1024 * 1024;
// An imported outline: its items (a short one is about 780 bytes as stored, so a full outline
// takes three quarters of kMaxSyncedMapBytes and leaves the rest for longer text) and the
// characters of one item, as many as the node panel lets a user type.
inline constexpr int kMaxOutlineNodes = 4'000;
inline constexpr qsizetype kMaxOutlineLabelChars = 10'000;

inline const QString kMapTooLargeToSyncText =
    QStringLiteral("This mind map is too large to sync (over 4 MB). Remove some nodes or text "
                   "so that it can be saved.");

// The size of the content as it is sent.
qsizetype syncedBytes(const Json& content);
bool fitsSync(const Json& content);

// Why a map made from an outline cannot be kept (too many items, an item too long, too large
// to sync); none when it can.
std::optional<QString> outlineMapRefusal(const mindmap::MindMapData& map);

} // namespace tavora::mindmaps
