#pragma once

// The canvas's command palette over the editor: a search field, the matching canvas and open
// commands with their shortcuts, and key and pointer control of the highlighted row.

#include <QPointer>

#include "canvas_palette_model.h"
#include "src/shared/widgets/modal_overlay.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace tavora::mindmaps {

class CanvasPaletteRows;

class CanvasCommandPalette final : public ModalOverlay {
    Q_OBJECT
public:
    CanvasCommandPalette(QWidget* anchor, QList<CanvasPaletteCommand> commands);

    static constexpr int kWidth = 520;
    static constexpr int kEdge = 80;
    static constexpr int kRowHeight = 44;
    static constexpr int kMaxListHeight = 360;

    const CanvasPaletteModel& model() const { return m_model; }
    QLineEdit* queryField() const { return m_field; }
    QLabel* emptyLabel() const { return m_empty; }
    QPushButton* escChip() const { return m_esc; }
    // Closes the palette, then runs the row's action; a disabled row does nothing.
    void runRow(int index);
    void moveHighlight(int delta);

protected:
    QRect contentRect() const override;
    void layoutContent() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CanvasPaletteRows;
    void refresh();

    CanvasPaletteModel m_model;
    QWidget* m_panel;
    QLineEdit* m_field;
    QPushButton* m_esc;
    QScrollArea* m_scroll;
    CanvasPaletteRows* m_rows;
    QLabel* m_empty;
};

// Opens the palette over the window of `anchor`.
CanvasCommandPalette* openCanvasCommandPalette(QWidget* anchor,
                                               QList<CanvasPaletteCommand> commands);

} // namespace tavora::mindmaps
