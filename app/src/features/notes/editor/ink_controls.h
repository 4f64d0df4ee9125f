#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QList>
#include <functional>

#include "src/shared/models/rich_text.h"

namespace tavora::notes {

class NotesEditorState;

// A round floating button: filled with the primary colour and a white icon while active,
// white with a dark grey icon otherwise.
class CircleButton : public QAbstractButton {
public:
    CircleButton(const QString& icon, const QString& tooltip, int pad = 12,
                 QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setIconName(const QString& icon);
    QString iconName() const { return m_icon; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    int m_pad;
    bool m_active = false;
};

// `key`, when given, is the object name the guided tour finds the button by.
CircleButton* circleButton(bool active, const QString& icon, std::function<void()> onTap,
                           const QString& tooltip, const QString& key = {}, int pad = 12,
                           QWidget* parent = nullptr);

// One colour of the pen: a circle, marked while it is the pen's colour and the eraser is off.
class PenSwatch : public QAbstractButton {
public:
    PenSwatch(Argb color, QWidget* parent = nullptr);
    Argb color() const { return m_color; }
    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Argb m_color;
    bool m_marked = false;
};

// One pen width: a dot as wide as 2.4 times the width, in the pen's colour (grey while
// erasing), on a shaded square while it is the pen's width.
class WidthButton : public QAbstractButton {
public:
    WidthButton(double width, QWidget* parent = nullptr);
    double penWidth() const { return m_width; }
    void setLook(bool marked, Argb dotColor);
    bool isMarked() const { return m_marked; }
    Argb dotColor() const { return m_dot; }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_width;
    bool m_marked = false;
    Argb m_dot = 0;
};

// The floating pen toolbar: tool, colours, widths, eraser, clear, and "Done" on typed pages.
class PenToolbar : public QFrame {
public:
    PenToolbar(NotesEditorState& state, QWidget* parent = nullptr);
    // Brings the marks in line with the state.
    void refresh();

    CircleButton* toolButton() const { return m_tool; }
    const QList<PenSwatch*>& swatches() const { return m_swatches; }
    const QList<WidthButton*>& widthButtons() const { return m_widths; }
    CircleButton* eraserButton() const { return m_eraser; }
    CircleButton* clearButton() const { return m_clear; }
    QAbstractButton* doneButton() const { return m_done; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NotesEditorState& m_state;
    CircleButton* m_tool = nullptr;
    QList<PenSwatch*> m_swatches;
    QList<WidthButton*> m_widths;
    CircleButton* m_eraser = nullptr;
    CircleButton* m_clear = nullptr;
    QAbstractButton* m_done = nullptr;
};

// The inspector of a handwritten page: colours, widths, eraser, clear and a hint. The tool
// itself is switched on the pen toolbar.
class PenInspector : public QWidget {
public:
    PenInspector(NotesEditorState& state, std::function<void()> onClose,
                 std::function<void()> onTogglePin, QWidget* parent = nullptr);
    void refresh(bool pinned);

    // The body (colours, widths, eraser, clear) is made when first shown or asked for: the
    // editor keeps the panel hidden until the pen is picked.
    const QList<PenSwatch*>& swatches();
    const QList<WidthButton*>& widthButtons();
    QAbstractButton* eraserButton();
    QAbstractButton* clearButton();
    QAbstractButton* pinButton() const { return m_pin; }
    QAbstractButton* closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ensureBody();

    NotesEditorState& m_state;
    QWidget* m_scroll = nullptr;
    bool m_pinned = false;
    QList<PenSwatch*> m_swatches;
    QList<WidthButton*> m_widths;
    QAbstractButton* m_eraser = nullptr;
    QAbstractButton* m_clear = nullptr;
    QAbstractButton* m_pin = nullptr;
    QAbstractButton* m_close = nullptr;
};

// The ink entries of the floating action column: the handwriting switch, "Pen / draw" (or
// "Add textbox" on a handwritten page) and "Move handwriting" while the page has ink.
class InkActionColumn : public QWidget {
public:
    InkActionColumn(NotesEditorState& state, QWidget* parent = nullptr);
    // `compactReading`: a compact window in reading mode keeps only the pen.
    void refresh(bool compactReading);

    // "Ask Mirel": always shown, first in the column; the screen connects it.
    CircleButton* askMirelButton() const { return m_askMirel; }
    // "Insert symbols / equation characters": opens and closes the symbol palette.
    CircleButton* symbolsButton() const { return m_symbols; }
    CircleButton* handwritingButton() const { return m_handwriting; }
    CircleButton* penButton() const { return m_pen; }
    CircleButton* moveButton() const { return m_move; }

private:
    NotesEditorState& m_state;
    CircleButton* m_askMirel = nullptr;
    CircleButton* m_symbols = nullptr;
    CircleButton* m_handwriting = nullptr;
    CircleButton* m_pen = nullptr;
    CircleButton* m_move = nullptr;
};

} // namespace tavora::notes
