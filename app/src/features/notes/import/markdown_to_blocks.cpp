/*
 * Turns Markdown text into the blocks of a note page. MarkdownBlockBuilder goes through the lines
 * once, collects plain lines into a paragraph and fenced lines into a fence, and turns either into
 * a block when something ends it. Fences marked as smartart, chart or graph go to their own
 * parsers, and a fence that gives nothing usable there becomes a code block. Inline marks are
 * resolved by inlineMarkdownText, and mind map fences are first rewritten as one bullet tree.
 * Text, lines, blocks and the parts of rich blocks are capped by MarkdownBlockLimits; what goes
 * beyond a cap is dropped without an error.
 */
#include "markdown_to_blocks.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "markdown_import_look.h"
#include "src/core/ids.h"
#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::notes {
namespace {

using Limits = MarkdownBlockLimits;

constexpr double kHeading1Size = 22;
constexpr double kHeading2Size = 17;
constexpr double kBodySize = 12;

// The kind is matched without regard to case, so "[!TIP]" finds "tip". An unknown kind gets the
// first entry, "note", so there is always a look to return.
const MarkdownCalloutLook& calloutFor(const QString& kind)
{
    const QString lower = kind.toLower();
    for (const MarkdownCalloutLook& look : kMarkdownCallouts)
        if (lower == QStringView(look.kind))
            return look;
    return kMarkdownCallouts[0];
}

// The white space a trim removes, U+FEFF included.
bool isMdSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
           (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F ||
           u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

// Returns a view into the same characters, so the text behind it must outlive the result; the same
// goes for the two trims below.
QStringView mdTrimLeft(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && isMdSpace(s[i]))
        ++i;
    return s.mid(i);
}

QStringView mdTrimRight(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && isMdSpace(s[n - 1]))
        --n;
    return s.left(n);
}

QStringView mdTrim(QStringView s)
{
    return mdTrimRight(mdTrimLeft(s));
}

std::optional<double> finiteNumber(QStringView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Wraps around at the end of the palette: with 8 colours, index 8 gets the first one again.
Argb paletteColor(std::size_t n)
{
    return kMdSeriesPalette[n % kMdSeriesPalette.size()];
}

struct TextOptions {
    int headingLevel = 0;
    TextBlockType blockType = TextBlockType::body;
    std::optional<Argb> background;
    std::optional<Argb> accentColor;
};

// ---- Tables

bool isTableLine(QStringView line)
{
    // Asks for a second bar after the leading one: "|a|" is a table line, "| a" is not.
    const QStringView s = mdTrim(line);
    return s.startsWith(u'|') && s.indexOf(u'|', 1) > 0;
}

bool isAlignmentRow(QStringView line)
{
    // The pattern alone would also match a row of blank cells such as "|  |  |". Asking for a
    // hyphen as well keeps such a row as data.
    static const QRegularExpression alignment(QStringLiteral("^\\s*\\|?[\\s:|-]+\\|?\\s*$"));
    return line.contains(u'-') && alignment.match(line).hasMatch();
}

QStringList tableCells(QStringView line)
{
    QStringView s = mdTrim(line);
    // The outer bars go before the split, as they would add an empty cell at either end: "| a | b
    // |" gives "a" and "b".
    if (s.startsWith(u'|'))
        s = s.mid(1);
    if (s.endsWith(u'|'))
        s.chop(1);
    QStringList cells;
    for (QStringView cell : s.split(u'|')) {
        if (cells.size() >= Limits::kMaxTableColumns)
            break;
        cells.append(mdTrim(cell).toString());
    }
    return cells;
}

// Makes the table as wide as its widest row; a shorter row leaves its last cells as TableContent
// made them. Rows are cut to the row cap and to what the cell cap allows at that width: with a cap
// of 100 cells, a table of 30 columns would keep 3 rows.
std::optional<BlockNode> makeTable(const std::vector<QStringList>& rows)
{
    if (rows.empty())
        return std::nullopt;
    int columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, int(row.size()));
    // Keeps the division below from dividing by zero when the rows hold no cells.
    columns = std::max(columns, 1);
    const int keptRows =
        std::min<int>({int(rows.size()), Limits::kMaxTableRows, Limits::kMaxTableCells / columns});
    const QString id = newUuidV4();
    auto table = std::make_unique<TableContent>(id, keptRows, columns);
    for (int r = 0; r < keptRows; ++r)
        for (int c = 0; c < int(rows[std::size_t(r)].size()); ++c)
            table->cells[std::size_t(r)][std::size_t(c)] = rows[std::size_t(r)][c];
    return BlockNode(id, std::move(table));
}

