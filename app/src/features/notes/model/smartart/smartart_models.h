#pragma once

// The data of a SmartArt block: a small tree of text items, the fixed layout catalogue and the
// colour themes. Plain values without widgets; the notes document holds a SmartArtContent in
// its SmartArt block and stores it through SmartArtParser.

#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/core/json.h"

namespace tavora::notes::smartart {

// Stored by name (smartArtLayoutName); the order is that of the catalogue and the picker.
enum class SmartArtLayout {
    verticalList,
    bulletList,
    basicProcess,
    chevronProcess,
    verticalProcess,
    basicCycle,
    orgChart,
    convergingRelationship,
    basicMatrix,
    basicPyramid,
    invertedPyramid,
    pictureCaptionList,
    basicTimeline,
    snakeTimeline,
    teamGrid,
};

enum class SmartArtFamily {
    list,
    process,
    cycle,
    hierarchy,
    relationship,
    matrix,
    pyramid,
    picture,
    timeline,
    team,
};

// The stored name of a layout, e.g. "orgChart".
QString smartArtLayoutName(SmartArtLayout layout);
// The layout whose stored name equals `id` exactly; basicProcess for none or an unknown name.
SmartArtLayout smartArtLayoutFromId(const std::optional<QString>& id);
// "List", "Process", ...
QString smartArtFamilyLabel(SmartArtFamily family);

struct SmartArtLayoutInfo {
    SmartArtLayout layout;
    SmartArtFamily family;
    QString title;
    QString description;
};

// All 15 layouts in enumeration order; the rows of one family stand together.
const QList<SmartArtLayoutInfo>& smartArtCatalogue();
const SmartArtLayoutInfo& smartArtInfo(SmartArtLayout layout);

struct SmartArtTheme {
    QString id;
    QString name;
    QList<std::uint32_t> palette; // ARGB accents, used in turn by item position
    std::uint32_t onAccent = 0;
    std::uint32_t textDark = 0;
    std::uint32_t connector = 0;
    std::uint32_t surface = 0;

    // The palette entry at i modulo the palette's length.
    std::uint32_t accent(int i) const;
};

// "blue", "colorful", "green", "slate", in the order of the picker.
const QList<SmartArtTheme>& smartArtThemes();
// The theme with this id; the "blue" theme for any other id.
const SmartArtTheme& smartArtTheme(QStringView id);

// One item of the diagram's tree; a value, so a copy is a deep copy.
struct SmartArtNode {
    QString text;
    std::vector<SmartArtNode> children;
    std::optional<QString> note;
    std::optional<std::uint32_t> colorOverride; // ARGB
    std::optional<QString> imageRef;            // a local path or an http(s) address

    SmartArtNode() = default;
    explicit SmartArtNode(QString text, std::vector<SmartArtNode> children = {},
                          std::optional<QString> note = std::nullopt,
                          std::optional<std::uint32_t> colorOverride = std::nullopt,
                          std::optional<QString> imageRef = std::nullopt);

    SmartArtNode clone() const { return *this; }

    // One node object and its children (defined with SmartArtParser, which caps depth and count).
    Json toJson() const;
    static SmartArtNode fromJson(const Json& map);

    bool operator==(const SmartArtNode& other) const = default;
};

class SmartArtContent {
public:
    // Without `nodes` the content starts with the three default steps.
    explicit SmartArtContent(QString id, SmartArtLayout layout,
                             QString themeId = QStringLiteral("blue"),
                             std::optional<std::vector<SmartArtNode>> nodes = std::nullopt,
                             std::optional<double> heightOverride = std::nullopt);

    QString id;
    SmartArtLayout layout;
    QString themeId; // may name no theme: kept as it is, drawn with "blue"
    std::vector<SmartArtNode> nodes;
    std::optional<double> heightOverride; // carried through, read by no view

    const SmartArtTheme& theme() const { return smartArtTheme(themeId); }

    // "First step", "Second step", "Third step".
    static std::vector<SmartArtNode> defaultNodes();

    bool operator==(const SmartArtContent& other) const = default;
};

} // namespace tavora::notes::smartart
