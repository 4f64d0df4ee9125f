#pragma once

#include <QPointer>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "canvas_types.h"

class QHBoxLayout;
class QLabel;

namespace tavora::notes::math {
class MathTypesetter;
}

namespace tavora::notes::canvas {

class InlineMathPreview;
class InlineStyleHighlighter;

// The font and weight a text block's text starts from, before its own attributions.
struct BaseTextStyle {
    QString family; // empty: the default font
    double pointSize = 12;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool link = false;
    double lineHeight = 1.4;
};
BaseTextStyle blockBaseTextStyle(const TextContent& content);

// The editor of one text block's document; keys that the block handles itself never reach
// the text.
class BlockTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit BlockTextEdit(QWidget* parent = nullptr);
    // Answers true when the key was taken and must not reach the editor.
    std::function<bool(QKeyEvent*)> keyFilter;
    std::function<void()> onFocusIn;
    std::function<void()> onClicked;
    // Local image files dropped at a caret position; without it drops insert their text.
    std::function<void(const QStringList& paths, int offset)> onImagesDropped;
    // Above 0 while the user's own input (keys, input method, drops) is being handled.
    int userEdit = 0;
    // Whether the editor had the focus before the current click's press.
    bool focusedAtPress = false;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void fitHeight();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_focusByClick = false;
};

// The view of an ordinary text block (not a reminder): edits the content's document through a
// QtTextAdapter of its own, reports every change and follows the model's own edits.
class TextBlockView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        TextContent* content = nullptr;
        QString blockId;
        bool isSelected = false;
        int listNumber = 1;
        std::function<void()> onSelect;
        std::function<void(const DocumentSelection&)> onSelectionChanged;
        std::function<void(const QString& pageId, const std::optional<QString>& blockId)>
            onNavigateToPage;
        std::function<void(const QString& blockId, const QString& text)> onChanged;
        std::function<void(const QStringList& paths, int offset)> onImagesDropped;
        // Enter in a reminder or a list item; none: the key does nothing there.
        std::function<void()> onEnter;
        std::function<void()> onBackspaceAtEmpty;
        // A "/" was typed right before the caret; `typed` is what follows it.
        std::function<void(const QString& typed)> onSlash;
        // Typesets "$...$" while the block is not being edited; none: such text shows as
        // rejected formulas.
        const math::MathTypesetter* mathTypesetter = nullptr;
    };

    explicit TextBlockView(Inputs inputs, QWidget* parent = nullptr);
    ~TextBlockView() override;

    void setSelected(bool selected);
    void setListNumber(int number);
    void setReadOnly(bool readOnly);
    BlockTextEdit* editor() const { return m_editor; }
    TextContent* content() const { return m_inputs.content; }
    // False once the content is gone (its block was removed); the view then only waits to be
    // deleted.
    bool hasContent() const;
    // Stops editing and following the content before the view is dropped, so that a later
    // view of the same block alone edits it.
    void detach();
    // Puts the caret at the end of the text and the focus in the editor.
    void focusAtEnd();
    // Puts the selection back (after the document was rebuilt) and, unless told not to, the
    // focus in the editor; false when the selection names nodes the document does not have.
    bool restoreSelection(const DocumentSelection& selection, bool takeFocus = true);
    // Text typed next at the caret gets exactly these attributions.
    void setTypingStyle(const std::vector<Attribution>& attributions);
    // The typeset view of the text shown instead of the editor while the block is not being
    // edited and holds a formula; none for reminders.
    InlineMathPreview* formulaPreview() const { return m_preview; }
    bool showsFormulaPreview() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The row that holds the editor, for views that put more in front of it.
    QHBoxLayout* rowLayout() const { return m_row; }
    // Runs a host call that may remove the block while the editor lets go of its document.
    bool callHost(const std::function<void()>& call);

private:
    bool handleKey(QKeyEvent* event);
    void letGo();
    void onDocumentChange();
    // The model was edited outside this view.
    void modelEdited();
    void contentGone();
    void stopWatching();
    void onCursorChange();
    void detectSlashCommand();
    void tapped();
    DocumentSelection currentSelection() const;
    void applyBaseStyle(QTextDocument* document);
    void applyLineHeights();
    void applyLineHeights(QTextDocument* doc);
    void attach(QTextDocument* document);
    // Shows the editor or the formula preview, whichever the block's state asks for.
    void updateCore();
    void rebuildPreview();
    void formulaSourceChanged();
    // The editor is wanted for the user's input (a tap or the host's focus).
    void startEditing();
    // Runs a host callback that may remove the block; answers whether the view still has
    // its document afterwards.
    template <typename Call>
    bool callDetached(Call&& call);

    Inputs m_inputs;
    std::unique_ptr<QtTextAdapter> m_adapter;
    // The model's nodes as this view's document last matched them.
    std::vector<DocNode> m_synced;
    int m_watch = 0;
    bool m_gone = false;
    BlockTextEdit* m_editor = nullptr;
    QHBoxLayout* m_row = nullptr;
    QLabel* m_marker = nullptr;
    QPointer<QTextDocument> m_document;
    QTextDocument* m_spare = nullptr;
    InlineStyleHighlighter* m_highlighter = nullptr;
    InlineMathPreview* m_preview = nullptr;
    bool m_previewDirty = true;
    bool m_previewQueued = false;
    bool m_editing = false;
    bool m_link = false;
    bool m_styled = false;
    bool m_pushing = false;
    bool m_dropped = false;
};

} // namespace tavora::notes::canvas
