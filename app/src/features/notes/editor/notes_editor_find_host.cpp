#include "notes_editor_find_host.h"

#include <QWidget>
#include <algorithm>

#include "notes_editor_state.h"
#include "panels/find_bar.h"

namespace tavora::notes {

EditorFindHost::EditorFindHost(QWidget* page, NotesEditorState& state)
    : m_page(page), m_state(state)
{
}

FindBar* EditorFindHost::bar() const
{
    return m_bar;
}

void EditorFindHost::refresh()
{
    if (!m_state.find().isOpen()) {
        if (m_bar) {
            // The bar's shadow reaches past its geometry, which is all Qt repaints on its own.
            const QRect covered = m_bar->geometry().adjusted(-24, -24, 24, 24);
            m_bar->hide();
            m_bar->deleteLater(); // its own key or button may be what closed it
            m_page->update(covered);
        }
        m_bar = nullptr;
        return;
    }
    if (!m_bar) {
        NotesEditorState* s = &m_state;
        m_bar = new FindBar(FindBarCallbacks{
                                .onChanged = [s](const QString& query) { s->find().run(query); },
                                .onNext = [s] { s->find().next(); },
                                .onPrevious = [s] { s->find().previous(); },
                                .onClose = [s] { s->find().close(); },
                            },
                            m_state.find().query(), m_page);
        m_bar->show();
    }
    m_bar->setMatches(int(m_state.find().matches().size()), m_state.find().index());
    place();
}

void EditorFindHost::place()
{
    if (!m_bar)
        return;
    m_bar->adjustSize();
    // A window narrower than the bar keeps its left part, the field, in view.
    m_bar->move(std::max(0, m_page->width() - 16 - m_bar->width()), 12);
    m_bar->raise();
}

} // namespace tavora::notes
