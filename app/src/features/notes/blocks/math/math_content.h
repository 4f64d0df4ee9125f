#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

struct BlockNode;

class MathContent final : public BlockContent {
public:
    MathContent(QString id, QString latex, bool displayMode = true)
        : BlockContent(std::move(id)), latex(std::move(latex)), displayMode(displayMode)
    {
    }
    const char* typeName() const override { return "MathContent"; }
    const BlockKind* kind() const override;
    QString latex;
    bool displayMode = true;

    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const MathContent* of(const BlockContent* content);
    static MathContent* of(BlockContent* content);
    // The block's content when it is of this kind, else null.
    static MathContent* of(const BlockNode& block);
};

} // namespace tavora::notes
