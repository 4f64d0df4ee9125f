/*
 * Opens the quick capture sheet as a screen of the shell and announces a saved card in a snack
 * bar. Registration adds one opener and two search entries that lead to it with different
 * quickNote values. The opener turns the request into sheet options and starts a detached
 * coroutine, which keeps the inbox service alive while the sheet is shown and waits for its card.
 */
#include "capture_feature.h"

#include <QPointer>

#include "capture_sheet.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/multi_view_app.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/feature_registry.h"

namespace tavora::import {

namespace {

// The anchor is a QPointer because the page stack can go away while the sheet is open. The engine
// is a plain reference whose services the inbox uses, so it has to outlive the coroutine.
QCoro::Task<> runCapture(QPointer<QWidget> anchor, EngineContext& engine,
                         CaptureSheet::Options options)
{
    // One inbox per capture: it holds nothing between captures.
    auto inbox = std::make_shared<CaptureInboxService>(engine.service<FlashRepository>(),
                                                       engine.service<AiService>(),
                                                       engine.preferences(), engine.clock());
    auto showing = showCaptureSheet(anchor, *inbox, std::move(options));
    const auto card = co_await std::move(showing);
    // Without a card there is nothing to announce, and without an anchor there is no widget to
    // find a snack bar host from.
    if (!card || !anchor)
        co_return;
    if (SnackBarHost* snacks = SnackBarHost::of(anchor))
        snacks->showMessage({.text = CaptureSheet::savedMessage(*card),
                             .duration = std::chrono::milliseconds(3000)});
}

} // namespace

void registerCaptureScreen(FeatureRegistry& registry)
{
    registry.addOpener(QString::fromLatin1(screens::kCapture),
                       [](WindowTree& window, PageStack& navigator, const ScreenRequest& request) {
                           // A request without quickNote reads as false and opens as vocabulary.
                           CaptureSheet::Options options{
                               .front = request.text(QStringLiteral("text")),
                               .type = request.args.value(QStringLiteral("quickNote")).toBool()
                                           ? CaptureSourceType::quickNote
                                           : CaptureSourceType::vocabulary};
                           detach(runCapture(&navigator, window.engine(), std::move(options)),
                                  QStringLiteral("quick capture"));
                       });
    registry.addSearchableScreen(
        {QStringLiteral("Quick Capture"),
         QStringLiteral("flash_on"),
         {QStringLiteral("capture"), QStringLiteral("vocabulary"), QStringLiteral("word")},
         screenRequest(QString::fromLatin1(screens::kCapture), QStringLiteral("Quick Capture"),
                       {{QStringLiteral("quickNote"), false}})});
    registry.addSearchableScreen(
        {QStringLiteral("Quick Note"),
         QStringLiteral("note_add"),
         {QStringLiteral("capture"), QStringLiteral("note")},
         screenRequest(QString::fromLatin1(screens::kCapture), QStringLiteral("Quick Note"),
                       {{QStringLiteral("quickNote"), true}})});
}

} // namespace tavora::import