// ---- Rich fences

std::optional<BlockNode> smartartFromFence(QStringView body)
{
    // Reads "layout: name" lines and "- item" bullets whose indent gives the level. Other lines
    // are ignored, and a layout line counts wherever it stands, the last one winning.
    static const QRegularExpression layoutLine(QStringLiteral("^layout:\\s*(\\w+)\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression itemLine(QStringLiteral("^( *)- +(.*)$"));
    smartart::SmartArtLayout layout = smartart::SmartArtLayout::basicProcess;
    std::vector<smartart::SmartArtNode> roots;
    // The open ancestors of the next item: each entry's node lives in its parent's children
    // (or the roots), which only grow at the top of this chain, so the pointers stay valid.
    std::vector<std::pair<int, smartart::SmartArtNode*>> open;
    int count = 0;
    for (QStringView raw : body.split(u'\n')) {
        const QStringView line = mdTrimRight(raw);
        if (mdTrim(line).isEmpty())
            continue;
        const QRegularExpressionMatch layoutMatch = layoutLine.match(mdTrim(line));
        if (layoutMatch.hasMatch()) {
            // Goes back to the default before the search, so an unknown name gives basicProcess
            // even after an earlier valid layout line.
            layout = smartart::SmartArtLayout::basicProcess;
            const QStringView name = layoutMatch.capturedView(1);
            for (const smartart::SmartArtLayoutInfo& info : smartart::smartArtCatalogue())
                if (smartart::smartArtLayoutName(info.layout).compare(name, Qt::CaseInsensitive) ==
                    0)
                    layout = info.layout;
            continue;
        }
        const QRegularExpressionMatch item = itemLine.match(line);
        if (!item.hasMatch() || count >= Limits::kMaxSmartArtNodes)
            continue;
        const QStringView whole = mdTrim(item.capturedView(2));
        smartart::SmartArtNode node;
        // Only a bar with a space on both sides divides text from note: "Plan | by Monday" gives
        // "Plan" and "by Monday", while "a|b" stays whole. The 3 below is the length of this
        // separator.
        const qsizetype bar = whole.indexOf(u" | ");
        if (bar >= 0) {
            node.text = mdTrim(whole.left(bar)).toString();
            node.note = mdTrim(whole.mid(bar + 3)).toString();
        } else {
            node.text = whole.toString();
        }
        // Two spaces make one level and an odd one is ignored, so 3 spaces give level 1. Items
        // deeper than the cap become siblings at the deepest level allowed.
        const int level = std::min<int>(int(item.capturedLength(1) / 2), Limits::kMaxSmartArtLevel);
        // Closes the entries at the same or a deeper level, so what remains on top is the parent.
        // For levels 0, 1, 1 the second 1 closes the first and goes under 0; a jump from 0 to 3
        // simply makes a child of 0.
        while (!open.empty() && open.back().first >= level)
            open.pop_back();
        std::vector<smartart::SmartArtNode>& siblings =
            open.empty() ? roots : open.back().second->children;
        siblings.push_back(std::move(node));
        // The address is taken after push_back, which may have moved the siblings to new memory.
        open.emplace_back(level, &siblings.back());
        ++count;
    }
    // With no items the caller shows the fence as a code block; the chart and graph parsers below
    // report an empty result in the same way.
    if (roots.empty())
        return std::nullopt;
    const QString id = newUuidV4();
    smartart::SmartArtContent data(id, layout, QStringLiteral("blue"), std::move(roots));
    return BlockNode(id, std::make_unique<SmartArtContent>(std::move(data)));
}

std::optional<BlockNode> chartFromFence(QStringView body)
{
    // Each line is read as "key: value"; lines of another form and unknown keys are skipped. Only
    // a series with at least one number is required.
    static const QRegularExpression keyLine(QStringLiteral("^(\\w+)\\s*:\\s*(.*)$"));
    ChartType type = ChartType::bar;
    QString title;
    QStringList categories;
    std::vector<ChartSeries> series;
    for (QStringView raw : body.split(u'\n')) {
        const QStringView line = mdTrim(raw);
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch match = keyLine.match(line);
        if (!match.hasMatch())
            continue;
        const QString key = match.capturedView(1).toString().toLower();
        const QStringView value = mdTrim(match.capturedView(2));
        if (key == u"type") {
            // An unknown type falls back to bar, also when an earlier line named a valid one.
            type = ChartType::bar;
            for (ChartType t : {ChartType::bar, ChartType::line, ChartType::pie, ChartType::scatter,
                                ChartType::histogram, ChartType::box})
                if (chartTypeName(t).compare(value, Qt::CaseInsensitive) == 0)
                    type = t;
        } else if (key == u"title") {
            title = value.toString();
        } else if (key == u"categories" || key == u"labels") {
            // A later line replaces the earlier categories, whereas each series line adds one more
            // series.
            categories.clear();
            for (QStringView part : value.split(u',')) {
                const QStringView kept = mdTrim(part);
                if (!kept.isEmpty() && categories.size() < Limits::kMaxChartCategories)
                    categories.append(kept.toString());
            }
        } else if (key == u"series" || key == u"data") {
            if (int(series.size()) >= Limits::kMaxChartSeries)
                continue;
            ChartSeries added;
            // Numbered by the series kept so far, so a line dropped for having no numbers leaves
            // no gap in the names.
            added.name = QStringLiteral("Series %1").arg(series.size() + 1);
            QStringView list = value;
            const qsizetype bar = value.indexOf(u'|');
            // "Sales | 3, x, 5" gives the name "Sales" and the values 3 and 5: a piece that is no
            // number is skipped and the next one takes its position.
            if (bar >= 0) {
                added.name = mdTrim(value.left(bar)).toString();
                list = value.mid(bar + 1);
            }
            for (QStringView part : list.split(u',')) {
                if (int(added.values.size()) >= Limits::kMaxChartValues)
                    break;
                if (const std::optional<double> number = finiteNumber(mdTrim(part)))
                    added.values.push_back(*number);
            }
            if (added.values.empty())
                continue;
            // Read before the push, so the first series gets the first colour of the palette.
            added.color = paletteColor(series.size());
            series.push_back(std::move(added));
        }
    }
    if (series.empty())
        return std::nullopt;
    const QString id = newUuidV4();
    auto chart = std::make_unique<ChartContent>(id, type, std::move(categories), std::move(series));
    chart->title = title;
    return BlockNode(id, std::move(chart));
}

// The first two numbers of "a..b", "a, b" or "a; b"; none with fewer.
std::optional<std::pair<double, double>> graphRange(QStringView value)
{
    // Two dots separate and one does not, so "0.5..2" gives 0.5 and 2.
    static const QRegularExpression separator(QStringLiteral("\\.\\.|,|;"));
    std::vector<double> numbers;
    for (QStringView part : value.toString().split(separator)) {
        // Pieces that are no number are passed over, so the result is the first two that are.
        if (const std::optional<double> number = finiteNumber(mdTrim(part)))
            numbers.push_back(*number);
        if (numbers.size() == 2)
            return std::make_pair(numbers[0], numbers[1]);
    }
    return std::nullopt;
}

std::optional<BlockNode> graphFromFence(QStringView body)
{
    // Reads "x:" and "y:" lines as axis ranges and the remaining lines as functions, one to a
    // line.
    static const QRegularExpression rangeLine(QStringLiteral("^([xy])\\s*:\\s*(.*)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression prefix(QStringLiteral("^(y|f\\s*\\(\\s*x\\s*\\))\\s*[=:]\\s*"),
                                           QRegularExpression::CaseInsensitiveOption);
    std::vector<PlotFunction> functions;
    std::optional<std::pair<double, double>> xRange;
    std::optional<std::pair<double, double>> yRange;
    for (QStringView raw : body.split(u'\n')) {
        const QStringView line = mdTrim(raw);
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch match = rangeLine.match(line);
        if (match.hasMatch()) {
            // A line such as "y: x^2" looks like a range but holds no two numbers. It then falls
            // through to the code below, which strips the "y:" and takes "x^2" as a function.
            if (const auto range = graphRange(match.capturedView(2))) {
                (match.capturedView(1).compare(u"x", Qt::CaseInsensitive) == 0 ? xRange : yRange) =
                    range;
                continue;
            }
        }
        QString expression = line.toString();
        // The pattern is tied to the start of the line, so only a leading "y =" or "f(x) =" goes:
        // "f(x) = sin(x)" becomes "sin(x)".
        expression.remove(prefix);
        if (expression.isEmpty() || expression.size() > Limits::kMaxExpressionChars ||
            int(functions.size()) >= Limits::kMaxGraphFunctions)
            continue;
        PlotFunction function;
        function.id = newUuidV4();
        function.expression = expression;
        function.color = paletteColor(functions.size());
        function.visible = true;
        functions.push_back(std::move(function));
    }
    if (functions.empty())
        return std::nullopt;
    const QString id = newUuidV4();
    auto graph = std::make_unique<GraphContent>(id);
    graph->functions = std::move(functions);
    // An axis without a range line keeps the limits that GraphContent set for itself.
    if (xRange) {
        graph->xMin = xRange->first;
        graph->xMax = xRange->second;
    }
    if (yRange) {
        graph->yMin = yRange->first;
        graph->yMax = yRange->second;
    }
    return BlockNode(id, std::move(graph));
}

// ---- The line scan

class MarkdownBlockBuilder {
public:
    // Meant for one call on a builder: the blocks are moved out at the end and the other members
    // are not reset.
    std::vector<BlockNode> run(QStringView markdown)
    {
        // The text is cut before it is split, so a huge input costs no more than the cap; the last
        // line may be cut in its middle. The views point into `markdown`, which must stay alive
        // during the scan.
        QList<QStringView> lines = markdown.left(Limits::kMaxChars).split(u'\n');
        if (lines.size() > Limits::kMaxLines)
            lines.resize(Limits::kMaxLines);
        // scanLine returns the last line it used and the loop's own step moves past it. A branch
        // that returned less than `i` would make the scan go back.
        for (qsizetype i = 0; i < lines.size() && !full(); ++i)
            i = scanLine(lines, i);
        // Ends a paragraph that ran to the last line. A fence that was never closed still gives
        // its block; the paragraph before it was flushed when it opened.
        flush();
        if (m_inFence)
            dispatchFence();
        // The scan can go one over the cap: when a paragraph is pending, its flush may add the
        // last allowed block and a divider or table on the same line then adds another.
        if (int(m_blocks.size()) > Limits::kMaxBlocks)
            m_blocks.erase(m_blocks.begin() + Limits::kMaxBlocks, m_blocks.end());
        return std::move(m_blocks);
    }

private:
    bool full() const { return int(m_blocks.size()) >= Limits::kMaxBlocks; }

    // Handles the line at `i` and returns the index of the last line it consumed.
    qsizetype scanLine(const QList<QStringView>& lines, qsizetype i)
    {
        static const QRegularExpression callout(QStringLiteral("^>\\s*\\[!(\\w+)\\]\\s*(.*)$"));
        static const QRegularExpression deeperHeading(QStringLiteral("^#{2,3} "));
        static const QRegularExpression numbered(QStringLiteral("^\\d+\\. "));
        static const QRegularExpression calloutPrefix(QStringLiteral("^>\\s?"));

        const QStringView line = lines[i];
        const QStringView stripped = mdTrim(line);
        // Fences come first, so that lines inside one are not taken for headings, lists or tables.
        // While a fence is open, a line that starts with three backticks closes it, whatever
        // follows them.
        if (stripped.startsWith(u"```")) {
            if (m_inFence) {
                dispatchFence();
                m_inFence = false;
            } else {
                flush();
                m_fenceLanguage = mdTrim(stripped.mid(3)).toString().toLower();
                m_inFence = true;
            }
            return i;
        }
        if (m_inFence) {
            // Only the right side is trimmed: the indent carries the level of smartart and mind
            // map items and belongs to code.
            m_fence += mdTrimRight(line);
            m_fence += u'\n';
            return i;
        }
        if (stripped == u"---" || stripped == u"***" || stripped == u"___") {
            // The branches that begin a block call flush first; otherwise the paragraph above
            // would end up after the new block.
            flush();
            const QString id = newUuidV4();
            m_blocks.emplace_back(id, std::make_unique<DividerContent>(id));
            return i;
        }
        if (stripped == u"$$") {
            flush();
            QStringList latex;
            qsizetype j = i + 1;
            // Takes the lines up to the closing "$$", blank ones included. Without a closing line
            // `j` runs to the end of the list, the rest of the note becomes the formula, and the
            // min below keeps the returned index in range.
            for (; j < lines.size() && mdTrim(lines[j]) != u"$$"; ++j)
                latex.append(lines[j].toString());
            addMath(latex.join(u'\n'));
            return std::min(j, lines.size() - 1);
        }
        // Five characters is the shortest form with content, "$$x$$"; "$$$$" has only four and is
        // left to the tests below.
        if (stripped.size() >= 5 && stripped.startsWith(u"$$") && stripped.endsWith(u"$$")) {
            flush();
            addMath(stripped.mid(2, stripped.size() - 4).toString());
            return i;
        }
        // Must stand before the quote test, as "> [!note]" begins with "> " too.
        const QRegularExpressionMatch calloutMatch = callout.match(stripped);
        if (calloutMatch.hasMatch()) {
            flush();
            const MarkdownCalloutLook& look = calloutFor(calloutMatch.captured(1));
            QStringList body;
            const QStringView first = mdTrim(calloutMatch.capturedView(2));
            if (!first.isEmpty())
                body.append(first.toString());
            qsizetype j = i + 1;
            // The lines that follow belong to the callout as long as they start with ">", even one
            // that looks like a new callout. Bare ">" lines are skipped.
            for (; j < lines.size() && mdTrimLeft(lines[j]).startsWith(u'>'); ++j) {
                QString part = mdTrimLeft(lines[j]).toString();
                part.remove(calloutPrefix);
                if (!mdTrim(part).isEmpty())
                    body.append(part);
            }
            // The emoji keeps the text from being blank, so a callout with no body still gives a
            // block.
            addText(QStringView(look.emoji).toString() + u' ' + body.join(u'\n'),
                    {.background = look.background, .accentColor = look.accent});
            return j - 1;
        }
        // The same condition as isTableLine, so the loop below takes at least this line. If the
        // two differed, `j - 1` could fall before `i` and the scan would repeat the line forever.
        if (stripped.startsWith(u'|') && stripped.indexOf(u'|', 1) > 0) {
            flush();
            std::vector<QStringList> rows;
            qsizetype j = i;
            // Rows beyond the cap are still consumed, so they do not come back as paragraphs.
            for (; j < lines.size() && isTableLine(lines[j]); ++j)
                if (!isAlignmentRow(lines[j]) && int(rows.size()) < Limits::kMaxTableRows)
                    rows.push_back(tableCells(lines[j]));
            if (std::optional<BlockNode> table = makeTable(rows))
                m_blocks.push_back(std::move(*table));
            return j - 1;
        }
        if (stripped.startsWith(u"# ")) {
            flush();
            addText(stripped.mid(2).toString(), {.headingLevel = 1});
            return i;
        }
        // "###" is folded into heading level 2. Four or more hashes match no branch and stay
        // paragraph text with their hashes.
        if (stripped.startsWith(u"## ") || stripped.startsWith(u"### ")) {
            flush();
            addText(stripped.toString().remove(deeperHeading), {.headingLevel = 2});
            return i;
        }
        if (stripped.startsWith(u"- ") || stripped.startsWith(u"* ")) {
            flush();
            addText(stripped.mid(2).toString(), {.blockType = TextBlockType::bulletList});
            return i;
        }
        if (numbered.match(stripped).hasMatch()) {
            flush();
            // The written number is dropped, so "3. Milk" keeps only "Milk" and the block type
            // says that it is numbered.
            addText(stripped.toString().remove(numbered),
                    {.blockType = TextBlockType::numberedList});
            return i;
        }
        if (stripped.startsWith(u"> ")) {
            flush();
            addText(stripped.mid(2).toString(), {.blockType = TextBlockType::quote});
            return i;
        }
        if (!stripped.isEmpty()) {
            // Neighbouring plain lines form one text block with line breaks kept; the blank line
            // that reaches the flush at the end of this method closes it.
            if (!m_paragraph.isEmpty())
                m_paragraph += u'\n';
            m_paragraph += stripped;
            return i;
        }
        flush();
        return i;
    }

    // Does nothing without a pending paragraph, so branches can call it freely. The paragraph is
    // cleared even when addText drops it because the page is full.
    void flush()
    {
        if (m_paragraph.isEmpty())
            return;
        addText(mdTrim(m_paragraph).toString(), {});
        m_paragraph.clear();
    }

    void addText(const QString& text, const TextOptions& options)
    {
        // Text blocks go through this check, so blank text makes none and callers need not test
        // for the cap themselves.
        if (mdTrim(text).isEmpty() || full())
            return;
        TextContent::Style style;
        style.headingLevel = options.headingLevel;
        style.blockType = options.blockType;
        style.fontSize = options.headingLevel == 1   ? kHeading1Size
                         : options.headingLevel == 2 ? kHeading2Size
                                                     : kBodySize;
        style.background = options.background;
        style.accentColor = options.accentColor;
        const QString id = newUuidV4();
        // Code skips the inline pass, so asterisks, underscores and backticks stay as they were
        // typed.
        AttributedText attributed = options.blockType == TextBlockType::code
                                        ? AttributedText(text)
                                        : inlineMarkdownText(text);
        m_blocks.emplace_back(id, std::make_unique<TextContent>(id, std::move(attributed), style));
    }

    void addMath(const QString& latex)
    {
        const QString text = mdTrim(latex).toString();
        if (text.isEmpty() || full())
            return;
        const QString id = newUuidV4();
        m_blocks.emplace_back(id, std::make_unique<MathContent>(id, text, true), BlockType::math);
    }

    // Turns the collected fence into one block, or none if it is blank. The caller resets
    // m_inFence.
    void dispatchFence()
    {
        const QString body = mdTrimRight(m_fence).toString();
        // Cleared before the early return, so a blank or dropped fence leaves nothing behind for
        // the next one.
        m_fence.clear();
        if (mdTrim(body).isEmpty() || full())
            return;
        if (m_fenceLanguage == u"mindmap") {
            const QString id = newUuidV4();
            // The importer gets one bullet tree because headings and bullets are brought to a
            // common indent first. Unlike the other rich fences, this one has no fallback to code.
            mindmap::MindMapData map =
                mindmap::MindMapService::importFromMarkdown(outlineHeadingsToBullets(body));
            m_blocks.emplace_back(id, std::make_unique<MindmapContent>(id, std::move(map)));
            return;
        }
        std::optional<BlockNode> rich;
        if (m_fenceLanguage == u"smartart")
            rich = smartartFromFence(body);
        else if (m_fenceLanguage == u"chart")
            rich = chartFromFence(body);
        else if (m_fenceLanguage == u"graph")
            rich = graphFromFence(body);
        if (rich) {
            m_blocks.push_back(std::move(*rich));
            return;
        }
        // Reached for an unknown or missing language, and for a rich fence whose parser found
        // nothing usable, so the text is shown instead of lost.
        addText(body, {.blockType = TextBlockType::code});
    }

    std::vector<BlockNode> m_blocks;
    // Trimmed plain lines that are not yet a block, joined with line breaks.
    QString m_paragraph;
    // Lines of the open fence, indent kept, each ended by a line break.
    QString m_fence;
    QString m_fenceLanguage;
    bool m_inFence = false;
};

} // namespace

// Copies the text without its marks and notes where the marked parts landed. "a **b** c" gives "a
// b c" with bold on index 2 only. The inside of a mark is copied as it is, so "**a _b_**" is bold
// with its underscores still showing.
AttributedText inlineMarkdownText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    std::vector<std::pair<QString, std::pair<int, int>>> spans;
    const auto writeSpan = [&](QStringView inner, const QString& attribution) {
        const int start = int(out.size());
        out += inner;
        // The end index is inclusive, so an empty part would end before it starts; such a span is
        // not recorded.
        if (!inner.isEmpty() && !attribution.isEmpty())
            spans.push_back({attribution, {start, int(out.size()) - 1}});
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (text.mid(i).startsWith(u"**")) {
            const qsizetype close = text.indexOf(u"**", i + 2);
            if (close >= 0) {
                writeSpan(text.mid(i + 2, close - i - 2), kBold);
                i = close + 2;
                continue;
            }
        }
        // A mark followed by a space is plain text, which leaves "2 * 3" unchanged.
        if ((c == u'*' || c == u'_') && i + 1 < text.size() && text[i + 1] != u' ') {
            const qsizetype close = text.indexOf(c, i + 1);
            if (close >= 0) {
                writeSpan(text.mid(i + 1, close - i - 1), kItalics);
                i = close + 1;
                continue;
            }
        }
        if (c == u'`') {
            const qsizetype close = text.indexOf(u'`', i + 1);
            if (close >= 0) {
                // Inline code loses its backticks and gets no attribution.
                writeSpan(text.mid(i + 1, close - i - 1), QString());
                i = close + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    // Attributions are added last because the spans count positions in the finished text, not in
    // the Markdown.
    AttributedText result(out);
    for (const auto& [name, range] : spans)
        result.addAttribution(NamedAttribution{name}, range.first, range.second);
    return result;
}

// Makes one bullet tree out of headings and bullets. "# Bio", "## Cell", "- wall" becomes "# Bio",
// "- Bio", "  - Cell", "    - wall": the title is repeated as the root bullet and the rest is
// indented below it.
QString outlineHeadingsToBullets(QStringView text)
{
    static const QRegularExpression titleLine(QStringLiteral("^# +(.*)$"));
    static const QRegularExpression headingLine(QStringLiteral("^(#{2,6}) +(.*)$"));
    static const QRegularExpression bulletLine(QStringLiteral("^( *)- +(.*)$"));
    std::optional<QString> title;
    int depthOffset = 0;
    QStringList output;
    for (QStringView raw : text.split(u'\n')) {
        const QStringView line = mdTrimRight(raw);
        if (mdTrim(line).isEmpty())
            continue;
        // Only the first "# " line is the title; a later one matches neither pattern below and is
        // passed on unchanged.
        if (!title) {
            const QRegularExpressionMatch match = titleLine.match(line);
            if (match.hasMatch()) {
                title = mdTrim(match.capturedView(1)).toString();
                continue;
            }
        }
        const QRegularExpressionMatch heading = headingLine.match(line);
        if (heading.hasMatch()) {
            const int hashes = int(heading.capturedLength(1));
            // "##" starts without indent and each further hash adds two spaces.
            output.append(QString(2 * (hashes - 2), u' ') + QStringLiteral("- ") +
                          heading.captured(2));
            // Puts the bullets that follow one level below their heading: "###" itself has depth
            // 1, so its bullets start at depth 2.
            depthOffset = hashes - 1;
            continue;
        }
        const QRegularExpressionMatch bullet = bulletLine.match(line);
        if (bullet.hasMatch()) {
            const int depth = int(bullet.capturedLength(1) / 2) + depthOffset;
            output.append(QString(2 * depth, u' ') + QStringLiteral("- ") + bullet.captured(2));
            continue;
        }
        output.append(line.toString());
    }
    const QString name = title.value_or(QStringLiteral("Mind Map"));
    QStringList result{QStringLiteral("# ") + name, QStringLiteral("- ") + name};
    // Moves bullets and indented lines one level in, below the root bullet added above; other
    // lines keep their place at the margin.
    for (const QString& line : output)
        result.append(line.startsWith(u"- ") || line.startsWith(u"  ") ? QStringLiteral("  ") + line
                                                                       : line);
    return result.join(u'\n');
}

std::vector<BlockNode> markdownToNoteBlocks(QStringView markdown)
{
    // Uses a new builder for each call, as its state is good for one run.
    return MarkdownBlockBuilder().run(markdown);
}

} // namespace tavora::notes
