#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "src/features/notes/model/document_model.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

namespace tavora::notes {

struct TextSelection;

// What the inspector's controls call; the editor applies the change and hands the panel its
// new view.
struct InspectorActions {
    std::function<void(double)> onFontSize;
    std::function<void(double)> onLineHeight;
    std::function<void()> onToggleBold;
    std::function<void()> onToggleItalic;
    std::function<void()> onToggleUnderline;
    std::function<void(TextAlign)> onAlign;
    std::function<void(Argb)> onTextColor;
    std::function<void(std::optional<Argb>)> onHighlight;  // none removes it
    std::function<void(std::optional<Argb>)> onBackground; // of the current page
    std::function<void(const QString&)> onBlockType;       // "body", "h1" or "h2"
    std::function<void(const QString&)> onFontFamily;
    std::function<void()> onClose;
    std::function<void()> onToggleDock;
};

// What the inspector shows.
struct InspectorView {
    std::optional<BlockType> blockKind; // none: no active block
    // The active block is a text block: the typography and layout controls show.
    bool hasText = false;
    QString blockTypeValue = QStringLiteral("body");
    int pageCount = 1;
    QString pageTitle;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // The selection's own styles; none falls back to the block's.
    std::optional<double> fontSize;
    std::optional<double> lineHeight;
    std::optional<Argb> textColor;
    std::optional<Argb> highlight;
    std::optional<QString> fontFamily;
    double blockFontSize = 12;
    double blockLineHeight = 1.4;
    TextAlign alignment = TextAlign::left;
    // The page background the "Background" row changes.
    std::optional<Argb> background;
    bool docked = false;
};

// The block type a text block's selection sits in: "h1" or "h2" when a heading attribution
// lies at the selection's start, else "body" (also for a caret and for other blocks).
QString inspectorBlockTypeValue(const BlockNode* block,
                                const std::optional<TextSelection>& selection);
// The alignment attributed at the selection's start, none without one.
std::optional<TextAlign> inspectorSelectionAlignment(const TextContent& text,
                                                     const std::optional<TextSelection>& selection);

// The properties panel of the notes editor: what is selected, a line about the document, and
// the typography and alignment of the active text block. It changes nothing itself. Using it
// leaves the keyboard and the selection in the text block being styled.
class InspectorPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr double kMinFontSize = 12;
    static constexpr double kMaxFontSize = 42;
    static constexpr double kMinLineHeight = 1.0;
    static constexpr double kMaxLineHeight = 2.4;
    static constexpr int kLineHeightSteps = 20;

    explicit InspectorPanel(InspectorActions actions, QWidget* parent = nullptr);

    void setView(const InspectorView& view);
    // The widget the active block's kind adds below the selection, if it adds one. Made again
    // only when the active block or its content object changes.
    void setKindWidget(BlockNode* block);
    QWidget* kindWidget() const { return m_kindWidget; }
    const InspectorView& view() const { return m_view; }

    // For tests: the controls by name ("selection", "document", "typographyHint", "fontSize",
    // "fontSizeValue", "lineHeightValue", ...).
    QLabel* label(const QString& name) const { return m_labels.value(name); }
    QComboBox* blockTypeBox() const { return m_blockType; }
    QComboBox* fontFamilyBox() const { return m_fontFamily; }
    QSlider* fontSizeSlider() const { return m_fontSizeSlider; }
    QSlider* lineHeightSlider() const { return m_lineHeightSlider; }
    QToolButton* button(const QString& name) const { return m_buttons.value(name); }
    // The dots of a colour row ("text", "background", "highlight"), the clearing dot first
    // where there is one.
    QList<QAbstractButton*> dots(const QString& row) const { return m_dots.value(row); }

private:
    QWidget* titledGroup(const QString& title, QWidget* body);
    QWidget* colorRow(const QString& row, bool clearable);
    QToolButton* miniButton(const QString& name, const QString& icon, const QString& label,
                            std::function<void()> onTap);

    InspectorActions m_actions;
    InspectorView m_view;
    QHash<QString, QLabel*> m_labels;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, QList<QAbstractButton*>> m_dots;
    QComboBox* m_blockType = nullptr;
    QComboBox* m_fontFamily = nullptr;
    QSlider* m_fontSizeSlider = nullptr;
    QSlider* m_lineHeightSlider = nullptr;
    QWidget* m_typography = nullptr;
    QWidget* m_layout = nullptr;
    QWidget* m_kindHost = nullptr;
    QPointer<QWidget> m_kindWidget;
    // What the kind's widget was made for; compared, never read through.
    QString m_kindBlockId;
    const BlockContent* m_kindContent = nullptr;
};

} // namespace tavora::notes
