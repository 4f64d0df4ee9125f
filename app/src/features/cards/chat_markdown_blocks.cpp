/*
 * Turns reply text into one block per line and splits the text of bullets and paragraphs into
 * styled spans. markdownBlocks cuts at line feeds, trims each piece, picks a kind from its first
 * characters and calls markdownInline for the spans. No state passes from one line to the next, so
 * a mark opened on one line can't close on another.
 */
#include "chat_markdown_blocks.h"

#include <QRegularExpression>

namespace tavora::cards {

namespace {

bool isTrimmedSpace(QChar c)
{
    // QChar::isSpace doesn't count U+FEFF, the byte order mark, so it is tested separately.
    return c.isSpace() || c == QChar(0xFEFF);
}

QString trimLine(const QString& line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isTrimmedSpace(line[begin]))
        ++begin;
    while (end > begin && isTrimmedSpace(line[end - 1]))
        --end;
    return line.mid(begin, end - begin);
}

} // namespace

QList<MarkdownSpan> markdownInline(const QString& line)
{
    // Group 1 is bold, group 2 is code. Both need at least one character between the marks, and
    // the lazy bold group makes "**a** b **c**" two bold spans rather than one.
    static const QRegularExpression marks(QStringLiteral("\\*\\*(.+?)\\*\\*|`([^`]+)`"));
    QList<MarkdownSpan> spans;
    qsizetype at = 0;
    auto it = marks.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() > at)
            spans.append({MarkdownSpan::Style::plain, line.mid(at, match.capturedStart() - at)});
        // A group that took no part in the match has start -1, which tells code from bold.
        if (match.capturedStart(1) >= 0)
            spans.append({MarkdownSpan::Style::bold, match.captured(1)});
        else
            spans.append({MarkdownSpan::Style::code, match.captured(2)});
        at = match.capturedEnd();
    }
    if (at < line.size())
        spans.append({MarkdownSpan::Style::plain, line.mid(at)});
    return spans;
}

QList<MarkdownBlock> markdownBlocks(const QString& text)
{
    static const QRegularExpression heading(QStringLiteral("^#{1,3} "));
    QList<MarkdownBlock> blocks;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = trimLine(raw);
        MarkdownBlock block;
        if (line.isEmpty()) {
            block.kind = MarkdownBlock::Kind::gap;
        } else if (const auto match = heading.match(line); match.hasMatch()) {
            block.kind = MarkdownBlock::Kind::heading;
            block.text = line.mid(match.capturedLength());
        } else if (line.startsWith(u"- ") || line.startsWith(u"• ") || line.startsWith(u"* ")) {
            // "**bold** text" doesn't land here, because its second character is no blank. Each
            // marker is one character plus a blank, hence mid(2).
            block.kind = MarkdownBlock::Kind::bullet;
            block.text = line.mid(2);
            block.spans = markdownInline(block.text);
        } else {
            block.kind = MarkdownBlock::Kind::paragraph;
            block.text = line;
            block.spans = markdownInline(line);
        }
        blocks.append(block);
    }
    return blocks;
}

} // namespace tavora::cards
