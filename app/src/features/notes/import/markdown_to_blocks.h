#pragma once

// Markdown as the assistant writes it, turned into the blocks of one notes page: headings,
// paragraphs, lists, quotes, callouts, tables, dividers, display math, code, and the rich
// fences "mindmap", "smartart", "chart" and "graph". Never fails: what it cannot read as a
// rich block stays text.

#include <QString>
#include <QStringView>
#include <vector>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

// The text comes from a model: everything past these caps is left out.
struct MarkdownBlockLimits {
    static constexpr qsizetype kMaxChars = 2'000'000;
    static constexpr int kMaxLines = 20'000;
    static constexpr int kMaxBlocks = 2'000;
    static constexpr int kMaxTableRows = TableContent::kMaxRows;
    static constexpr int kMaxTableColumns = TableContent::kMaxColumns;
    static constexpr int kMaxTableCells = 20'000;
    static constexpr int kMaxChartSeries = 50;
    static constexpr int kMaxChartValues = 1'000; // per series
    static constexpr int kMaxChartCategories = 1'000;
    static constexpr int kMaxGraphFunctions = 20;
    static constexpr int kMaxExpressionChars = 1'000;
    static constexpr int kMaxSmartArtNodes = 500;
    static constexpr int kMaxSmartArtLevel = 15; // deeper items hang at this level
};

// The blocks in source order, each with a new UUID as its id and its content's id.
std::vector<BlockNode> markdownToNoteBlocks(QStringView markdown);

// The text of one line or paragraph with "**bold**", "*italics*" / "_italics_" read and
// "`code`" markers dropped; other marks stay literal.
AttributedText inlineMarkdownText(QStringView text);

// A heading outline rewritten as the bullet outline the mind-map import reads, all of it
// under one top-level item named like the map ("# Title", else "Mind Map").
QString outlineHeadingsToBullets(QStringView text);

} // namespace tavora::notes
