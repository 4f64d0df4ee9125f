#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "agent_types.h"
#include "src/shared/services/agent_response.h"
#include "src/shared/services/ai_service.h"
#include "src/shell/nav_commands.h"
#include "src/shell/screen_request.h"

namespace tavora {
class AgentEditorContext;
class FlashRepository;
class HomeState;
class Preferences;
} // namespace tavora

namespace tavora::assistant {

class AgentContentOps;

// What the agent's actions act through in one window. Everything is injected so that the
// resolution and the actions run without a window in tests. The services must outlive every
// Resolved made over the host.
struct AgentHost {
    HomeState* home = nullptr;
    FlashRepository* repository = nullptr;
    AgentContentOps* content = nullptr;
    AgentEditorContext* editor = nullptr;
    Preferences* preferences = nullptr;
    // The folder the conversation is about: a set it makes goes there. None: the top level.
    std::optional<QString> folderId;

    // The palette's "Open …" commands, read afresh for each "open_item".
    std::function<QList<AppNavCommand>()> navCommands;
    // Opens a screen (pages, study launches, editors) on the window's navigator.
    std::function<void(ScreenRequest)> openScreen;
    std::function<void(QString text, std::chrono::milliseconds duration)> showSnack;
    std::function<void()> hideSnack;
    // False once the widget the conversation shows over is gone: pages and snack bars are
    // skipped then, the changes themselves are still made.
    std::function<bool()> isMounted;

    // "generate_cards_for_set" (AiService::getTier and AiService::generateCards).
    std::function<QCoro::Task<QString>()> currentTier;
    std::function<QCoro::Task<std::optional<GenerateCardsResult>>(int quantity, QString text,
                                                                  GenerateCardsOptions options)>
        generateCards;

    // Fills currentTier and generateCards from the window's AI client.
    void useAiService(AiService& ai);

    bool mounted() const { return !isMounted || isMounted(); }
    // Shown only while mounted.
    void snack(const QString& text,
               std::chrono::milliseconds duration = std::chrono::seconds(4)) const;
    void open(ScreenRequest request) const;
};

inline constexpr int kAgentDefaultCardCount = 5;
inline constexpr int kAgentMaxCardCount = 50;
inline constexpr qsizetype kAgentMaxTextArg = 500'000;

// One tool call of the model made concrete for the confirmation, or none when it names
// nothing usable (or is not an action tool). Nothing runs before the returned run is awaited.
QCoro::Task<std::optional<Resolved>> resolveAgentToolCall(AgentHost& host, AgentToolCall call);

// ---- The resolution's building blocks, shared with its tests

// The text under `key`, trimmed; absent, null, any other JSON type and a text longer than
// kAgentMaxTextArg read as "".
QString agentTextArg(const Json& input, const char* key);
// "count": a number, or text that reads as one, cut to an integer and kept in 1..50; 5 when
// absent or of another type.
int agentCountArg(const Json& input, const char* key);
// The first max - 1 characters and "…" when the text is longer than max.
QString agentEllipsize(const QString& text, int max);
// The commands whose title (after its first ": ") the query names best; a later command with
// the same title replaces an earlier one in the earlier's place.
QList<AppNavCommand> bestByLabelAll(const QList<AppNavCommand>& commands, const QString& query);

} // namespace tavora::assistant
