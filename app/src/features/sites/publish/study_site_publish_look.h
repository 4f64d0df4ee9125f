/*
 * Styles the parts of a revision row; the widgets passed must not be null.
 */
#pragma once

class QFrame;
class QLabel;

namespace tavora::sites {

void lookRevisionDivider(QFrame* divider);
void lookRevisionBadge(QLabel* badge);
void lookRevisionTitle(QLabel* title);
void lookRevisionSubtitle(QLabel* subtitle);

} // namespace tavora::sites
