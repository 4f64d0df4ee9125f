#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/routing/platform_storage_native.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/screen_request.h"

namespace tavora {

using RouteQuery = QMap<QString, QString>;

// A parsed route: one of the App's paths and, for set and invitation routes, the query that
// travels with it.
struct AppRouteInformation {
    QString path;
    std::optional<RouteQuery> queryParams;

    bool operator==(const AppRouteInformation&) const = default;
};

// The query as a log text: "{x: 1, invite_token: ***}" or "null". An invitation token's
// value is never shown.
QString describeRouteQuery(const std::optional<RouteQuery>& query);

// Turns the platform's URIs (also hash routes such as /#/set/abc) into routes. A URI carrying
// "invite_token" stores the token in the engine's PlatformStorage; while a token is stored
// every route is an invitation route.
class AppRouteInformationParser {
public:
    explicit AppRouteInformationParser(PlatformStorage& storage) : m_storage(storage) {}

    // Never fails: a path outside the grammar becomes "/".
    AppRouteInformation parseRouteInformation(const QUrl& uri) const;
    static QUrl restoreRouteInformation(const AppRouteInformation& configuration);

private:
    PlatformStorage& m_storage;
};

// What the router reads and drives outside itself: the sign-in state, the window's home
// state and the backend's invitation call.
struct RouterServices {
    std::function<bool()> isSignedIn;
    std::function<bool()> isPasswordRecovery;
    std::function<void(int)> selectTab;
    std::function<QCoro::Task<>()> loadSharedSets;
    // True when the invitation gave a set, false when it was refused; throws on failure.
    std::function<QCoro::Task<bool>(QString token)> acceptShareInvitation;
};

// The window's screen as the route and the sign-in state decide it.
enum class RouterScreen {
    PasswordRecovery,
    DeleteAccount,
    Download,
    PublicPreview,
    Join,
    Pages, // the navigator: landing story, or home with folder and set pages
};

struct RouterPage {
    enum class Kind { Landing, Home, Folder, Set, PublicPreview };
    Kind kind;
    QString id;
    // Another key is another page, never an update of the old one.
    QString key() const;
    bool operator==(const RouterPage&) const = default;
};

struct RouterLayout {
    RouterScreen screen = RouterScreen::Pages;
    QList<RouterPage> pages;         // for PublicPreview and Pages: the navigator's pages
    std::optional<QString> joinCode; // for Join: the code, none when it is empty
    bool hasNavigator() const
    {
        return screen == RouterScreen::PublicPreview || screen == RouterScreen::Pages;
    }
};

// The route state of one window and the decisions made from it: the first screen, the page
// stack, the reported route, and the acceptance of share invitations once signed in.
class AppRouterDelegate : public QObject {
    Q_OBJECT
public:
    // The home tabs the router selects.
    static constexpr int kTodayTab = 0;
    static constexpr int kSearchTab = 2;

    AppRouterDelegate(RouterServices services, PlatformStorage& storage, QObject* parent = nullptr);

    QCoro::Task<> setNewRoutePath(AppRouteInformation configuration);
    // The route reported back to the platform; never the join code or an invitation token.
    QString currentConfiguration() const;
    RouterLayout layout() const;

    void showDownloadPage();
    void showLandingPage(); // the download page's way back
    void skipTutorial();
    void closePublicPreview();
    // A folder or set page left the navigator: forget the top one. True when one was set.
    bool didPopPage();

    // Run on every change of the sign-in state (a token refresh too); the lead connects it
    // to the auth service before anything else listens.
    void handleAuthChanged();

    std::optional<QString> setId() const { return m_setId; }
    std::optional<QString> folderId() const { return m_folderId; }
    std::optional<QString> publicId() const { return m_publicId; }
    std::optional<QString> joinCode() const { return m_joinCode; }
    std::optional<QString> specialPath() const { return m_specialPath; }
    bool hasInviteToken() const { return m_inviteToken.has_value(); }
    bool isAcceptingInvite() const { return m_acceptingInvite; }
    bool tutorialSkipped() const { return m_tutorialSkipped; }

signals:
    void changed();

private:
    QCoro::Task<> acceptInvitation(QString token);
    bool signedIn() const;
    void selectTab(int tab);

    RouterServices m_services;
    PlatformStorage& m_storage;
    std::optional<QString> m_setId;
    std::optional<QString> m_folderId;
    std::optional<QString> m_publicId;
    std::optional<QString> m_joinCode;
    std::optional<QString> m_inviteToken;
    std::optional<QString> m_specialPath;
    bool m_acceptingInvite = false;
    bool m_tutorialSkipped = false;
};

// Shows what the delegate decides: a page alone, or the navigator with its page stack,
// keeping the pages that stay and the screens pushed above them.
class AppRouterView : public QWidget {
    Q_OBJECT
public:
    // Makes a screen's page, or null when no feature provides one: the router then shows
    // the titled placeholder. The navigator is shown in the frame it makes for
    // screens::kPageStackFrame, or bare when there is none.
    using ScreenMaker = std::function<QWidget*(const ScreenRequest& request)>;

    AppRouterView(AppRouterDelegate& delegate, ScreenMaker makeScreen, QWidget* parent = nullptr);

    // The router's navigator, or none while a page shows without one (password recovery,
    // delete account, download, join): then neither the palette nor the capture sheet opens.
    PageStack* navigator() const { return m_stack; }
    QWidget* currentPage() const;
    // The platform's back request: the navigator's top route is asked to pop.
    bool handleBack();

    static QString pageKeyOf(const QWidget* page);

private:
    void sync();
    void showAlone(QWidget* page, const QString& key);
    QWidget* frameFor(PageStack* stack);
    QWidget* makePage(const RouterPage& page);
    QWidget* makeScreen(ScreenRequest request) const;
    void onStackChanged();

    AppRouterDelegate& m_delegate;
    ScreenMaker m_makeScreen;
    QPointer<QWidget> m_alone;
    QString m_aloneKey;
    QPointer<PageStack> m_stack;
    QPointer<QWidget> m_stackFrame; // the navigator's frame, or the navigator itself
    bool m_syncing = false;
    bool m_handlingPop = false;
};

} // namespace tavora
