#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes::canvas {

// Widget-free state and edits of a SmartArt block: the outline text, the texts of the element
// rows' fields and the panel flags. Every edit changes the content in place, asks the view to
// rebuild, then reports the block's outline text.
class SmartArtEditor {
public:
    using Changed = std::function<void(const QString& blockId, const QString& text)>;

    SmartArtEditor(SmartArtContent& content, QString blockId, Changed onChanged = {});

    smartart::SmartArtContent& data() const { return m_content->data; }
    // The outline as shown in the outline field: as typed after an outline edit, rewritten
    // from the nodes after an element edit.
    const QString& outline() const { return m_md; }
    // The texts of the element rows' title and subtitle fields, one per top-level node.
    const QStringList& titleTexts() const { return m_titles; }
    const QStringList& noteTexts() const { return m_notes; }

    bool isEditing() const { return m_editing; }
    bool isAdvanced() const { return m_advanced; }
    void setEditing(bool editing) { m_editing = editing; }
    void setAdvanced(bool advanced) { m_advanced = advanced; }

    // Called after each change of the content, before it is reported.
    std::function<void()> onRebuild;

    void setLayout(smartart::SmartArtLayout layout);
    void setTheme(const QString& themeId);
    // The title field of row i was typed into.
    void setTitle(int i, const QString& text);
    // The subtitle field of row i was typed into; an empty text removes the note.
    void setNote(int i, const QString& text);
    void moveElement(int i, int d);
    void deleteElement(int i);
    void addElement();
    // The outline field was typed into: its nodes replace the content's.
    void applyMarkdown(const QString& text);
    // A picture was stored for top-level node i; ignored when i is out of range or ref empty.
    void setImage(int i, const QString& ref);

    // The field texts follow the nodes: one per top-level node, and a text that differs from
    // its node's is replaced (one that matches is left as it is being typed).
    void ensureNodeCtrls();

private:
    int nodeCount() const { return int(m_content->data.nodes.size()); }
    void pushChange();
    void commit();

    SmartArtContent* m_content;
    QString m_blockId;
    Changed m_onChanged;
    QString m_md;
    QStringList m_titles;
    QStringList m_notes;
    bool m_editing = false;
    bool m_advanced = false;
};

} // namespace tavora::notes::canvas
