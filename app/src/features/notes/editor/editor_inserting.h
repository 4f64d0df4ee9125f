#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "notes_editor_look.h"
#include "src/features/notes/model/document_model.h"
#include "src/features/notes/model/smartart/smartart_models.h"

namespace tavora::notes {

class NotesEditorState;

// The block commands of the toolbar, the palette and the keys: each puts a new block into
// the current page, after the active block or at the end as the command says.
class EditorInserting : public QObject {
    Q_OBJECT
public:
    explicit EditorInserting(NotesEditorState& state);

    void insertTextBlock();
    void addTextbox() { insertTextBlock(); }
    void insertTextBox(Argb accent, Argb fill);
    void insertBulletList() { insertListBlock(TextBlockType::bulletList); }
    void insertNumberedList() { insertListBlock(TextBlockType::numberedList); }
    void insertListBlock(TextBlockType style);
    // The palette's and the shortcut's reminder: after the active block, else nothing.
    void insertReminderAtActive();
    // The toolbar's reminder: after the active block, else after the page's last block.
    void insertReminderFromToolbar();
    void insertTableInline();
    void insertGraphBlock();
    void insertGraphTemplate(const QString& name);
    void insertChartBlock(ChartType type = ChartType::bar);
    // An empty display formula, edited with the math keyboard.
    void insertMathBlock();
    void insertDiagramBlock();
    void insertMindmapBlock(MindmapMode mode);
    void
    insertSmartArtBlock(smartart::SmartArtLayout layout = smartart::SmartArtLayout::basicProcess);
    void insertFlashcardBlock();
    void insertCodeBlock();
    void insertQuote();
    void insertDividerBlock();
    void insertSpacerBlock();
    void insertPageBreak();

private:
    using ContentMaker = std::function<BlockNode(const QString& id, const QString& contentId)>;
    int ruleBIndex() const; // after the active block only; -1 without one
    void insertTwoStamped(const QString& kind, const ContentMaker& make);

    NotesEditorState& m_state;
};

} // namespace tavora::notes
