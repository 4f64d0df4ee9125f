/*
 * Keeps the pages of a notes document as a tree and moves the editor around in it. The pages sit
 * in one flat vector, and the tree comes from three links that have to agree: the child's
 * parentPageId, the parent's childPageIds for order, and a text block on the parent's canvas that
 * leads to the child and is named by its sourceBlockId. Pure helpers derive rows, children and
 * descendants from those links. The methods that add, rename, delete or move pages check
 * editable(), change the vector, then call emitChanged() and autoSave(), while navigation checks
 * m_disposed and saves nothing.
 */
#include <QSet>
#include <algorithm>

#include "notes_editor_state.h"

namespace tavora::notes {
namespace {

const QString kNewPage = QStringLiteral("New page");
const QString kUntitledPage = QStringLiteral("Untitled");

// The content object gets an id of its own, derived from the block's: block "x" holds content
// "x-data".
BlockNode textBlock(const QString& id, const QString& text, double fontSize)
{
    auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), text);
    content->fontSize = fontSize;
    return BlockNode(id, std::move(content), BlockType::text);
}

// Linear search where the first match wins. Callers test for -1 before they cast the result to an
// index, since a negative int would turn into a huge size_t.
int indexOfPage(const DocumentPages& pages, const QString& pageId)
{
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].id == pageId)
            return int(i);
    return -1;
}

int indexOfBlock(const DocumentPageData& page, const QString& blockId)
{
    for (std::size_t i = 0; i < page.nodes.size(); ++i)
        if (page.nodes[i].id == blockId)
            return int(i);
    return -1;
}

// Returns a copy of the id, so the result stays valid when the page's nodes are later moved or
// erased. A page without blocks gives nullopt, which leaves no block active.
std::optional<QString> firstBlockOf(const DocumentPageData& page)
{
    return page.nodes.empty() ? std::nullopt : std::optional<QString>(page.nodes.front().id);
}

// The parent a page hangs under in the tree: none for a top-level page, for a missing parent,
// and for a page whose chain of parents loops (a file may say so).
std::optional<int> treeParent(const DocumentPages& pages, int index)
{
    const DocumentPageData& page = pages[std::size_t(index)];
    if (!page.parentPageId)
        return std::nullopt;
    const int parent = indexOfPage(pages, *page.parentPageId);
    if (parent < 0 || parent == index)
        return std::nullopt;
    // Walk up; a chain longer than the pages, or one that comes back here, is a loop.
    int at = parent;
    // The step limit ends the walk when it enters a loop that never comes back to this page. With
    // A under B, B under A and C under A, the walks for A and B return to their own start, so both
    // count as top-level, while C circles until the limit and stays under A.
    for (std::size_t steps = 0; steps <= pages.size(); ++steps) {
        const DocumentPageData& up = pages[std::size_t(at)];
        if (!up.parentPageId)
            return parent;
        const int next = indexOfPage(pages, *up.parentPageId);
        if (next < 0 || next == at)
            return parent;
        if (next == index)
            return std::nullopt;
        at = next;
    }
    // A loop above that does not pass through this page: the page still hangs under its
    // parent, which itself is shown at the top (its own walk comes back to it).
    return parent;
}

// Each page's tree children, in the parent's childPageIds order, then the unlisted ones in
// document order.
std::vector<std::vector<int>> treeChildren(const DocumentPages& pages,
                                           const std::vector<std::optional<int>>& parents)
{
    std::vector<std::vector<int>> children(pages.size());
    for (std::size_t parent = 0; parent < pages.size(); ++parent) {
        std::vector<int> mine;
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (parents[i] == int(parent))
                mine.push_back(int(i));
        const QStringList& order = pages[parent].childPageIds;
        std::stable_sort(mine.begin(), mine.end(), [&](int a, int b) {
            // Ids missing from the list share the rank order.size(), behind every listed one, and
            // the stable sort leaves them in document order. With childPageIds [c, a] and children
            // a, b, c in the document, the ranks are 1, 2, 0 and the result is c, a, b.
            qsizetype ra = order.indexOf(pages[std::size_t(a)].id);
            qsizetype rb = order.indexOf(pages[std::size_t(b)].id);
            if (ra < 0)
                ra = order.size();
            if (rb < 0)
                rb = order.size();
            return ra < rb;
        });
        children[parent] = std::move(mine);
    }
    return children;
}

} // namespace

