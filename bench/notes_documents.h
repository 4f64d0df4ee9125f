// Notes documents of the benchmarks: pages of mostly styled text with some lists, tables, code
// and quotes, and the timers they are measured with.
#pragma once

#include <QString>
#include <ctime>
#include <memory>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes::bench {

// Supplies repeatable notes documents and clock helpers for benchmarks. bigDocument calls makePage
// for each page, which picks a kind for each block and leaves the text to textBlock. Choices
// depend on the block number within the page, so pages of equal size and mix differ only in ids
// and titles. Elapsed time is taken by passing a monotonicNow reading to msSince, CPU time by
// subtracting two threadCpuMs readings.
constexpr int kBlocksPerPage = 100;

inline const QString kSentences[] = {
    QStringLiteral("The mitochondrion is the powerhouse of the cell and makes most of its ATP."),
    QStringLiteral("Photosynthesis turns light, water and carbon dioxide into glucose and oxygen."),
    QStringLiteral("Enzymes lower the activation energy of reactions without being used up."),
    QStringLiteral("Diffusion moves particles from high to low concentration — no energy needed."),
    QStringLiteral("Zellmembranen bestehen aus einer Doppelschicht von Phospholipiden."),
};

inline double msSince(const timespec& start)
{
    timespec end{};
    // The start must come from the same clock, as monotonicNow gives it. This is elapsed time,
    // waiting included.
    clock_gettime(CLOCK_MONOTONIC, &end);
    return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
}

inline timespec monotonicNow()
{
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    return at;
}

inline std::unique_ptr<BlockContent> textBlock(const QString& id, int n)
{
    // n must not be negative, or the index would fall before the array.
    QString body = kSentences[n % 5];
    if (n % 3 == 0)
        body += QLatin1Char(' ') + kSentences[(n + 1) % 5];
    AttributedText text(body);
    // The fixed ranges reach position 30; the shortest sentence has 66 characters.
    text.addAttribution(NamedAttribution{kBold}, 0, 3);
    text.addAttribution(NamedAttribution{kItalics}, 10, 20);
    text.addAttribution(ColorAttribution{0xFF2563EBu}, 22, 30);
    TextContent::Style style;
    // Multiples of 25 end in 0 or 5, so a heading is never also a bullet, which needs a number
    // ending in 3 or 4.
    style.headingLevel = n % 25 == 0 ? 1 : 0;
    style.fontSize = n % 25 == 0 ? 22 : 14;
    // Two neighbouring blocks, such as 3 and 4 or 13 and 14, form a short list.
    if (n % 10 == 3 || n % 10 == 4)
        style.blockType = TextBlockType::bulletList;
    auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), text, style);
    if (n % 5 == 0)
        content->document.append(DocNode::paragraph(id + QStringLiteral("-p2"),
                                                    AttributedText(kSentences[(n + 2) % 5])));
    return content;
}

inline DocumentPageData makePage(const QString& pageId, const QString& title, int blocks,
                                 bool mixed)
{
    DocumentPageData page(pageId, title);
    for (int b = 0; b < blocks; ++b) {
        const QString id = pageId + QStringLiteral("-block-%1").arg(b);
        const QString contentId = id + QStringLiteral("-data");
        std::unique_ptr<BlockContent> content;
        // Without mixed, every block is text. With it, 100 blocks give 85 text blocks and five
        // each of tables, code and quotes. Tables and code take the places of headings 25 and 50,
        // leaving those at 0 and 75.
        if (mixed && b % 20 == 5) {
            auto table = std::make_unique<TableContent>(contentId, 4, 3);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    table->cells[r][c] = QStringLiteral("r%1c%2").arg(r).arg(c);
            content = std::move(table);
        } else if (mixed && b % 20 == 10) {
            content = std::make_unique<CodeContent>(
                contentId, QStringLiteral("for (int i = 0; i < n; ++i)\n    sum += a[i];"),
                QStringLiteral("cpp"));
        } else if (mixed && b % 20 == 17) {
            content = std::make_unique<QuoteContent>(contentId, kSentences[b % 5]);
        } else {
            // Gets the block id, since textBlock adds the -data suffix itself.
            content = textBlock(id, b);
        }
        page.nodes.emplace_back(id, std::move(content));
    }
    return page;
}

// `pages` pages of kBlocksPerPage blocks each.
inline DocumentPages bigDocument(int pages)
{
    DocumentPages out;
    // pages must not be negative: the cast would turn it into a huge size.
    out.reserve(std::size_t(pages));
    for (int p = 0; p < pages; ++p)
        out.push_back(makePage(QStringLiteral("page-%1").arg(p),
                               QStringLiteral("Chapter %1").arg(p + 1), kBlocksPerPage, true));
    return out;
}

// Main-thread CPU time in milliseconds.
inline double threadCpuMs()
{
    timespec at{};
    // The clock belongs to the calling thread, so both readings of a difference must come from the
    // same thread; work done on other threads is not counted.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return double(at.tv_sec) * 1e3 + double(at.tv_nsec) / 1e6;
}

} // namespace tavora::notes::bench
