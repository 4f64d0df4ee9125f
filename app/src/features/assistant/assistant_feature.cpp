/*
 * Connects the assistant to the program: one opener is registered for the assistant screen, and a
 * request either asks a single question or opens a chat sheet over the current page. The engine's
 * services are wrapped into callbacks, so the chat and the question code receive functions instead
 * of the engine. The AI and consent services are optional, and the callbacks that depend on them
 * stay unset when they are absent. The chat widget exists only after its callbacks are built, so
 * those that show dialogs over it share a pointer slot that is filled last.
 */
#include "assistant_feature.h"

#include "agent/agent_attachments.h"
#include "agent/agent_confirmation.h"
#include "agent/agent_runner.h"
#include "chat/agent_query.h"
#include "chat/chat_memory.h"
#include "chat/chat_scope.h"
#include "chat/chat_sheet_model.h"
#include "chat/mirel_chat_sheet.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/core/keyboard/palette_context.h"
#include "src/features/ai/ai_feature.h"
#include "src/multi_view_app.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/agent_editor_context.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/sheet.h"
#include "src/shell/feature_registry.h"

namespace tavora::assistant {

namespace {

// The page the chat or the answer shows over; the page stays where it is.
QWidget* assistantAnchor(PageStack& navigator)
{
    // An empty stack has no top page, so the stack itself serves as the anchor and the caller gets
    // a widget either way.
    return navigator.top() ? navigator.top() : &navigator;
}

// A file picked in the chat and read into an attachment; the dialogs show over the chat.
QCoro::Task<std::optional<ChatAttachment>>
pickChatAttachment(std::shared_ptr<QPointer<QWidget>> chat, QPointer<AiService> ai)
{
    // The slot is read when the user picks, not when the callback was made. It is null before the
    // chat is shown and again once the widget is destroyed, and either case ends as "nothing
    // picked".
    QWidget* over = *chat;
    if (!over || !ai)
        co_return std::nullopt;
    co_return co_await pickAndExtractChatAttachment(attachmentPickingFor(over, *ai));
}

// The choice that Help & Legal changes, asked over the chat: a refusal leads straight to it.
QCoro::Task<bool> askConsentOver(std::shared_ptr<QPointer<QWidget>> chat,
                                 AiDataConsentService* consent)
{
    QWidget* over = *chat;
    if (!over)
        co_return false;
    // The dialog may end without an answer. Then neither allow() nor decline() runs, so no choice
    // is recorded, yet the caller still gets false.
    const std::optional<AiDataConsentChoice> answer =
        co_await ai::showAiDataConsentDialog(over, true);
    if (answer == AiDataConsentChoice::allowed)
        co_await consent->allow();
    else if (answer == AiDataConsentChoice::declined)
        co_await consent->decline();
    co_return answer == AiDataConsentChoice::allowed;
}

// Collects what the chat may call. `chat` is still an empty slot here: the callbacks copy the
// shared pointer, which keeps the slot alive after openAssistant returns and lets them see the
// widget stored there later.
ChatSheetServices chatServicesOf(WindowTree& window, std::shared_ptr<QPointer<QWidget>> chat)
{
    EngineContext& engine = window.engine();
    ChatSheetServices services;
    services.runAgent = agentRunner(window);
    FlashRepository* repository = &engine.service<FlashRepository>();
    // sets() is read on each call, so the cards follow changes made while the chat is open.
    services.cardsOf = [repository](const ChatScope& scope) {
        return scopeCards(scope, repository->sets());
    };
    services.summarize = summarizeAgentOutcomes;
    if (AiDataConsentService* consent = engine.optionalService<AiDataConsentService>()) {
        services.hasConsent = [consent] { return consent->hasConsent(); };
        services.askConsent = [chat, consent] { return askConsentOver(chat, consent); };
    }
    if (AiService* ai = engine.optionalService<AiService>()) {
        // The chat can hold these callbacks longer than the service lives, so each one checks the
        // QPointer and falls back to a neutral result: no reply, no error, or the "standard" tier.
        const QPointer<AiService> service(ai);
        // A coroutine lambda's captures live in the lambda object, not in the coroutine's frame.
        // `service` is used only up to the first suspension; code added after the co_await should
        // not rely on it.
        services.chatRag =
            [service](QString message, QList<CardText> cards, QString tier,
                      ChatRagOptions options) -> QCoro::Task<std::optional<QString>> {
            if (!service)
                co_return std::nullopt;
            co_return co_await service->chatRag(std::move(message), std::move(cards),
                                                std::move(tier), std::move(options));
        };
        services.lastError = [service]() -> std::optional<QString> {
            return service ? service->lastError() : std::nullopt;
        };
        services.getTier = [service]() -> QCoro::Task<QString> {
            if (!service)
                co_return QStringLiteral("standard");
            co_return co_await service->getTier();
        };
        // This lambda is no coroutine itself: it hands copies of both pointers to a function whose
        // parameters are kept in its own frame, so they stay valid while the dialogs are open.
        services.pickAttachment = [chat, service] { return pickChatAttachment(chat, service); };
        services.applyQuality = [service](AiQuality quality) -> QCoro::Task<QString> {
            if (!service)
                co_return QStringLiteral("standard");
            co_return co_await service->applyAiQuality(quality);
        };
    }
    return services;
}

// Turns the request's "scope" text, such as "deck:" plus an id, into a scope. Sets and folders are
// looked up by id through callbacks, while the open note and mind map are taken as the editors
// report them at this moment.
ChatScope requestedScope(EngineContext& engine, const ScreenRequest& request)
{
    FlashRepository* repository = &engine.service<FlashRepository>();
    const AgentEditorContext& editors = engine.service<AgentEditorContext>();
    ChatScopeSources sources;
    sources.ownSet = [repository](const QString& id) { return repository->getSetById(id); };
    sources.folder = [repository](const QString& id) { return repository->getFolderById(id); };
    sources.openNote = editors.openNote();
    sources.openMindmap = editors.openMindmap();
    return chatScopeFromArgument(request.text(QStringLiteral("scope")), sources);
}

void openAssistant(WindowTree& window, PageStack& navigator, const ScreenRequest& request)
{
    EngineContext& engine = window.engine();
    QWidget* anchor = assistantAnchor(navigator);
    // A query takes precedence: a request that carries both a query and a scope never opens the
    // chat, and its scope is not read.
    if (request.has(QStringLiteral("query"))) {
        AgentQueryServices services;
        services.runAgent = agentRunner(window);
        if (AiService* ai = engine.optionalService<AiService>()) {
            const QPointer<AiService> service(ai);
            services.getTier = [service]() -> QCoro::Task<QString> {
                if (!service)
                    co_return QStringLiteral("standard");
                co_return co_await service->getTier();
            };
        }
        PaletteContextService* palette = &engine.service<PaletteContextService>();
        // The title is read when the question asks for it, which is after the tier has been
        // fetched, not at this point.
        services.contextName = [palette] { return palette->title(); };
        detach(runAgentQuery(anchor, std::move(services), request.text(QStringLiteral("query"))),
               QStringLiteral("palette question"));
        return;
    }
    const ChatScope scope = requestedScope(engine, request);
    // The order matters: the slot is created empty, handed to the callbacks, and filled with the
    // sheet at the end. A callback that needs the widget and runs before that finds null and gives
    // up.
    auto chat = std::make_shared<QPointer<QWidget>>();
    auto* model = new ChatSheetModel(engine.service<ChatMemory>(), scope,
                                     deriveScopes(scope, engine.service<FlashRepository>()),
                                     chatServicesOf(window, chat));
    *chat = showMirelChat(anchor, model);
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    registry.addOpener(QString::fromLatin1(screens::kAssistant), openAssistant);
}

} // namespace tavora::assistant
