/*
 * Turns a mind map into a static tree of chips and paints it, shrunk if needed, in the middle of a
 * given area. buildTree works from the leaves up: every subtree is laid out at its own origin and
 * then shifted into its parent's row. paintTree takes the finished layout, asks placement where it
 * goes and draws the chips first, then the "+k more" lines. Nothing is kept between paints.
 * Measuring in makeChip and drawing in paintChip use the same fonts, gaps and paddings, so a
 * change to one needs the same change in the other.
 */
#include "mindmap_card_preview.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "mindmap_block_look.h"
#include "src/core/text.h"
#include "src/features/mindmaps/model/mindmap_service.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::mindmaps {

namespace {

constexpr double kChipPadX = 12;
constexpr double kChipPadY = 6;
constexpr double kChipRadius = 16;
constexpr double kEmojiGap = 4;
constexpr double kCheckGap = 4;
constexpr double kCheckSize = 14;
constexpr double kRowGap = 8;
// Applied on both sides of each child, so neighbouring subtrees stand 8 apart.
constexpr double kEntryPad = 4;
// An emoji is a few code units; more from a hostile map would only widen the chip.
constexpr int kEmojiLimit = 16;

QFont pixelFont(int px)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(px);
    return font;
}

QFont labelFont()
{
    return pixelFont(12);
}
QFont emojiFont()
{
    return pixelFont(14);
}
QFont moreFont()
{
    return pixelFont(10);
}


// A laid-out part of the tree. The rectangles are relative to its own top left corner until the
// parent shifts them, and `size` is the room it takes in the parent's row.
struct Subtree {
    QSizeF size;
    QList<PreviewChip> chips;
    QList<PreviewMoreLine> more;

    void shift(QPointF by)
    {
        for (PreviewChip& c : chips)
            c.rect.translate(by);
        for (PreviewMoreLine& m : more)
            m.rect.translate(by);
    }
};

PreviewChip makeChip(const mindmap::MindMapNode& node, int depth)
{
    PreviewChip chip;
    chip.nodeId = node.id;
    chip.depth = depth;
    chip.emoji = node.emoji.left(kEmojiLimit);
    chip.label = MindMapPreview::chipLabel(node.label);
    chip.completed = node.isCompleted;
    chip.background = MindMapPreview::parseColor(node.style.backgroundColor);
    chip.border = MindMapPreview::parseColor(node.style.borderColor);
    chip.text = MindMapPreview::parseColor(node.style.textColor);
    const QFontMetricsF label(labelFont());
    // Adds up the parts in the order paintChip draws them. A label 40 wide with an emoji 18 wide
    // and a check mark gives 40 + 22 + 18 = 80, and 104 with the padding.
    double width = label.horizontalAdvance(chip.label);
    double height = label.height();
    if (!chip.emoji.isEmpty()) {
        const QFontMetricsF emoji(emojiFont());
        width += emoji.horizontalAdvance(chip.emoji) + kEmojiGap;
        height = std::max(height, emoji.height());
    }
    if (chip.completed) {
        width += kCheckGap + kCheckSize;
        height = std::max(height, kCheckSize);
    }
    chip.rect = QRectF(0, 0, width + 2 * kChipPadX, height + 2 * kChipPadY);
    return chip;
}

