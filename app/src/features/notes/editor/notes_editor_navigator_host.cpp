/*
 * Builds two sidebars over the same state, one in the editing area's row and one in a floating
 * card, and shows at most one of them. Clicks go straight to the state; place() reads the state
 * back, decides on the form and hands it a fresh view. Nothing here listens for changes, so the
 * owner has to call place() after a change or a resize, as NotesEditorPage does.
 */
#include "notes_editor_navigator_host.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "navigator/page_sidebar.h"
#include "notes_editor_state.h"
#include "panels/panels_look.h"
#include "src/core/async.h"

namespace tavora::notes {

// `area` must already have a QHBoxLayout, because its layout is cast to one unchecked.
EditorNavigatorHost::EditorNavigatorHost(QWidget* area, NotesEditorState& state,
                                         ThumbnailCache& thumbnails)
    : m_area(area), m_state(state)
{
    NotesEditorState& s = m_state;
    PageSidebarActions docked;
    docked.onJumpToBlock = [&s](int page, const QString& blockId) {
        s.navigation().jumpToBlock(page, blockId);
    };
    docked.onSelectPage = [&s](int page) { s.navigation().selectPage(page); };
    docked.onAddPage = [&s] { s.navigation().addPage(); };
    docked.onClose = [&s] { s.setNavigatorShown(false); };
    // Only the choice is flipped here. In an area too narrow to dock the card stays, and the
    // choice takes effect once the area widens.
    docked.onToggleDock = [this] {
        m_dockChosen = !m_dockChosen;
        place();
    };
    // Copied before the document actions are added below, so the floating form has none of them.
    PageSidebarActions floating = docked;
    // Choosing a place from the floating card puts the card away.
    floating.onJumpToBlock = [&s](int page, const QString& blockId) {
        s.navigation().jumpToBlock(page, blockId);
        s.setNavigatorShown(false);
    };
    floating.onSelectPage = [&s](int page) {
        s.navigation().selectPage(page);
        s.setNavigatorShown(false);
    };
    docked.onSwitchDocument = [&s](const QString& id) {
        detach(s.document().switchDocument(id), QStringLiteral("[Library] switch document"));
    };
    docked.onCreateDocument = [&s] {
        detach(s.document().createDocument(), QStringLiteral("[Library] new document"));
    };
    docked.onRename = [&s](const QString& id, const QString& name) {
        detach(s.document().renameDocument(id, name), QStringLiteral("[Library] rename"));
    };
    docked.onDelete = [&s](const QString& id) {
        detach(s.document().deleteDocument(id), QStringLiteral("[Library] delete"));
    };
    m_docked = new PageSidebar(thumbnails, std::move(docked), m_area);
    m_docked->setFixedWidth(PageSidebar::kDockedWidth);
    m_docked->hide();
    static_cast<QHBoxLayout*>(m_area->layout())->insertWidget(0, m_docked);
    m_card = new QFrame(m_area);
    m_card->setObjectName(QStringLiteral("floatingNavigatorCard"));
    styleFloatingCard(m_card);
    auto* inside = new QVBoxLayout(m_card);
    inside->setContentsMargins(0, 6, 0, 6);
    m_floating = new PageSidebar(thumbnails, std::move(floating), m_card);
    inside->addWidget(m_floating);
    m_card->hide();
}

bool EditorNavigatorHost::isDocked() const
{
    // Strictly wider: at 900 the navigator floats, at 901 it docks.
    return m_state.navigatorShown() && m_dockChosen && m_area->width() > kDockAbove;
}

void EditorNavigatorHost::place()
{
    const bool shown = m_state.navigatorShown() && !m_state.document().galleryShown();
    // An open gallery hides both forms without changing what the state remembers.
    const bool docked = shown && isDocked();
    const bool floating = shown && !docked;
    // A form that goes away forgets its open outlines, as a panel shown afresh does.
    if (!docked && m_docked->isVisible())
        m_docked->resetViewState();
    if (!floating && m_card->isVisible())
        m_floating->resetViewState();
    // Hidden only after the checks above, which need the old visibility to notice a form that is
    // just going away.
    m_docked->setVisible(docked);
    if (docked)
        m_docked->setView(PageSidebarView{
            .pages = &m_state.pages(),
            .currentIndex = m_state.currentPageIndex(),
            .docked = true,
            .documents = m_state.document().documents(),
            .currentDocumentId = m_state.document().openDocumentId(),
        });
    if (floating) {
        // The documents are left out because this form has no document actions.
        m_floating->setView(PageSidebarView{
            .pages = &m_state.pages(),
            .currentIndex = m_state.currentPageIndex(),
            .docked = m_dockChosen,
            .documents = {},
            .currentDocumentId = std::nullopt,
        });
        // Sixteen pixels stay free above and below, so an area 500 high gives a card of 468; one
        // lower than 32 gives zero, not a negative height.
        const QRect area = m_area->rect();
        m_card->setGeometry(16, 16, PageSidebar::kFloatingWidth, std::max(0, area.height() - 32));
        m_card->show();
        m_card->raise();
    } else {
        m_card->hide();
    }
}

} // namespace tavora::notes
