#pragma once

// What the widgets of a study-site page get from the viewer and from the host around it. Every
// service is optional: a site without them (the designer's tests, a published view) still shows.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

#include "../interactions/deck_study.h"
#include "../paint/site_theme.h"
#include "src/features/notes/model/document_model.h"

class QNetworkAccessManager;
class QObject;

namespace tavora::sites {

struct SitePageRef {
    QString id;
    QString title;
};

// Calls `onChange` whenever the visitor's library changes, for as long as `receiver` lives.
using LibraryChangeSubscription =
    std::function<void(QObject* receiver, std::function<void()> onChange)>;

struct SiteBlockContext {
    StudySiteThemeSpec theme;
    studysite::StudySiteConfig config;
    bool narrow = false;
    QMap<QString, QByteArray> assets;
    std::vector<SitePageRef> pages;
    std::function<void(const QString& pageId)> onSelectPage;
    // Shown the target first; answers whether the visitor agreed.
    std::function<bool(const QString& shownTarget)> confirmOpen;
    std::function<void(const QUrl& url)> openUrl;
    // The visitor's own sets, for deck interactions and flashcards blocks.
    OwnSetLookup ownSet;
    // None: decks keep the set they resolved first.
    LibraryChangeSubscription subscribeLibrary;
    std::function<void(const QString& setId)> onOpenDeck;
    // The window's network access, outliving the page; none: web pictures stay empty tiles.
    QNetworkAccessManager* network = nullptr;
    // Set: every block that shows something gets an edit button.
    std::function<void(const notes::BlockNode& block)> onEditBlock;
};

} // namespace tavora::sites
