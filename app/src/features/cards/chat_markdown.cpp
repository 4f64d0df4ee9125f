/*
 * Shows chat text as a column of labels. markdownBlocks splits the text into blocks; the
 * constructor walks them in order and adds spacing, a heading, a bullet row or a paragraph for
 * each. Bullets and paragraphs send their spans through html() into a rich text label, while
 * headings show their text plain.
 */
#include "chat_markdown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "chat_markdown_blocks.h"

namespace tavora::cards {

namespace {

QString html(const QList<MarkdownSpan>& spans, double fontSize)
{
    QString out;
    for (const MarkdownSpan& span : spans) {
        // Escaped before any tag is added, so `a<b` shows as typed and cannot open a tag.
        const QString text = span.text.toHtmlEscaped();
        switch (span.style) {
        case MarkdownSpan::Style::plain:
            out += text;
            break;
        case MarkdownSpan::Style::bold:
            out += QStringLiteral("<b>") + text + QStringLiteral("</b>");
            break;
        case MarkdownSpan::Style::code:
            // arg() runs before the text is appended, so a `%1` in the message is left alone. Code
            // is 1px smaller than the rest: 14 gives 13.
            out += QStringLiteral("<span style=\"font-family:monospace;font-size:%1px;"
                                  "background-color:rgba(0,0,0,20);\">")
                       .arg(fontSize - 1) +
                   text + QStringLiteral("</span>");
            break;
        }
    }
    return QStringLiteral("<div style=\"line-height:135%;font-size:%1px;\">").arg(fontSize) + out +
           QStringLiteral("</div>");
}

QLabel* richLabel(const QString& content, QWidget* parent)
{
    auto* label = new QLabel(content, parent);
    // Set outright, since QLabel would otherwise guess the format from the content.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ChatMarkdown::ChatMarkdown(const QString& text, double fontSize, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without layout spacing, the distance comes from gaps and margins alone: a heading (2 below)
    // and a paragraph (1 above) lie 3px apart.
    layout->setSpacing(0);
    for (const MarkdownBlock& block : markdownBlocks(text)) {
        switch (block.kind) {
        case MarkdownBlock::Kind::gap:
            layout->addSpacing(6);
            break;
        case MarkdownBlock::Kind::heading: {
            auto* heading = new QLabel(block.text, this);
            heading->setTextFormat(Qt::PlainText);
            heading->setWordWrap(true);
            QFont font = heading->font();
            // Headings keep 15px whatever fontSize is.
            font.setPixelSize(15);
            font.setBold(true);
            heading->setFont(font);
            heading->setContentsMargins(0, 4, 0, 2);
            layout->addWidget(heading);
            break;
        }
        case MarkdownBlock::Kind::bullet: {
            auto* row = new QWidget(this);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(4, 1, 0, 1);
            rowLayout->setSpacing(6);
            auto* dot = new QLabel(QStringLiteral("•"), row);
            // Top alignment keeps the dot beside the first line when the text wraps; the stretch
            // of 1 gives the text the remaining width.
            rowLayout->addWidget(dot, 0, Qt::AlignTop);
            rowLayout->addWidget(richLabel(html(block.spans, fontSize), row), 1);
            layout->addWidget(row);
            break;
        }
        case MarkdownBlock::Kind::paragraph: {
            auto* paragraph = richLabel(html(block.spans, fontSize), this);
            paragraph->setContentsMargins(0, 1, 0, 1);
            layout->addWidget(paragraph);
            break;
        }
        }
    }
}

} // namespace tavora::cards