// ============================================================================================
// The page tree

QList<NotesEditorState::PageTreeRow> NotesEditorState::pageTreeRows(const DocumentPages& pages,
                                                                    int currentIndex)
{
    std::vector<std::optional<int>> parents(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
        parents[i] = treeParent(pages, int(i));
    const std::vector<std::vector<int>> children = treeChildren(pages, parents);

    QList<PageTreeRow> rows;
    // Guards against listing a page twice, and tells the second pass below which pages the walk
    // from the roots did not reach.
    std::vector<bool> listed(pages.size(), false);
    // Depth first without recursion: a deep chain read from a file cannot exhaust the stack.
    const auto walk = [&](int root) {
        std::vector<std::pair<int, int>> stack{{root, 0}}; // page, depth
        while (!stack.empty()) {
            const auto [index, depth] = stack.back();
            stack.pop_back();
            if (listed[std::size_t(index)])
                continue;
            listed[std::size_t(index)] = true;
            const DocumentPageData& page = pages[std::size_t(index)];
            const std::vector<int>& mine = children[std::size_t(index)];
            rows.append(PageTreeRow{index, page.id, page.title, depth, !mine.empty(),
                                    index == currentIndex});
            // Children are pushed in reverse because the stack hands back the last one first. For
            // children a, b the push order is b, a, so a and its whole subtree come out before b.
            for (auto it = mine.rbegin(); it != mine.rend(); ++it)
                stack.emplace_back(*it, depth + 1);
        }
    };
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (!parents[i])
            walk(int(i));
    // Pages whose parents only lead round in a loop above them.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (!listed[i])
            walk(int(i));
    return rows;
}

// Breadth-first search over parentPageId alone, so childPageIds has no say in what counts as a
// descendant. The page itself is not in the result: seeding seen with its id keeps it out even
// when the parents loop back to it, and seen also makes the search end in such a loop.
QStringList NotesEditorState::descendantPageIds(const DocumentPages& pages, const QString& pageId)
{
    QStringList found;
    QSet<QString> seen{pageId};
    QStringList frontier{pageId};
    while (!frontier.isEmpty()) {
        const QString parent = frontier.takeFirst();
        for (const DocumentPageData& page : pages)
            if (page.parentPageId == parent && !seen.contains(page.id)) {
                seen.insert(page.id);
                found.append(page.id);
                frontier.append(page.id);
            }
    }
    return found;
}

// ============================================================================================
// Adding pages

void NotesEditorState::addPage()
{
    DocumentPageData* current = page();
    if (!editable() || !current)
        return;
    const QString parentId = current->id;
    // One stamp goes into both the page id and the link id, so both patterns are handed over
    // together.
    const qint64 ms =
        freeStamp(nowMs(), {QStringLiteral("page-%1"), parentId + QStringLiteral("-link-%1")});
    const QString newPageId = QStringLiteral("page-%1").arg(ms);
    const QString linkId = parentId + QStringLiteral("-link-%1").arg(ms);
    const QString firstId = newPageId + QStringLiteral("-text-1");

    BlockNode link = textBlock(linkId, kNewPage, 14);
    link.text()->linkPageId = newPageId;
    link.text()->linkTargetBlockId = firstId;
    std::vector<BlockNode> firstNodes;
    firstNodes.push_back(textBlock(firstId, {}, 18));
    DocumentPageData fresh(newPageId, kNewPage, std::move(firstNodes));
    fresh.parentPageId = parentId;
    fresh.sourceBlockId = linkId;

    // The link goes right below the active block, or at the end when no block of this page is
    // active. With three blocks and the first one active, it is inserted at index 1.
    int at = int(current->nodes.size());
    if (m_activeBlockId) {
        const int active = indexOnPage(*m_activeBlockId);
        if (active >= 0)
            at = active + 1;
    }
    current->childPageIds.append(newPageId);
    current->nodes.insert(current->nodes.begin() + at, std::move(link));
    m_pages.push_back(std::move(fresh)); // may move the current page: no use of `current` below
    m_activeBlockId = linkId;
    wireAllPages();
    emitChanged();
    emit focusRequested(linkId);
    autoSave();
}

// Unlike addPage(), this makes no link block and sets no parent, and it switches to the new page
// at once. The page index has to be taken after the append, when the new page is the last one.
void NotesEditorState::addTopLevelPage()
{
    if (!editable())
        return;
    const qint64 ms = freeStamp(nowMs(), {QStringLiteral("page-%1")});
    const QString newPageId = QStringLiteral("page-%1").arg(ms);
    const QString firstId = newPageId + QStringLiteral("-text-1");
    std::vector<BlockNode> nodes;
    nodes.push_back(textBlock(firstId, {}, 18));
    m_pages.emplace_back(newPageId, kNewPage, std::move(nodes));
    m_pageIndex = int(m_pages.size()) - 1;
    m_activeBlockId = firstId;
    wireAllPages();
    emitChanged();
    emit focusRequested(firstId);
    autoSave();
}

// ============================================================================================
// Moving between pages

void NotesEditorState::selectPage(int index)
{
    // Tests m_disposed and not editable(), so pages can still be switched while editing is off.
    if (m_disposed || index < 0 || index >= int(m_pages.size()))
        return;
    m_pageIndex = index;
    m_activeBlockId = firstBlockOf(m_pages[std::size_t(index)]);
    wireCurrentPageCallbacks();
    emitChanged();
}

// A given blockId becomes active without a lookup on the target page, so a caller that is unsure
// whether the block still exists has to check first, as navigateToParent() does. Without one, the
// page's first block becomes active.
void NotesEditorState::navigateToPage(const QString& pageId, std::optional<QString> blockId)
{
    if (m_disposed)
        return;
    const int index = indexOfPage(m_pages, pageId);
    if (index < 0)
        return;
    m_pageIndex = index;
    m_activeBlockId = blockId ? blockId : firstBlockOf(m_pages[std::size_t(index)]);
    // Blocks of a page never shown since a change elsewhere still call the state correctly.
    wireCurrentPageCallbacks();
    emitChanged();
}

bool NotesEditorState::canNavigateToParent() const
{
    const DocumentPageData* current = currentPage();
    return current && current->parentPageId &&
           indexOfPage(m_pages, *current->parentPageId) >= 0;
}

void NotesEditorState::navigateToParent()
{
    // This guard also covers the next two lines: it proves that there is a current page, that it
    // names a parent, and that the parent is found.
    if (!canNavigateToParent())
        return;
    const DocumentPageData& current = *currentPage();
    const DocumentPageData& parent = m_pages[std::size_t(indexOfPage(m_pages, *current.parentPageId))];
    // The link block may have been deleted since: then the parent opens at its top.
    std::optional<QString> source = current.sourceBlockId;
    if (source && indexOfBlock(parent, *source) < 0)
        source.reset();
    navigateToPage(parent.id, std::move(source));
}

void NotesEditorState::jumpToBlock(int pageIndex, const QString& blockId)
{
    if (m_disposed)
        return;
    // The screen rebuilds on changed() before this returns, so the canvas already shows the
    // page when it is asked to scroll.
    if (pageIndex != m_pageIndex && pageIndex >= 0 && pageIndex < int(m_pages.size()))
        selectPage(pageIndex);
    emit scrollToBlockRequested(blockId);
    // Has to follow selectPage(), which makes the page's first block active and would overwrite
    // this.
    m_activeBlockId = blockId;
    emitChanged();
}

// ============================================================================================
// Editing the tree

void NotesEditorState::renamePage(const QString& pageId, const QString& title)
{
    const int index = indexOfPage(m_pages, pageId);
    if (!editable() || index < 0)
        return;
    DocumentPageData& target = m_pages[std::size_t(index)];
    const QString trimmed = title.trimmed();
    // A title of blanks only is stored as "Untitled". The comparison below uses the stored form,
    // so renaming "Plan" to " Plan " changes nothing and triggers no save.
    const QString stored = trimmed.isEmpty() ? kUntitledPage : trimmed;
    if (stored == target.title)
        return;
    target.title = stored;
    syncLinksForPage(target);
    // Only the first page in the document feeds the document name.
    if (index == 0)
        autoDeriveDocumentName();
    emitChanged();
    autoSave();
}

// Deletes the page with its whole subtree and removes the blocks on remaining pages that link into
// it. Returns false, with nothing changed, when editing is off, the page is unknown, or no page
// would be left.
bool NotesEditorState::deletePage(const QString& pageId)
{
    const int index = indexOfPage(m_pages, pageId);
    if (!editable() || index < 0)
        return false;
    QStringList doomed = descendantPageIds(m_pages, pageId);
    doomed.prepend(pageId);
    const QSet<QString> gone(doomed.begin(), doomed.end());
    // At least one page has to stay, because the code below indexes m_pages with the shown page
    // without a further check.
    if (gone.size() >= qsizetype(m_pages.size()))
        return false;

    // The page to show afterwards: the one shown, unless it goes; then the deleted page's
    // parent, else the page before it that stays.
    QString shownId = m_pages[std::size_t(m_pageIndex)].id;
    bool shownGoes = gone.contains(shownId);
    if (shownGoes) {
        const std::optional<QString>& parent = m_pages[std::size_t(index)].parentPageId;
        if (parent && !gone.contains(*parent) && indexOfPage(m_pages, *parent) >= 0) {
            shownId = *parent;
        } else {
            shownId.clear();
            for (int i = index - 1; i >= 0 && shownId.isEmpty(); --i)
                if (!gone.contains(m_pages[std::size_t(i)].id))
                    shownId = m_pages[std::size_t(i)].id;
            for (std::size_t i = std::size_t(index) + 1; i < m_pages.size() && shownId.isEmpty(); ++i)
                if (!gone.contains(m_pages[i].id))
                    shownId = m_pages[i].id;
        }
    }

    // No page that stays may lead to a page that goes.
    for (DocumentPageData& p : m_pages) {
        if (gone.contains(p.id))
            continue;
        p.childPageIds.removeIf([&](const QString& id) { return gone.contains(id); });
        // Runs backwards so that an erase shifts only blocks already visited. Every text block
        // that links to a deleted page goes, not just the one named by sourceBlockId.
        for (std::size_t i = p.nodes.size(); i-- > 0;) {
            const TextContent* text = p.nodes[i].text();
            if (!text || !text->linkPageId || !gone.contains(*text->linkPageId))
                continue;
            // Compared before the move below, which may leave the node's id empty.
            if (m_activeBlockId == p.nodes[i].id)
                m_activeBlockId.reset();
            retire(std::move(p.nodes[i]));
            p.nodes.erase(p.nodes.begin() + std::ptrdiff_t(i));
        }
    }
    DocumentPages kept;
    kept.reserve(m_pages.size() - std::size_t(gone.size()));
    for (DocumentPageData& p : m_pages) {
        if (gone.contains(p.id)) {
            for (BlockNode& node : p.nodes)
                retire(std::move(node));
            p.nodes.clear();
        } else {
            kept.push_back(std::move(p));
        }
    }
    m_pages = std::move(kept);
    m_pageIndex = std::max(indexOfPage(m_pages, shownId), 0);
    const DocumentPageData& shown = m_pages[std::size_t(m_pageIndex)];
    // The active block may have been one of the removed links, or may belong to a page that is
    // gone. Either way the shown page's first block takes over, or none if the page is now empty.
    if (shownGoes || !m_activeBlockId || indexOfBlock(shown, *m_activeBlockId) < 0)
        m_activeBlockId = firstBlockOf(shown);
    wireAllPages();
    emitChanged();
    autoSave();
    return true;
}

// Moves a page with its subtree under a new parent, or to the top level when newParentId is empty.
// The position counts the siblings without the moved page, and a negative or too large one means
// the end. Moving a in [a, b, c] to position 1 under the same parent gives [b, a, c].
bool NotesEditorState::movePage(const QString& pageId, std::optional<QString> newParentId,
                                int position)
{
    const int index = indexOfPage(m_pages, pageId);
    if (!editable() || index < 0)
        return false;
    if (newParentId) {
        // A page placed under itself or one of its own descendants would close a loop and cut the
        // subtree off from the top level.
        if (*newParentId == pageId || indexOfPage(m_pages, *newParentId) < 0 ||
            descendantPageIds(m_pages, pageId).contains(*newParentId))
            return false;
    }
    const QString shownId = m_pages[std::size_t(m_pageIndex)].id;
    DocumentPageData& moving = m_pages[std::size_t(index)];
    // A copy, because moving.parentPageId is overwritten below while the old value is still
    // needed.
    const std::optional<QString> oldParentId = moving.parentPageId;

    // The link block that leads here leaves the old parent; a new parent gets it (or a new
    // one) at its end, so that every sub-page stays reachable from its parent's canvas.
    std::optional<BlockNode> link;
    if (oldParentId != newParentId) {
        if (const int old = oldParentId ? indexOfPage(m_pages, *oldParentId) : -1; old >= 0) {
            DocumentPageData& oldParent = m_pages[std::size_t(old)];
            oldParent.childPageIds.removeAll(pageId);
            if (moving.sourceBlockId)
                if (const int at = indexOfBlock(oldParent, *moving.sourceBlockId); at >= 0) {
                    link.emplace(std::move(oldParent.nodes[std::size_t(at)]));
                    oldParent.nodes.erase(oldParent.nodes.begin() + at);
                    if (m_activeBlockId == link->id)
                        m_activeBlockId = firstBlockOf(oldParent);
                }
        }
        moving.parentPageId = newParentId;
        // Clearing this makes the branch for a new parent attach a link block. On a move within
        // the same parent it stays set, so the existing link keeps its place on the canvas.
        moving.sourceBlockId.reset();
    }

    if (!newParentId) {
        if (link)
            retire(std::move(*link));
        // Among the top-level pages, order is document order.
        std::vector<int> roots;
        for (std::size_t i = 0; i < m_pages.size(); ++i)
            if (int(i) != index && !m_pages[i].parentPageId)
                roots.push_back(int(i));
        // From here on the reference moving must not be used: its page is moved out and the erase
        // shifts the vector.
        DocumentPageData taken = std::move(m_pages[std::size_t(index)]);
        m_pages.erase(m_pages.begin() + index);
        int at = int(m_pages.size());
        if (position >= 0 && position < int(roots.size())) {
            // The roots were collected before the erase, so an index behind the removed page is
            // one too high. With four top-level pages, moving index 0 to position 1 gives roots
            // [1, 2, 3], at = 2, then 1, and the page lands between the former second and third.
            at = roots[std::size_t(position)];
            if (at > index)
                --at;
        }
        m_pages.insert(m_pages.begin() + at, std::move(taken));
    } else {
        // Both references stay valid through this branch, since it adds and removes no pages, only
        // blocks and ids within them.
        DocumentPageData& parent = m_pages[std::size_t(indexOfPage(m_pages, *newParentId))];
        DocumentPageData& child = m_pages[std::size_t(indexOfPage(m_pages, pageId))];
        if (!child.sourceBlockId) {
            if (!link) {
                const qint64 ms = freeStamp(nowMs(), {parent.id + QStringLiteral("-link-%1")});
                link.emplace(textBlock(parent.id + QStringLiteral("-link-%1").arg(ms), child.title, 14));
                link->text()->linkPageId = child.id;
                link->text()->linkTargetBlockId = firstBlockOf(child);
            }
            // The id has to be read before the block is moved into the parent two lines below.
            child.sourceBlockId = link->id;
            link->position.reset(); // a spot on the old page means nothing on the new one
            parent.nodes.push_back(std::move(*link));
        }
        QStringList& order = parent.childPageIds;
        order.removeAll(pageId);
        // Siblings the list does not name yet (pages from older files) keep their place.
        for (const PageTreeRow& row : pageTreeRows(m_pages, -1))
            if (row.pageId != pageId && m_pages[std::size_t(row.pageIndex)].parentPageId == parent.id &&
                !order.contains(row.pageId))
                order.append(row.pageId);
        order.insert(position >= 0 && position < order.size() ? position : order.size(), pageId);
    }

    // Looked up by id again, because a move at the top level changes the document order and with
    // it the indices.
    m_pageIndex = std::max(indexOfPage(m_pages, shownId), 0);
    const DocumentPageData& shown = m_pages[std::size_t(m_pageIndex)];
    // The active block may have left with the link, or may have been set to a block of the old
    // parent while another page is shown.
    if (m_activeBlockId && indexOfBlock(shown, *m_activeBlockId) < 0)
        m_activeBlockId = firstBlockOf(shown);
    wireAllPages();
    emitChanged();
    autoSave();
    return true;
}

} // namespace tavora::notes
