// The stored JSON form of a mind map: lenient about missing members (defaults), strict about
// kinds (JsonTypeError), and never holding a non-finite number.

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "src/features/mindmaps/model/mindmap_model.h"
#include "src/shared/models/entity_json.h"

namespace tavora::mindmap {

namespace {

using entity_json::field;
using entity_json::fieldsOf;
using entity_json::requireObject;
using entity_json::textOrNull;
using entity_json::timeJson;

std::string quoted(std::string_view key)
{
    return "\"" + std::string(key) + "\"";
}

// A real read from outside: a non-finite one counts as absent, so that it never reaches the
// plane or a file.
std::optional<double> optFinite(const Json& obj, std::string_view key)
{
    // optReal throws for a present value that is not a number, such as "1", so a wrong kind still
    // fails the read; NaN and the infinities become nullopt here.
    const std::optional<double> value = optReal(obj, key);
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// A missing member, a null and a non-finite number give the same result, `def`; a value of another
// kind throws from optReal. Callers pass the field's present value as `def`, which keeps the
// defaults in the model type.
double readFinite(const Json& obj, std::string_view key, double def)
{
    return optFinite(obj, key).value_or(def);
}

// What is written for a real: the value, or `def` in place of a non-finite one.
Json realJson(double value, double def)
{
    return Json(std::isfinite(value) ? value : def);
}

// A position has no default number to fall back to, so an unset or non-finite one is written as
// null, which optFinite reads back as no position. A position of 0.0 is a real one and is written.
Json positionJson(const std::optional<double>& value)
{
    return value && std::isfinite(*value) ? Json(*value) : Json();
}

std::optional<Timestamp> optTime(const Json& obj, std::string_view key)
{
    const std::optional<QString> text = optString(obj, key);
    // A missing or null member means no time; text that is there but does not parse, such as
    // "soon", throws instead of turning quietly into a default.
    if (!text)
        return std::nullopt;
    const std::optional<Timestamp> time = Timestamp::parse(*text);
    if (!time)
        throw JsonTypeError(quoted(key) + " must be an ISO-8601 date-time, found \"" +
                            text->toStdString() + "\"");
    return time;
}

Timestamp readTime(const Json& obj, std::string_view key, const Timestamp& def)
{
    return optTime(obj, key).value_or(def);
}

QString requiredText(const Json& obj, std::string_view key)
{
    std::optional<QString> text = optString(obj, key);
    if (!text)
        throw JsonTypeError(quoted(key) + " is required and must be a string");
    return std::move(*text);
}

// `count` values, named by `nameOf`, are accepted.
template <typename E>
E readEnum(const Json& obj, std::string_view key, E def,
           std::optional<E> (*fromName)(QAnyStringView), QLatin1String (*nameOf)(E), int count)
{
    const std::optional<QString> text = optString(obj, key);
    if (!text)
        return def;
    // The name must match as fromName knows it: "circle" is a shape, "Circle" is refused. `count`
    // plays no part in this decision.
    if (const std::optional<E> value = fromName(*text))
        return *value;
    std::string accepted;
    // The cast assumes enumerators numbered 0 to count - 1 without gaps. Adding an enumerator
    // means raising `count` at the readEnum call for that type, or the new name is missing from
    // this message.
    for (int i = 0; i < count; ++i) {
        if (!accepted.empty())
            accepted += ", ";
        // data() is appended as a C string, so nameOf has to return text that ends in a zero byte,
        // as a view of a string literal does.
        accepted += nameOf(E(i)).data();
    }
    throw JsonTypeError(quoted(key) + " has the unknown value \"" + text->toStdString() +
                        "\"; accepted: " + accepted);
}

// Integer part of any number, held within int; a non-finite one counts as absent.
int readPriority(const Json& obj, std::string_view key)
{
    const Json* value = obj.is_object() ? field(obj, key) : nullptr;
    if (!value)
        return 0;
    // Whole numbers take their own path so that they are clamped as 64-bit integers, without
    // rounding through double.
    if (value->is_number_integer() || value->is_number_unsigned()) {
        // The library reports an unsigned number as an integer too, so this test has to come
        // before the signed read: 18446744073709551615 taken as int64 would turn into -1 instead
        // of the largest int.
        if (value->is_number_unsigned())
            return value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())
                       ? std::numeric_limits<int>::max()
                       : int(value->get<std::uint64_t>());
        const std::int64_t whole = value->get<std::int64_t>();
        return int(std::clamp<std::int64_t>(whole, std::numeric_limits<int>::min(),
                                            std::numeric_limits<int>::max()));
    }
    const double real = readReal(obj, key); // throws for a non-number
    // Tested before the cast: std::clamp does not bring a NaN into range, and converting one to
    // int is undefined behaviour.
    if (!std::isfinite(real))
        return 0;
    // Truncation goes toward zero, so 2.9 gives 2 and -2.9 gives -2. The clamp is done in double,
    // which holds both int limits exactly, so 1e30 becomes 2147483647 before the conversion rather
    // than overflowing in it.
    return int(std::clamp(std::trunc(real), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

Json stringListJson(const QStringList& list)
{
    Json out = Json::array();
    for (const QString& item : list)
        out.push_back(toJson(item));
    return out;
}

} // namespace

Json NodeStyle::toJson() const
{
    // A default style supplies the numbers that replace non-finite ones, so the writer and
    // fromJson fall back to the same values.
    const NodeStyle def;
    Json out = Json::object();
    // `f` is the member list inside `out`; emplace_back appends to it without looking for an equal
    // key. The order of the calls is the order in the file, a key must not be added twice, and the
    // second argument matches the number of members appended, here 14.
    auto& f = fieldsOf(out, 14);
    // The namespace is spelled out because inside this class the name toJson finds the member
    // function, which takes no arguments, and hides the free one.
    f.emplace_back("backgroundColor", tavora::toJson(backgroundColor));
    f.emplace_back("textColor", tavora::toJson(textColor));
    f.emplace_back("borderColor", tavora::toJson(borderColor));
    f.emplace_back("borderWidth", realJson(borderWidth, def.borderWidth));
    f.emplace_back("fontSize", realJson(fontSize, def.fontSize));
    f.emplace_back("fontFamily", tavora::toJson(fontFamily));
    f.emplace_back("shape", nodeShapeName(shape).data());
    f.emplace_back("width", realJson(width, def.width));
    f.emplace_back("height", realJson(height, def.height));
    f.emplace_back("opacity", realJson(opacity, def.opacity));
    f.emplace_back("isBold", isBold);
    f.emplace_back("isItalic", isItalic);
    f.emplace_back("isUnderline", isUnderline);
    f.emplace_back("isStrikethrough", isStrikethrough);
    return out;
}

NodeStyle NodeStyle::fromJson(const Json& object)
{
    requireObject(object, "a node style");
    // A default-constructed style holds the fallbacks: every reader below is handed the field's
    // own default, so a stored style may name a single member, such as {"width":90}, and keep the
    // rest.
    NodeStyle s;
    s.backgroundColor = readString(object, "backgroundColor", s.backgroundColor);
    s.textColor = readString(object, "textColor", s.textColor);
    s.borderColor = readString(object, "borderColor", s.borderColor);
    s.borderWidth = readFinite(object, "borderWidth", s.borderWidth);
    s.fontSize = readFinite(object, "fontSize", s.fontSize);
    s.fontFamily = readString(object, "fontFamily", s.fontFamily);
    s.shape = readEnum(object, "shape", s.shape, &nodeShapeFromName, &nodeShapeName, 10);
    s.width = readFinite(object, "width", s.width);
    s.height = readFinite(object, "height", s.height);
    s.opacity = readFinite(object, "opacity", s.opacity);
    s.isBold = readBool(object, "isBold", s.isBold);
    s.isItalic = readBool(object, "isItalic", s.isItalic);
    s.isUnderline = readBool(object, "isUnderline", s.isUnderline);
    s.isStrikethrough = readBool(object, "isStrikethrough", s.isStrikethrough);
    return s;
}

Json MindMapStyle::toJson() const
{
    Json out = Json::object();
    auto& f = fieldsOf(out, 8);
    f.emplace_back("themeName", tavora::toJson(themeName));
    f.emplace_back("primaryColor", tavora::toJson(primaryColor));
    f.emplace_back("accentColor", tavora::toJson(accentColor));
    f.emplace_back("backgroundColor", tavora::toJson(backgroundColor));
    f.emplace_back("textColor", tavora::toJson(textColor));
    f.emplace_back("layoutType", layoutTypeName(layoutType).data());
    f.emplace_back("showConnectionLabels", showConnectionLabels);
    f.emplace_back("enableAnimations", enableAnimations);
    return out;
}

MindMapStyle MindMapStyle::fromJson(const Json& object)
{
    requireObject(object, "a map theme");
    MindMapStyle s;
    s.themeName = readString(object, "themeName", s.themeName);
    s.primaryColor = readString(object, "primaryColor", s.primaryColor);
    s.accentColor = readString(object, "accentColor", s.accentColor);
    s.backgroundColor = readString(object, "backgroundColor", s.backgroundColor);
    s.textColor = readString(object, "textColor", s.textColor);
    // Layout names are checked strictly: "grid" throws and fails the read of the whole map, while
    // a missing layoutType leaves the default.
    s.layoutType =
        readEnum(object, "layoutType", s.layoutType, &layoutTypeFromName, &layoutTypeName, 5);
    s.showConnectionLabels = readBool(object, "showConnectionLabels", s.showConnectionLabels);
    s.enableAnimations = readBool(object, "enableAnimations", s.enableAnimations);
    return s;
}

Json MindMapNode::toJson() const
{
    Json folds = Json::object();
    for (const auto& [direction, folded] : foldedDirections)
        folds[direction.toStdString()] = folded;

    Json out = Json::object();
    auto& f = fieldsOf(out, 19);
    f.emplace_back("id", tavora::toJson(id));
    f.emplace_back("parentId", textOrNull(parentId));
    f.emplace_back("childrenIds", stringListJson(childrenIds));
    f.emplace_back("label", tavora::toJson(label));
    f.emplace_back("notes", tavora::toJson(notes));
    f.emplace_back("textBlock", tavora::toJson(textBlock));
    f.emplace_back("emoji", tavora::toJson(emoji));
    f.emplace_back("tags", stringListJson(tags));
    f.emplace_back("style", style.toJson());
    f.emplace_back("isCompleted", isCompleted);
    f.emplace_back("isFolded", isFolded);
    f.emplace_back("foldedDirections", std::move(folds));
    f.emplace_back("assignedTo", textOrNull(assignedTo));
    f.emplace_back("dueDate", dueDate ? timeJson(*dueDate) : Json());
    f.emplace_back("priority", std::int64_t(priority));
    f.emplace_back("xPosition", positionJson(xPosition));
    f.emplace_back("yPosition", positionJson(yPosition));
    f.emplace_back("createdAt", timeJson(createdAt));
    f.emplace_back("modifiedAt", timeJson(modifiedAt));
    return out;
}

MindMapNode MindMapNode::fromJson(const Json& object, const Timestamp& now)
{
    requireObject(object, "a mind-map node");
    MindMapNode n;
    // Without a stored id the node keeps the one its construction gave it, a fresh UUID. When the
    // node sits in a nodesMap, its key is left as it is, so key and id may then differ.
    if (std::optional<QString> id = optString(object, "id"))
        n.id = std::move(*id);
    n.parentId = optString(object, "parentId");
    n.childrenIds = readStringList(object, "childrenIds");
    n.label = requiredText(object, "label");
    n.notes = readString(object, "notes");
    n.textBlock = readString(object, "textBlock");
    n.emoji = readString(object, "emoji");
    n.tags = readStringList(object, "tags");
    if (const Json* style = optObject(object, "style"))
        n.style = NodeStyle::fromJson(*style);
    n.isCompleted = readBool(object, "isCompleted");
    n.isFolded = readBool(object, "isFolded");
    if (const Json* folds = optObject(object, "foldedDirections")) {
        for (const auto& [direction, folded] : folds->items()) {
            // A number is refused rather than converted: {"left":1} throws. One bad entry fails
            // the whole node.
            if (!folded.is_boolean())
                throw JsonTypeError("\"foldedDirections\" must map directions to booleans");
            n.foldedDirections.insert(QString::fromStdString(direction), folded.get<bool>());
        }
    }
    n.assignedTo = optString(object, "assignedTo");
    n.dueDate = optTime(object, "dueDate");
    n.priority = readPriority(object, "priority");
    // optFinite comes first so that an infinity is dropped as no position; finite but distant
    // values such as 1e300 are then pulled in to kMaxCoordinate, and an absent value stays absent.
    n.xPosition = boundedCoordinate(optFinite(object, "xPosition"));
    n.yPosition = boundedCoordinate(optFinite(object, "yPosition"));
    n.createdAt = readTime(object, "createdAt", now);
    n.modifiedAt = readTime(object, "modifiedAt", now);
    return n;
}

Json NodeConnection::toJson() const
{
    // The substitutes come from Fields, the plain set of values that fromJson starts with too, so
    // 0.5 stands in for a non-finite labelPosition in both directions.
    const Fields def;
    Json out = Json::object();
    auto& f = fieldsOf(out, 15);
    f.emplace_back("id", tavora::toJson(id));
    f.emplace_back("sourceNodeId", tavora::toJson(sourceNodeId));
    f.emplace_back("targetNodeId", tavora::toJson(targetNodeId));
    f.emplace_back("type", connectionTypeName(type).data());
    f.emplace_back("label", tavora::toJson(label));
    f.emplace_back("color", tavora::toJson(color));
    f.emplace_back("arrowStyle", arrowStyleName(arrowStyle).data());
    f.emplace_back("linePattern", linePatternName(linePattern).data());
    f.emplace_back("labelMode", labelModeName(labelMode).data());
    f.emplace_back("labelPosition", realJson(labelPosition, def.labelPosition));
    f.emplace_back("labelOffset", realJson(labelOffset, def.labelOffset));
    f.emplace_back("labelTextColor", tavora::toJson(labelTextColor));
    f.emplace_back("labelBackgroundColor", tavora::toJson(labelBackgroundColor));
    f.emplace_back("isDashed", isDashed);
    f.emplace_back("createdAt", timeJson(createdAt));
    return out;
}

NodeConnection NodeConnection::fromJson(const Json& object, const Timestamp& now)
{
    requireObject(object, "a connection");
    Fields c;
    if (std::optional<QString> id = optString(object, "id"))
        c.id = std::move(*id);
    c.sourceNodeId = requiredText(object, "sourceNodeId");
    c.targetNodeId = requiredText(object, "targetNodeId");
    c.type = readEnum(object, "type", c.type, &connectionTypeFromName, &connectionTypeName, 8);
    c.label = readString(object, "label", c.label);
    c.color = readString(object, "color", c.color);
    c.arrowStyle =
        readEnum(object, "arrowStyle", c.arrowStyle, &arrowStyleFromName, &arrowStyleName, 4);
    // Noted from the object itself, since a missing pattern and an explicit "solid" both come out
    // of readEnum as solid.
    const bool hasPattern = field(object, "linePattern") != nullptr;
    c.linePattern =
        readEnum(object, "linePattern", c.linePattern, &linePatternFromName, &linePatternName, 3);
    c.labelMode = readEnum(object, "labelMode", c.labelMode, &labelModeFromName, &labelModeName, 2);
    c.labelPosition = readFinite(object, "labelPosition", c.labelPosition);
    c.labelOffset = readFinite(object, "labelOffset", c.labelOffset);
    c.labelTextColor = readString(object, "labelTextColor", c.labelTextColor);
    c.labelBackgroundColor = readString(object, "labelBackgroundColor", c.labelBackgroundColor);
    c.isDashed = readBool(object, "isDashed", c.isDashed);
    c.createdAt = readTime(object, "createdAt", now);

    NodeConnection out(std::move(c));
    // Already implied by construction; kept so the reading rule stands on its own.
    if (!hasPattern && out.isDashed)
        out.linePattern = ConnectionLinePattern::dashed;
    // From here the pattern decides the flag, not the reverse: "dotted" stored with isDashed false
    // comes out with isDashed true, and solid gives false.
    out.isDashed = out.linePattern != ConnectionLinePattern::solid;
    return out;
}

Json MindMapData::toJson() const
{
    Json nodes = Json::object();
    // Direct appending avoids a key search per node, which would make the cost grow with the
    // square of the node count. It relies on m_nodes holding each key once. The nodes are filed by
    // map key, which can differ from the node's own id.
    auto& nodeFields = fieldsOf(nodes, std::size_t(m_nodes.size()));
    for (const auto& [key, node] : m_nodes)
        nodeFields.emplace_back(key.toStdString(), node.toJson());

    Json links = Json::array();
    for (const NodeConnection& connection : connections)
        links.push_back(connection.toJson());

    Json palette = Json::object();
    for (const auto& [name, colour] : tags)
        palette[name.toStdString()] = tavora::toJson(colour);

    Json out = Json::object();
    auto& f = fieldsOf(out, 11);
    f.emplace_back("id", tavora::toJson(id));
    f.emplace_back("title", tavora::toJson(title));
    f.emplace_back("description", tavora::toJson(description));
    // The root goes out twice, here and under "root" in nodesMap. On reading, the copy in nodesMap
    // wins, so a change to this one alone has no effect.
    f.emplace_back("rootNode", rootNode().toJson());
    f.emplace_back("nodesMap", std::move(nodes));
    f.emplace_back("connections", std::move(links));
    f.emplace_back("defaultStyle", defaultStyle.toJson());
    f.emplace_back("tags", std::move(palette));
    // fromJson refuses metadata that is not an object, so anything else is written as {} to keep
    // the stored map readable.
    f.emplace_back("metadata", metadata.is_object() ? metadata : Json::object());
    f.emplace_back("createdAt", timeJson(createdAt));
    f.emplace_back("modifiedAt", timeJson(modifiedAt));
    return out;
}

MindMapData MindMapData::fromJson(const Json& object, const Timestamp& now)
{
    requireObject(object, "a mind map");
    Fields m;
    if (std::optional<QString> id = optString(object, "id"))
        m.id = std::move(*id);
    m.title = requiredText(object, "title");
    m.description = readString(object, "description");
    // Without a rootNode here or a "root" in nodesMap, the map still ends up with a root labelled
    // with the title.
    if (const Json* root = optObject(object, "rootNode"))
        m.rootNode = MindMapNode::fromJson(*root, now);
    if (const Json* nodes = optObject(object, "nodesMap")) {
        // The size is tested before reserve and before any node in it is read, so an oversized map
        // is refused early. Exactly kMaxNodes entries pass.
        if (nodes->size() > std::size_t(kMaxNodes))
            throw JsonTypeError("\"nodesMap\" holds more than " + std::to_string(kMaxNodes) +
                                " nodes");
        m.nodesMap.reserve(qsizetype(nodes->size()));
        for (const auto& [key, node] : nodes->items()) {
            if (!node.is_object())
                throw JsonTypeError("\"nodesMap\" must map ids to node objects");
            m.nodesMap.insert(QString::fromStdString(key), MindMapNode::fromJson(node, now));
        }
    }
    if (const Json* links = optArray(object, "connections")) {
        if (links->size() > std::size_t(kMaxConnections))
            throw JsonTypeError("\"connections\" holds more than " +
                                std::to_string(kMaxConnections) + " connections");
        m.connections.reserve(qsizetype(links->size()));
        for (const Json& link : *links) {
            if (!link.is_object())
                throw JsonTypeError("\"connections\" must be an array of objects");
            m.connections.append(NodeConnection::fromJson(link, now));
        }
    }
    if (const Json* theme = optObject(object, "defaultStyle"))
        m.defaultStyle = MindMapStyle::fromJson(*theme);
    if (const Json* palette = optObject(object, "tags")) {
        for (const auto& [name, colour] : palette->items()) {
            if (!colour.is_string())
                throw JsonTypeError("\"tags\" must map tag names to colour strings");
            m.tags.insert(QString::fromStdString(name), toQString(colour));
        }
    }
    // Its members are kept as they are, nested values included, so that toJson writes them back as
    // they came in.
    if (const Json* metadata = optObject(object, "metadata"))
        m.metadata = *metadata;
    m.createdAt = readTime(object, "createdAt", now);
    m.modifiedAt = readTime(object, "modifiedAt", now);

    MindMapData map(std::move(m));
    // Must come after the whole map is in place: the parent and child links were read as stored
    // and may name unknown nodes or form a loop. A node whose parent is unknown, for example, ends
    // up under the root.
    map.repairTree();
    return map;
}

} // namespace tavora::mindmap
