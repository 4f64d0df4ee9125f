#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "../notes_look.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes::canvas {

// A caret or range inside a text block's document, by node id and offset in that node.
struct DocumentSelection {
    QString baseNodeId;
    int baseOffset = 0;
    QString extentNodeId;
    int extentOffset = 0;
    bool isCollapsed() const { return baseNodeId == extentNodeId && baseOffset == extentOffset; }
    bool operator==(const DocumentSelection&) const = default;
};

// Commands a block view sends to the host.
enum class InlineCommand { toggleReminder };

// What the canvas reports; the host changes the page and refreshes the canvas. Optional ones
// may stay empty.
struct CanvasCallbacks {
    std::function<void(const QString& blockId, Point position)> onBlockMoved;
    std::function<void(const QString& blockId, double width)> onBlockResized;
    std::function<void(const QString& blockId)> onDeleteBlock;
    std::function<void(const QString& blockId)> onSelectBlock;
    std::function<void(const QString& blockId, const DocumentSelection& selection)>
        onSelectionChanged;
    std::function<void(const QString& blockId, InlineCommand command)> onInlineCommand;
    std::function<void(const QString& pageId, const std::optional<QString>& blockId)>
        onNavigateToPage;
    std::function<void(const QString& blockId, const QString& text)> onBlockTextChanged;
    // A table's resize handle moved: width delta as a share of the width, height in pixels.
    std::function<void(const QString& blockId, double widthDelta, double heightDelta)>
        onTableResize;
    // Local image files were dropped onto a text block at a character offset (optional).
    std::function<void(const QString& blockId, const QStringList& paths, int offset)>
        onImagesDroppedOnText;
    std::function<void(int oldIndex, int newIndex)> onReorderBlocks;
    std::function<void(const QString& text)> onTitleChanged;
    std::function<void()> onBack; // optional
    std::function<void()> onTapEmptyArea;
    std::function<void()> onToggleBlockHandles;
    std::function<void()> onToggleReadingMode; // optional: only on compact windows
    // After the canvas changed the page's strokes in place (a stroke drawn, strokes erased or
    // moved).
    std::function<void()> onInkChanged;

    // Text blocks' keys: Enter in a reminder or list item, Backspace in an empty block, and a
    // "/" typed right before the caret (with what follows it).
    std::function<void(const QString& blockId)> onTextEnter;
    std::function<void(const QString& blockId)> onBackspaceAtEmpty;
    std::function<void(const QString& blockId, const QString& typed)> onSlash;
};

// The ink tool settings the host passes to the canvas.
struct InkTools {
    bool drawingMode = false;
    Argb penColor = kInkDefaultPen;
    double penWidth = 3;
    bool highlighter = false;
    bool eraser = false;
    bool lassoMode = false;
    // Off while the document cannot be edited: no pointer changes the strokes then.
    bool enabled = true;
    bool operator==(const InkTools&) const = default;
};

// The flags the host passes with every refresh.
struct CanvasState {
    DocumentPageData* page = nullptr;
    std::optional<QString> selectedBlockId;
    bool showBlockHandles = true;
    bool readingMode = false;
    InkTools ink;
};

} // namespace tavora::notes::canvas
