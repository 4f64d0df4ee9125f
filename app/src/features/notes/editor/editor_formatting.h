#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "notes_editor_look.h"
#include "src/features/notes/model/document_model.h"
#include "text_selection.h"

namespace tavora::notes {

class NotesEditorState;

// Text formatting of the active text block: inline styles over the command's range, the
// style of text typed next, block-wide properties, and what the formatting controls show.
class EditorFormatting : public QObject {
    Q_OBJECT
public:
    explicit EditorFormatting(NotesEditorState& state);

    // The styles under a selection; each is present only when exactly one value covers it.
    struct SelectionStyles {
        std::optional<Argb> color;
        std::optional<Argb> highlight;
        std::optional<double> fontSize;
        std::optional<double> lineHeight;
        std::optional<QString> fontFamily;
        bool operator==(const SelectionStyles&) const = default;
    };
    // The range a command acts on: characters start..end (both included) of one node.
    struct SelectionContext {
        TextSelection selection;
        QString nodeId;
        int start = 0;
        int end = 0;
    };
    // One swatch of the text-box colour sheet.
    struct TextBoxSwatch {
        QString name;
        Argb fill = 0;
        Argb accent = 0;
    };
    static const QList<TextBoxSwatch>& textBoxSwatches();

    // Bold, italics and underline over the active block's selection (a caret: the whole text).
    bool isBold() const;
    bool isItalic() const;
    bool isUnderline() const;
    // What the toolbar and the inspector show; absent when unknown or mixed.
    const std::optional<Argb>& currentTextColor() const { return m_currentTextColor; }
    const std::optional<Argb>& currentHighlight() const { return m_currentHighlight; }
    const std::optional<double>& currentFontSize() const { return m_currentFontSize; }
    const std::optional<double>& currentLineHeight() const { return m_currentLineHeight; }
    const std::optional<QString>& currentFontFamily() const { return m_currentFontFamily; }
    // The background that setBackground() changes: the current page's.
    std::optional<Argb> pageBackground() const;
    const std::optional<TextSelection>& lastExpandedSelection() const
    {
        return m_lastExpandedSelection;
    }
    // The attributions given to text typed next in the active block.
    std::vector<Attribution> pendingStyles() const;
    bool textBoxColorsShown() const { return m_textBoxColorsShown; }

    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void setTextColor(Argb color);
    // Absent removes the highlight of the range.
    void setHighlight(std::optional<Argb> color);
    void setFontFamily(const QString& family);
    void setFontSize(double size);
    void setLineHeight(double factor);
    void setAlignment(TextAlign align);
    void increaseFontSize();
    void decreaseFontSize();
    // The current page's background; choosing the colour it has, or none, clears it.
    void setBackground(std::optional<Argb> color);
    void showTextBoxColors();
    void closeTextBoxColors();
    // Colours the active text block as a text box, else inserts a new text box.
    void applyTextBoxColor(Argb fill, Argb accent);
    void setPendingStyle(const Attribution& attribution, bool exclusiveColor = false);

    std::optional<SelectionContext> selectionForText(const TextContent& content) const;
    std::optional<TextSelection> expandedSelectionFor(const TextContent& content) const;
    SelectionStyles getSelectionStyles(const TextContent& content,
                                       const TextSelection& selection) const;
    // A text block took the focus or was tapped, and is the active block now.
    void onTextSelection(const QString& blockId);
    // The view reported a selection (also a bare caret): the styles under it are shown.
    void rememberSelection(const TextSelection& selection);
    // The selection last reported by a view, or placed by an edit.
    const std::optional<TextSelection>& savedSelection() const { return m_savedSelection; }
    // An edit placed the caret or selection (no styles are read).
    void setSavedSelection(std::optional<TextSelection> selection)
    {
        m_savedSelection = std::move(selection);
    }

signals:
    // What the formatting controls show has changed.
    void stylesChanged();
    // The active block's view takes pendingStyles() as the style of text typed next.
    void pendingStylesChanged(const QString& blockId);
    void textBoxColorsRequested();

private:
    bool namedFlag(const QString& name) const;
    void toggleNamed(const QString& name);
    // Runs `edit` over the command's range (characters start..end of its node); false when
    // no range is found. `used` takes the selection the range came from.
    bool editRange(const std::function<void(AttributedText&, int start, int end)>& edit,
                   std::optional<TextSelection>* used);
    // Replaces the attributions of `kind`'s kind over the range; false without a range.
    bool replaceInline(const Attribution& kind, const std::optional<Attribution>& replacement);
    void mergeStyles(const SelectionStyles& styles);

    NotesEditorState& m_state;
    std::optional<TextSelection> m_savedSelection;
    std::optional<TextSelection> m_lastExpandedSelection;
    std::optional<Argb> m_currentTextColor;
    std::optional<Argb> m_currentHighlight;
    std::optional<double> m_currentFontSize;
    std::optional<double> m_currentLineHeight;
    std::optional<QString> m_currentFontFamily;
    std::vector<Attribution> m_pendingStyles;
    std::optional<QString> m_pendingStylesBlockId;
    bool m_textBoxColorsShown = false;
};

} // namespace tavora::notes