// Sizes the children first, then widens this node's box to the broadest of chip, row and "more"
// line, and only then sets positions, because centring needs the final width.
Subtree buildTree(const mindmap::MindMapData& map, const mindmap::MindMapNode& node, int depth)
{
    Subtree out;
    PreviewChip chip = makeChip(node, depth);
    const QSizeF chipSize = chip.rect.size();
    double width = chipSize.width();
    double height = chipSize.height();

    // A folded node is drawn like a leaf, with no hint of its hidden children.
    const bool open = !node.childrenIds.isEmpty() && !node.isFolded;
    QList<std::pair<Subtree, double>> entries; // subtree and its entry's width
    double rowWidth = 0;
    double rowHeight = 0;
    std::optional<PreviewMoreLine> more;
    if (open) {
        const int shown = std::min<int>(int(node.childrenIds.size()), MindMapPreview::kMaxChildren);
        for (int i = 0; i < shown; ++i) {
            const mindmap::MindMapNode* child = map.node(node.childrenIds.at(i));
            // An id without a node takes no room in the row, yet it still uses up one of the
            // kMaxChildren places.
            if (!child) {
                entries.append({Subtree{}, 0.0});
                continue;
            }
            // The depth limit also ends the recursion if the child ids should ever form a loop.
            Subtree sub = depth + 1 > MindMapPreview::kMaxDepth ? Subtree{}
                                                                : buildTree(map, *child, depth + 1);
            const double entryWidth = sub.size.width() + 2 * kEntryPad;
            rowWidth += entryWidth;
            rowHeight = std::max(rowHeight, sub.size.height());
            entries.append({std::move(sub), entryWidth});
        }
        height += kRowGap + rowHeight;
        width = std::max(width, rowWidth);
        // Counts the ids past the limit: three of them give "+3 more".
        const qsizetype beyond = node.childrenIds.size() - MindMapPreview::kMaxChildren;
        if (beyond > 0) {
            const QString text =
                QStringLiteral("+") + QString::number(beyond) + QStringLiteral(" more");
            const QFontMetricsF metrics(moreFont());
            // `height` is at this point the bottom of the row, so the line starts right below it.
            // Its left edge stays 0 for now, as the width may still grow.
            more = PreviewMoreLine{
                QRectF(0, height, metrics.horizontalAdvance(text), metrics.height()), text};
            height += metrics.height();
            width = std::max(width, more->rect.width());
        }
    }

    // Centres the chip over its children: a chip 60 wide in a box of 200 starts at 70.
    chip.rect.moveTopLeft(QPointF((width - chipSize.width()) / 2, 0));
    out.chips.append(chip);
    if (open) {
        const double rowTop = chipSize.height() + kRowGap;
        // The row is centred as well, which matters when the chip is the wider one: a row of 40
        // under a chip of 100 starts at 30.
        double x = (width - rowWidth) / 2;
        for (auto& [sub, entryWidth] : entries) {
            // Subtrees of different height are centred on the row: next to one of 100, one of 40
            // sits 30 lower.
            sub.shift(QPointF(x + kEntryPad, rowTop + (rowHeight - sub.size.height()) / 2));
            out.chips.append(sub.chips);
            out.more.append(sub.more);
            x += entryWidth;
        }
        if (more) {
            more->rect.moveLeft((width - more->rect.width()) / 2);
            out.more.append(*more);
        }
    }
    out.size = QSizeF(width, height);
    return out;
}

void paintChip(QPainter& painter, const PreviewChip& chip)
{
    const QRectF box = chip.rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height caps the radius, so low chips get fully round ends: a chip 28 high has a box
    // of 27 and a radius of 13.5.
    const double radius = std::min({kChipRadius, box.height() / 2, box.width() / 2});
    painter.setPen(QPen(QColor::fromRgba(chip.border), 1));
    painter.setBrush(QColor::fromRgba(chip.background));
    painter.drawRoundedRect(box, radius, radius);

    const QRectF content = chip.rect.adjusted(kChipPadX, kChipPadY, -kChipPadX, -kChipPadY);
    double x = content.left();
    if (!chip.emoji.isEmpty()) {
        const QFont font = emojiFont();
        const double w = QFontMetricsF(font).horizontalAdvance(chip.emoji);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(chip.text));
        painter.drawText(QRectF(x, content.top(), w, content.height()), Qt::AlignCenter,
                         chip.emoji);
        x += w + kEmojiGap;
    }
    const QFont font = labelFont();
    const double w = QFontMetricsF(font).horizontalAdvance(chip.label);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(chip.text));
    // The extra pixel keeps rounding in the measured width from cutting into the last letter.
    painter.drawText(QRectF(x, content.top(), w + 1, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, chip.label);
    x += w;
    if (chip.completed) {
        const QIcon check =
            makeIcon(u"check_circle", QColor::fromRgba(kPreviewCompleted), int(kCheckSize));
        const QRectF at(x + kCheckGap, content.center().y() - kCheckSize / 2, kCheckSize,
                        kCheckSize);
        // QIcon paints into whole pixels only, so the rectangle is widened to the next pixel
        // edges.
        check.paint(&painter, at.toAlignedRect());
    }
}

} // namespace

