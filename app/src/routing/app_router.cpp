/*
 * Turns links into what the window shows. The parser reduces a URL to a path and optional query,
 * setNewRoutePath stores that in the delegate's optional fields, and layout() derives a screen or
 * a list of pages from them. Each state change ends in `changed`, on which the view compares the
 * wanted pages with the widgets it has and replaces only what differs. Pages the user closes
 * travel the other way, from the page stack through onStackChanged into the delegate. An invite
 * token takes its own path: it is kept until someone is signed in, tried once, then dropped.
 */
#include "src/routing/app_router.h"

#include <QUrlQuery>
#include <QVBoxLayout>

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/routing/placeholder_page.h"
#include "src/shared/widgets/page_stack.h"

namespace tavora {

namespace {

const QString kInviteKey = QStringLiteral("invite_token");
constexpr auto kPageKeyProperty = "routerPageKey";

RouteQuery queryOf(const QUrl& uri)
{
    RouteQuery query;
    const QUrlQuery items(uri);
    for (const auto& [key, value] : items.queryItems(QUrl::FullyDecoded)) {
        // The first value of a repeated key wins: "a=1&a=2" gives a=1.
        if (!query.contains(key))
            query.insert(key, value);
    }
    return query;
}

bool startsWith(const QString& path, const char16_t* prefix)
{
    return path.startsWith(QStringView(prefix));
}

// An error text may quote what it failed on; the token must not reach the log that way.
QString withoutToken(QString text, const QString& token)
{
    // QString::replace matches an empty search text at every position, which would scatter
    // asterisks through the whole message.
    if (!token.isEmpty())
        text.replace(token, QStringLiteral("***"));
    return redactSecrets(std::move(text));
}

} // namespace

QString describeRouteQuery(const std::optional<RouteQuery>& query)
{
    // A missing query reads "null" and an empty one "{}", so the log keeps the two cases apart.
    if (!query)
        return QStringLiteral("null");
    QStringList parts;
    for (auto it = query->cbegin(); it != query->cend(); ++it)
        parts << it.key() + QStringLiteral(": ") +
                     (it.key() == kInviteKey ? QStringLiteral("***") : it.value());
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

AppRouteInformation AppRouteInformationParser::parseRouteInformation(const QUrl& uri) const
{
    QString path = uri.path();
    RouteQuery query = queryOf(uri);
    // The fragment stays encoded because it is parsed as a URL again below; decoding it here would
    // let an escaped "?" inside the path start a query.
    const QString fragment = uri.fragment(QUrl::FullyEncoded);
    // Routes may sit behind the hash: for "/#/set/42?a=1" the outer path is "/", and the fragment
    // yields path "/set/42" and a=1. A query before the hash takes precedence over the inner one.
    if ((path.isEmpty() || path == u"/") && fragment.startsWith(u'/')) {
        const QUrl inner(fragment);
        path = inner.path();
        if (query.isEmpty())
            query = queryOf(inner);
    }
    logLine(LogKind::Info, QStringLiteral("Router parsing: ") + redactSecrets(path) +
                               QStringLiteral(" with query: ") +
                               redactSecrets(describeRouteQuery(query)));

    // The stored copy stays until acceptInvitation clears it, so a later link without the key
    // still picks the token up below.
    if (query.contains(kInviteKey)) {
        m_storage.storeInviteToken(query.value(kInviteKey));
        logLine(LogKind::Info, QStringLiteral("Invite token stored for after sign-in"));
    }
    std::optional<QString> token;
    if (query.contains(kInviteKey)) {
        token = query.value(kInviteKey);
        logLine(LogKind::Info, QStringLiteral("Invite token found (from the link)"));
    } else if ((token = m_storage.getStoredToken())) {
        logLine(LogKind::Info, QStringLiteral("Invite token found (from storage)"));
    }
    // A token outranks the path's own meaning and is the only query item passed on. The path goes
    // through unnormalised, which is why setNewRoutePath also has to accept "/download/" with its
    // trailing slash.
    if (token)
        return {path, RouteQuery{{kInviteKey, *token}}};

    if (startsWith(path, u"/set/"))
        return {path, query};
    if (startsWith(path, u"/f/") || startsWith(path, u"/folder/") || startsWith(path, u"/public/"))
        return {path, std::nullopt};
    if (path == u"/home")
        return {path, std::nullopt};
    if (path == u"/delete-account")
        return {path, std::nullopt};
    if (path == u"/download" || path == u"/download/")
        return {QStringLiteral("/download"), std::nullopt};
    if (path == u"/join" || startsWith(path, u"/join/"))
        return {path, std::nullopt};
    // Unknown paths become "/", for which setNewRoutePath clears the whole route state.
    return {QStringLiteral("/"), std::nullopt};
}

QUrl AppRouteInformationParser::restoreRouteInformation(const AppRouteInformation& configuration)
{
    // Only the path goes back into the URL; query items, an invite token among them, are left out.
    return QUrl(configuration.path);
}

// ---- The delegate

QString RouterPage::key() const
{
    // sync() compares these keys to decide whether a widget already on the stack can stay. The
    // prefix keeps kinds apart when ids coincide: folder 42 is "folder_42", set 42 is "set_42".
    // The key must not be empty, since sync() takes a page without a key for one pushed by other
    // code.
    switch (kind) {
    case Kind::Landing:
        return QStringLiteral("landing");
    case Kind::Home:
        return QStringLiteral("home");
    case Kind::Folder:
        return QStringLiteral("folder_") + id;
    case Kind::Set:
        return QStringLiteral("set_") + id;
    case Kind::PublicPreview:
        return QStringLiteral("public_") + id;
    }
    return {};
}

AppRouterDelegate::AppRouterDelegate(RouterServices services, PlatformStorage& storage,
                                     QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_storage(storage)
{
}

bool AppRouterDelegate::signedIn() const
{
    // A missing callback counts as signed out.
    return m_services.isSignedIn && m_services.isSignedIn();
}

void AppRouterDelegate::selectTab(int tab)
{
    if (m_services.selectTab)
        m_services.selectTab(tab);
}

// Maps one parsed route onto the delegate's fields and emits `changed` once at the end. The
// configuration is taken by value so that it lives in the coroutine frame; the query reference
// below would otherwise not survive the co_await. The order of the branches matters: the download
// and account deletion paths are tested before the invite token, so a token does not divert those
// two.
QCoro::Task<> AppRouterDelegate::setNewRoutePath(AppRouteInformation configuration)
{
    const QString path = configuration.path;
    const auto& query = configuration.queryParams;
    logLine(LogKind::Info, QStringLiteral("setNewRoutePath: ") + redactSecrets(path) +
                               QStringLiteral(", queryParams: ") +
                               redactSecrets(describeRouteQuery(query)));
    // The number passed is the length of the matched prefix: rest(5) on "/set/42" gives "42".
    const auto rest = [&path](qsizetype prefixLength) { return path.mid(prefixLength); };

    if (path == u"/download" || path == u"/download/") {
        m_specialPath = QStringLiteral("/download");
        m_setId = m_folderId = m_publicId = m_joinCode = std::nullopt;
    } else if (path == u"/delete-account") {
        m_specialPath = QStringLiteral("/delete-account");
        m_setId = m_folderId = m_publicId = m_joinCode = std::nullopt;
    } else if (query && query->contains(kInviteKey)) {
        m_specialPath.reset();
        const QString token = query->value(kInviteKey);
        // Remembered before the sign-in check, because handleAuthChanged looks here for a token to
        // accept once the user has signed in.
        m_inviteToken = token;
        logLine(LogKind::Info, QStringLiteral("Invitation token found in the route"));
        if (!signedIn()) {
            logLine(LogKind::Info, QStringLiteral("User not signed in, will accept after login"));
        } else {
            logLine(LogKind::Info,
                    QStringLiteral("User already signed in, accepting invitation now..."));
            // The delegate may be destroyed while the invitation is awaited. After that no member
            // may be touched, not even to emit the signal, unless the guard still holds.
            const ObjectGuard alive(this);
            auto accepting = acceptInvitation(token);
            co_await std::move(accepting);
            if (!alive)
                co_return;
        }
    } else if (path.startsWith(u"/set/")) {
        m_specialPath.reset();
        m_setId = rest(5);
        m_folderId.reset();
        m_publicId.reset();
    } else if (path.startsWith(u"/f/") || path.startsWith(u"/folder/")) {
        m_specialPath.reset();
        m_setId.reset();
        m_folderId = rest(path.startsWith(u"/f/") ? 3 : 8);
        m_publicId.reset();
    } else if (path.startsWith(u"/public/")) {
        m_specialPath.reset();
        m_setId = m_folderId = m_joinCode = std::nullopt;
        const QString id = rest(8);
        // "/public/" without an id leaves the field unset, so layout() falls back to the landing
        // or home page instead of opening a preview of nothing.
        m_publicId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    } else if (path == u"/join" || path.startsWith(u"/join/")) {
        m_specialPath.reset();
        m_setId = m_folderId = m_publicId = std::nullopt;
        // An empty string differs from nullopt here: "/join" opens the join screen with no code,
        // while "/join/ab12" opens it with "AB12".
        m_joinCode = path.startsWith(u"/join/") ? rest(6).toUpper() : QString();
    } else {
        m_specialPath.reset();
        m_setId = m_folderId = m_publicId = m_joinCode = std::nullopt;
    }
    emit changed();
}

QString AppRouterDelegate::currentConfiguration() const
{
    if (m_specialPath)
        return *m_specialPath;
    // The set is tested before the folder because it lies on top when both are open, as in
    // layout().
    if (m_setId)
        return QStringLiteral("/set/") + *m_setId;
    if (m_folderId)
        return QStringLiteral("/f/") + *m_folderId;
    if (m_publicId)
        return QStringLiteral("/public/") + *m_publicId;
    return QStringLiteral("/");
}

// Derives the view from the fields without changing them; the first matching case wins. Password
// recovery covers everything else, and the route beneath it is kept and shows again when recovery
// ends. In the cases that fill the page list it holds at least one page, which sync() relies on
// when it reads the first.
RouterLayout AppRouterDelegate::layout() const
{
    RouterLayout out;
    if (m_services.isPasswordRecovery && m_services.isPasswordRecovery()) {
        out.screen = RouterScreen::PasswordRecovery;
    } else if (m_specialPath == u"/delete-account") {
        out.screen = RouterScreen::DeleteAccount;
    } else if (m_specialPath == u"/download") {
        out.screen = RouterScreen::Download;
    } else if (m_publicId) {
        out.screen = RouterScreen::PublicPreview;
        out.pages.append({RouterPage::Kind::PublicPreview, *m_publicId});
    } else if (m_joinCode) {
        out.screen = RouterScreen::Join;
        if (!m_joinCode->isEmpty())
            out.joinCode = m_joinCode;
    } else if (!signedIn() && !m_tutorialSkipped) {
        // Skipping the tutorial lets a signed-out user through to the home branch.
        out.pages.append({RouterPage::Kind::Landing, {}});
    } else {
        out.pages.append({RouterPage::Kind::Home, {}});
        // Listed from bottom to top: with both ids set, the set lies over its folder, so going
        // back from the set reveals the folder.
        if (m_folderId)
            out.pages.append({RouterPage::Kind::Folder, *m_folderId});
        if (m_setId)
            out.pages.append({RouterPage::Kind::Set, *m_setId});
    }
    return out;
}

void AppRouterDelegate::showDownloadPage()
{
    // The other fields stay as they are, so leaving the download page brings back what was open
    // before it.
    m_specialPath = QStringLiteral("/download");
    emit changed();
}

void AppRouterDelegate::showLandingPage()
{
    // Clears only the special path. What appears next is up to layout(), which may well choose
    // home or a folder rather than the landing page.
    m_specialPath.reset();
    emit changed();
}

void AppRouterDelegate::skipTutorial()
{
    // A repeated call must not switch the tab again or notify the view.
    if (m_tutorialSkipped)
        return;
    m_tutorialSkipped = true;
    selectTab(kTodayTab);
    emit changed();
}

void AppRouterDelegate::closePublicPreview()
{
    m_publicId.reset();
    emit changed();
}

// Removes one page's state per call, the set before the folder because it is on top. Returns
// false, without a signal, when neither is open.
bool AppRouterDelegate::didPopPage()
{
    bool cleared = false;
    if (m_setId) {
        m_setId.reset();
        cleared = true;
    } else if (m_folderId) {
        m_folderId.reset();
        cleared = true;
    }
    if (cleared)
        emit changed();
    return cleared;
}

void AppRouterDelegate::handleAuthChanged()
{
    if (!signedIn()) {
        // After signing out the landing page shows again. A pending invite token is deliberately
        // not touched here, so it can still be accepted at the next sign-in.
        m_tutorialSkipped = false;
        emit changed();
        return;
    }
    // Not awaited: the pages change at once and the sets arrive when they are loaded.
    if (m_services.loadSharedSets)
        detach(m_services.loadSharedSets(), QStringLiteral("Loading shared sets"));
    if (m_inviteToken) {
        // The pointer and token are parameters, not captures: parameters are copied into the
        // coroutine frame, while captures would live in the temporary lambda, which is gone before
        // the task finishes.
        auto accepting = [](QPointer<AppRouterDelegate> self, QString token) -> QCoro::Task<> {
            try {
                // QCoro tasks start running immediately, so the delegate still exists here.
                // Nothing after the co_await uses `self`, which may be null by then.
                auto attempt = self->acceptInvitation(token);
                co_await std::move(attempt);
            } catch (...) {
                logLine(LogKind::Failure,
                        QStringLiteral("Background invitation acceptance failed: ") +
                            withoutToken(describeException(std::current_exception()), token));
            }
        }(QPointer<AppRouterDelegate>(this), *m_inviteToken);
        detach(std::move(accepting), QStringLiteral("Invitation acceptance"));
    } else {
        // Only without an invitation, since accepting one ends on the search tab.
        selectTab(kTodayTab);
    }
    emit changed();
}

// Tries the token once and forgets it whatever the outcome, both in memory and in storage. A token
// left behind would be tried again at the next sign-in and would turn later links into
// invitations. Failures are caught and logged here, so callers need not handle a refused or failed
// invitation.
QCoro::Task<> AppRouterDelegate::acceptInvitation(QString token)
{
    // A route change and a sign-in can both start this for the same token; the second caller
    // returns at once without waiting for the first. Every exit with the delegate still alive must
    // lower the flag again, or no later invitation could be accepted.
    if (m_acceptingInvite)
        co_return;
    m_acceptingInvite = true;
    logLine(LogKind::Info, QStringLiteral("Accepting share invitation..."));
    const ObjectGuard alive(this);
    try {
        // Thrown so that a missing service takes the same clean-up path as a failed call.
        if (!m_services.acceptShareInvitation)
            throw std::runtime_error("invitations are not available");
        auto call = m_services.acceptShareInvitation(token);
        const bool accepted = co_await std::move(call);
        if (!alive)
            co_return;
        if (!accepted) {
            logLine(LogKind::Failure,
                    QStringLiteral("Failed to accept invitation — clearing stale token"));
            m_inviteToken.reset();
        } else {
            logLine(LogKind::Success,
                    QStringLiteral("Invitation accepted! Loading shared sets..."));
            // Loaded before the tab changes, so the new sets are there when the search tab opens.
            // If loading throws, the catch below drops the token although the invitation was
            // accepted.
            if (m_services.loadSharedSets) {
                auto loading = m_services.loadSharedSets();
                co_await std::move(loading);
                if (!alive)
                    co_return;
            }
            selectTab(kSearchTab);
            m_inviteToken.reset();
        }
        m_storage.clearStoredToken();
        m_acceptingInvite = false;
        emit changed();
        co_return;
    } catch (...) {
        // The exception may arrive after the delegate is gone, so the guard is checked here too
        // before the members are used below.
        if (!alive)
            co_return;
        logLine(LogKind::Failure,
                QStringLiteral("Error accepting invitation: ") +
                    withoutToken(describeException(std::current_exception()), token) +
                    QStringLiteral(" — clearing stale token"));
    }
    // Reached only after a caught exception; it leaves the same state as a refusal.
    m_inviteToken.reset();
    m_storage.clearStoredToken();
    m_acceptingInvite = false;
    emit changed();
}

// ---- The view

AppRouterView::AppRouterView(AppRouterDelegate& delegate, ScreenMaker makeScreen, QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_makeScreen(std::move(makeScreen))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The delegate is held by reference and must outlive the view. The direct sync() afterwards is
    // needed because the signal reports only later changes, not the state already present.
    connect(&m_delegate, &AppRouterDelegate::changed, this, &AppRouterView::sync);
    sync();
}

QString AppRouterView::pageKeyOf(const QWidget* page)
{
    // Gives an empty string for null and for widgets that makePage did not build; sync() reads the
    // latter as pushed screens.
    return page ? page->property(kPageKeyProperty).toString() : QString();
}

QWidget* AppRouterView::currentPage() const
{
    // At most one of the two is set: building the stack clears m_alone, and showAlone clears the
    // stack.
    if (m_stack)
        return m_stack->top();
    return m_alone;
}

bool AppRouterView::handleBack()
{
    // False means there was nothing to go back to here, so the caller can handle the request
    // itself.
    return m_stack && m_stack->pop();
}

void AppRouterView::showAlone(QWidget* page, const QString& key)
{
    // The frame is either an ancestor of the stack or the stack itself, so deleting it takes the
    // stack along. Deletion is deferred because the page being removed may be the one whose
    // handler led here, such as the back action of the download page.
    if (m_stackFrame) {
        m_stackFrame->hide();
        m_stackFrame->deleteLater();
    }
    // Cleared right away so that onStackChanged ignores signals from a stack that is waiting for
    // deletion.
    m_stack = nullptr;
    m_stackFrame = nullptr;
    if (m_alone) {
        m_alone->hide();
        m_alone->deleteLater();
    }
    m_alone = page;
    m_aloneKey = key;
    page->setParent(this);
    layout()->addWidget(page);
    page->show();
}

QWidget* AppRouterView::makeScreen(ScreenRequest request) const
{
    // Without a maker, or when it returns null for this request, the user gets a placeholder with
    // the same title and back action.
    if (m_makeScreen)
        if (QWidget* widget = m_makeScreen(request))
            return widget;
    return makePlaceholderPage(request.title, request.onBack);
}

// Offers the stack to a screen that can draw around it and returns the widget to put into the
// layout: the frame, or the bare stack if there is no usable frame. The stack travels as a QObject
// pointer, so the frame has to cast it back.
QWidget* AppRouterView::frameFor(PageStack* stack)
{
    ScreenRequest request = screenRequest(
        QString::fromLatin1(screens::kPageStackFrame), {},
        {{QStringLiteral("stack"), QVariant::fromValue(static_cast<QObject*>(stack))}});
    request.exits.insert(QString::fromLatin1(screen_exits::kDownload),
                         [d = &m_delegate] { d->showDownloadPage(); });
    QWidget* frame = m_makeScreen ? m_makeScreen(request) : nullptr;
    if (!frame)
        return stack;
    if (!frame->isAncestorOf(stack)) {
        // A frame that did not take the navigator in would hide it.
        logLine(LogKind::Failure, QStringLiteral("Router: the page stack's frame left it out"));
        // The stack survives this, as it has just been found not to be inside the frame.
        delete frame;
        return stack;
    }
    return frame;
}

QWidget* AppRouterView::makePage(const RouterPage& page)
{
    ScreenRequest request;
    const QString id = page.id;
    const auto back = [this] { handleBack(); };
    switch (page.kind) {
    case RouterPage::Kind::Landing:
        request = screenRequest(QString::fromLatin1(screens::kLanding), QStringLiteral("Welcome"));
        request.exits.insert(QString::fromLatin1(screen_exits::kDownload),
                             [d = &m_delegate] { d->showDownloadPage(); });
        break;
    case RouterPage::Kind::Home:
        request = screenRequest(QString::fromLatin1(screens::kHome), QStringLiteral("Home"));
        break;
    case RouterPage::Kind::Folder:
        // The theme is always light here, so the dark styling is off.
        request =
            screenRequest(QString::fromLatin1(screens::kFolder), QStringLiteral("Folder"),
                          {{QStringLiteral("folderId"), id}, {QStringLiteral("dark"), false}});
        request.onBack = back;
        break;
    case RouterPage::Kind::Set:
        request = screenRequest(QString::fromLatin1(screens::kSet), QStringLiteral("Set"),
                                {{QStringLiteral("setId"), id}});
        request.onBack = back;
        break;
    case RouterPage::Kind::PublicPreview:
        request = screenRequest(QString::fromLatin1(screens::kPublicPreview),
                                QStringLiteral("Published item"), {{QStringLiteral("id"), id}});
        // The preview is the only page in its layout, so there is nothing below to pop to.
        // Clearing its id makes layout() choose landing or home, and sync() swaps the page.
        request.onBack = [d = &m_delegate] { d->closePublicPreview(); };
        break;
    }
    QWidget* widget = makeScreen(std::move(request));
    // The tag by which sync() and onStackChanged recognise the page later.
    widget->setProperty(kPageKeyProperty, page.key());
    return widget;
}

// Brings the widgets in line with the delegate's layout. It can run at any time and leaves
// matching pages alone, so their widgets keep their state when an unrelated `changed` arrives.
void AppRouterView::sync()
{
    // onStackChanged may clear several pages in a row, each with its own signal; it calls sync()
    // itself when all are done.
    if (m_handlingPop)
        return;
    // Pops and pushes made below must not be mistaken for the user closing pages. Each return from
    // here on has to lower the flag.
    m_syncing = true;
    const RouterLayout plan = m_delegate.layout();
    if (!plan.hasNavigator()) {
        QString key;
        QWidget* page = nullptr;
        switch (plan.screen) {
        case RouterScreen::PasswordRecovery:
            key = QStringLiteral("password_recovery");
            // With the same screen already showing, `page` stays null and the existing widget is
            // kept.
            if (m_aloneKey != key || !m_alone)
                page = makeScreen(screenRequest(QString::fromLatin1(screens::kPasswordRecovery),
                                                QStringLiteral("Choose a new password")));
            break;
        case RouterScreen::DeleteAccount:
            key = QStringLiteral("delete_account");
            if (m_aloneKey != key || !m_alone)
                page = makeScreen(screenRequest(QString::fromLatin1(screens::kDeleteAccount),
                                                QStringLiteral("Delete account")));
            break;
        case RouterScreen::Download: {
            key = QStringLiteral("download");
            if (m_aloneKey != key || !m_alone) {
                ScreenRequest request = screenRequest(QString::fromLatin1(screens::kDownload),
                                                      QStringLiteral("Download Tavora"));
                request.onBack = [d = &m_delegate] { d->showLandingPage(); };
                page = makeScreen(std::move(request));
            }
            break;
        }
        case RouterScreen::Join:
            // The code is part of the key, so going from "AB12" to "CD34" builds a new join
            // screen.
            key = QStringLiteral("join_") + plan.joinCode.value_or(QString());
            if (m_aloneKey != key || !m_alone) {
                QVariantMap args;
                if (plan.joinCode)
                    args.insert(QStringLiteral("code"), *plan.joinCode);
                page = makeScreen(screenRequest(QString::fromLatin1(screens::kJoin),
                                                QStringLiteral("Join a live quiz"), args));
            }
            break;
        case RouterScreen::PublicPreview:
        case RouterScreen::Pages:
            break;
        }
        if (page)
            showAlone(page, key);
        m_syncing = false;
        return;
    }

    if (!m_stack) {
        auto* stack = new PageStack(this);
        if (m_alone) {
            m_alone->hide();
            m_alone->deleteLater();
            m_alone = nullptr;
        }
        m_aloneKey.clear();
        QWidget* frame = frameFor(stack);
        frame->setParent(this);
        layout()->addWidget(frame);
        frame->show();
        m_stack = stack;
        m_stackFrame = frame;
        // Connected once the members are set, since onStackChanged does nothing without m_stack.
        connect(stack, &PageStack::pagesChanged, this, &AppRouterView::onStackChanged);
    }

    // Keep the leading pages that stay (with the screens pushed above them); the first page
    // that differs goes with everything above it.
    const auto pages = m_stack->pages();
    // `matched` counts planned pages and `keepCount` stack entries; they differ by the pushed
    // screens. With home, a pushed screen and set_7 on the stack and home, folder_3 planned,
    // matched is 1 and keepCount 2: set_7 is popped and folder_3 pushed.
    int matched = 0;
    int keepCount = 0;
    for (auto* page : pages) {
        const QString key = pageKeyOf(page);
        if (key.isEmpty()) {
            ++keepCount; // a pushed screen stays with the page below it
            continue;
        }
        if (matched < plan.pages.size() && plan.pages.at(matched).key() == key) {
            ++matched;
            ++keepCount;
            continue;
        }
        break;
    }
    if (keepCount == 0 && !pages.isEmpty()) {
        // The first page itself changes (landing and home): replace the whole stack.
        m_stack->popToFirst(TransitionKind::Fade);
        m_stack->replace(makePage(plan.pages.at(0)), TransitionKind::Fade);
        // The first planned page was just placed, so the loop below starts with the second.
        matched = 1;
    } else if (keepCount < pages.size()) {
        // The last entry to keep may itself be a pushed screen, so the stack is popped to the
        // widget and not to a key.
        QWidget* last = pages.at(keepCount - 1);
        m_stack->popUntil([last](QWidget* top) { return top == last; });
    }
    for (int i = matched; i < plan.pages.size(); ++i) {
        // An empty stack, as after it was first built, takes its bottom page by replace; the rest
        // are pushed above it.
        if (m_stack->depth() == 0)
            m_stack->replace(makePage(plan.pages.at(i)), TransitionKind::Fade);
        else
            m_stack->push(makePage(plan.pages.at(i)));
    }
    m_syncing = false;
}

void AppRouterView::onStackChanged()
{
    if (m_syncing || !m_stack)
        return;
    // A folder or set page left the stack by itself: tell the delegate, which then notifies
    // and the stack is brought in line.
    QStringList keys;
    for (auto* page : m_stack->pages())
        keys << pageKeyOf(page);
    // One pop per page gone (popping to the first page takes set and folder at once); the
    // stack is brought in line once at the end.
    m_handlingPop = true;
    // A copy taken before the delegate changes, so the loop can go on while its pages are being
    // cleared. It runs from the top down to match didPopPage: if home, folder_3, set_7 shrinks to
    // home, the first call clears the set and the second the folder.
    const auto layout = m_delegate.layout();
    for (auto it = layout.pages.crbegin(); it != layout.pages.crend(); ++it) {
        if (keys.contains(it->key()))
            continue;
        if (it->kind == RouterPage::Kind::Set || it->kind == RouterPage::Kind::Folder)
            m_delegate.didPopPage();
        else if (it->kind == RouterPage::Kind::PublicPreview)
            m_delegate.closePublicPreview();
    }
    m_handlingPop = false;
    sync();
}

} // namespace tavora
