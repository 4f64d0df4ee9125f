/*
 * Turns document data into plain rows, outlines and texts that can be compared and tested without
 * widgets. buildPageRows() takes the order and depth of the pages from
 * EditorPages::pageTreeRows(), then adds the preview, and the outline where a page is expanded.
 * buildOutline() and hasOutlineLines() share describe(), which must see the blocks in page order
 * because one OutlineSweep carries state from each block to the next. The remaining functions word
 * dates, tab names and the delete question.
 */
#include "navigator_model.h"

#include <QHash>
#include <algorithm>

#include "src/features/notes/blocks/block_kind.h"
#include "src/features/notes/editor/notes_editor_state.h"

namespace tavora::notes {

namespace {

QString paragraphText(const TextContent& text)
{
    return text.paragraphNode().text.text().trimmed();
}

// A block whose stored type is not the one its kind gives its content (a text block holding a
// quote) gives no line.
std::optional<OutlineItem> describe(const BlockNode& block, OutlineSweep& sweep)
{
    const BlockKind* kind = block.content ? block.content->kind() : nullptr;
    // Returning before outlineLine() also leaves the sweep as it was, so a skipped block does not
    // affect the lines after it.
    if (!kind || kind->blockType(*block.content) != block.type)
        return std::nullopt;
    OutlineItem line;
    line.blockId = block.id;
    // Starts from the level left by the blocks before; outlineLine() receives both the sweep and
    // the line and may change either.
    line.level = sweep.level();
    if (!kind->outlineLine(block, sweep, line))
        return std::nullopt;
    return line;
}

} // namespace

QList<OutlineItem> buildOutline(const DocumentPageData& page)
{
    QList<OutlineItem> lines;
    // A fresh sweep for each call, so numbering and heading levels start over on each page.
    OutlineSweep sweep;
    for (const BlockNode& block : page.nodes)
        if (std::optional<OutlineItem> line = describe(block, sweep))
            lines.append(std::move(*line));
    return lines;
}

bool hasOutlineLines(const DocumentPageData& page)
{
    // Stops at the first block with a line.
    OutlineSweep sweep;
    // The sweep is captured by reference, so blocks are described with the same running state as
    // in buildOutline() and the two agree.
    return std::any_of(page.nodes.begin(), page.nodes.end(), [&sweep](const BlockNode& block) {
        return describe(block, sweep).has_value();
    });
}

QString pagePreview(const DocumentPageData& page)
{
    constexpr qsizetype kPreviewLength = 20;
    for (const BlockNode& block : page.nodes) {
        if (block.type != BlockType::text)
            continue;
        // A block can be typed as text and still hold other content, hence the check.
        const TextContent* text = TextContent::of(block);
        if (!text)
            continue;
        const QString body = paragraphText(*text);
        if (body.isEmpty())
            continue;
        // Exactly 20 UTF-16 units are returned whole; 21 become 20 plus three dots, 23 in all.
        if (body.size() <= kPreviewLength)
            return body;
        qsizetype cut = kPreviewLength;
        // A character outside the basic plane takes two units. If the 20th is the first half of
        // such a pair, the cut moves to 19 so that no half is left behind.
        if (body.at(cut - 1).isHighSurrogate())
            --cut;
        return body.left(cut) + QStringLiteral("...");
    }
    return QStringLiteral("Empty page");
}

QList<PageRowModel> buildPageRows(const DocumentPages& pages, int currentIndex,
                                  const QSet<QString>& expanded)
{
    QList<PageRowModel> rows;
    const QList<EditorPages::PageTreeRow> tree = EditorPages::pageTreeRows(pages, currentIndex);
    rows.reserve(tree.size());
    for (const EditorPages::PageTreeRow& node : tree) {
        // The index is used unchecked and relies on pageTreeRows() to give positions within pages.
        const DocumentPageData& page = pages[std::size_t(node.pageIndex)];
        PageRowModel row;
        row.pageIndex = node.pageIndex;
        row.pageId = page.id;
        row.title = outlineLabel(page.title);
        // A page 14 levels down is indented like one at 11.
        row.depth = std::min(node.depth, kMaxPageDepth);
        row.current = node.current;
        if (!row.current)
            row.preview = pagePreview(page);
        // Only open outlines are worked out line by line: a rebuild must not describe every
        // block of a long document.
        row.hasOutline = hasOutlineLines(page);
        // An expanded id has no effect on a page without lines, so the row equals an unexpanded
        // one.
        row.expanded = row.hasOutline && expanded.contains(page.id);
        if (row.expanded)
            row.outline = buildOutline(page);
        rows.append(std::move(row));
    }
    return rows;
}

QString galleryDateText(const Timestamp& time, const Timestamp& now)
{
    const std::int64_t micros = now.microsecondsSinceEpoch() - time.microsecondsSinceEpoch();
    const std::int64_t minutes = micros / 60'000'000;
    // A time later than now gives a negative count and also ends here.
    if (minutes < 1)
        return QStringLiteral("just now");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min ago");
    const std::int64_t hours = minutes / 60;
    const Timestamp localTime = time.toLocal();
    const Timestamp localNow = now.toLocal();
    // Under 24 hours apart, equal day numbers mean the same date. A change at 22:00 seen at 01:00
    // fails this test and becomes "yesterday".
    if (hours < 24 && localNow.day() == localTime.day())
        return QStringLiteral("today");
    // Whole days, rounded down: 47 hours give 1 and still count as yesterday, 49 hours give 2 and
    // show the date.
    if (hours / 24 < 2)
        return QStringLiteral("yesterday");
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Keeps the index inside kMonths whatever month() returns.
    const int month = std::clamp(localTime.month(), 1, 12);
    return QLatin1String(kMonths[month - 1]) + QLatin1Char(' ') + QString::number(localTime.day());
}

QList<DocumentMeta> tabDocuments(const QStringList& openIds, const QList<DocumentMeta>& documents,
                                 const Timestamp& now)
{
    QHash<QString, qsizetype> byId;
    // insert() overwrites, so walking from the end leaves the lowest index for a repeated id.
    for (qsizetype i = documents.size() - 1; i >= 0; --i)
        byId.insert(documents[i].id, i); // the first entry of an id wins
    QList<DocumentMeta> tabs;
    tabs.reserve(openIds.size());
    for (const QString& id : openIds) {
        if (const auto found = byId.constFind(id); found != byId.cend()) {
            tabs.append(documents[*found]);
            continue;
        }
        // An open id without a library entry still yields a tab, so the result matches openIds in
        // length and order.
        DocumentMeta standIn;
        standIn.id = id;
        standIn.name = QStringLiteral("Untitled");
        standIn.updatedAt = now;
        standIn.preview = QString();
        standIn.nameManuallySet = false;
        tabs.append(std::move(standIn));
    }
    return tabs;
}

QString labelText(const QString& text)
{
    return outlineLabel(text);
}

QString tabLabel(const DocumentMeta& document)
{
    return document.name.isEmpty() ? QStringLiteral("Untitled") : outlineLabel(document.name);
}

QString deleteDocumentMessage(const QString& name, QChar opening)
{
    // Only the opening quote is the caller's choice; the closing one is fixed in the text.
    return QString(opening) + outlineLabel(name) +
           QStringLiteral("\u201D will be permanently deleted.");
}

} // namespace tavora::notes
