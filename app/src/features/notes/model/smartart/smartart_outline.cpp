#include "src/features/notes/model/smartart/smartart_parser.h"

#include <algorithm>
#include <utility>

// Hand-written scanners instead of regular expressions: outline text comes from the user and
// from pasted documents, so every step is one pass over the line.

namespace tavora::notes::smartart {

namespace {

struct StackEntry {
    qsizetype level = 0;
    SmartArtNode* node = nullptr;
};

struct TitleAndNote {
    QString title;
    std::optional<QString> note;
};

const QString kEmDashSeparator = QStringLiteral(" \u2014 ");

// A space counts 1 and a tab 2; two per level.
qsizetype indentLevel(QStringView line)
{
    qsizetype width = 0;
    for (const QChar c : line) {
        if (c == u' ')
            width += 1;
        else if (c == u'\t')
            width += 2;
        else
            break;
    }
    return width / 2;
}

bool isBulletMarker(QChar c)
{
    return c == u'-' || c == u'*' || c == u'+' || c == u'\u2022';
}

// `item` is trimmed. One "-", "*", "+", "•" or digits with "." or ")" goes when white space
// follows it, and that white space with it.
QStringView withoutMarker(QStringView item)
{
    qsizetype end = 0;
    if (!item.isEmpty() && isBulletMarker(item.front())) {
        end = 1;
    } else {
        while (end < item.size() && item[end].isDigit())
            ++end;
        if (end == 0 || end >= item.size() || (item[end] != u'.' && item[end] != u')'))
            return item;
        ++end;
    }
    qsizetype rest = end;
    while (rest < item.size() && item[rest].isSpace())
        ++rest;
    return rest == end ? item : item.sliced(rest);
}

std::optional<QString> noteOf(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt; // an empty note is no note, as in the stored form
    return trimmed.toString();
}

TitleAndNote splitAt(QStringView item, qsizetype at, qsizetype separatorLength)
{
    return {item.first(at).trimmed().toString(), noteOf(item.sliced(at + separatorLength))};
}

TitleAndNote splitNote(QStringView item)
{
    if (const qsizetype at = item.indexOf(kEmDashSeparator); at >= 0)
        return splitAt(item, at, kEmDashSeparator.size());
    if (const qsizetype at = item.indexOf(u" - "); at >= 0)
        return splitAt(item, at, 3);

    // A last "(...)" holding no parenthesis, white space after it allowed.
    qsizetype close = item.size() - 1;
    while (close >= 0 && item[close].isSpace())
        --close;
    if (close >= 0 && item[close] == u')') {
        qsizetype open = close - 1;
        while (open >= 0 && item[open] != u'(' && item[open] != u')')
            --open;
        if (open >= 0 && item[open] == u'(' && open < close - 1) {
            return {item.first(open).trimmed().toString(),
                    noteOf(item.sliced(open + 1, close - open - 1))};
        }
    }
    return {item.toString(), std::nullopt};
}

void appendOneLine(QString& out, const QString& text)
{
    const qsizetype start = out.size();
    out += text;
    for (qsizetype i = start; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out[i] = u' ';
    }
}

} // namespace

std::vector<SmartArtNode> SmartArtParser::parseMarkdown(QStringView text)
{
    std::vector<SmartArtNode> result;
    // Each entry's node lies in the children of the entry below it, and only the top entry's
    // children grow, so the pointers stay valid.
    std::vector<StackEntry> stack;
    stack.reserve(kMaxDepth);
    int count = 0;

    qsizetype lineStart = 0;
    while (lineStart <= text.size() && count < kMaxNodes) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView line = text.sliced(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const qsizetype level = indentLevel(line);
        const QStringView item = withoutMarker(trimmed);
        if (item.isEmpty())
            continue;
        TitleAndNote parts = splitNote(item);

        while (!stack.empty() && stack.back().level >= level)
            stack.pop_back();
        // Past the deepest level a line joins the deepest level as a sibling.
        if (stack.size() >= std::size_t(kMaxDepth))
            stack.pop_back();

        SmartArtNode node(std::move(parts.title), {}, std::move(parts.note));
        std::vector<SmartArtNode>& siblings = stack.empty() ? result : stack.back().node->children;
        siblings.push_back(std::move(node));
        stack.push_back({level, &siblings.back()});
        ++count;
    }
    return result;
}

QString SmartArtParser::toMarkdown(const std::vector<SmartArtNode>& nodes)
{
    struct Frame {
        const std::vector<SmartArtNode>* siblings;
        std::size_t next;
    };
    QString out;
    std::vector<Frame> stack{{&nodes, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.siblings->size()) {
            stack.pop_back();
            continue;
        }
        const SmartArtNode& node = (*frame.siblings)[frame.next++];
        // Deeper nodes share the deepest indentation, which is where the reader puts them, and
        // the text stays linear in the node count.
        const qsizetype depth = std::min(qsizetype(stack.size()) - 1, qsizetype(kMaxDepth - 1));
        out += QString(2 * depth, u' ');
        out += u"- ";
        appendOneLine(out, node.text);
        if (node.note && !node.note->isEmpty()) {
            out += kEmDashSeparator;
            appendOneLine(out, *node.note);
        }
        out += u'\n';
        if (!node.children.empty())
            stack.push_back({&node.children, 0});
    }
    qsizetype end = out.size();
    while (end > 0 && out[end - 1].isSpace())
        --end;
    out.truncate(end);
    return out;
}

} // namespace tavora::notes::smartart
