#pragma once

#include <QAbstractButton>
#include <QList>
#include <optional>

#include "src/features/notes/canvas/math_editing.h"
#include "src/features/notes/canvas/simple_block_views.h"
#include "src/features/notes/math/math_typesetter.h"

class QScrollArea;

namespace tavora::notes::canvas {

class BlockTextEdit;
class MathKeyboard;

// The typeset formula, or its source in red when the typesetter refuses it, or a hint when
// there is none; a tap selects the block.
class MathPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPixelSize = 20;

    MathPreview(const math::MathTypesetter* typesetter, QWidget* parent);

    // Answers whether the source typesets (an empty source counts as not).
    bool setSource(const QString& source, bool displayMode);
    bool isTypeset() const { return m_box.has_value(); }
    bool isEmpty() const { return m_source.isEmpty(); }
    const std::optional<math::MathBox>& box() const { return m_box; }
    // What is shown in place of a formula: the hint, the refused source, or empty.
    QString fallbackText() const;
    std::function<void()> onTap;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const math::MathTypesetter* m_typesetter;
    QString m_source;
    bool m_displayMode = true;
    bool m_computed = false;
    std::optional<math::MathBox> m_box;
};

// One formula in LaTeX: the preview and, while selected, the source editor with the display
// and inline switch and the math keyboard. Source edits and the switch change the content in
// place and are reported with the source as the text.
class MathBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    MathBlockView(MathContent* content, Inputs inputs, const math::MathTypesetter* typesetter,
                  QWidget* parent = nullptr);

    MathPreview* preview() const { return m_preview; }
    BlockTextEdit* sourceField() const { return m_field; }
    QAbstractButton* modeButton() const { return m_mode; }
    MathKeyboard* keyboard() const { return m_keyboard; }
    QWidget* editorPanel() const { return m_panel; }

    // Replaces the field's selection and puts the caret into the snippet's first empty
    // braces; the caret starts at the end of the source each time the editor is shown.
    void insertSnippet(const QString& latex);

    void setReadOnly(bool readOnly) override;
    void syncFromContent() override;
    BlockTextEdit* typingField() const override { return m_field; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged() override;

private:
    void edited();
    void toggleMode();
    void showEditor();
    void updateModeButton();

    MathContent* m_content;
    MathPreview* m_preview = nullptr;
    QWidget* m_panel = nullptr;
    BlockTextEdit* m_field = nullptr;
    QAbstractButton* m_mode = nullptr;
    MathKeyboard* m_keyboard = nullptr;
    bool m_syncing = false;
};

// Category chips over a grid of keys; a key hands its LaTeX to onInsert.
class MathKeyboard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 6;
    static constexpr double kKeyAspect = 1.18;

    explicit MathKeyboard(QWidget* parent = nullptr);

    std::function<void(const QString& latex)> onInsert;

    const QString& category() const { return m_category; }
    void setCategory(const QString& name);
    const QList<QAbstractButton*>& chips() const { return m_chips; }
    // The keys of the current category, in order.
    const QList<QAbstractButton*>& keys() const { return m_keys; }
    int columns() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildKeys();
    void placeKeys();
    QSizeF keySize(int width) const;

    QString m_category;
    QScrollArea* m_chipScroll = nullptr;
    QList<QAbstractButton*> m_chips;
    QList<QAbstractButton*> m_keys;
};

} // namespace tavora::notes::canvas
