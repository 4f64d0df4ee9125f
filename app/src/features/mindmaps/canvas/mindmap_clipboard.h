#pragma once

// Nodes on the clipboard: branches of a map as the App's own data, which pastes back as the
// same tree, and as an indented outline for other programs. Whatever another program put on
// the clipboard pastes as text nodes; both readers are bounded, whatever they are given.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::mindmaps {

inline constexpr char kNodesMimeType[] = "application/x-tavora-mindmap-nodes";

// What one paste may carry.
inline constexpr int kMaxClipNodes = 2000;
inline constexpr int kMaxClipLabelLength = 4000;
inline constexpr int kMaxClipTextLines = 2000;
inline constexpr qsizetype kMaxClipBytes = 8 * 1024 * 1024;
inline constexpr int kMaxClipDepth = 64;

// Branches in pre-order, each node after its parent; offsets from the first top's centre.
struct NodeClip {
    QList<mindmap::MindMapService::PasteNode> nodes;
    bool truncated = false; // the source held more than one paste may carry
    int topCount() const;
    bool operator==(const NodeClip&) const;
};

// The branches under `ids`, in their order; an id inside an earlier branch, or missing, adds
// nothing. At most kMaxClipNodes nodes (then `truncated`).
NodeClip clipOfBranches(const mindmap::MindMapService& service, const QStringList& ids);

// The App's own form, and back. None for data that is not a readable clip.
QByteArray encodeClip(const NodeClip& clip);
std::optional<NodeClip> decodeClip(QByteArrayView bytes);

// "- label" lines, two spaces more per level; labels as a reader sees them.
QString outlineOfClip(const NodeClip& clip);

// Text from anywhere as nodes: one per non-empty line, an indented line (two spaces or a tab
// per level) under the line before; "- ", "* " and "+ " bullets dropped. Bounded in lines,
// label length and depth; control characters removed.
NodeClip clipOfText(QStringView text);

// The label as the dialogs and messages show it: brace-enclosed segments removed.
QString labelWithoutBraces(const QString& label);

} // namespace tavora::mindmaps
