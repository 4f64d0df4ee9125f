#pragma once

#include "src/features/notes/canvas/simple_block_views.h"

namespace tavora::notes::canvas {

// A dark code panel: the language as a label and a plain monospace editor.
class CodeBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    CodeBlockView(CodeContent* content, Inputs inputs, QWidget* parent = nullptr);

    BlockTextEdit* editor() const { return m_editor; }
    QLabel* languageLabel() const { return m_language; }
    void setReadOnly(bool readOnly) override;
    void syncFromContent() override;
    BlockTextEdit* typingField() const override { return m_editor; }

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

} // namespace tavora::notes::canvas
