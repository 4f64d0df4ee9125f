/*
 * Registers the feature on a fresh engine and checks that file names and MIME types lead to the
 * right importer, and that its screen exists.
 */
#include "import_feature.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/core/engine_context.h"
#include "src/shell/feature_registry.h"

namespace tavora::import {
namespace {

// Whoever offers "import a file" finds this feature's importers by the file's type.
TEST(ImportFeature, OffersItsImportersByFileType)
{
    // Declared before the engine so that it is destroyed after it, and the folder outlasts
    // everything using its paths.
    QTemporaryDir dir;
    EngineContext engine(QStringLiteral("main"), AppPaths::under(dir.path()));
    FeatureRegistry registry(engine);
    registerFeature(registry);
    // "words.CSV" shows that the case of a suffix doesn't matter, and "application/pdf" that a
    // bare MIME type works too.
    const struct {
        const char* file;
        const char* importer;
        const char* screen;
    } cases[] = {
        {"Spanish.apkg", "ankiPackage", "ankiImport"},
        {"words.CSV", "vovavaCsv", "vovavaCsvImport"},
        {"lecture.pdf", "document", "documentImport"},
        {"application/pdf", "document", "documentImport"},
        {"board.jpeg", "ocrImage", "ocrImport"},
    };
    for (const auto& c : cases) {
        const QList<FileConverter> found = registry.importersFor(QString::fromLatin1(c.file));
        // Stops the test here, as found[0] below needs an element.
        ASSERT_EQ(found.size(), 1) << c.file;
        EXPECT_EQ(found[0].id, c.importer) << c.file;
        EXPECT_EQ(found[0].request.screen, c.screen) << c.file;
        EXPECT_TRUE(registry.hasScreen(found[0].request.screen)) << c.file;
    }
    EXPECT_TRUE(registry.importersFor(QStringLiteral("movie.mkv")).isEmpty());
    QStringList inPalette;
    for (const FileConverter& importer : registry.importers())
        if (importer.inPalette)
            inPalette << importer.id;
    EXPECT_EQ(inPalette, (QStringList{"ankiPackage", "vovavaCsv"}));
}

} // namespace
} // namespace tavora::import
