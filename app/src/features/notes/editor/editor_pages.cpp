#include <QHash>
#include <QSet>
#include <algorithm>

#include "editor_pages.h"

#include "editor_edits.h"

#include "notes_editor_state.h"

namespace tavora::notes {
// Named apart: this file shares a translation unit with its neighbours in batched builds.
namespace pages_impl {
namespace {

const QString kNewPage = QStringLiteral("New page");
const QString kUntitledPage = QStringLiteral("Untitled");

BlockNode textBlock(const QString& id, const QString& text, double fontSize)
{
    auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), text);
    content->fontSize = fontSize;
    return BlockNode(id, std::move(content), BlockType::text);
}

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

std::optional<QString> firstBlockOf(const DocumentPageData& page)
{
    return page.nodes.empty() ? std::nullopt : std::optional<QString>(page.nodes.front().id);
}

// Each page's index in the list, by id; the first page of an id wins.
QHash<QString, int> pageIndexById(const DocumentPages& pages)
{
    QHash<QString, int> byId;
    byId.reserve(qsizetype(pages.size()));
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (!byId.contains(pages[i].id))
            byId.insert(pages[i].id, int(i));
    return byId;
}

// The parent each page hangs under in the tree, -1 for none: a top-level page, a missing
// parent, and a page on a loop of parents (a file may say so) are shown at the top. Linear:
// a file may hold long chains.
std::vector<int> treeParents(const DocumentPages& pages)
{
    const QHash<QString, int> byId = pageIndexById(pages);
    const std::size_t count = pages.size();
    std::vector<int> parent(count, -1);
    for (std::size_t i = 0; i < count; ++i)
        if (pages[i].parentPageId)
            parent[i] = byId.value(*pages[i].parentPageId, -1);
    // Follow each chain once; meeting the chain being walked closes a loop.
    enum class Mark : char { fresh, walking, done };
    std::vector<Mark> mark(count, Mark::fresh);
    std::vector<int> path;
    for (std::size_t start = 0; start < count; ++start) {
        path.clear();
        int at = int(start);
        while (at >= 0 && mark[std::size_t(at)] == Mark::fresh) {
            mark[std::size_t(at)] = Mark::walking;
            path.push_back(at);
            at = parent[std::size_t(at)];
        }
        if (at >= 0 && mark[std::size_t(at)] == Mark::walking) {
            const auto loop = std::find(path.begin(), path.end(), at);
            for (auto it = loop; it != path.end(); ++it)
                parent[std::size_t(*it)] = -1;
        }
        for (const int walked : path)
            mark[std::size_t(walked)] = Mark::done;
    }
    return parent;
}

// Whether `ancestorId` is met walking up the parents named from `pageId` on (the page
// itself included); a loop of parents ends the walk.
bool hasAncestor(const DocumentPages& pages, const QString& pageId, const QString& ancestorId)
{
    const QHash<QString, int> byId = pageIndexById(pages);
    std::optional<QString> at = pageId;
    for (std::size_t steps = 0; at && steps <= pages.size(); ++steps) {
        if (*at == ancestorId)
            return true;
        const int index = byId.value(*at, -1);
        if (index < 0)
            return false;
        at = pages[std::size_t(index)].parentPageId;
    }
    return false;
}

// Each page's tree children, in the parent's childPageIds order, then the unlisted ones in
// document order.
std::vector<std::vector<int>> treeChildren(const DocumentPages& pages,
                                           const std::vector<int>& parents)
{
    std::vector<std::vector<int>> children(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (parents[i] >= 0)
            children[std::size_t(parents[i])].push_back(int(i));
    for (std::size_t parent = 0; parent < pages.size(); ++parent) {
        std::vector<int>& mine = children[parent];
        const QStringList& order = pages[parent].childPageIds;
        if (mine.size() < 2 || order.isEmpty())
            continue;
        QHash<QString, qsizetype> rank;
        for (qsizetype r = order.size(); r-- > 0;)
            rank.insert(order[r], r);
        const auto rankOf = [&](int page) {
            return rank.value(pages[std::size_t(page)].id, order.size());
        };
        std::stable_sort(mine.begin(), mine.end(),
                         [&](int a, int b) { return rankOf(a) < rankOf(b); });
    }
    return children;
}

} // namespace
} // namespace pages_impl

