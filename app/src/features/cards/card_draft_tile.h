#pragma once

#include <QFrame>
#include <memory>

#include "attachment_viewer.h"
#include "card_draft.h"
#include "draft_actions.h"

class QPlainTextEdit;
class QVBoxLayout;

namespace tavora::cards {

// Which attach controls a side's row enables.
struct AttachRowState {
    bool hasVisual = false;
    bool hasAudio = false;
    bool hasDiagram = false;
    bool generating = false;

    static AttachRowState of(const CardDraft& draft, AttachmentSide side);
    bool imageEnabled() const { return !hasVisual && !generating; }
    bool audioEnabled() const { return !hasAudio; }
    bool drawingEnabled() const { return !hasVisual && !generating; }
    bool diagramEnabled() const { return !hasDiagram; }
};

// One draft: question and its attachments, "Reverse", the answer in its mode. Text edits
// change the draft in place; anything else rebuilds the tile.
class CardDraftTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWideRow = 500;
    // Narrower tiles offer no Anki import.
    static constexpr int kAnkiImportRow = 600;

    CardDraftTile(std::shared_ptr<CardDraft> draft, DraftActions actions, CardMedia media,
                  QWidget* parent = nullptr);

    CardDraft& draft() const { return *m_draft; }
    void rebuild();
    // The rows and imports follow the width of the screen that shows the tile (its host's),
    // not the tile's own, which its widest row holds up.
    void fitScreenWidth(int width);

private:
    QWidget* attachmentRow(AttachmentSide side);
    QWidget* answerArea();
    void changed();
    void changedAndRebuild();

    std::shared_ptr<CardDraft> m_draft;
    DraftActions m_actions;
    CardMedia m_media;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    bool m_wide = true;
    bool m_ankiRoom = true;
};

} // namespace tavora::cards
