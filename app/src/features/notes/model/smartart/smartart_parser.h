#pragma once

// The JSON form of a SmartArt block's content, the value of the block's "content" key.

#include "src/core/json.h"
#include "src/features/notes/model/smartart/smartart_models.h"

namespace tavora::notes::smartart {

class SmartArtParser {
public:
    // Node trees from files are refused past these (JsonTypeError), so that reading, drawing and
    // copying stay on a small stack and in bounded memory. The writer leaves out what lies past
    // them, so that every file it writes reads back.
    static constexpr int kMaxDepth = 64;    // levels of nodes, top-level nodes being level 1
    static constexpr int kMaxNodes = 10000; // nodes of one content, at any level

    // Never throws: non-finite heights and nodes past the caps are left out.
    static Json toJson(const SmartArtContent& content);
    // Missing keys take defaults; wrong types, a missing "id", a non-finite "height" and trees
    // past the caps throw JsonTypeError.
    static SmartArtContent fromJson(const Json& map);

    // The outline form the block's text editor shows: one "- title — note" line per node,
    // two spaces of indentation per level. Reads any text; lines past the caps are placed at the
    // deepest level or left out, so that what it reads can always be stored.
    static std::vector<SmartArtNode> parseMarkdown(QStringView text);
    // Line breaks inside titles and notes are written as spaces, so that each node stays one line.
    static QString toMarkdown(const std::vector<SmartArtNode>& nodes);
};

} // namespace tavora::notes::smartart
