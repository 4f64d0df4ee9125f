/*
 * Converts SmartArt content and single nodes to and from JSON. Reading and writing both recurse
 * through the node tree, passing down the current level and one shared Budget that each node draws
 * from, so the caps hold for the tree as a whole. The two directions treat the caps differently:
 * the reader throws JsonTypeError, while the writer drops the excess, marks the budget as cut and
 * logs once at the end.
 */
#include "src/features/notes/model/smartart/smartart_parser.h"

#include "src/core/log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tavora::notes::smartart {

namespace {

// Folds a missing key and a null value into nullptr. The pointer refers into obj and is valid only
// while obj is left unchanged.
const Json* field(const Json& obj, std::string_view key)
{
    const auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}

// Shared by one read or one write, so that the caps hold for the whole tree.
struct Budget {
    int nodesLeft = SmartArtParser::kMaxNodes;
    bool cut = false; // the writer left something out
};

SmartArtNode readNode(const Json& map, int depth, Budget& budget);

// `depth` is the level the nodes in this list would have, 1 for the top-level list. It is checked
// before descending, which bounds the recursion; an empty list past the cap is accepted because it
// adds no level.
std::vector<SmartArtNode> readNodeList(const Json& map, std::string_view key, int depth,
                                       Budget& budget)
{
    std::vector<SmartArtNode> nodes;
    const Json* list = optArray(map, key);
    if (!list)
        return nodes;
    if (depth > SmartArtParser::kMaxDepth) {
        if (list->empty())
            return nodes;
        throw JsonTypeError("SmartArt nodes are nested more than " +
                            std::to_string(SmartArtParser::kMaxDepth) + " levels deep");
    }
    // Checked before reserve, so an oversized list is refused without allocating room for it.
    // std::max keeps a negative remainder from turning into a huge unsigned number.
    if (list->size() > std::size_t(std::max(budget.nodesLeft, 0))) {
        throw JsonTypeError("a SmartArt diagram holds more than " +
                            std::to_string(SmartArtParser::kMaxNodes) + " nodes");
    }
    nodes.reserve(list->size());
    for (const Json& item : *list) {
        if (!item.is_object())
            throw JsonTypeError("\"" + std::string(key) + "\" must hold objects, found " +
                                item.type_name());
        nodes.push_back(readNode(item, depth, budget));
    }
    return nodes;
}

SmartArtNode readNode(const Json& map, int depth, Budget& budget)
{
    if (!map.is_object())
        throw JsonTypeError(std::string("a SmartArt node must be an object, found ") +
                            map.type_name());
    // The list check alone is not enough, since it does not set nodes aside for later siblings.
    // With two top-level nodes and 9,999 children under the first, both lists pass, and the second
    // top-level node takes the budget to -1 and is refused here.
    if (--budget.nodesLeft < 0) {
        throw JsonTypeError("a SmartArt diagram holds more than " +
                            std::to_string(SmartArtParser::kMaxNodes) + " nodes");
    }
    SmartArtNode node;
    node.text = readString(map, "text");
    node.note = optString(map, "note");
    node.colorOverride = optColor(map, "color");
    node.imageRef = optString(map, "image");
    node.children = readNodeList(map, "children", depth + 1, budget);
    return node;
}

// Called only while the budget has room for `node`.
Json writeNode(const SmartArtNode& node, int depth, Budget& budget)
{
    --budget.nodesLeft;
    Json out = Json::object();
    out["text"] = toJson(node.text);
    if (node.note && !node.note->isEmpty())
        out["note"] = toJson(*node.note);
    // Widened to 64 bits so that a colour with the top bit set is written as a positive number:
    // 0xFF2563EB becomes 4280640491.
    if (node.colorOverride)
        out["color"] = std::int64_t(*node.colorOverride);
    if (node.imageRef)
        out["image"] = toJson(*node.imageRef);
    if (!node.children.empty()) {
        if (depth >= SmartArtParser::kMaxDepth) {
            budget.cut = true;
        } else {
            Json children = Json::array();
            for (const SmartArtNode& child : node.children) {
                // Nodes are counted in document order, parent before children, so when the budget
                // runs out it is the later part of the tree that is lost.
                if (budget.nodesLeft <= 0) {
                    budget.cut = true;
                    break;
                }
                children.push_back(writeNode(child, depth + 1, budget));
            }
            // The array is still empty if this node used up the last of the budget; the key is
            // then left out as for a leaf.
            if (!children.empty())
                out["children"] = std::move(children);
        }
    }
    return out;
}

void logCut(const QString& id)
{
    logTagged(u"SmartArt",
              QStringLiteral("content %1: nodes past %2 levels or %3 in all were not written")
                  .arg(id)
                  .arg(SmartArtParser::kMaxDepth)
                  .arg(SmartArtParser::kMaxNodes));
}

} // namespace

Json SmartArtNode::toJson() const
{
    Budget budget;
    Json out = writeNode(*this, 1, budget);
    if (budget.cut)
        logCut(QStringLiteral("(node)"));
    return out;
}

SmartArtNode SmartArtNode::fromJson(const Json& map)
{
    Budget budget;
    return readNode(map, 1, budget);
}

Json SmartArtParser::toJson(const SmartArtContent& content)
{
    Json out = Json::object();
    out["kind"] = "smartart";
    // Qualified because the member toJson hides the namespace's functions of that name inside this
    // class.
    out["id"] = tavora::toJson(content.id);
    out["layout"] = tavora::toJson(smartArtLayoutName(content.layout));
    out["theme"] = tavora::toJson(content.themeId);
    if (content.heightOverride && std::isfinite(*content.heightOverride))
        out["height"] = *content.heightOverride;
    Budget budget;
    Json nodes = Json::array();
    for (const SmartArtNode& node : content.nodes) {
        if (budget.nodesLeft <= 0) {
            budget.cut = true;
            break;
        }
        nodes.push_back(writeNode(node, 1, budget));
    }
    out["nodes"] = std::move(nodes);
    if (budget.cut)
        logCut(content.id);
    return out;
}

SmartArtContent SmartArtParser::fromJson(const Json& map)
{
    if (!map.is_object())
        throw JsonTypeError(std::string("SmartArt content must be an object, found ") +
                            map.type_name());
    // The id is the one required key. Missing, null and non-string values fail with the same
    // message.
    const Json* id = field(map, "id");
    if (!id || !id->is_string())
        throw JsonTypeError("\"id\" must be a string");
    const auto layout = smartArtLayoutFromId(optString(map, "layout"));
    QString theme = readString(map, "theme", QStringLiteral("blue"));
    const auto height = optReal(map, "height");
    if (height && !std::isfinite(*height))
        throw JsonTypeError("\"height\" must be a finite number");
    Budget budget;
    auto nodes = readNodeList(map, "nodes", 1, budget);
    return SmartArtContent(toQString(*id), layout, std::move(theme), std::move(nodes), height);
}

} // namespace tavora::notes::smartart
