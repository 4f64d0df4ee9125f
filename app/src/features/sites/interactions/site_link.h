#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

#include "src/shared/models/study_site/study_site_widget.h"

namespace tavora::sites {

// A site is made by one user and opened by others, so a button opens only web and mail
// addresses, and only after the visitor has seen where it leads.
std::optional<QUrl> safeSiteLink(const QString& text);

// What pressing a site button does.
struct ButtonGoesToPage {
    QString pageId;
};
struct ButtonAsksToOpen {
    QUrl url;
    QString shownTarget; // what the visitor confirms before anything opens
};
struct ButtonDoesNothing {}; // an address that is not safe or cannot be read
struct ButtonWithoutTarget {
    QString message; // the empty-state card shown in place of the button
};
using SiteButtonAction =
    std::variant<ButtonGoesToPage, ButtonAsksToOpen, ButtonDoesNothing, ButtonWithoutTarget>;

// A page target wins over an address; a stale page id is still handed on, the viewer then shows
// its first page.
SiteButtonAction siteButtonAction(const studysite::StudySiteWidget& button);

} // namespace tavora::sites
