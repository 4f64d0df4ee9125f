#pragma once

#include <QWidget>

#include "canvas_types.h"
#include "simple_block_views.h"

class QNetworkAccessManager;

namespace tavora::notes {
class ImageStore;
} // namespace tavora::notes
namespace tavora {
class FlashRepository;
}
namespace tavora::notes::math {
class MathTypesetter;
}

namespace tavora::notes::canvas {

// The view of a block kind that has no view of its own yet: its title and that it is not
// available; the block's chrome still moves and deletes it.
class PlaceholderBlockView : public QWidget {
    Q_OBJECT
public:
    PlaceholderBlockView(const QString& title, const QString& note, QWidget* parent = nullptr);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};

// What the chrome hands the renderer, already bound to the block's id.
struct BlockViewInputs {
    bool isSelected = false;
    int listNumber = 1;
    std::function<void()> onSelect;
    std::function<void(const DocumentSelection&)> onSelectionChanged;
    std::function<void(InlineCommand)> onInlineCommand;
    std::function<void(const QString& pageId, const std::optional<QString>& blockId)>
        onNavigateToPage;
    std::function<void(const QString& blockId, const QString& text)> onChanged;
    // The window's picture store and network access; views that need them show what they
    // can without.
    ImageStore* imageStore = nullptr;
    QNetworkAccessManager* network = nullptr;
    // The window's library, for flashcard blocks linked to a set; none: they stay unlinked.
    FlashRepository* flashRepository = nullptr;
    std::function<void(const QStringList& paths, int offset)> onImagesDropped;
    // The window's typesetter for math blocks, $...$ table cells and $...$ in text; none: shown
    // as source.
    const math::MathTypesetter* mathTypesetter = nullptr;
    // One step of a table's resize drag: width delta as a share, height delta in pixels.
    std::function<void(double widthDelta, double heightDelta)> onTableResize;
    // The page's table blocks in page order, for charts that link one.
    std::function<std::vector<const BlockNode*>()> tableBlocks;

    // Text blocks' keys (TextBlockView::Inputs).
    std::function<void()> onTextEnter;
    std::function<void()> onBackspaceAtEmpty;
    std::function<void(const QString& typed)> onSlash;
};

// The view of `block` by its kind; a kind without a view gets a placeholder with its title.
QWidget* makeBlockView(BlockNode& block, BlockViewInputs inputs, QWidget* parent);

// What a kind's view built on SimpleBlockView takes of the inputs.
SimpleBlockView::Inputs simpleViewInputs(const BlockNode& block, const BlockViewInputs& inputs);

} // namespace tavora::notes::canvas
