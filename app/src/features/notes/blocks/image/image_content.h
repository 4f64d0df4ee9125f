#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

struct BlockNode;

class ImageContent final : public BlockContent {
public:
    // A non-empty `imagePaths` wins; else `imagePath` alone when not empty.
    ImageContent(QString id, const QString& imagePath, const QStringList& imagePaths = {});
    const char* typeName() const override { return "ImageContent"; }
    const BlockKind* kind() const override;

    QString imagePath() const { return imagePaths.isEmpty() ? QString() : imagePaths.first(); }
    void setImagePath(const QString& path);

    QStringList imagePaths;
    QString caption;
    double width = 0.8;
    double height = 150;

    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const ImageContent* of(const BlockContent* content);
    static ImageContent* of(BlockContent* content);
    // The block's content when it is of this kind, else null.
    static ImageContent* of(const BlockNode& block);
};

} // namespace tavora::notes
