/*
 * Keeps a list of pages in step with a stacked layout, the last page in the list being the one on
 * show. A change edits the list first and then goes through switchTo, which swaps the page, may
 * animate between two snapshots and emits the signals. Pages that leave are discarded only after
 * that, because the old top must still be there to be grabbed.
 */
#include "src/shared/widgets/page_stack.h"

#include <QStackedLayout>

namespace tavora {

PageStack::PageStack(QWidget* parent) : QWidget(parent), m_layout(new QStackedLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void PageStack::push(QWidget* page, TransitionKind transition)
{
    QWidget* old = top();
    m_pages.append(page);
    m_layout->addWidget(page);
    switchTo(page, old, transition);
}

bool PageStack::pop(TransitionKind transition)
{
    if (m_pages.size() <= 1)
        return false;
    QWidget* old = m_pages.takeLast();
    switchTo(top(), old, transition);
    discard(old);
    return true;
}

void PageStack::replace(QWidget* page, TransitionKind transition)
{
    QWidget* old = m_pages.isEmpty() ? nullptr : m_pages.takeLast();
    m_pages.append(page);
    m_layout->addWidget(page);
    switchTo(page, old, transition);
    if (old)
        discard(old);
}

void PageStack::popUntil(const std::function<bool(QWidget*)>& keep, TransitionKind transition)
{
    if (m_pages.size() <= 1 || keep(top()))
        return;
    QWidget* old = m_pages.takeLast();
    // The loop gathers the pages in between without showing them, so a jump over several pages
    // runs one transition and emits each signal once.
    QList<QWidget*> gone{old};
    while (m_pages.size() > 1 && !keep(top()))
        gone.append(m_pages.takeLast());
    switchTo(top(), old, transition);
    for (auto* page : gone)
        discard(page);
}

void PageStack::popToFirst(TransitionKind transition)
{
    popUntil([](QWidget*) { return false; }, transition);
}

void PageStack::skipTransition()
{
    if (m_transition)
        m_transition->finish();
}

void PageStack::switchTo(QWidget* newTop, QWidget* oldTop, TransitionKind transition)
{
    skipTransition();
    const bool animate = transition != TransitionKind::None && m_durationMs > 0 && oldTop &&
                         isVisible() && !size().isEmpty();
    QPixmap from;
    if (animate)
        from = oldTop->grab();
    m_layout->setCurrentWidget(newTop);
    if (animate) {
        // The new page may not have been laid out yet, so it takes the stack's size before its
        // snapshot.
        newTop->resize(size());
        m_transition =
            new SnapshotTransition(this, std::move(from), newTop->grab(), transition, m_durationMs);
    }
    emit pagesChanged();
    emit topChanged(newTop);
}

void PageStack::discard(QWidget* page)
{
    m_layout->removeWidget(page);
    page->hide();
    page->deleteLater();
}

} // namespace tavora
