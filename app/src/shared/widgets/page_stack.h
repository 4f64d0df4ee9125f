#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "src/shared/widgets/cross_fade.h"

class QStackedLayout;

namespace tavora {

// A navigator: a stack of pages of which the top one shows. The stack owns its pages; a
// page that leaves the stack is deleted later, so a page may pop itself from its own slot.
class PageStack : public QWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);

    void push(QWidget* page, TransitionKind transition = TransitionKind::SlideForward);
    // Returns false (and keeps it) when only the first page is left.
    bool pop(TransitionKind transition = TransitionKind::SlideBack);
    // Puts `page` in place of the top page (or as the first page of an empty stack).
    void replace(QWidget* page, TransitionKind transition = TransitionKind::Fade);
    // Pops until `keep` holds for the top page or the first page is reached.
    void popUntil(const std::function<bool(QWidget*)>& keep,
                  TransitionKind transition = TransitionKind::SlideBack);
    void popToFirst(TransitionKind transition = TransitionKind::SlideBack);

    QList<QWidget*> pages() const { return m_pages; }
    QWidget* top() const { return m_pages.isEmpty() ? nullptr : m_pages.last(); }
    qsizetype depth() const { return m_pages.size(); }

    // 0 switches at once (tests and reduced motion).
    void setTransitionDuration(int ms) { m_durationMs = ms; }
    void skipTransition();
    bool isTransitioning() const { return m_transition && !m_transition->isFinished(); }

signals:
    // After every change of the stack, with the new top page.
    void pagesChanged();
    void topChanged(QWidget* page);

private:
    void switchTo(QWidget* newTop, QWidget* oldTop, TransitionKind transition);
    void discard(QWidget* page);

    QStackedLayout* m_layout;
    QList<QWidget*> m_pages;
    int m_durationMs = 220;
    QPointer<SnapshotTransition> m_transition;
};

} // namespace tavora
