#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

class NotesEditorState;
struct CanvasCallbacks;

// The commands on the blocks of the page shown: what the canvas reports (typing, moves,
// resizes, reorders, Enter and Backspace), the block menu's commands, and the placing of new
// blocks with ids no other block of the document has.
class EditorBlocks : public QObject {
    Q_OBJECT
public:
    using ContentMaker = std::function<BlockNode(const QString& id, const QString& contentId)>;

    explicit EditorBlocks(NotesEditorState& state);

    // What the canvas of the current page reports, each to the command of the same name.
    CanvasCallbacks canvasCallbacks();

    bool showBlockHandles() const { return m_showBlockHandles; }
    void toggleBlockHandles();
    // Takes the stored choice of handles; false when none is stored.
    bool restoreHandlesSetting();

    // "h1", "h2" or "body".
    void changeBlockType(const QString& type);
    void applyBlockLevel(const QString& blockId, int level, double fontSize,
                         std::optional<TextBlockType> blockType = std::nullopt);
    void deleteBlock(const QString& blockId);
    void onBackspaceAtEmptyBlock(const QString& blockId);
    // Enter in a reminder adds the next reminder, in a list item the next item.
    void onEnterInBlock(const QString& blockId);
    void insertListItemAfter(const QString& blockId);
    void insertReminder(const QString& afterBlockId);
    void duplicateBlock(const QString& blockId);
    void duplicateActiveBlock();
    void onBlockMoved(const QString& blockId, Point topLeft);
    void onBlockResized(const QString& blockId, double width);
    void onReorderBlocks(int oldIndex, int newIndex);
    void onTableResize(const QString& blockId, double widthDelta, double heightDelta);
    void onTapEmptyArea();
    void ensureActiveTextBlock();
    void onBlockTextChanged(const QString& blockId, const QString& plainText);
    void toggleReminderDone(const QString& blockId);
    void toggleFreeLayout();

    // ---- Placing new blocks, for the parts that make them.
    int ruleAIndex() const; // after the active block, else at the end
    // A block made with the next free stamp of the kind's id shape, placed at `at`.
    void insertMade(int at, const QString& kind, const ContentMaker& make, bool focus);
    void insertBlocks(int at, std::vector<BlockNode> blocks, const QString& activeId,
                      std::optional<QString> focusId);
    bool idTaken(const QString& id) const;
    // The first stamp from `t` on for which none of the shapes ("...%1...") names an id of
    // the document.
    qint64 freeStamp(qint64 t, const QStringList& shapes) const;
    qint64 nowMs() const;
    qint64 nowUs() const;

private:
    NotesEditorState& m_state;
    bool m_showBlockHandles = true;
};

} // namespace tavora::notes
