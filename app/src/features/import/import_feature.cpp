/*
 * Gives the registry the import screens, file importers and palette commands of this feature.
 * registerFeature first makes sure the engine has a file chooser and a package reader, then ties
 * each screen name to a factory or opener that runs when the screen is asked for. The importers
 * carry requests with those same screen names, so the names must agree on both sides. The palette
 * commands are built later from the importers found in the command environment, and a chosen set
 * travels from there to the screen as the request's "setId" argument.
 */
#include "import_feature.h"

#include <QPointer>

#include "anki_draft_reader.h"
#include "anki_import_command.h"
#include "backend_lecture_uploader.h"
#include "capture_feature.h"
#include "document_import_page.h"
#include "import_screens.h"
#include "src/app.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/features/cards/image_loader.h"
#include "src/multi_view_app.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/command_environment.h"
#include "src/shell/feature_registry.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"
#include "unit_csv_import_page.h"

namespace tavora::import {

namespace {

// An empty value counts as not given, so the screens tell "no argument" from a real one by the
// optional alone and need no check for empty text.
std::optional<QString> optionalArg(const ScreenRequest& request, const QString& key)
{
    const QString value = request.text(key);
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

// Serves both AI import screens: they share the services and arguments and differ only in `mode`.
// The screen name becomes a QString at once and `mode` is captured by value, so the stored factory
// holds no reference to this call's arguments.
void addDocumentImportPage(FeatureRegistry& registry, const char* screen, ImportMode mode)
{
    registry.addPage(
        QString::fromLatin1(screen),
        [mode](WindowTree& window, const ScreenRequest& request) -> QWidget* {
            EngineContext& e = window.engine();
            FlashRepository& repository = e.service<FlashRepository>();
            const QString setId = request.text(QStringLiteral("setId"));
            // The set may be null, for instance for an id the repository doesn't know. The page
            // then gets an empty name but still the id as requested.
            const std::shared_ptr<FlashSet> set = repository.getSetById(setId);
            // Built anew for each page, because the uploader is owned through a unique_ptr and
            // moves into the page with the struct. The image loader is looked up with findService,
            // so this lookup doesn't demand that one exists, unlike the services fetched by
            // reference.
            DocumentImportServices services{
                .ai = e.service<AiService>(),
                .repository = repository,
                .chooser = e.service<FileChooser>(),
                .uploader =
                    std::make_unique<BackendLectureUploader>(e.service<BackendClient>(), e.clock()),
                .images = e.findService<cards::ImageLoader>(),
                .texts = l10n(&window),
            };
            // Copied out of the request, since the page's callback outlives this call and the
            // request is only a reference.
            const std::function<void()> back = request.onBack;
            return new DocumentImportPage(std::move(services), setId, set ? set->name : QString(),
                                          optionalArg(request, QStringLiteral("initialText")), mode,
                                          [back](bool) {
                                              // A request may come without a way back, and calling
                                              // an empty std::function throws. The page's bool
                                              // result isn't needed here and is dropped.
                                              if (back)
                                                  back();
                                          });
        });
}

QStringList importWords(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* word : list)
        out << QString::fromUtf8(word);
    return out;
}

// The file types this feature brings in; the palette offers the first two.
void addImporters(FeatureRegistry& registry)
{
    registry.addImporter(FileConverter{
        .id = QStringLiteral("ankiPackage"),
        .title = QStringLiteral("Import Anki deck (new set)"),
        .icon = QStringLiteral("upload_file"),
        .keywords = importWords({"anki", "apkg", "deck", "import", "new"}),
        .suffixes = {QStringLiteral("apkg")},
        .mimeTypes = {},
        .request =
            screenRequest(QString::fromLatin1(kAnkiImportScreen), QStringLiteral("Anki import")),
        .inPalette = true,
        .intoSetTitle = QStringLiteral("Import Anki deck into set"),
        .intoSetPrefix = QStringLiteral("Import Anki deck into: "),
        .intoSetKeywords = importWords({"anki", "apkg", "deck", "import", "existing"}),
        .intoSetItemKeywords = importWords({"anki", "apkg", "deck", "import"}),
    });
    // Without an intoSetTitle this importer gets one palette entry and no list of sets.
    registry.addImporter(FileConverter{
        .id = QStringLiteral("vovavaCsv"),
        .title = QStringLiteral("Import Vovava CSV"),
        .icon = QStringLiteral("table_view"),
        .keywords = importWords({"csv", "zuvire", "vocabulary", "import"}),
        .suffixes = {QStringLiteral("csv")},
        .mimeTypes = {QStringLiteral("text/csv")},
        .request = screenRequest(QString::fromLatin1(kVovavaCsvImportScreen),
                                 QStringLiteral("Import Vovava CSV")),
        .inPalette = true,
    });
    // Both need the set the cards go into ("setId").
    registry.addImporter(FileConverter{
        .id = QStringLiteral("document"),
        .title = QStringLiteral("Generate cards with AI"),
        .icon = QStringLiteral("auto_awesome"),
        .keywords = importWords({"generate", "pdf", "document", "notes", "ai"}),
        .suffixes = importWords({"pdf", "docx", "pptx", "txt", "md", "mp3", "m4a", "wav"}),
        .mimeTypes = importWords({"application/pdf", "text/plain", "text/markdown"}),
        .request = screenRequest(QString::fromLatin1(kDocumentImportScreen),
                                 QStringLiteral("Generate cards with AI")),
    });
    registry.addImporter(FileConverter{
        .id = QStringLiteral("ocrImage"),
        .title = QStringLiteral("OCR image → cards"),
        .icon = QStringLiteral("document_scanner"),
        .keywords = importWords({"ocr", "scan", "image", "photo"}),
        .suffixes = importWords({"jpg", "jpeg", "png", "webp", "heic"}),
        .mimeTypes = importWords({"image/jpeg", "image/png", "image/webp", "image/heic"}),
        .request = screenRequest(QString::fromLatin1(kOcrImportScreen),
                                 QStringLiteral("OCR image → cards")),
    });
}

// Used both to register the group and to place the commands. The two must match for the commands
// to appear under the Import heading.
inline constexpr char kImportGroup[] = "import";

// The Import group: every registered importer that the palette offers, each with its list of
// sets to import into when it has one.
QList<PaletteCommand> importPaletteCommands(const CommandEnvironment& env)
{
    QList<PaletteCommand> out;
    // An environment may come without a source of importers; the group is then simply empty.
    if (!env.importers)
        return out;
    const QString group = QString::fromLatin1(kImportGroup);
    // Numbers go up by 100 per entry, not per importer. With the importers in the order registered
    // here, the package import gets 100, its list of sets 200 and the CSV import 300.
    int priority = 100;
    for (const FileConverter& importer : env.importers()) {
        // Skipped before the number is used, so importers kept out of the palette leave no gap in
        // the order.
        if (!importer.inPalette)
            continue;
        // Copied so that the lambda below can keep its own request; `importer` refers into a list
        // that lives only as long as this loop.
        const ScreenRequest request = importer.request;
        out.append(palette::placed(palette::leaf(importer.title, importer.icon, importer.keywords,
                                                 palette::opens(env, request)),
                                   priority, group));
        priority += 100;
        if (importer.intoSetTitle.isEmpty())
            continue;
        out.append(palette::placed(
            palette::parent(importer.intoSetTitle, importer.icon, importer.intoSetKeywords,
                            palette::perItem(env, palette::setsOf(env), importer.intoSetPrefix,
                                             importer.icon, importer.intoSetItemKeywords,
                                             [request](const QString& setId) {
                                                 // Each set starts from a fresh copy of the plain
                                                 // request. The copy then differs only in "setId",
                                                 // and choosing one set can't leave its id behind for
                                                 // the next.
                                                 ScreenRequest into = request;
                                                 into.args.insert(QStringLiteral("setId"), setId);
                                                 return into;
                                             })),
            priority, group));
        priority += 100;
    }
    return out;
}

} // namespace

// Call it once the engine holds any replacement services, since the defaults below are added only
// where nothing is there yet.
void registerFeature(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    if (!engine.isDefined<FileChooser>() && !engine.findService<FileChooser>())
        engine.define<FileChooser>(
            [](EngineContext&) { return std::make_unique<DialogFileChooser>(); });

    if (!engine.isDefined<cards::AnkiPackageReader>() &&
        !engine.findService<cards::AnkiPackageReader>())
        engine.define<cards::AnkiPackageReader>([](EngineContext& e) {
            return std::make_unique<AnkiDraftReader>(e.service<FlashRepository>(), e.paths().temp);
        });

    // An opener rather than a page: it returns no widget but starts a command, with the navigator
    // as its anchor.
    registry.addOpener(QString::fromLatin1(kAnkiImportScreen),
                       [](WindowTree& window, PageStack& navigator, const ScreenRequest& request) {
                           EngineContext& e = window.engine();
                           // The import can finish after the window has closed. QPointer turns
                           // null when the window is destroyed, so openSet then does nothing
                           // instead of touching a dead object.
                           const QPointer<WindowTree> tree(&window);
                           AnkiImportCommandContext context{
                               .anchor = &navigator,
                               .home = window.homeState(),
                               .repository = e.service<FlashRepository>(),
                               .chooser = e.service<FileChooser>(),
                               .tempRoot = e.paths().temp,
                               .openSet =
                                   [tree](const QString& setId) {
                                       if (tree && tree->app())
                                           tree->app()->openScreen(screens::setRequest(setId));
                                   },
                           };
                           // With "setId" the cards are meant for that set; without it the command
                           // gets nullopt, as from the palette's "new set" entry.
                           detach(importAnkiCommand(std::move(context),
                                                    optionalArg(request, QStringLiteral("setId"))),
                                  QStringLiteral("Anki import"));
                       });
    // "folderId" is optional here, and an absent one reaches the page as nullopt. The page is
    // created without a parent, so whoever called the factory has to take it over.
    registry.addPage(QString::fromLatin1(kVovavaCsvImportScreen),
                     [](WindowTree& window, const ScreenRequest& request) -> QWidget* {
                         EngineContext& e = window.engine();
                         return new UnitCsvImportPage(
                             window.homeState(), e.service<FlashRepository>(),
                             e.service<FileChooser>(),
                             optionalArg(request, QStringLiteral("folderId")), request.onBack);
                     });
    addDocumentImportPage(registry, kDocumentImportScreen, ImportMode::documents);
    addDocumentImportPage(registry, kOcrImportScreen, ImportMode::images);
    registerCaptureScreen(registry);
    addImporters(registry);
    registry.addPaletteGroup({QString::fromLatin1(kImportGroup), QStringLiteral("Import"),
                              QStringLiteral("upload_file"),
                              palette::words({"import", "anki", "apkg", "csv", "upload", "load"}),
                              palette::kImport, std::nullopt});
    // The function itself is registered, not its result, so the importers are read from the
    // environment each time the commands are built.
    registry.addCommands(importPaletteCommands);
}

} // namespace tavora::import
