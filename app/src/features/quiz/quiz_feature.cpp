/*
 * Connects the quiz to the app: registerFeature installs a factory that gives a window its
 * multiplayer service, and two page builders that look that service up when a page is requested.
 * Both sides depend on the engine's BackendClient; without it no service is made and the builders
 * return null.
 */
#include "quiz_feature.h"

#include "multiplayer_service.h"
#include "quiz_pages.h"
#include "src/core/engine_context.h"
#include "src/core/writes_in_flight.h"
#include "src/features/learn/learn_screens.h"
#include "src/multi_view_app.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/realtime_channel.h"
#include "src/shell/feature_registry.h"
#include "src/shell/window_states.h"

namespace tavora::quiz {
namespace {

constexpr int kDefaultSeconds = 45;

// Null when the factory in registerFeature found no backend client, so callers check it before
// use.
MultiplayerService* serviceOf(WindowTree& window)
{
    return window.states().find<MultiplayerService>();
}

QuizServices servicesOf(WindowTree& window, MultiplayerService& service)
{
    EngineContext& engine = window.engine();
    return QuizServices{service, engine.clock(), &engine.service<WritesInFlight>()};
}

// Empty when nobody is signed in; the pages open all the same.
QString signedInName(BackendClient& client)
{
    const std::optional<AuthUser> user = client.currentUser();
    return user ? defaultDisplayName(user->metadata, user->email) : QString();
}

QWidget* makeJoinPage(WindowTree& window, const ScreenRequest& request)
{
    MultiplayerService* service = serviceOf(window);
    BackendClient* client = window.engine().findService<BackendClient>();
    if (!service || !client)
        return nullptr;
    // An empty code argument counts as none, so the page receives either a non-empty code or
    // nullopt.
    std::optional<QString> code;
    if (request.has(QStringLiteral("code")) && !request.text(QStringLiteral("code")).isEmpty())
        code = request.text(QStringLiteral("code"));
    return new PlayerJoinPage(servicesOf(window, *service), code, signedInName(*client),
                              request.onBack);
}

QWidget* makeLobby(WindowTree& window, const ScreenRequest& request)
{
    MultiplayerService* service = serviceOf(window);
    BackendClient* client = window.engine().findService<BackendClient>();
    if (!service || !client)
        return nullptr;
    LobbySet set;
    set.id = request.text(QStringLiteral("setId"));
    // If the repository has no such set, the lobby still opens with the id alone, and name and
    // cards keep their defaults.
    if (const auto found = window.engine().service<FlashRepository>().getSetById(set.id)) {
        set.name = found->name;
        set.cards = found->cards;
    }
    // The 45 seconds apply only when the argument is absent; a present one is handed on as toInt
    // reads it.
    const int seconds = request.has(QStringLiteral("secondsPerQuestion"))
                            ? request.args.value(QStringLiteral("secondsPerQuestion")).toInt()
                            : kDefaultSeconds;
    return new HostLobbyPage(servicesOf(window, *service), std::move(set), seconds,
                             signedInName(*client), client->settings().siteUrl, request.onBack);
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    registry.addWindowState([](WindowStates& states) {
        EngineContext& engine = states.engine();
        BackendClient* client = engine.findService<BackendClient>();
        if (!client)
            return;
        // Owned under the interface type, which is the type serviceOf asks for. The service refers
        // to the engine's client and realtime connection, so the engine must outlive the window's
        // states.
        states.own<MultiplayerService>(std::make_unique<BackendMultiplayerService>(
            *client, engine.optionalService<RealtimeClient>()));
    });
    registry.addPage(QString::fromLatin1(screens::kJoin), makeJoinPage);
    registry.addPage(QString::fromLatin1(learn::kMultiplayerLobbyScreen), makeLobby);
}

} // namespace tavora::quiz
