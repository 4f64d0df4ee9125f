#pragma once

#include <QColor>
#include <QObject>
#include <QRegularExpression>
#include <QTextObjectInterface>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "src/features/notes/math/math_typesetter.h"

class QTextCharFormat;
class QTextDocument;

namespace tavora::notes::canvas {

// "$...$" inside one paragraph: a dollar sign, at least one character that is neither a dollar
// sign nor a line break (as few as possible), a dollar sign.
const QRegularExpression& inlineMathPattern();

// Draws the typeset formulas that stand in a preview document as object characters.
class InlineMathObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    struct Formula {
        math::MathBox box;
        QColor ink;
    };
    InlineMathObject(const std::vector<Formula>* formulas, QObject* parent);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    const Formula* formulaOf(const QTextFormat& format) const;
    const std::vector<Formula>* m_formulas;
};

// A text block's text as its editor lays it out, with every "$...$" typeset in place; a
// formula the typesetter rejects stays as written, in red monospace. Shown instead of the
// editor while the block is not being edited; it never changes the block's document.
class InlineMathPreview : public QWidget {
    Q_OBJECT
public:
    struct Source {
        // What the editor draws over the document's own character formats (headings).
        std::function<QTextCharFormat(const QTextCharFormat&)> overlay;
        // Per paragraph, an alignment of its own; none keeps the document's.
        std::vector<std::optional<Qt::Alignment>> alignments;
        QColor ink;      // text without a colour of its own
        qreal dpi = 96;  // to turn the text's point sizes into the typesetter's pixels
        qreal width = 0; // until the preview has a width of its own
    };

    explicit InlineMathPreview(const math::MathTypesetter* typesetter, QWidget* parent = nullptr);
    ~InlineMathPreview() override;

    // Typesets the formulas of `document`; false, and nothing to show, when no paragraph holds
    // one.
    bool rebuild(const QTextDocument& document, const Source& source);
    bool hasFormulas() const { return m_document != nullptr; }

    // The typeset formulas in text order, and the rejected ones' count.
    int formulaCount() const { return int(m_order.size()); }
    int rejectedCount() const { return m_rejected; }
    const math::MathBox& formula(int index) const;
    // Where formula `index` is drawn, in this widget's coordinates.
    QRectF formulaRect(int index) const;
    const QTextDocument* document() const { return m_document.get(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    const math::MathTypesetter* m_typesetter;
    std::unique_ptr<QTextDocument> m_document;
    std::vector<InlineMathObject::Formula> m_formulas;
    // Per formula in text order: its index in m_formulas and its position in the document.
    std::vector<std::pair<int, int>> m_order;
    InlineMathObject* m_handler = nullptr;
    QColor m_ink;
    int m_rejected = 0;
};

} // namespace tavora::notes::canvas
