#include "src/features/learn/learn_feature.h"

#include <QPointer>

#include "src/app.h"
#include "src/core/clock.h"
#include "src/core/engine_context.h"
#include "src/features/cards/attachment_viewer.h"
#include "src/features/cards/cards_feature.h"
#include "src/features/learn/due_card_page.h"
#include "src/features/learn/due_summary_page.h"
#include "src/features/learn/learning_experience_page.h"
#include "src/features/learn/session_page.h"
#include "src/features/learn/solo_test_page.h"
#include "src/features/typing/typing_observer.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/review_events.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/services/mirel_audio_service.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/feature_registry.h"

namespace tavora::learn {

namespace {

// The composer's attachment viewer, so studied cards show stored and downloaded media.
AttachmentViewMaker attachmentViews(EngineContext& engine)
{
    return [media = cards::cardMedia(engine)](const QList<CardAttachment>& attachments,
                                              AttachmentSide side, bool dark, bool heading,
                                              QWidget* parent) -> QWidget* {
        if (cards::AttachmentViewer::filtered(attachments, side).isEmpty())
            return nullptr;
        return new cards::AttachmentViewer(attachments, side, dark, heading, media, parent);
    };
}

std::function<void(const QString&, const QString&)> composerOpener(WindowTree& window)
{
    const QPointer<WindowTree> tree(&window);
    return [tree](const QString& setId, const QString& cardId) {
        if (tree && tree->app())
            tree->app()->openScreen(screenRequest(
                QString::fromLatin1(screens::kCardComposer), QStringLiteral("Card composer"),
                {{QStringLiteral("setId"), setId}, {QStringLiteral("cardId"), cardId}}));
    };
}

QWidget* makeSessionPage(WindowTree& window, const ScreenRequest& request)
{
    EngineContext& engine = window.engine();
    FlashRepository& repository = engine.service<FlashRepository>();
    const QString setId = request.text(QStringLiteral("setId"));
    const auto set = repository.getAnySetById(setId);
    SoloSessionPage::Options options;
    options.setId = setId;
    if (set) {
        options.cards = set->cards;
        options.setName = set->name;
    }
    options.reversed = request.args.value(QStringLiteral("reversed")).toBool();
    options.dark = request.args.value(QStringLiteral("dark")).toBool();
    options.onClose = request.onBack;
    SoloSessionPage::Services services{
        {repository, engine.service<ReviewEvents>(), engine.service<AiService>(),
         window.homeState(), engine.clock(), composerOpener(window), attachmentViews(engine)}};
    services.audio = engine.optionalService<MirelAudioService>();
    services.typing = engine.optionalService<typing::TypingObserver>();
    services.tempDir = engine.paths().temp;
    return new SoloSessionPage(std::move(services), std::move(options));
}

QWidget* makeLearningSpace(WindowTree& window, const ScreenRequest& request)
{
    EngineContext& engine = window.engine();
    const QString setId = request.text(QStringLiteral("setId"));
    LearningExperiencePage::Options options;
    options.setId = setId;
    if (const auto set = engine.service<FlashRepository>().getAnySetById(setId)) {
        options.setName = set->name;
        options.setColour = QColor::fromRgba(set->color);
        options.cards = set->cards;
    }
    options.initialMode =
        learningModeFromKey(request.text(QStringLiteral("mode"))).value_or(LearningMode::solo);
    options.dark = request.args.value(QStringLiteral("dark")).toBool();
    options.today = engine.clock().now().date();
    options.onBack = request.onBack;
    const QPointer<WindowTree> tree(&window);
    auto open = [tree](const QString& screen, const QString& title, QVariantMap args) {
        if (tree && tree->app())
            tree->app()->openScreen(screenRequest(screen, title, std::move(args)));
    };
    return new LearningExperiencePage(window.homeState(), std::move(open), std::move(options));
}

QWidget* makeTestPage(WindowTree& window, const ScreenRequest& request)
{
    EngineContext& engine = window.engine();
    SoloTestPage::Options options;
    if (const auto set =
            engine.service<FlashRepository>().getAnySetById(request.text(QStringLiteral("setId"))))
        options.cards = set->cards;
    options.onClose = request.onBack;
    options.attachmentViews = attachmentViews(engine);
    return new SoloTestPage(window.homeState(), engine.clock(), std::move(options));
}

void openDuePage(WindowTree& window, PageStack& navigator, const QString& setId)
{
    EngineContext& engine = window.engine();
    FlashRepository& repository = engine.service<FlashRepository>();
    // A set shared with the user is studied too; the repository keeps no results for it.
    const auto set = repository.getAnySetById(setId);
    const QList<FlashCard> due =
        set ? DueSession::dueCards(*set, engine.clock().now().date()) : QList<FlashCard>{};
    if (due.isEmpty()) {
        if (auto* host = SnackBarHost::of(&navigator))
            host->showMessage(QStringLiteral("No cards due today — check back tomorrow!"));
        return;
    }
    const QPointer<PageStack> nav(&navigator);
    DueCardPage::Options options;
    options.setId = setId;
    options.cards = due;
    options.onClose = [nav, &repository, setId](SpacedLearningResult result) {
        DueCardPage::storeResult(repository, setId, result);
        if (nav)
            nav->pop();
    };
    navigator.push(new DueCardPage(
        DueCardPage::Services{repository, engine.service<ReviewEvents>(),
                              engine.service<AiService>(), window.homeState(), engine.clock(),
                              composerOpener(window), attachmentViews(engine)},
        std::move(options)));
}

void openDueSummary(WindowTree& window, PageStack& navigator, const ScreenRequest& request)
{
    const QString setId = request.text(QStringLiteral("setId"));
    if (!setId.isEmpty()) {
        openDuePage(window, navigator, setId);
        return;
    }
    const QPointer<PageStack> nav(&navigator);
    const QPointer<WindowTree> tree(&window);
    DueSummaryPage::Actions actions;
    actions.studyDue = [nav, tree](const QString& id) {
        if (nav && tree)
            openDuePage(*tree, *nav, id);
    };
    actions.startSession = [tree](const QString& id) {
        if (tree && tree->app())
            tree->app()->openScreen(screenRequest(QString::fromLatin1(screens::kSpacedRepetition),
                                                  QStringLiteral("Spaced repetition"),
                                                  {{QStringLiteral("setId"), id}}));
    };
    actions.back = [nav] {
        if (nav)
            nav->pop();
    };
    EngineContext& engine = window.engine();
    navigator.push(new DueSummaryPage(engine.service<FlashRepository>(),
                                      engine.clock().now().date(), QString(), std::move(actions)));
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    registry.addPage(QString::fromLatin1(screens::kSpacedRepetition), makeSessionPage);
    registry.addOpener(QString::fromLatin1(screens::kDueSummary), openDueSummary);
    registry.addPage(QString::fromLatin1(screens::kLearningModes), makeLearningSpace);
    registry.addPage(QString::fromLatin1(screens::kTest), makeTestPage);
}

} // namespace tavora::learn
