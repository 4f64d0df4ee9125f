#pragma once

#include <QColor>
#include <QLineF>
#include <QWidget>
#include <functional>
#include <vector>

#include "canvas_types.h"

class QLabel;

namespace tavora::notes::canvas {

class BlockTextEdit;

// What the small block views share: the selection flag, a tap that selects the block, and a
// way to catch up with their content after the host changed it in place.
class SimpleBlockView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString blockId;
        bool isSelected = false;
        std::function<void()> onSelect;
        std::function<void(const QString& blockId, const QString& text)> onChanged;
    };

    SimpleBlockView(Inputs inputs, QWidget* parent);

    const QString& blockId() const { return m_inputs.blockId; }
    bool isSelected() const { return m_inputs.isSelected; }
    void setSelected(bool selected);
    virtual void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // Reads the content again; text being edited stays where it is when it already matches.
    virtual void syncFromContent() { update(); }

protected:
    void select();
    void reportChange(const QString& text);
    void mousePressEvent(QMouseEvent* event) override;
    virtual void selectionChanged() { update(); }
    QColor primary() const;

    Inputs m_inputs;
    bool m_readOnly = false;
};

// A dark code panel: the language as a label and a plain monospace editor.
class CodeBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    CodeBlockView(CodeContent* content, Inputs inputs, QWidget* parent = nullptr);

    BlockTextEdit* editor() const { return m_editor; }
    QLabel* languageLabel() const { return m_language; }
    void setReadOnly(bool readOnly) override;
    void syncFromContent() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void edited();

    CodeContent* m_content;
    QWidget* m_header = nullptr;
    QLabel* m_language = nullptr;
    BlockTextEdit* m_editor = nullptr;
    bool m_syncing = false;
};

// A quote or callout: italic text on a tinted box with a thick bar on the left.
class QuoteBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 4;

    QuoteBlockView(QuoteContent* content, Inputs inputs, QWidget* parent = nullptr);

    BlockTextEdit* editor() const { return m_editor; }
    QColor barColor() const;
    void setReadOnly(bool readOnly) override;
    void syncFromContent() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void edited();

    QuoteContent* m_content;
    BlockTextEdit* m_editor = nullptr;
    bool m_syncing = false;
};

// A horizontal rule of the stored thickness and colour.
class DividerBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    static constexpr int kSpace = 8;

    DividerBlockView(DividerContent* content, Inputs inputs, QWidget* parent = nullptr);

    // The bar in the view's coordinates.
    QRectF barRect() const;
    QColor barColor() const;
    QSize sizeHint() const override;
    void syncFromContent() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double thickness() const;
    DividerContent* m_content;
};

// Empty space of the stored height; while selected, its bottom strip drags the height.
class SpacerBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    static constexpr double kMinHeight = 8;
    static constexpr double kMaxHeight = 2000;
    static constexpr int kHandleHeight = 14;

    SpacerBlockView(SpacerContent* content, Inputs inputs, QWidget* parent = nullptr);

    // "Spacer · 80px"
    QString label() const;
    QRect handleRect() const;
    QSize sizeHint() const override;
    void syncFromContent() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void selectionChanged() override;

private:
    int shownHeight() const;
    void fitHeight();

    SpacerContent* m_content;
    bool m_dragging = false;
    double m_lastY = 0;
};

// The dashes of a line `width` long: 5 long, 4 apart, the first at 0; the last one may run
// past the end by up to 5.
std::vector<QLineF> dashSegments(double width);

class DashedLine : public QWidget {
    Q_OBJECT
public:
    explicit DashedLine(QColor color, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    // Answers whether the line has to be drawn again.
    bool setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// A dashed line with "Page break" in its middle.
class PageBreakBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    PageBreakBlockView(Inputs inputs, QWidget* parent = nullptr);

    QColor inkColor() const;
    QLabel* textLabel() const { return m_text; }
    DashedLine* leftLine() const { return m_left; }
    DashedLine* rightLine() const { return m_right; }

protected:
    void selectionChanged() override;

private:
    DashedLine* m_left = nullptr;
    DashedLine* m_right = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace tavora::notes::canvas