using namespace pages_impl;

EditorPages::EditorPages(NotesEditorState& state) : m_state(state)
{
}

QList<EditorPages::PageTreeRow> EditorPages::pageTree() const
{
    return pageTreeRows(m_state.m_pages, m_state.m_pageIndex);
}

// ============================================================================================
// The page tree

QList<EditorPages::PageTreeRow> EditorPages::pageTreeRows(const DocumentPages& pages,
                                                          int currentIndex)
{
    const std::vector<int> parents = treeParents(pages);
    const std::vector<std::vector<int>> children = treeChildren(pages, parents);

    QList<PageTreeRow> rows;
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
            for (auto it = mine.rbegin(); it != mine.rend(); ++it)
                stack.emplace_back(*it, depth + 1);
        }
    };
    // Every chain of parents ends at a top-level page, so the walks reach every page.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (parents[i] < 0)
            walk(int(i));
    return rows;
}

QStringList EditorPages::descendantPageIds(const DocumentPages& pages, const QString& pageId)
{
    const std::vector<std::vector<int>> children = treeChildren(pages, treeParents(pages));
    const int root = pageIndexById(pages).value(pageId, -1);
    QStringList found;
    if (root < 0)
        return found;
    // The tree has no loops, so each page is met once.
    std::vector<int> frontier{root};
    for (std::size_t next = 0; next < frontier.size(); ++next)
        for (const int child : children[std::size_t(frontier[next])]) {
            found.append(pages[std::size_t(child)].id);
            frontier.push_back(child);
        }
    return found;
}

// ============================================================================================
// Adding pages

void EditorPages::addPage()
{
    DocumentPageData* current = m_state.page();
    if (m_state.isReadOnly() || !current)
        return;
    const QString parentId = current->id;
    const qint64 ms = m_state.blocks().freeStamp(
        m_state.blocks().nowMs(),
        {QStringLiteral("page-%1"), parentId + QStringLiteral("-link-%1")});
    const QString newPageId = QStringLiteral("page-%1").arg(ms);
    const QString linkId = parentId + QStringLiteral("-link-%1").arg(ms);
    const QString firstId = newPageId + QStringLiteral("-text-1");

    BlockNode link = textBlock(linkId, kNewPage, 14);
    TextContent::of(link)->linkPageId = newPageId;
    TextContent::of(link)->linkTargetBlockId = firstId;
    std::vector<BlockNode> firstNodes;
    firstNodes.push_back(textBlock(firstId, {}, 18));
    DocumentPageData fresh(newPageId, kNewPage, std::move(firstNodes));
    fresh.parentPageId = parentId;
    fresh.sourceBlockId = linkId;

    int at = int(current->nodes.size());
    if (m_state.m_activeBlockId) {
        const int active = m_state.indexOnPage(*m_state.m_activeBlockId);
        if (active >= 0)
            at = active + 1;
    }
    current->childPageIds.append(newPageId);
    current->nodes.insert(current->nodes.begin() + at, std::move(link));
    m_state.m_pages.push_back(
        std::move(fresh)); // may move the current page: no use of `current` below
    m_state.m_activeBlockId = linkId;
    m_state.emitChanged();
    emit m_state.focusRequested(linkId);
    m_state.document().autoSave();
}

void EditorPages::addTopLevelPage()
{
    if (m_state.isReadOnly())
        return;
    const qint64 ms =
        m_state.blocks().freeStamp(m_state.blocks().nowMs(), {QStringLiteral("page-%1")});
    const QString newPageId = QStringLiteral("page-%1").arg(ms);
    const QString firstId = newPageId + QStringLiteral("-text-1");
    std::vector<BlockNode> nodes;
    nodes.push_back(textBlock(firstId, {}, 18));
    m_state.m_pages.emplace_back(newPageId, kNewPage, std::move(nodes));
    m_state.m_pageIndex = int(m_state.m_pages.size()) - 1;
    m_state.m_activeBlockId = firstId;
    m_state.emitChanged();
    emit m_state.focusRequested(firstId);
    m_state.document().autoSave();
}

