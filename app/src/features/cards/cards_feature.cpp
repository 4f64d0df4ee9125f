/*
 * Plugs card making into the app: registerFeature makes sure that an image loader is available,
 * then registers the composer page and its palette command. A palette pick turns a set id into a
 * screen request; makeComposer reads such a request, looks up the set and opens the composer with
 * services from the engine. cardMedia supplies the media part and asks the engine for the
 * ImageLoader, so registration has to come first.
 */
#include "cards_feature.h"

#include "anki_package_reader.h"
#include "card_composer_page.h"
#include "cards_screens.h"
#include "image_loader.h"
#include "media_source.h"
#include "speech_engine.h"
#include "src/core/engine_context.h"
#include "src/multi_view_app.h"
#include "src/shared/data/attachments/attachment_uploader_io.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/services/ai_service.h"
#include "src/shell/command_environment.h"
#include "src/shell/feature_registry.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"

namespace tavora::cards {

CardMedia cardMedia(EngineContext& engine)
{
    CardMedia media;
    BackendClient* client = engine.findService<BackendClient>();
    std::optional<BackendSettings> settings;
    // The settings are read once, here, and captured by value below, so later changes do not reach
    // this resolver. Without a client the callback returns an empty URL.
    if (client)
        settings = client->settings();
    media.resolver = std::make_shared<MediaResolver>(
        engine.paths().appSupport + QStringLiteral("/attachments"),
        [settings](const QString& bucket, const QString& key) {
            return settings ? attachmentPublicUrl(*settings, bucket, key) : QUrl();
        });
    // A borrowed pointer: the loader stays with the engine, so the media must not outlive it.
    media.images = &engine.service<ImageLoader>();
    media.speech = [] { return createSpeechEngine(); };
    return media;
}

namespace {

QWidget* makeComposer(WindowTree& window, const ScreenRequest& request)
{
    EngineContext& engine = window.engine();
    FlashRepository& repository = engine.service<FlashRepository>();
    const QString setId = request.text(QStringLiteral("setId"));
    const QString cardId = request.text(QStringLiteral("cardId"));
    const auto set = repository.getSetById(setId);
    // Stays empty for an unknown set or card and for a request without a card id; the composer
    // then opens without a card.
    QList<FlashCard> initial;
    if (set && !cardId.isEmpty())
        for (const FlashCard& card : set->cards)
            if (card.id == cardId)
                initial.append(card);
    Clock& clock = engine.clock();
    CardComposerPage::Services services{
        .repository = repository,
        .ai = engine.findService<AiService>(),
        .media = cardMedia(engine),
        .microsNow = [&clock] { return clock.nowUtc().microsecondsSinceEpoch(); },
        .texts = l10n(&window)};
    // Imports replace every draft, so a page editing one card offers none.
    if (initial.isEmpty())
        services.anki = engine.optionalService<AnkiPackageReader>();
    // A card asked for by id that is gone is not recreated as a new one.
    const QString editedId = initial.isEmpty() ? QString() : cardId;
    auto* page =
        new CardComposerPage(set ? set->name : QString(), initial, std::move(services), {});
    // The saver takes the page itself, so it can be made and attached only once the page exists.
    auto close = composerSaver(repository, setId, editedId, request.onBack, page);
    page->setOnClose(std::move(close));
    return page;
}

// Adding cards to one of the sets, in the Create group.
QList<PaletteCommand> cardPaletteCommands(const CommandEnvironment& env)
{
    // The request of a child carries a set id and no cardId, so makeComposer finds no card to edit
    // and asks for the Anki reader.
    return {palette::placed(
        palette::parent(
            QStringLiteral("Add cards to set"), QStringLiteral("add_card"),
            palette::words({"new", "card", "cards", "flashcard", "add", "write"}),
            palette::perItem(env, palette::setsOf(env), QStringLiteral("Add cards to: "),
                             QStringLiteral("add_card"),
                             palette::words({"add", "cards", "set", "deck"}),
                             [](const QString& setId) { return cardComposerRequest(setId); })),
        palette::kCreateSets + 10, QString::fromLatin1(palette::kCreateGroup))};
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    // A loader that is already defined or provided wins over this default.
    if (!engine.isDefined<ImageLoader>() && !engine.findService<ImageLoader>())
        engine.define<ImageLoader>([](EngineContext& e) {
            return std::make_unique<ImageLoader>(e.paths().temp + QStringLiteral("/card_images"));
        });
    registry.addPage(QString::fromLatin1(kCardComposerScreen), makeComposer);
    registry.addCommands(cardPaletteCommands);
}

} // namespace tavora::cards
