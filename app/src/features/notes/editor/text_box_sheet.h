#pragma once

#include <QAbstractButton>
#include <functional>

#include "notes_editor_state.h"
#include "src/shared/widgets/dialogs.h"

namespace tavora::notes {

// One colour choice: the fill with a thick left edge in the accent colour, and its name.
class TextBoxSwatchButton final : public QAbstractButton {
    Q_OBJECT
public:
    TextBoxSwatchButton(EditorFormatting::TextBoxSwatch swatch, QWidget* parent = nullptr);
    const EditorFormatting::TextBoxSwatch& swatch() const { return m_swatch; }
    QSize sizeHint() const override { return {84, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorFormatting::TextBoxSwatch m_swatch;
};

// The "Text box" sheet: a tap on a swatch ends it with the swatch's index, else it is
// dismissed. `onChosen` runs with the chosen swatch only.
DialogCard* openTextBoxSheet(QWidget* anchor,
                             std::function<void(const EditorFormatting::TextBoxSwatch&)> onChosen,
                             std::function<void()> onDismissed);

} // namespace tavora::notes
