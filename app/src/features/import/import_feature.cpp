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
#include "src/features/import/document_import_page.h"
#include "src/features/import/unit_csv_import_page.h"
#include "src/multi_view_app.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/feature_registry.h"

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

    registry.addOpener(QString::fromLatin1(screens::kAnkiImport), [](WindowTree& window,
                                                                     PageStack& navigator,
                                                                     const ScreenRequest& request) {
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
                        tree->app()->openScreen(screenRequest(QString::fromLatin1(screens::kSet),
                                                              QStringLiteral("Set"),
                                                              {{QStringLiteral("setId"), setId}}));
                },
        };
        detach(importAnkiCommand(std::move(context), optionalArg(request, QStringLiteral("setId"))),
               QStringLiteral("Anki import"));
    });
    registry.addPage(QString::fromLatin1(screens::kVovavaCsvImport),
                     [](WindowTree& window, const ScreenRequest& request) -> QWidget* {
                         EngineContext& e = window.engine();
                         return new UnitCsvImportPage(
                             window.homeState(), e.service<FlashRepository>(),
                             e.service<FileChooser>(),
                             optionalArg(request, QStringLiteral("folderId")), request.onBack);
                     });
    addDocumentImportPage(registry, screens::kDocumentImport, ImportMode::documents);
    addDocumentImportPage(registry, screens::kOcrImport, ImportMode::images);
    registerCaptureScreen(registry);
}

} // namespace tavora::import
