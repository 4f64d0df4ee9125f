#include "src/features/import/import_feature.h"

#include <QPointer>

#include "src/app.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/features/cards/image_loader.h"
#include "src/features/import/anki_draft_reader.h"
#include "src/features/import/anki_import_command.h"
#include "src/features/import/backend_lecture_uploader.h"
#include "src/features/import/capture_feature.h"
#include "src/features/import/dialog_file_chooser.h"
#include "src/features/import/document_import_page.h"
#include "src/features/import/import_screens.h"
#include "src/features/import/unit_csv_import_page.h"
#include "src/multi_view_app.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/command_environment.h"
#include "src/shell/feature_registry.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"

namespace tavora::import {

namespace {

std::optional<QString> optionalArg(const ScreenRequest& request, const QString& key)
{
    const QString value = request.text(key);
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

void addDocumentImportPage(FeatureRegistry& registry, const char* screen, ImportMode mode)
{
    registry.addPage(
        QString::fromLatin1(screen),
        [mode](WindowTree& window, const ScreenRequest& request) -> QWidget* {
            EngineContext& e = window.engine();
            FlashRepository& repository = e.service<FlashRepository>();
            const QString setId = request.text(QStringLiteral("setId"));
            const std::shared_ptr<FlashSet> set = repository.getSetById(setId);
            DocumentImportServices services{
                .ai = e.service<AiService>(),
                .repository = repository,
                .chooser = e.service<FileChooser>(),
                .uploader =
                    std::make_unique<BackendLectureUploader>(e.service<BackendClient>(), e.clock()),
                .images = e.findService<cards::ImageLoader>(),
                .texts = l10n(&window),
            };
            const std::function<void()> back = request.onBack;
            return new DocumentImportPage(std::move(services), setId, set ? set->name : QString(),
                                          optionalArg(request, QStringLiteral("initialText")), mode,
                                          [back](bool) {
                                              if (back)
                                                  back();
                                          });
        });
}

inline constexpr char kImportGroup[] = "import";

// The importers, in the Import group.
QList<PaletteCommand> importPaletteCommands(const CommandEnvironment& env)
{
    const QString group = QString::fromLatin1(kImportGroup);
    const auto anki = [](const QString& setId) {
        return screenRequest(QString::fromLatin1(kAnkiImportScreen), QStringLiteral("Anki import"),
                             {{QStringLiteral("setId"), setId}});
    };
    return {
        palette::placed(
            palette::leaf(QStringLiteral("Import Anki deck (new set)"),
                          QStringLiteral("upload_file"),
                          palette::words({"anki", "apkg", "deck", "import", "new"}),
                          palette::opens(env, screenRequest(QString::fromLatin1(kAnkiImportScreen),
                                                            QStringLiteral("Anki import")))),
            100, group),
        palette::placed(
            palette::parent(
                QStringLiteral("Import Anki deck into set"), QStringLiteral("upload_file"),
                palette::words({"anki", "apkg", "deck", "import", "existing"}),
                palette::perItem(env, palette::setsOf(env),
                                 QStringLiteral("Import Anki deck into: "),
                                 QStringLiteral("upload_file"),
                                 palette::words({"anki", "apkg", "deck", "import"}), anki)),
            200, group),
        palette::placed(palette::leaf(QStringLiteral("Import Vovava CSV"),
                                      QStringLiteral("table_view"),
                                      palette::words({"csv", "zuvire", "vocabulary", "import"}),
                                      palette::opens(env, vovavaCsvImportRequest())),
                        300, group),
    };
}

} // namespace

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

    registry.addOpener(QString::fromLatin1(kAnkiImportScreen),
                       [](WindowTree& window, PageStack& navigator, const ScreenRequest& request) {
                           EngineContext& e = window.engine();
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
                           detach(importAnkiCommand(std::move(context),
                                                    optionalArg(request, QStringLiteral("setId"))),
                                  QStringLiteral("Anki import"));
                       });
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
    registry.addPaletteGroup({QString::fromLatin1(kImportGroup), QStringLiteral("Import"),
                              QStringLiteral("upload_file"),
                              palette::words({"import", "anki", "apkg", "csv", "upload", "load"}),
                              palette::kImport, std::nullopt});
    registry.addCommands(importPaletteCommands);
}

} // namespace tavora::import
