/*
 * Gives the parts of the revisions list their colours and fonts through style sheets. Each call
 * replaces whatever style sheet the widget had before.
 */
#include "study_site_publish_look.h"

#include <QFrame>
#include <QLabel>

namespace tavora::sites {

void lookRevisionDivider(QFrame* divider)
{
    divider->setStyleSheet(QStringLiteral("background: #E3E6EF; border: none;"));
}

void lookRevisionBadge(QLabel* badge)
{
    // The radius is half of the badge's fixed 34 pixel side, which turns the square into a circle;
    // change both together.
    badge->setStyleSheet(QStringLiteral("background: #E9EDFF; color: #4D5FE8; border-radius: 17px;"
                                        " font-weight: 800;"));
}

void lookRevisionTitle(QLabel* title)
{
    title->setStyleSheet(QStringLiteral("color: #121A35; font-weight: 700; font-size: 14px;"));
}

void lookRevisionSubtitle(QLabel* subtitle)
{
    subtitle->setStyleSheet(QStringLiteral("color: #526081; font-size: 12px;"));
}

} // namespace tavora::sites
