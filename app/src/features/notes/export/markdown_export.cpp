#include "markdown_export.h"

#include "export_keys.h"
#include "src/features/notes/model/smartart/smartart_parser.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <variant>
#include <vector>

namespace tavora::notes::exporting {
namespace {

const QString kFence = QStringLiteral("```");

QString trimEnd(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// A local path such as "my photo (1).png" would end the link at its first space or ")"; the
// pointed-bracket form keeps such a destination whole.
QString destination(const QString& path)
{
    const bool plain = std::none_of(path.begin(), path.end(), [](QChar c) {
        return c.isSpace() || c == u'(' || c == u')' || c == u'<' || c == u'>';
    });
    if (plain)
        return path;
    QString escaped = path;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'<', QStringLiteral("\\<"));
    escaped.replace(u'>', QStringLiteral("\\>"));
    escaped.replace(u'\n', u' ');
    return u'<' + escaped + u'>';
}

QString joined(const QStringList& lines, const QString& prefix, const QString& separator)
{
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += separator;
        out += prefix + lines.at(i);
    }
    return out;
}

struct RunStyle {
    int bold = 0;
    int italics = 0;
    int underline = 0;
    int strikethrough = 0;
};

int* counterOf(RunStyle& style, const Attribution& attribution)
{
    const auto* named = std::get_if<NamedAttribution>(&attribution);
    if (!named)
        return nullptr;
    if (named->name == kBold)
        return &style.bold;
    if (named->name == kItalics)
        return &style.italics;
    if (named->name == kUnderline)
        return &style.underline;
    if (named->name == kStrikethrough)
        return &style.strikethrough;
    return nullptr;
}

// The document model has no link attribution yet, so no run carries an address; the marker
// rule below is ready for one.
QString wrap(const QString& run, const RunStyle& style, const QString& linkUrl)
{
    if (run.trimmed().isEmpty())
        return run;
    qsizetype lead = 0;
    while (lead < run.size() && run.at(lead).isSpace())
        ++lead;
    qsizetype end = run.size();
    while (end > lead && run.at(end - 1).isSpace())
        --end;
    QString core = run.mid(lead, end - lead);
    if (style.strikethrough > 0)
        core = QStringLiteral("~~") + core + QStringLiteral("~~");
    if (style.italics > 0)
        core = u'*' + core + u'*';
    if (style.bold > 0)
        core = QStringLiteral("**") + core + QStringLiteral("**");
    if (style.underline > 0)
        core = QStringLiteral("<u>") + core + QStringLiteral("</u>");
    if (!linkUrl.isEmpty())
        core = u'[' + core + QStringLiteral("](") + destination(linkUrl) + u')';
    return run.left(lead) + core + run.mid(end);
}

// One sweep over span starts and ends, so that a paragraph with many spans stays linear after
// sorting; every span cuts the text, exported or not.
QString inlineText(const AttributedText& text)
{
    const QString& plain = text.text();
    const int length = text.length();
    if (length == 0)
        return {};
    struct Event {
        int at;
        int delta;
        const Attribution* attribution;
    };
    std::vector<Event> events;
    events.reserve(text.spans().size() * 2);
    for (const AttributionSpan& span : text.spans()) {
        const int start = std::clamp(span.start, 0, length);
        const int end = std::clamp(span.end + 1, 0, length);
        if (start >= end)
            continue;
        events.push_back({start, +1, &span.attribution});
        events.push_back({end, -1, &span.attribution});
    }
    std::sort(events.begin(), events.end(),
              [](const Event& a, const Event& b) { return a.at < b.at; });

    QString out;
    out.reserve(length);
    RunStyle style;
    std::size_t next = 0;
    int runStart = 0;
    while (runStart < length) {
        while (next < events.size() && events[next].at <= runStart) {
            if (int* counter = counterOf(style, *events[next].attribution))
                *counter += events[next].delta;
            ++next;
        }
        const int runEnd = next < events.size() ? std::min(events[next].at, length) : length;
        out += wrap(plain.mid(runStart, runEnd - runStart), style, QString());
        runStart = runEnd;
    }
    return out;
}

// The ids of the pages the export writes, each of which starts with its anchor.
using WrittenPages = QSet<QString>;

QString pageAnchor(const QString& pageId)
{
    return QStringLiteral("<a id=\"") + pageId.toHtmlEscaped() + QStringLiteral("\"></a>");
}

QString textMarkdown(const TextContent& text, int counter, const WrittenPages& pages)
{
    if (text.linkPageId && !text.linkPageId->isEmpty()) {
        QString label = text.paragraphNode().text.text().trimmed();
        if (label.isEmpty())
            label = QStringLiteral("Untitled");
        // A page outside the export has no anchor to go to.
        if (!pages.contains(*text.linkPageId))
            return label;
        return u'[' + label + QStringLiteral("](") + destination(u'#' + *text.linkPageId) + u')';
    }
    QStringList paragraphs;
    // Paragraphs made headings with the editor's heading style, for body text only.
    std::vector<int> headings;
    for (const DocNode& node : text.document.nodes()) {
        if (node.isTextNode()) {
            paragraphs.append(inlineText(node.text));
            headings.push_back(wholeParagraphHeading(node.text));
        }
    }
    while (!paragraphs.isEmpty() && paragraphs.last().trimmed().isEmpty())
        paragraphs.removeLast();
    if (paragraphs.isEmpty())
        return {};

    const QString line = QStringLiteral("\n");
    if (text.blockType == TextBlockType::code)
        return kFence + line + paragraphs.join(line) + line + kFence;
    if (text.isReminder) {
        return joined(paragraphs,
                      text.reminderDone ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] "),
                      line);
    }
    if (text.headingLevel == 1)
        return joined(paragraphs, QStringLiteral("# "), QStringLiteral("\n\n"));
    if (text.headingLevel == 2)
        return joined(paragraphs, QStringLiteral("## "), QStringLiteral("\n\n"));
    switch (text.blockType) {
    case TextBlockType::numberedList:
        return joined(paragraphs, QString::number(counter) + QStringLiteral(". "), line);
    case TextBlockType::bulletList:
        return joined(paragraphs, QStringLiteral("- "), line);
    case TextBlockType::quote:
        return joined(paragraphs, QStringLiteral("> "), line);
    case TextBlockType::body:
    case TextBlockType::code:
        break;
    }
    for (qsizetype i = 0; i < paragraphs.size(); ++i)
        if (const int level = headings[std::size_t(i)];
            level > 0 && !paragraphs[i].trimmed().isEmpty())
            paragraphs[i] = QString(level, u'#') + u' ' + paragraphs[i];
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString tableMarkdown(const TableContent& table)
{
    const int rows = table.rows();
    const int columns = table.columns();
    if (rows == 0 || columns == 0)
        return {};
    const auto cell = [&](int row, int column) {
        if (row >= int(table.cells.size()) || column >= int(table.cells[row].size()))
            return QString();
        QString text = table.cells[row][column];
        text.replace(u'\n', u' ');
        text.replace(QStringLiteral("|"), QStringLiteral("\\|"));
        return text.trimmed();
    };
    const auto rowLine = [&](int row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells.append(cell(row, column));
        return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
    };
    QString out;
    const QString title = table.title.trimmed();
    if (!title.isEmpty())
        out += QStringLiteral("**") + title + QStringLiteral("**\n\n");
    out += rowLine(0) + u'\n';
    out += QStringLiteral("| ") +
           QStringList(columns, QStringLiteral("---")).join(QStringLiteral(" | ")) +
           QStringLiteral(" |");
    for (int row = 1; row < rows; ++row)
        out += u'\n' + rowLine(row);
    return trimEnd(out);
}

QString placeholder(const QString& word, const QString& title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("*[") + word + QStringLiteral("]*");
    return QStringLiteral("*[") + word + QStringLiteral(": ") + trimmed + QStringLiteral("]*");
}

QString blockMarkdown(const BlockNode& node, int counter, const WrittenPages& pages)
{
    const BlockContent& content = *node.content;
    if (const auto* text = dynamic_cast<const TextContent*>(&content))
        return textMarkdown(*text, counter, pages);
    if (const auto* table = dynamic_cast<const TableContent*>(&content))
        return tableMarkdown(*table);
    if (const auto* image = dynamic_cast<const ImageContent*>(&content)) {
        QString caption = image->caption.trimmed();
        if (caption.isEmpty())
            caption = QStringLiteral("image");
        QStringList lines;
        for (const QString& path : image->imagePaths)
            lines.append(QStringLiteral("![") + caption + QStringLiteral("](") + destination(path) +
                         u')');
        return lines.join(QStringLiteral("\n\n"));
    }
    if (const auto* file = dynamic_cast<const FileContent*>(&content))
        return u'[' + file->fileName + QStringLiteral("](") + destination(file->filePath) + u')';
    if (const auto* code = dynamic_cast<const CodeContent*>(&content))
        return kFence + code->language.trimmed() + u'\n' + code->code + u'\n' + kFence;
    if (const auto* quote = dynamic_cast<const QuoteContent*>(&content)) {
        const QString text = quote->text.trimmed();
        if (text.isEmpty())
            return {};
        return joined(text.split(u'\n'), QStringLiteral("> "), QStringLiteral("\n"));
    }
    if (const auto* math = dynamic_cast<const MathContent*>(&content)) {
        const QString formula = math->latex.trimmed();
        if (formula.isEmpty())
            return {};
        return math->displayMode ? QStringLiteral("$$\n") + formula + QStringLiteral("\n$$")
                                 : u'$' + formula + u'$';
    }
    if (const auto* map = dynamic_cast<const MindmapContent*>(&content))
        return placeholder(QStringLiteral("Mind map"), map->mapData.title);
    if (const auto* chart = dynamic_cast<const ChartContent*>(&content))
        return placeholder(QStringLiteral("Chart"), chart->title);
    if (dynamic_cast<const GraphContent*>(&content))
        return QStringLiteral("*[Graph]*");
    if (dynamic_cast<const DrawingContent*>(&content))
        return QStringLiteral("*[Drawing]*");
    if (dynamic_cast<const DiagramContent*>(&content))
        return QStringLiteral("*[Diagram]*");
    // No picture files are written beside the text, so a reader gets the diagram's items.
    if (const auto* art = dynamic_cast<const SmartArtContent*>(&content))
        return smartart::SmartArtParser::toMarkdown(art->data.nodes);
    if (dynamic_cast<const DividerContent*>(&content) ||
        dynamic_cast<const PageBreakContent*>(&content))
        return QStringLiteral("---");
    return {};
}

void writePage(QString& out, const DocumentPageData& page, const WrittenPages& pages,
               const WrittenPages& linked)
{
    int counter = 0;
    bool lastWasListItem = false;
    const auto write = [&](const QString& markdown, bool listItem) {
        if (!out.isEmpty()) {
            if (!out.endsWith(u'\n'))
                out += u'\n';
            if (!(listItem && lastWasListItem))
                out += u'\n';
        }
        out += markdown;
        out += u'\n';
        lastWasListItem = listItem;
    };
    // Where the links to this page go.
    if (linked.contains(page.id))
        write(pageAnchor(page.id), false);
    for (const BlockNode& node : page.nodes) {
        if (!node.content)
            continue;
        const TextContent* text = node.text();
        const bool numbered = text && text->blockType == TextBlockType::numberedList;
        const bool listItem = numbered || (text && text->blockType == TextBlockType::bulletList);
        counter = numbered ? counter + 1 : 0;
        const QString markdown = trimEnd(blockMarkdown(node, counter, pages));
        if (!markdown.isEmpty())
            write(markdown, listItem);
    }
}

} // namespace

QString MarkdownExportService::buildDocument(const DocumentPages& pages, const QString& title)
{
    QString out;
    const QString trimmedTitle = title.trimmed();
    if (!trimmedTitle.isEmpty())
        out += QStringLiteral("# ") + trimmedTitle + QStringLiteral("\n\n");
    WrittenPages written;
    WrittenPages linked;
    for (const DocumentPageData& page : pages) {
        written.insert(page.id);
        for (const BlockNode& node : page.nodes)
            if (const TextContent* text = node.text(); text && text->linkPageId)
                linked.insert(*text->linkPageId);
    }
    bool first = true;
    for (const DocumentPageData& page : pages) {
        if (!first)
            out += QStringLiteral("\n---\n\n");
        first = false;
        writePage(out, page, written, linked);
    }
    return trimEnd(out) + u'\n';
}

QString MarkdownExportService::centralBlock(const BlockNode& node, int counter,
                                            const QSet<QString>& writtenPages)
{
    return blockMarkdown(node, counter, writtenPages);
}

QByteArray MarkdownExportService::encodeBytes(const QString& text)
{
    return text.toUtf8();
}

} // namespace tavora::notes::exporting
