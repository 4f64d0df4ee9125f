/*
 * Swaps a page for another, or goes back to the first one, by walking up the widget tree to the
 * nearest page stack that holds the page or an ancestor of it, and falls back to the page's own
 * layout or the app's router.
 */
#include "quiz_navigation.h"

#include <QLayout>
#include <QVBoxLayout>

#include "src/app.h"
#include "src/core/async.h"
#include "src/multi_view_app.h"
#include "src/shared/widgets/page_stack.h"

namespace tavora::quiz {
namespace {

PageStack* navigatorOf(QWidget* page)
{
    for (QWidget* w = page; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(w->parentWidget()))
            if (stack->pages().contains(w))
                return stack;
    return nullptr;
}

} // namespace

void replacePage(QWidget* page, QWidget* next)
{
    if (PageStack* stack = navigatorOf(page); stack && stack->top() == page) {
        stack->replace(next);
        return;
    }
    QLayout* layout = page->layout();
    if (!layout)
        layout = new QVBoxLayout(page);
    // takeAt hands over the item alone, so the item is deleted at once while its widget waits for
    // the event loop, as this call may come from one of its slots.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(next);
    next->show();
    next->setFocus();
}

void returnToFirstPage(QWidget* page)
{
    if (PageStack* stack = navigatorOf(page); stack && stack->depth() > 1) {
        stack->popToFirst();
        return;
    }
    if (WindowTree* tree = WindowTree::of(page))
        if (ZendroApp* app = tree->app())
            detach(app->routerDelegate().setNewRoutePath({QStringLiteral("/"), std::nullopt}),
                   QStringLiteral("leaving the quiz"));
}

} // namespace tavora::quiz
