/*
 * Connects the study screens to the shell: registerFeature ties screen names to functions that
 * make a page or open one, and adds the palette commands that lead there. The page makers read a
 * set id from the request and return a widget, even when the set is unknown. The openers look at
 * the set or its due cards first and may open nothing. Solo sessions from either route are put
 * together in makeSession. Callbacks that may run after a window or page stack has gone hold it
 * through a QPointer and check it.
 */
#include "learn_feature.h"

#include <QPointer>

#include "due_card_page.h"
#include "due_summary.h"
#include "due_summary_dialog.h"
#include "learn_screens.h"
#include "learning_experience_page.h"
#include "session_page.h"
#include "solo_test_page.h"
#include "src/app.h"
#include "src/core/clock.h"
#include "src/core/engine_context.h"
#include "src/features/cards/attachment_viewer.h"
#include "src/features/cards/cards_feature.h"
#include "src/features/cards/cards_screens.h"
#include "src/features/typing/typing_observer.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/review_events.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/services/mirel_audio_service.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/command_environment.h"
#include "src/shell/feature_registry.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"

namespace tavora::learn {

namespace {

// The composer's attachment viewer, so studied cards show stored and downloaded media.
AttachmentViewMaker attachmentViews(EngineContext& engine)
{
    // The media source is looked up once and kept in the function, so each viewer made through it
    // shares that value.
    return [media = cards::cardMedia(engine)](const QList<CardAttachment>& attachments,
                                              AttachmentSide side, bool dark, bool heading,
                                              QWidget* parent) -> QWidget* {
        // Null means this side of the card has no attachments to show, so a caller must check the
        // result before using it.
        if (cards::AttachmentViewer::filtered(attachments, side).isEmpty())
            return nullptr;
        return new cards::AttachmentViewer(attachments, side, dark, heading, media, parent);
    };
}

// Gives pages a way to open the card composer without knowing the window. The window is held
// weakly, so a call after it has closed, or when it has no app, does nothing.
std::function<void(const QString&, const QString&)> composerOpener(WindowTree& window)
{
    const QPointer<WindowTree> tree(&window);
    return [tree](const QString& setId, const QString& cardId) {
        if (tree && tree->app())
            tree->app()->openScreen(
                cards::cardComposerRequest(setId, {{QStringLiteral("cardId"), cardId}}));
    };
}

// Gathers what a solo session needs from the engine and the window; the options decide which cards
// it runs over. The page is returned without a parent, so the caller has to hand it on:
// makeSessionPage returns it to the shell, openDueSummary pushes it on the stack.
SoloSessionPage* makeSession(WindowTree& window, SoloSessionPage::Options options)
{
    EngineContext& engine = window.engine();
    SoloSessionPage::Services services{
        {engine.service<FlashRepository>(), engine.service<ReviewEvents>(),
         engine.service<AiService>(), window.homeState().look(), engine.clock(),
         composerOpener(window), attachmentViews(engine), l10n(&window)}};
    // Audio and typing are asked for as optional services, unlike the repository, review events
    // and AI service above.
    services.audio = engine.optionalService<MirelAudioService>();
    services.typing = engine.optionalService<typing::TypingObserver>();
    services.tempDir = engine.paths().temp;
    return new SoloSessionPage(std::move(services), std::move(options));
}

// A session over all cards of the set, due or not; openDueSummary is the route that narrows them
// to the due ones.
QWidget* makeSessionPage(WindowTree& window, const ScreenRequest& request)
{
    const QString setId = request.text(QStringLiteral("setId"));
    SoloSessionPage::Options options;
    options.setId = setId;
    // For an unknown id the page is still made, with the id but with no cards and no name.
    if (const auto set = window.engine().service<FlashRepository>().getAnySetById(setId)) {
        options.cards = set->cards;
        options.setName = set->name;
    }
    // An argument left out of the request reads as false, so a plain request gives an unreversed,
    // light session.
    options.reversed = request.args.value(QStringLiteral("reversed")).toBool();
    options.dark = request.args.value(QStringLiteral("dark")).toBool();
    options.onClose = request.onBack;
    return makeSession(window, std::move(options));
}

// Makes the page where a learning mode is chosen. It is handed the set's cards, name and colour,
// and opens further screens through the `open` function below.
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
    // A missing or unknown mode key falls back to solo. openStartTest passes "test" here.
    options.initialMode =
        learningModeFromKey(request.text(QStringLiteral("mode"))).value_or(LearningMode::solo);
    options.dark = request.args.value(QStringLiteral("dark")).toBool();
    options.onBack = request.onBack;
    options.texts = l10n(&window);
    const QPointer<WindowTree> tree(&window);
    // Goes through the app by screen name and holds the window weakly, so once the window is gone
    // a request from the page is dropped.
    auto open = [tree](const QString& screen, const QString& title, QVariantMap args) {
        if (tree && tree->app())
            tree->app()->openScreen(screenRequest(screen, title, std::move(args)));
    };
    return new LearningExperiencePage(window.homeState().look(), std::move(open),
                                      std::move(options));
}

// The test gets the cards alone, without the set's id or name; an unknown set leaves it with an
// empty list.
QWidget* makeTestPage(WindowTree& window, const ScreenRequest& request)
{
    EngineContext& engine = window.engine();
    SoloTestPage::Options options;
    if (const auto set =
            engine.service<FlashRepository>().getAnySetById(request.text(QStringLiteral("setId"))))
        options.cards = set->cards;
    options.onClose = request.onBack;
    options.attachmentViews = attachmentViews(engine);
    options.texts = l10n(&window);
    return new SoloTestPage(window.homeState().look(), engine.clock(), std::move(options));
}

// The due-card page over the set's cards due today; its result is stored when it comes back.
void openStudyDueCards(WindowTree& window, PageStack& navigator, const ScreenRequest& request)
{
    EngineContext& engine = window.engine();
    FlashRepository& repository = engine.service<FlashRepository>();
    const QString setId = request.text(QStringLiteral("setId"));
    // A set shared with the user is studied too; the repository keeps no results for it.
    const auto set = repository.getAnySetById(setId);
    // An unknown set opens nothing and shows no message, unlike a set with nothing due.
    if (!set)
        return;
    // The choice is made by DueSession, as for the counts on DueSummaryPage, and not by the
    // DueSummary cut-off that openDueSummary works with.
    const QList<FlashCard> due = DueSession::dueCards(*set, engine.clock().now().date());
    if (due.isEmpty()) {
        // Without a snack bar host around the stack the message is skipped, and still no page
        // opens.
        if (auto* host = SnackBarHost::of(&navigator))
            host->showMessage(QStringLiteral("No cards due today — check back tomorrow!"));
        return;
    }
    const QPointer<PageStack> nav(&navigator);
    DueCardPage::Options options;
    options.setId = setId;
    options.cards = due;
    // Stores before it pops, and stores even if the stack has gone, so the result does not depend
    // on the navigation. The id is copied because the request is only borrowed for this call. The
    // repository is held by reference and must outlive the page.
    options.onClose = [nav, &repository, setId](SpacedLearningResult result) {
        DueCardPage::storeResult(repository, setId, result);
        if (nav)
            nav->pop();
    };
    navigator.push(new DueCardPage(DueCardPage::Services{repository, engine.service<ReviewEvents>(),
                                                         engine.service<AiService>(),
                                                         window.homeState().look(), engine.clock(),
                                                         composerOpener(window),
                                                         attachmentViews(engine), l10n(&window)},
                                   std::move(options)));
}

// The learning space in test mode, light, for an own set with cards; nothing otherwise.
void openStartTest(WindowTree& window, PageStack& navigator, const ScreenRequest& request)
{
    const QString setId = request.text(QStringLiteral("setId"));
    // getSetById, where the page makers use getAnySetById: a set shared with the user does not get
    // past this lookup.
    const auto set = window.engine().service<FlashRepository>().getSetById(setId);
    if (!set || set->cards.isEmpty())
        return;
    // Opens the learning space by its registered name rather than making the page here, so the
    // request ends up in makeLearningSpace, which reads these three arguments.
    window.features().open(window, navigator,
                           screenRequest(QString::fromLatin1(kLearningModesScreen),
                                         QStringLiteral("Learning space"),
                                         {{QStringLiteral("setId"), setId},
                                          {QStringLiteral("mode"), QStringLiteral("test")},
                                          {QStringLiteral("dark"), false}}));
}

// The cards due by tomorrow per set; a row starts a session over that set's due cards.
void openDueSummary(WindowTree& window, PageStack& navigator, const ScreenRequest&)
{
    EngineContext& engine = window.engine();
    FlashRepository& repository = engine.service<FlashRepository>();
    // The summary is a snapshot: the dialog's rows and counts stay as they are while it is open,
    // even if the repository changes.
    const DueSummary summary = DueSummary::build(repository.sets(), engine.clock().now().date());
    auto* dialog = new DueSummaryDialog(&navigator, summary);
    const QPointer<PageStack> nav(&navigator);
    const QPointer<WindowTree> tree(&window);
    // Copied because `summary` ends with this function while the dialog lives on. The session then
    // uses the same limit as the rows: a dialog opened on 1 May keeps 3 May 00:00 even if a row is
    // chosen after midnight.
    const Timestamp cutOff = summary.cutOff;
    // With the navigator as context object the connection goes away together with the page stack.
    QObject::connect(dialog, &ModalOverlay::finished, &navigator,
                     [nav, tree, &repository, cutOff](const QVariant& result) {
                         const QString setId = result.toString();
                         // "Close" ends with an invalid QVariant, which reads as an empty id and
                         // starts nothing. A chosen set is looked up again, so the session gets
                         // its cards as they are now, and a set removed in the meantime is passed
                         // over.
                         const auto set = setId.isEmpty() ? nullptr : repository.getSetById(setId);
                         if (!nav || !tree || !set)
                             return;
                         SoloSessionPage::Options options;
                         options.setId = set->id;
                         options.setName = set->name;
                         // Filtered afresh from the current cards, so the session can differ from
                         // the count in the row if the set changed while the dialog was open.
                         options.cards = DueSummary::dueCards(*set, cutOff);
                         options.onClose = [nav] {
                             if (nav)
                                 nav->pop();
                         };
                         nav->push(makeSession(*tree, std::move(options)));
                     });
    // Opened only after `finished` is connected, so no result can be missed.
    dialog->open();
}

// Starting a study mode on one of the sets, and what is due.
QList<PaletteCommand> learnPaletteCommands(const CommandEnvironment& env)
{
    // Makes, for one screen, the function that turns a set id into a request to open it. The title
    // is copied, but of `screen` only the pointer is kept, so it must be a constant that lasts as
    // long as the commands.
    const auto study = [](const char* screen, const QString& title) {
        return [screen, title](const QString& setId) { return studyRequest(screen, title, setId); };
    };
    // The first three commands are parents with one entry for each set, such as "Test: " for
    // starting a test, and each entry opens its screen with that set's id. The last is a leaf that
    // opens the due summary directly, as it covers all sets at once.
    return {
        palette::placed(
            palette::parent(
                QStringLiteral("Start spaced repetition"), QStringLiteral("repeat"),
                palette::words(
                    {"start", "spaced", "repetition", "sr", "srs", "review", "study", "due"}),
                palette::perItem(env, palette::setsOf(env), QStringLiteral("Spaced repetition: "),
                                 QStringLiteral("repeat"),
                                 palette::words({"start", "sr", "spaced", "repetition", "review"}),
                                 study(kStudyDueCardsScreen, QStringLiteral("Spaced repetition")))),
            palette::kStudy),
        palette::placed(
            palette::parent(QStringLiteral("Start test"), QStringLiteral("quiz"),
                            palette::words({"start", "test", "exam", "quiz"}),
                            palette::perItem(env, palette::setsOf(env), QStringLiteral("Test: "),
                                             QStringLiteral("quiz"),
                                             palette::words({"start", "test", "exam", "quiz"}),
                                             study(kStartTestScreen, QStringLiteral("Test")))),
            palette::kStudy + 10),
        palette::placed(
            palette::parent(
                QStringLiteral("Start multiplayer"), QStringLiteral("groups"),
                palette::words(
                    {"start", "multiplayer", "mp", "game", "host", "play", "together", "versus"}),
                palette::perItem(
                    env, palette::setsOf(env), QStringLiteral("Multiplayer: "),
                    QStringLiteral("groups"),
                    palette::words({"start", "multiplayer", "mp", "game", "host"}),
                    study(kMultiplayerLobbyScreen, QStringLiteral("Multiplayer lobby")))),
            palette::kStudy + 20),
        palette::placed(
            palette::leaf(
                QStringLiteral("What's due to study"), QStringLiteral("event_available"),
                palette::words({"due", "today", "tomorrow", "learn", "study", "review", "srs"}),
                palette::opens(env, dueSummaryRequest())),
            palette::kPages),
    };
}

} // namespace

// Pages and openers differ in who shows the result: a page function returns a widget for the shell
// to place, while an opener is given the page stack and decides for itself whether to push a page,
// show a dialog or do nothing.
void registerFeature(FeatureRegistry& registry)
{
    registry.addPage(QString::fromLatin1(kSpacedRepetitionScreen), makeSessionPage);
    registry.addOpener(QString::fromLatin1(kStudyDueCardsScreen), openStudyDueCards);
    registry.addOpener(QString::fromLatin1(kStartTestScreen), openStartTest);
    registry.addOpener(QString::fromLatin1(kDueSummaryScreen), openDueSummary);
    // openStartTest opens this screen by name, so "Start test" depends on this entry as well as on
    // its own.
    registry.addPage(QString::fromLatin1(kLearningModesScreen), makeLearningSpace);
    registry.addPage(QString::fromLatin1(kTestScreen), makeTestPage);
    registry.addCommands(learnPaletteCommands);
}

} // namespace tavora::learn
