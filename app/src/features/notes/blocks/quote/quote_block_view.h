#pragma once

#include "src/features/notes/canvas/simple_block_views.h"

namespace tavora::notes::canvas {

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
    BlockTextEdit* typingField() const override { return m_editor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void edited();

    QuoteContent* m_content;
    BlockTextEdit* m_editor = nullptr;
    bool m_syncing = false;
};

} // namespace tavora::notes::canvas
