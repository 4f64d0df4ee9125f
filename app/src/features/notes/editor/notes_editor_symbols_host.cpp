/*
 * Creates, drops and positions the floating symbol palette of an editor page. refresh() compares
 * the state's open flag with the widget that exists and builds, raises or removes it, and place()
 * sizes it and moves it to the stored offset or the default spot. The palette's callbacks act on
 * the same state: a drag stores the new offset there and then has place() read it back.
 */
#include "notes_editor_symbols_host.h"

#include <QWidget>

#include "notes_editor_state.h"
#include "panels/symbol_palette.h"

namespace tavora::notes {

EditorSymbolsHost::EditorSymbolsHost(QWidget* area, QWidget* penToolbar, NotesEditorState& state)
    : m_area(area), m_penToolbar(penToolbar), m_state(state)
{
}

DraggableSymbolPalette* EditorSymbolsHost::palette() const
{
    return m_palette;
}

void EditorSymbolsHost::refresh(bool reading)
{
    const bool shown = m_state.symbols().shown() && !reading;
    if (!shown) {
        if (m_palette)
            m_palette->deleteLater(); // its close control may be what closed it
        // deleteLater() leaves the widget alive until the event loop runs, and the QPointer would
        // still hold it. Clearing it here makes palette() null at once and lets a refresh in the
        // same turn build a new palette.
        m_palette = nullptr;
        return;
    }
    if (m_palette) {
        // The floating panels were raised again just before.
        m_palette->raise();
        m_penToolbar->raise();
        return;
    }
    NotesEditorState* s = &m_state;
    m_palette = new DraggableSymbolPalette(
        [s](const QString& symbol) { s->symbols().insertIntoActiveText(symbol); },
        [s] { s->symbols().close(); },
        [this](QPoint delta) {
            if (!m_palette)
                return;
            const QPoint to =
                clampSymbolPaletteDrag(m_palette->pos() + delta, m_area->width(), m_area->height());
            // The clamped position is stored, so the next drag starts from where the palette
            // really stands.
            m_state.symbols().setOffset(Point{double(to.x()), double(to.y())});
            place();
        },
        m_area);
    m_palette->show();
    place();
}

void EditorSymbolsHost::place()
{
    if (!m_palette)
        return;
    m_palette->adjustSize();
    QPoint at = symbolPaletteDefaultPosition(m_area->width(), m_area->height());
    if (const std::optional<Point>& offset = m_state.symbols().offset())
        // Kept reachable when the area has shrunk since.
        at = clampSymbolPaletteDrag(QPoint(int(offset->x), int(offset->y)), m_area->width(),
                                    m_area->height());
    m_palette->move(at);
    // Over the action buttons, under the pen toolbar.
    m_palette->raise();
    m_penToolbar->raise();
}

} // namespace tavora::notes