MindMapPreview::MindMapPreview(const mindmap::MindMapService& service, QWidget* parent)
    : QWidget(parent), m_service(service)
{
    // Nothing is connected to the service here, so a changed map shows only at the next repaint.
    setObjectName(QStringLiteral("mindmap-preview"));
}

QRgb MindMapPreview::parseColor(QStringView text)
{
    // Expects one leading character, which is skipped unchecked, and six hex digits; shorter text
    // gets the fallback colour. Anything after the seventh character is ignored, so "#FF800040"
    // gives the same opaque colour as "#FF8000": 255, 128, 0.
    if (text.size() < 7)
        return kPreviewChipFallback;
    uint value = 0;
    for (QChar c : text.mid(1, 6)) {
        const char16_t u = c.unicode();
        // Setting this bit turns 'A' to 'F' into 'a' to 'f', so one range check covers both cases.
        const char16_t lower = char16_t(u | 0x20);
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (lower >= u'a' && lower <= u'f')
            digit = lower - u'a' + 10;
        if (digit < 0)
            return kPreviewChipFallback;
        value = value * 16 + uint(digit);
    }
    return qRgba(qRed(value), qGreen(value), qBlue(value), 255);
}

QString MindMapPreview::chipLabel(QStringView label)
{
    const QString plain = oneLine(mindmap::plainLabelOf(label));
    // The limit counts UTF-16 units and leaves out the dots, so a shortened label can be up to
    // three longer than kLabelLimit.
    if (plain.size() <= kLabelLimit)
        return plain;
    qsizetype cut = kLabelLimit;
    // Half of a surrogate pair would show as a box.
    if (plain.at(cut - 1).isHighSurrogate())
        --cut;
    return plain.left(cut) + QStringLiteral("...");
}

PreviewLayout MindMapPreview::layout(const mindmap::MindMapData& map)
{
    Subtree tree = buildTree(map, map.rootNode(), 0);
    return PreviewLayout{std::move(tree.chips), std::move(tree.more), tree.size};
}

QRectF MindMapPreview::placement(QSizeF tree, QSizeF size)
{
    // Keeps the divisions below away from zero; paintTree takes the empty rectangle as nothing to
    // draw.
    if (tree.isEmpty() || size.isEmpty())
        return QRectF();
    // The 1.0 means a small tree is never enlarged. A tree of 400 by 100 in an area of 200 by 200
    // is halved to 200 by 50 and placed at (0, 75).
    const double scale =
        std::min({1.0, size.width() / tree.width(), size.height() / tree.height()});
    const QSizeF placed = tree * scale;
    return QRectF(
        QPointF((size.width() - placed.width()) / 2, (size.height() - placed.height()) / 2),
        placed);
}

void MindMapPreview::paintTree(QPainter& painter, const mindmap::MindMapData& map, QSizeF size)
{
    const PreviewLayout pieces = layout(map);
    const QRectF at = placement(pieces.size, size);
    if (at.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Moved before scaling, because the offset is in units of the target area and must not be
    // scaled itself.
    painter.translate(at.topLeft());
    // placement keeps the proportions, so the ratio of the widths gives back its scale for both
    // directions.
    const double scale = at.width() / pieces.size.width();
    painter.scale(scale, scale);
    for (const PreviewChip& chip : pieces.chips)
        paintChip(painter, chip);
    painter.setFont(moreFont());
    painter.setPen(QColor::fromRgba(kPreviewMoreText));
    for (const PreviewMoreLine& line : pieces.moreLines)
        painter.drawText(line.rect.adjusted(0, 0, 1, 0), Qt::AlignCenter | Qt::TextSingleLine,
                         line.text);
    painter.restore();
}

void MindMapPreview::paintOnWhite(QPainter& painter, const mindmap::MindMapData& map, QSizeF size)
{
    // Covers just `size` from the painter's origin; paintEvent skips this step and leaves the
    // widget's own background visible.
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    paintTree(painter, map, size);
}

void MindMapPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintTree(painter, m_service.data(), QSizeF(size()));
}

} // namespace tavora::mindmaps
