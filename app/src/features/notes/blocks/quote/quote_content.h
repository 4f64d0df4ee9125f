#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

struct BlockNode;

class QuoteContent final : public BlockContent {
public:
    QuoteContent(QString id, QString text) : BlockContent(std::move(id)), text(std::move(text)) {}
    const char* typeName() const override { return "QuoteContent"; }
    const BlockKind* kind() const override;
    QString text;
    Argb backgroundColor = 0xFFF3F4F6u;
    Argb borderColor = 0xFF9CA3AFu;

    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const QuoteContent* of(const BlockContent* content);
    static QuoteContent* of(BlockContent* content);
    // The block's content when it is of this kind, else null.
    static QuoteContent* of(const BlockNode& block);
};

} // namespace tavora::notes
