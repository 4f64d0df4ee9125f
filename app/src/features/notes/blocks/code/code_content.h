#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

// Language of new code blocks and of stored ones without a language.
inline const QString kDefaultCodeLanguage = QStringLiteral("python");

struct BlockNode;

class CodeContent final : public BlockContent {
public:
    CodeContent(QString id, QString code, QString language)
        : BlockContent(std::move(id)), code(std::move(code)), language(std::move(language))
    {
    }
    const char* typeName() const override { return "CodeContent"; }
    const BlockKind* kind() const override;
    QString code;
    QString language;

    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const CodeContent* of(const BlockContent* content);
    static CodeContent* of(BlockContent* content);
    // The block's content when it is of this kind, else null.
    static CodeContent* of(const BlockNode& block);
};

} // namespace tavora::notes
