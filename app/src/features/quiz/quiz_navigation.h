#pragma once

class QWidget;

namespace tavora::quiz {

// Puts `next` in `page`'s place: on its navigator when it has one, else inside `page` itself
// (a page the router shows alone).
void replacePage(QWidget* page, QWidget* next);
// Back to the App's first page: the navigator's first page, or home for a page shown alone.
void returnToFirstPage(QWidget* page);

} // namespace tavora::quiz
