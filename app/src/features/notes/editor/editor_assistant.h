#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

class NotesEditorState;

// What the assistant and the study-site designer change in the open document.
class EditorAssistant : public QObject {
    Q_OBJECT
public:
    explicit EditorAssistant(NotesEditorState& state);

    // The id an assistant handle carries: the open document's, else "note-editor".
    static constexpr char kNoDocumentAssistantId[] = "note-editor";
    QString assistantDocumentId() const;
    // JSON text of the document's study-site design (the first page's that has one), else of
    // a default design.
    QString studySiteJson() const;
    // Replaces the document's content with `blocks` as one undo step: a single page keeps its
    // id, title, ink and settings; several pages become one page titled like the document that
    // keeps the study-site design. Shows page 0 with its first block active; the caller saves.
    // Refused (an error text for the user, nothing changed) when the editor shows another
    // document than `documentId` by now, is not editable, or `blocks` is empty.
    std::optional<QString> replaceContentWithBlocks(const QString& documentId,
                                                    std::vector<BlockNode> blocks);
    // The assistant's study-site design (JSON text) on page 0, removed from the other pages, as
    // one undo step; deck widgets without their set's snapshot keep the current design's, and
    // a design without a widget list keeps the current widgets. The caller saves. Refused
    // (an error text, nothing changed) as above or when the text is not a valid design.
    std::optional<QString> replaceStudySiteFromJson(const QString& documentId,
                                                    const QString& jsonText);
    static constexpr qsizetype kMaxStudySiteJsonChars = 4'000'000;
    // The document's study-site design: the first page's that carries one.
    std::optional<studysite::StudySiteConfig> studySiteConfig() const;
    // Puts the design on page 0 and removes it from the others; the caller saves. Nothing
    // happens without pages or when the note is not editable.
    void setStudySiteConfig(studysite::StudySiteConfig config);
    // Puts the content of `edited` in place of the block with its id, as one undo step; the
    // caller saves. False when no page holds that block (or the note is not editable).
    bool replaceBlockContent(BlockNode edited);

private:
    NotesEditorState& m_state;
};

} // namespace tavora::notes
