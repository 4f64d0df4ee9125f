/*
 * Builds the ordered sets of block kinds and looks kinds up by their stored name. Each set goes
 * through one constructor, which drops nulls and repeated names, so builtIn() and with() keep the
 * same rule: the earlier kind wins.
 */
#include "src/features/notes/blocks/block_kinds.h"

#include "src/features/notes/blocks/chart/chart_kind.h"
#include "src/features/notes/blocks/code/code_kind.h"
#include "src/features/notes/blocks/diagram/diagram_kind.h"
#include "src/features/notes/blocks/divider/divider_kind.h"
#include "src/features/notes/blocks/drawing/drawing_kind.h"
#include "src/features/notes/blocks/file/file_kind.h"
#include "src/features/notes/blocks/flashcards/flashcards_kind.h"
#include "src/features/notes/blocks/graph/graph_kind.h"
#include "src/features/notes/blocks/image/image_kind.h"
#include "src/features/notes/blocks/math/math_kind.h"
#include "src/features/notes/blocks/mindmap/mindmap_kind.h"
#include "src/features/notes/blocks/page_break/page_break_kind.h"
#include "src/features/notes/blocks/quote/quote_kind.h"
#include "src/features/notes/blocks/smartart/smartart_kind.h"
#include "src/features/notes/blocks/spacer/spacer_kind.h"
#include "src/features/notes/blocks/table/table_kind.h"
#include "src/features/notes/blocks/text/text_kind.h"
#include "src/features/notes/blocks/unknown/unknown_kind.h"

namespace tavora::notes {

// find() searches the part of the set built so far, so of two kinds with one stored name the
// second is dropped without a report. The set may end up smaller than `kinds`.
BlockKinds::BlockKinds(const std::vector<const BlockKind*>& kinds)
{
    m_kinds.reserve(kinds.size());
    for (const BlockKind* kind : kinds)
        if (kind && !find(kind->storedKind()))
            m_kinds.push_back(kind);
}

const BlockKinds& BlockKinds::builtIn()
{
    // One line per kind: a new kind is its folder under blocks/ and its line here.
    static const BlockKinds kinds({
        &TextKind::get(),
        &TableKind::get(),
        &FlashcardsKind::get(),
        &ImageKind::get(),
        &FileKind::get(),
        &CodeKind::get(),
        &QuoteKind::get(),
        &DividerKind::get(),
        &MathKind::get(),
        &GraphKind::get(),
        &ChartKind::get(),
        &DiagramKind::get(),
        &DrawingKind::get(),
        &MindmapKind::get(),
        &SmartArtKind::get(),
        &SpacerKind::get(),
        &PageBreakKind::get(),
        // Last: what the other kinds do not read.
        &UnknownKind::get(),
    });
    return kinds;
}

// `extra` goes last, so it cannot displace a kind already here; this set stays as it is.
BlockKinds BlockKinds::with(const BlockKind& extra) const
{
    std::vector<const BlockKind*> kinds = m_kinds;
    kinds.push_back(&extra);
    return BlockKinds(kinds);
}

// An exact comparison, in order. An unmatched name gives null and not the unknown kind, so the
// caller has to handle null.
const BlockKind* BlockKinds::find(std::string_view storedKind) const
{
    for (const BlockKind* kind : m_kinds)
        if (kind->storedKind() == storedKind)
            return kind;
    return nullptr;
}

} // namespace tavora::notes