// ============================================================================================
// Moving between pages

void EditorPages::selectPage(int index)
{
    if (m_state.m_disposed || index < 0 || index >= int(m_state.m_pages.size()))
        return;
    m_state.m_pageIndex = index;
    m_state.m_activeBlockId = firstBlockOf(m_state.m_pages[std::size_t(index)]);
    m_state.emitChanged();
}

void EditorPages::navigateToPage(const QString& pageId, std::optional<QString> blockId)
{
    if (m_state.m_disposed)
        return;
    const int index = indexOfPage(m_state.m_pages, pageId);
    if (index < 0)
        return;
    m_state.m_pageIndex = index;
    m_state.m_activeBlockId = blockId ? blockId : firstBlockOf(m_state.m_pages[std::size_t(index)]);
    m_state.emitChanged();
}

bool EditorPages::canNavigateToParent() const
{
    const DocumentPageData* current = m_state.currentPage();
    return current && current->parentPageId &&
           indexOfPage(m_state.m_pages, *current->parentPageId) >= 0;
}

void EditorPages::navigateToParent()
{
    if (!canNavigateToParent())
        return;
    const DocumentPageData& current = *m_state.currentPage();
    const DocumentPageData& parent =
        m_state.m_pages[std::size_t(indexOfPage(m_state.m_pages, *current.parentPageId))];
    // The link block may have been deleted since: then the parent opens at its top.
    std::optional<QString> source = current.sourceBlockId;
    if (source && indexOfBlock(parent, *source) < 0)
        source.reset();
    navigateToPage(parent.id, std::move(source));
}

void EditorPages::jumpToBlock(int pageIndex, const QString& blockId)
{
    if (m_state.m_disposed)
        return;
    // The screen rebuilds on changed() before this returns, so the canvas already shows the
    // page when it is asked to scroll.
    if (pageIndex != m_state.m_pageIndex && pageIndex >= 0 &&
        pageIndex < int(m_state.m_pages.size()))
        selectPage(pageIndex);
    emit m_state.scrollToBlockRequested(blockId);
    m_state.m_activeBlockId = blockId;
    m_state.emitChanged();
}

// ============================================================================================
// Editing the tree

void EditorPages::onTitleChanged(const QString& text)
{
    DocumentPageData* current = m_state.page();
    if (m_state.isReadOnly() || !current)
        return;
    const QString trimmed = text.trimmed();
    if (trimmed == current->title)
        return;
    current->title = trimmed.isEmpty() ? kUntitledPage : trimmed;
    syncLinksForPage(*current);
    if (m_state.m_pageIndex == 0)
        m_state.document().autoDeriveDocumentName();
    m_state.emitPageChanged();
    m_state.document().autoSave();
}

void EditorPages::syncLinksForPage(const DocumentPageData& linked, const QString& skipId)
{
    for (DocumentPageData& p : m_state.m_pages)
        for (BlockNode& node : p.nodes)
            if (TextContent* text = TextContent::of(node);
                text && text->linkPageId == linked.id && node.id != skipId) {
                text->setText(linked.title);
                edits::modelEdited(*text);
                m_state.document().markPageChanged(p);
            }
}

void EditorPages::renamePage(const QString& pageId, const QString& title,
                             const QString& typedLinkId)
{
    const int index = indexOfPage(m_state.m_pages, pageId);
    if (m_state.isReadOnly() || index < 0)
        return;
    DocumentPageData& target = m_state.m_pages[std::size_t(index)];
    const QString trimmed = title.trimmed();
    const QString stored = trimmed.isEmpty() ? kUntitledPage : trimmed;
    if (stored == target.title)
        return;
    target.title = stored;
    m_state.document().markPageChanged(target);
    syncLinksForPage(target, typedLinkId);
    m_state.document().autoDeriveDocumentName(); // from the first page's title
    m_state.emitChanged();
    m_state.document().autoSave();
}

