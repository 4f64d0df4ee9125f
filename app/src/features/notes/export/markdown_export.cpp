/*
 * Turns the pages of a document into one Markdown string. buildDocument goes over the pages twice:
 * first to gather the page ids and the link targets, then to write, since a link may point to a
 * page further on. writePage asks each block's kind for its text and sets the space between blocks
 * by looking at how the shared output string ends. The helpers in the markdown namespace are there
 * for the kinds to build that text with, and inlineText turns attribution spans into markers.
 */
#include "markdown_export.h"

#include "export_keys.h"
#include "src/features/notes/blocks/block_kind.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <variant>
#include <vector>

namespace tavora::notes::exporting {

QString markdown::codeFence()
{
    return QStringLiteral("```");
}

QString markdown::trimEnd(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// A local path such as "my photo (1).png" would end the link at its first space or ")"; the
// pointed-bracket form keeps such a destination whole.
QString markdown::destination(const QString& path)
{
    const bool plain = std::none_of(path.begin(), path.end(), [](QChar c) {
        return c.isSpace() || c == u'(' || c == u')' || c == u'<' || c == u'>';
    });
    if (plain)
        return path;
    QString escaped = path;
    // The backslash goes first, because the next two steps add backslashes of their own: a<b
    // becomes a\<b, and doubling afterwards would give a\\<b, where the bracket is bare again.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'<', QStringLiteral("\\<"));
    escaped.replace(u'>', QStringLiteral("\\>"));
    escaped.replace(u'\n', u' ');
    return u'<' + escaped + u'>';
}

QString markdown::prefixedLines(const QStringList& lines, const QString& prefix,
                                const QString& separator)
{
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += separator;
        out += prefix + lines.at(i);
    }
    return out;
}

QString markdown::placeholder(const QString& word, const QString& title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("*[") + word + QStringLiteral("]*");
    return QStringLiteral("*[") + word + QStringLiteral(": ") + trimmed + QStringLiteral("]*");
}

namespace {

// Open spans per style, counted rather than flagged: with bold on 0-3 and again on 2-5 the count
// goes 1, 2, 1, 0, and bold lasts until the second span closes.
struct RunStyle {
    int bold = 0;
    int italics = 0;
    int underline = 0;
    int strikethrough = 0;
};

// Null for an attribution without a marker here, such as a colour or a heading.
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
    // Outer spaces stay outside the markers, as CommonMark does not open emphasis before a space
    // or close it after one: " word " becomes " **word** ".
    qsizetype lead = 0;
    while (lead < run.size() && run.at(lead).isSpace())
        ++lead;
    qsizetype end = run.size();
    while (end > lead && run.at(end - 1).isSpace())
        --end;
    QString core = run.mid(lead, end - lead);
    // Markers go on from the inside out, so strike-through is innermost and a link would enclose
    // the rest.
    if (style.strikethrough > 0)
        core = QStringLiteral("~~") + core + QStringLiteral("~~");
    if (style.italics > 0)
        core = u'*' + core + u'*';
    if (style.bold > 0)
        core = QStringLiteral("**") + core + QStringLiteral("**");
    if (style.underline > 0)
        core = QStringLiteral("<u>") + core + QStringLiteral("</u>");
    if (!linkUrl.isEmpty())
        core = u'[' + core + QStringLiteral("](") + markdown::destination(linkUrl) + u')';
    return run.left(lead) + core + run.mid(end);
}

} // namespace

// One sweep over span starts and ends, so that a paragraph with many spans stays linear after
// sorting; every span cuts the text, exported or not.
QString markdown::inlineText(const AttributedText& text)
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
        // span.end is the last character covered, hence + 1 for a half-open range; a span reaching
        // past the text is cut to it, and one left empty is dropped.
        const int end = std::clamp(span.end + 1, 0, length);
        if (start >= end)
            continue;
        events.push_back({start, +1, &span.attribution});
        events.push_back({end, -1, &span.attribution});
    }
    // The order among events at one place does not matter: the sweep applies all of them before it
    // writes the next run.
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
        // The next event now lies beyond runStart, so each run has at least one character and the
        // loop ends.
        const int runEnd = next < events.size() ? std::min(events[next].at, length) : length;
        out += wrap(plain.mid(runStart, runEnd - runStart), style, QString());
        runStart = runEnd;
    }
    return out;
}

namespace {

// The ids of the pages the export writes, each of which starts with its anchor.
using WrittenPages = QSet<QString>;

QString pageAnchor(const QString& pageId)
{
    return QStringLiteral("<a id=\"") + pageId.toHtmlEscaped() + QStringLiteral("\"></a>");
}

// A block whose kind writes nothing, or that has no kind, leaves no trace.
QString blockMarkdown(const BlockNode& node, int counter, const WrittenPages& pages)
{
    const BlockKind* kind = node.content->kind();
    return kind ? kind->markdown(node, counter, pages) : QString();
}

void writePage(QString& out, const DocumentPageData& page, const WrittenPages& pages,
               const WrittenPages& linked)
{
    int counter = 0;
    bool lastWasListItem = false;
    const auto write = [&](const QString& piece, bool listItem) {
        // A blank line parts this piece from what precedes it, except between two list items,
        // which stay on consecutive lines. After the title or a page rule, which already end in an
        // empty line, this makes two.
        if (!out.isEmpty()) {
            if (!out.endsWith(u'\n'))
                out += u'\n';
            if (!(listItem && lastWasListItem))
                out += u'\n';
        }
        out += piece;
        out += u'\n';
        lastWasListItem = listItem;
    };
    // Where the links to this page go.
    if (linked.contains(page.id))
        write(pageAnchor(page.id), false);
    for (const BlockNode& node : page.nodes) {
        // Skipped before the counter is touched, so a node without content does not break a
        // numbered run.
        if (!node.content)
            continue;
        const TextContent* text = TextContent::of(node);
        const bool numbered = text && text->blockType == TextBlockType::numberedList;
        const bool listItem = numbered || (text && text->blockType == TextBlockType::bulletList);
        // Set before the piece is known to be empty: an empty numbered block still uses up a
        // number, and an empty block of another kind restarts the count.
        counter = numbered ? counter + 1 : 0;
        const QString piece = markdown::trimEnd(blockMarkdown(node, counter, pages));
        if (!piece.isEmpty())
            write(piece, listItem);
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
            if (const TextContent* text = TextContent::of(node); text && text->linkPageId)
                linked.insert(*text->linkPageId);
    }
    bool first = true;
    for (const DocumentPageData& page : pages) {
        // The blank line before the rule matters: right under a paragraph, "---" would make that
        // paragraph a heading.
        if (!first)
            out += QStringLiteral("\n---\n\n");
        first = false;
        writePage(out, page, written, linked);
    }
    return markdown::trimEnd(out) + u'\n';
}

QByteArray MarkdownExportService::encodeBytes(const QString& text)
{
    return text.toUtf8();
}

} // namespace tavora::notes::exporting
