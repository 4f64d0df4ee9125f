#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

class NotesEditorState;

// The open document's pages: their tree, the page shown, and the commands that add, move,
// rename and remove pages.
class EditorPages : public QObject {
    Q_OBJECT
public:
    explicit EditorPages(NotesEditorState& state);

    // One row of the navigator's page list: pages in tree order (a page's sub-pages right
    // under it), each page exactly once.
    struct PageTreeRow {
        int pageIndex = -1; // into pages()
        QString pageId;
        QString title;
        int depth = 0; // 0 for a top-level page
        bool hasChildren = false;
        bool current = false;
        bool operator==(const PageTreeRow&) const = default;
    };
    // Top-level pages in document order, each followed by its sub-pages in the parent's
    // childPageIds order (sub-pages it does not list follow in document order). A page whose
    // parent is missing, or that sits in a cycle of parents, is shown at the top level.
    static QList<PageTreeRow> pageTreeRows(const DocumentPages& pages, int currentIndex);
    QList<PageTreeRow> pageTree() const;
    // The ids of the page's sub-pages and theirs, as the tree shows them, without the page.
    static QStringList descendantPageIds(const DocumentPages& pages, const QString& pageId);

    // The "New page" command: a sub-page of the current page, with a link block to it after
    // the active block (else at the end); the current page stays shown, the link has the focus.
    void addPage();
    // A page at the top level, appended and shown with its first block focused.
    void addTopLevelPage();
    void selectPage(int index);
    void navigateToPage(const QString& pageId, std::optional<QString> blockId = std::nullopt);
    // The way back from a sub-page: its parent, with the link block that leads here active.
    void navigateToParent();
    bool canNavigateToParent() const;
    // Shows the page when needed, then scrolls the block into view (every time, also when it
    // is the block asked for last).
    void jumpToBlock(int pageIndex, const QString& blockId);
    // The title of the page shown was edited; as renamePage().
    void onTitleChanged(const QString& text);
    // Blank titles become "Untitled"; the page's link blocks show the new title, but for
    // `typedLinkId`, the link the title is being typed in, which keeps its text as typed.
    void renamePage(const QString& pageId, const QString& title,
                    const QString& typedLinkId = QString());
    // Removes the page with all its sub-pages, and the link blocks that led to them. Refused
    // (false) when no page would be left or the id names no page.
    bool deletePage(const QString& pageId);
    // Makes the page a sub-page of `newParentId` (a top-level page without one) at `position`
    // among its new siblings (-1 or past the end: last). Its link block goes with it to the
    // new parent. Refused (false) when the new parent is the page itself or one of its
    // sub-pages, or an id names no page.
    bool movePage(const QString& pageId, std::optional<QString> newParentId, int position = -1);

private:
    void syncLinksForPage(const DocumentPageData& linked, const QString& skipId = QString());

    NotesEditorState& m_state;
};

} // namespace tavora::notes