bool EditorPages::deletePage(const QString& pageId)
{
    const int index = indexOfPage(m_state.m_pages, pageId);
    if (m_state.isReadOnly() || index < 0)
        return false;
    QStringList doomed = descendantPageIds(m_state.m_pages, pageId);
    doomed.prepend(pageId);
    const QSet<QString> gone(doomed.begin(), doomed.end());
    if (gone.size() >= qsizetype(m_state.m_pages.size()))
        return false;

    // The page to show afterwards: the one shown, unless it goes; then the deleted page's
    // parent, else the page before it that stays.
    QString shownId = m_state.m_pages[std::size_t(m_state.m_pageIndex)].id;
    bool shownGoes = gone.contains(shownId);
    if (shownGoes) {
        const std::optional<QString>& parent = m_state.m_pages[std::size_t(index)].parentPageId;
        if (parent && !gone.contains(*parent) && indexOfPage(m_state.m_pages, *parent) >= 0) {
            shownId = *parent;
        } else {
            shownId.clear();
            for (int i = index - 1; i >= 0 && shownId.isEmpty(); --i)
                if (!gone.contains(m_state.m_pages[std::size_t(i)].id))
                    shownId = m_state.m_pages[std::size_t(i)].id;
            for (std::size_t i = std::size_t(index) + 1;
                 i < m_state.m_pages.size() && shownId.isEmpty(); ++i)
                if (!gone.contains(m_state.m_pages[i].id))
                    shownId = m_state.m_pages[i].id;
        }
    }

    // What goes is kept until the next replacement of the pages, as a whole: the canvas may
    // still show some of it until its rebuild.
    DocumentPageData removedLinks{QString(), QString()};
    DocumentPages removed;
    // No page that stays may lead to a page that goes.
    for (DocumentPageData& p : m_state.m_pages) {
        if (gone.contains(p.id))
            continue;
        p.childPageIds.removeIf([&](const QString& id) { return gone.contains(id); });
        // Only a page on a loop of parents (which the tree shows at the top) can be left so.
        if (p.parentPageId && gone.contains(*p.parentPageId)) {
            p.parentPageId.reset();
            p.sourceBlockId.reset();
        }
        for (std::size_t i = p.nodes.size(); i-- > 0;) {
            const TextContent* text = TextContent::of(p.nodes[i]);
            if (!text || !text->linkPageId || !gone.contains(*text->linkPageId))
                continue;
            if (m_state.m_activeBlockId == p.nodes[i].id)
                m_state.m_activeBlockId.reset();
            removedLinks.nodes.push_back(std::move(p.nodes[i]));
            p.nodes.erase(p.nodes.begin() + std::ptrdiff_t(i));
        }
    }
    removed.push_back(std::move(removedLinks));
    DocumentPages kept;
    kept.reserve(m_state.m_pages.size() - std::size_t(gone.size()));
    for (DocumentPageData& p : m_state.m_pages) {
        if (gone.contains(p.id))
            removed.push_back(std::move(p));
        else
            kept.push_back(std::move(p));
    }
    m_state.m_pages = std::move(kept);
    m_state.m_retired.push_back(std::move(removed));
    m_state.m_pageIndex = std::max(indexOfPage(m_state.m_pages, shownId), 0);
    const DocumentPageData& shown = m_state.m_pages[std::size_t(m_state.m_pageIndex)];
    if (shownGoes || !m_state.m_activeBlockId || indexOfBlock(shown, *m_state.m_activeBlockId) < 0)
        m_state.m_activeBlockId = firstBlockOf(shown);
    m_state.document().allPagesChanged();        // parents, children and links of other pages
    m_state.document().autoDeriveDocumentName(); // the first page may be another one now
    m_state.emitChanged();
    m_state.document().autoSave();
    return true;
}

bool EditorPages::movePage(const QString& pageId, std::optional<QString> newParentId, int position)
{
    const int index = indexOfPage(m_state.m_pages, pageId);
    if (m_state.isReadOnly() || index < 0)
        return false;
    if (newParentId) {
        // Under itself or anything below it (also by a loop of parents a file may hold).
        if (indexOfPage(m_state.m_pages, *newParentId) < 0 ||
            hasAncestor(m_state.m_pages, *newParentId, pageId))
            return false;
    }
    const QString shownId = m_state.m_pages[std::size_t(m_state.m_pageIndex)].id;
    DocumentPageData& moving = m_state.m_pages[std::size_t(index)];
    const std::optional<QString> oldParentId = moving.parentPageId;

    // The link block that leads here leaves the old parent; a new parent gets it (or a new
    // one) at its end, so that every sub-page stays reachable from its parent's canvas.
    std::optional<BlockNode> link;
    const bool reparent = oldParentId != newParentId;
    if (reparent) {
        if (const int old = oldParentId ? indexOfPage(m_state.m_pages, *oldParentId) : -1;
            old >= 0) {
            DocumentPageData& oldParent = m_state.m_pages[std::size_t(old)];
            oldParent.childPageIds.removeAll(pageId);
            if (moving.sourceBlockId)
                if (const int at = indexOfBlock(oldParent, *moving.sourceBlockId); at >= 0) {
                    link.emplace(std::move(oldParent.nodes[std::size_t(at)]));
                    oldParent.nodes.erase(oldParent.nodes.begin() + at);
                    if (m_state.m_activeBlockId == link->id)
                        m_state.m_activeBlockId = firstBlockOf(oldParent);
                }
        }
        moving.parentPageId = newParentId;
        moving.sourceBlockId.reset();
    }

    if (!newParentId) {
        if (link)
            m_state.retire(std::move(*link));
        // Among the top-level pages, order is document order.
        std::vector<int> roots;
        const std::vector<int> parents = treeParents(m_state.m_pages);
        for (std::size_t i = 0; i < m_state.m_pages.size(); ++i)
            if (int(i) != index && parents[i] < 0)
                roots.push_back(int(i));
        DocumentPageData taken = std::move(m_state.m_pages[std::size_t(index)]);
        m_state.m_pages.erase(m_state.m_pages.begin() + index);
        int at = int(m_state.m_pages.size());
        if (position >= 0 && position < int(roots.size())) {
            at = roots[std::size_t(position)];
            if (at > index)
                --at;
        }
        m_state.m_pages.insert(m_state.m_pages.begin() + at, std::move(taken));
    } else {
        DocumentPageData& parent =
            m_state.m_pages[std::size_t(indexOfPage(m_state.m_pages, *newParentId))];
        DocumentPageData& child =
            m_state.m_pages[std::size_t(indexOfPage(m_state.m_pages, pageId))];
        if (reparent) {
            if (!link) {
                const qint64 ms = m_state.blocks().freeStamp(
                    m_state.blocks().nowMs(), {parent.id + QStringLiteral("-link-%1")});
                link.emplace(
                    textBlock(parent.id + QStringLiteral("-link-%1").arg(ms), child.title, 14));
                TextContent::of(*link)->linkPageId = child.id;
                TextContent::of(*link)->linkTargetBlockId = firstBlockOf(child);
            }
            child.sourceBlockId = link->id;
            link->position.reset(); // a spot on the old page means nothing on the new one
            parent.nodes.push_back(std::move(*link));
        }
        // The list becomes the siblings as the tree shows them (which drops ids a file may
        // list for pages that are gone), with the page at its place.
        const int parentIndex = indexOfPage(m_state.m_pages, *newParentId);
        QStringList order;
        const std::vector<std::vector<int>> children =
            treeChildren(m_state.m_pages, treeParents(m_state.m_pages));
        for (const int sibling : children[std::size_t(parentIndex)])
            if (m_state.m_pages[std::size_t(sibling)].id != pageId)
                order.append(m_state.m_pages[std::size_t(sibling)].id);
        order.insert(position >= 0 && position < order.size() ? position : order.size(), pageId);
        m_state.m_pages[std::size_t(parentIndex)].childPageIds = std::move(order);
    }

    m_state.m_pageIndex = std::max(indexOfPage(m_state.m_pages, shownId), 0);
    const DocumentPageData& shown = m_state.m_pages[std::size_t(m_state.m_pageIndex)];
    if (m_state.m_activeBlockId && indexOfBlock(shown, *m_state.m_activeBlockId) < 0)
        m_state.m_activeBlockId = firstBlockOf(shown);
    m_state.document().allPagesChanged();        // parents, children and links of other pages
    m_state.document().autoDeriveDocumentName(); // the first page may be another one now
    m_state.emitChanged();
    m_state.document().autoSave();
    return true;
}

} // namespace tavora::notes
