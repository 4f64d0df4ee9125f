/*
 * Builds note bundles in memory, good ones with the app's own builder and odd ones entry by entry,
 * and checks what importing and previewing make of them. The fixture owns a temporary folder with
 * a library and an image store; a test sets `target` if it wants a folder, runs `import`, then
 * reads the outcome back through `load`, `restoredFiles` and `fileBytes`. `previewOf` decodes the
 * same bytes without the fixture, since a preview stores nothing. Failures are judged by the
 * user's message, the log lines and what remains in the library and the assets folder.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include "bench/peak_memory.h"
#include "document_bundle.h"
#include "document_bundle_import.h"
#include "src/core/clock.h"
#include "src/core/json.h"
#include "src/core/zip_writer.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/hostile_files.h"
#include "tests/support/test_support.h"

namespace tavora::notes::exporting {
namespace {

using namespace tavora::test;

// The last three digits are 250 microseconds, which a manifest that kept milliseconds would lose.
// The same number, written in decimal, is the revision id the first test expects.
const Timestamp kMade = Timestamp::fromMicrosecondsSinceEpoch(1714555800000250, true);

// Block and content share one id. The paths go in exactly as given, repeats included, so a test
// decides what the document refers to.
BlockNode pictureBlock(const QString& id, const QStringList& paths)
{
    return BlockNode(id, std::make_unique<ImageContent>(id, QString(), paths));
}

// The path has to be set before the content is moved into the block; after the move `content` is
// null.
BlockNode attachedFile(const QString& id, const QString& path)
{
    auto content = std::make_unique<FileContent>(id);
    content->filePath = path;
    return BlockNode(id, std::move(content));
}

// A block with an id and no text given, for tests that need a page to hold something but don't
// look at what it says.
BlockNode textBlock(const QString& id)
{
    return BlockNode(id, std::make_unique<TextContent>(id));
}

// Entries are added in the order given. A name the writer refuses fails the calling test here,
// which is why archives with such names go through `rawZipOf` instead.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& entries)
{
    ZipWriter writer;
    for (const auto& [name, bytes] : entries)
        EXPECT_TRUE(writer.add(name, bytes)) << name.toStdString();
    return writer.finish();
}

// The budget is new for each call, so what one reading spends never counts against the next.
// Exceptions pass through to the caller: a preview over its budget throws instead of returning
// none.
std::optional<DocumentBundlePreview>
previewOf(const QByteArray& bytes, ReadLimits limits = DocumentBundleService::bundleReadLimits())
{
    ReadBudget budget(limits);
    return DocumentBundleService::decodeForPreview(bytes, budget);
}

// The name is pasted into the JSON unescaped, so it must hold no quote or backslash. The format
// given here is one the importer accepts; the manifest test below shows that another one, or none,
// is refused.
QByteArray manifestNamed(const QString& name)
{
    return QStringLiteral(R"({"format":"vidazurero","name":"%1"})").arg(name).toUtf8();
}

// `link` comes last with a default, so `{name, bytes}` makes a plain file. For a link, `bytes`
// holds the path it points to, which is how a zip stores a symbolic link.
struct RawEntry {
    QString name;
    QByteArray bytes;
    bool link = false;
};

// Archives the App's writer refuses to make: names outside the archive and links.
QByteArray rawZipOf(const std::vector<RawEntry>& entries)
{
    // libzip writes to a path, so the archive passes through a file. The folder and the file go
    // away on return, after the bytes were read back.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("raw.zip"));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const RawEntry& entry : entries) {
        // The final 0 tells libzip not to free the buffer. It doesn't copy the bytes either and
        // reads them when the archive is closed, so `entries` must stay alive and unchanged until
        // `zip_close`.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.constData(),
                                                 zip_uint64_t(entry.bytes.size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << entry.name.toStdString();
        // Unix keeps the file mode in the upper 16 bits of the external attributes: S_IFLNK | 0777
        // is 0xA1FF, stored as 0xA1FF0000. The cast comes before the shift because that value
        // doesn't fit a signed 32-bit int.
        if (entry.link)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The archive is written here, not by the `zip_file_add` calls, so the file can't be read back
    // any earlier.
    EXPECT_EQ(zip_close(archive), 0);
    QFile file(QFile::decodeName(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Gives each test its own empty library and image store over one temporary folder, so files
// counted in one test can't come from another.
class BundleImportTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so nothing is written to a path
    // built from an invalid folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Waits for the whole import and returns both the document's meta and the refusal. The default
    // name "Fallback" shows up in a result just when the manifest gave no usable one.
    BundleImportResult import(const QByteArray& bytes, const QString& name = "Fallback",
                              ReadLimits limits = DocumentBundleService::bundleReadLimits())
    {
        return await(DocumentBundleService::importWithRefusal(&library, &images, target, bytes,
                                                              name, nullptr, limits));
    }

    // The folder each import names.
    std::optional<QString> target;

    // Reads the document from the library again, so a test sees what was stored, not what the
    // importer held in memory. When loading fails it returns no pages, and the caller's check of
    // the page count stops the test before it indexes into them.
    DocumentPages load(const DocumentMeta& meta)
    {
        auto pages = await(library.load(meta.folderId, meta.id));
        EXPECT_TRUE(pages.has_value());
        return pages ? std::move(*pages) : DocumentPages{};
    }

    // Gives bare file names, so callers put `assetsDir()` in front to open one. A folder that was
    // never created gives an empty list too.
    QStringList restoredFiles() const { return QDir(images.assetsDir()).entryList(QDir::Files); }

    // A file that can't be opened reads as empty, so comparing with the expected text fails the
    // check without stopping the test.
    QByteArray fileBytes(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. `docs` needs `dir`, and the library and image store take the hub, clock and path
    // declared above them.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    ImageStore images{clock, docs};
};

// Sends one note through the builder and back by both routes. The import must end in files of the
// image store, the preview in archive names with their bytes beside them.
TEST_F(BundleImportTest, ABuiltBundleComesBackWithItsBlocksAndRestoredAssets)
{
    DocumentPages pages;
    pages.emplace_back("p1", "One");
    pages.back().nodes.push_back(textBlock("intro"));
    // Four references to two local files and one web address: the repeated cat must share one
    // entry, so the archive gets 0_cat.png and 1_dog.jpg, and the attached notes become
    // 2_notes.txt.
    pages.back().nodes.push_back(pictureBlock(
        "pics", {"/home/a/cat.png", "/home/a/cat.png", "/home/a/dog.jpg", "https://x.org/r.png"}));
    pages.back().nodes.push_back(attachedFile("notes", "/home/a/notes.txt"));
    pages.emplace_back("p2", "Two");
    // Set on the second page alone, so the preview's `studySite()` has to look past a first page
    // that has none.
    pages.back().studySite = studysite::StudySiteConfig{};
    const QHash<QString, QByteArray> files{
        {"/home/a/cat.png", "CAT"}, {"/home/a/dog.jpg", "DOG"}, {"/home/a/notes.txt", "NOTES"}};
    const QByteArray bundle = DocumentBundleService::buildBundle(
        pages, "Trip",
        [&files](const QString& path) -> std::optional<QByteArray> {
            if (files.contains(path))
                return files.value(path);
            return std::nullopt;
        },
        kMade);

    const BundleImportResult result = import(bundle);
    ASSERT_TRUE(result.meta.has_value());
    EXPECT_EQ(result.meta->name, "Trip");
    const DocumentPages back = load(*result.meta);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[1].studySite.has_value());
    ASSERT_EQ(back[0].nodes.size(), 3u);
    EXPECT_EQ(back[0].nodes[0].id, "intro");
    EXPECT_NE(TextContent::of(back[0].nodes[0]), nullptr);

    // One copy per entry, both references pointing at it; the web address is untouched.
    const QStringList paths = ImageContent::of(back[0].nodes[1])->imagePaths;
    ASSERT_EQ(paths.size(), 4);
    EXPECT_EQ(paths[0], paths[1]);
    EXPECT_EQ(paths[3], "https://x.org/r.png");
    // Index 1 was already found equal to index 0, and index 3 is the web address, so these two
    // cover the local pictures.
    for (int i : {0, 2})
        EXPECT_TRUE(paths[i].startsWith(images.assetsDir() + '/')) << paths[i].toStdString();
    EXPECT_EQ(fileBytes(paths[0]), "CAT");
    EXPECT_EQ(fileBytes(paths[2]), "DOG");
    const auto* file = dynamic_cast<FileContent*>(back[0].nodes[2].content.get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fileBytes(file->filePath), "NOTES");
    // Cat, dog and notes: four local references, but the two to the cat share a file.
    EXPECT_EQ(restoredFiles().size(), 3);

    // The preview keeps archive names and hands their bytes along.
    const auto preview = previewOf(bundle);
    ASSERT_TRUE(preview.has_value());
    ASSERT_EQ(preview->pages.size(), 2u);
    const QStringList previewPaths = ImageContent::of(preview->pages[0].nodes[1])->imagePaths;
    EXPECT_EQ(previewPaths, (QStringList{"assets/0_cat.png", "assets/0_cat.png", "assets/1_dog.jpg",
                                         "https://x.org/r.png"}));
    // QMap sorts its keys, so this order comes from the names and not from the order of entries in
    // the archive.
    EXPECT_EQ(preview->assetBytes.keys(),
              (QStringList{"assets/0_cat.png", "assets/1_dog.jpg", "assets/2_notes.txt"}));
    EXPECT_EQ(preview->assetBytes.value("assets/1_dog.jpg"), "DOG");
    EXPECT_EQ(preview->manifestGeneratedAt, kMade);
    EXPECT_EQ(preview->manifestRevisionId, QStringLiteral("1714555800000250"));
    EXPECT_TRUE(preview->studySite().has_value());
}

// Puts the same list of paths into picture blocks, file blocks and card attachments, then checks
// which ones come through an import and a preview.
TEST_F(BundleImportTest, PathsOfTheSendersMachineAreNeverReadOrKept)
{
    // A file that exists here, so that reading it would succeed.
    const QString secret = dir.filePath("id_rsa");
    QFile secretFile(secret);
    ASSERT_TRUE(secretFile.open(QIODevice::WriteOnly));
    secretFile.write("SECRET KEY");
    secretFile.close();

    struct Case {
        QString path;
        bool kept;
    };
    // The "assets/" prefix alone isn't enough: "assets/../id_rsa" climbs out, and
    // "assets/missing.png" looks right but names no entry of this archive. "assets/0_ok.png" is
    // kept because the bundle below contains it.
    const std::vector<Case> cases = {
        {"~/.ssh/id_rsa", false},
        {"/etc/passwd", false},
        {secret, false},
        {"file://" + secret, false},
        {"C:\\Users\\a\\key.png", false},
        {"../" + secret, false},
        {"blob:abc", false},
        {"assets/../id_rsa", false},
        {"assets/missing.png", false},
        {"assets/0_ok.png", true},
        {"http://example.org/a.png", true},
        {"https://example.org/b.png", true},
    };
    DocumentPages pages;
    pages.emplace_back("p", "P");
    // Case i becomes a picture at node 2i and a file at node 2i + 1, with the cards block after
    // them. The checks below rely on this layout: 12 cases give 25 nodes.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString id = QString::number(i);
        pages.back().nodes.push_back(pictureBlock("image" + id, {cases[i].path}));
        pages.back().nodes.push_back(attachedFile("file" + id, cases[i].path));
    }
    std::vector<NoteFlashcard> cards(1);
    for (const Case& c : cases) {
        CardAttachment attachment;
        attachment.path = c.path;
        cards[0].attachments.append(attachment);
    }
    // A data address carries its own bytes, so keeping it makes no reader open a file.
    CardAttachment inline_;
    inline_.path = "data:image/png;base64,AAAA";
    cards[0].attachments.append(inline_);
    pages.back().nodes.emplace_back("cards",
                                    std::make_unique<FlashcardContent>("cards", std::move(cards)));
    // Put together by hand because `buildBundle` replaces the paths it packs with archive names;
    // here the paths must reach document.json as they stand.
    const QByteArray bundle = zipOf({{"assets/0_ok.png", "OK"},
                                     {"manifest.json", manifestNamed("Hostile")},
                                     {"document.json", PersistenceService::encode(pages)}});

    const auto meta = import(bundle).meta;
    ASSERT_TRUE(meta.has_value());
    const DocumentPages back = load(*meta);
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].nodes.size(), 2 * cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path.toStdString());
        const QStringList imagePaths = ImageContent::of(back[0].nodes[2 * i])->imagePaths;
        const QString filePath =
            dynamic_cast<FileContent*>(back[0].nodes[2 * i + 1].content.get())->filePath;
        // The block itself stays and just loses its path. Were it removed, the node numbers of the
        // later cases would no longer match.
        if (!cases[i].kept) {
            EXPECT_TRUE(imagePaths.isEmpty());
            EXPECT_TRUE(filePath.isEmpty());
        } else if (cases[i].path.startsWith("assets/")) {
            ASSERT_EQ(imagePaths.size(), 1);
            EXPECT_EQ(fileBytes(imagePaths[0]), "OK");
            EXPECT_EQ(fileBytes(filePath), "OK");
        } else {
            EXPECT_EQ(imagePaths, QStringList{cases[i].path});
            EXPECT_EQ(filePath, cases[i].path);
        }
    }
    QStringList attachmentPaths;
    for (const CardAttachment& a :
         dynamic_cast<FlashcardContent*>(back[0].nodes.back().content.get())->cards[0].attachments)
        attachmentPaths << a.path;
    // Cards are stricter than blocks: web and data addresses stay, but even "assets/0_ok.png",
    // which picture and file blocks keep, is dropped from the attachments.
    EXPECT_EQ(attachmentPaths, (QStringList{"http://example.org/a.png", "https://example.org/b.png",
                                            "data:image/png;base64,AAAA"}));
    // Only the bundle's own asset was written, once.
    const QStringList restored = restoredFiles();
    ASSERT_EQ(restored.size(), 1);
    EXPECT_EQ(fileBytes(images.assetsDir() + '/' + restored[0]), "OK");

    // The preview drops the same paths and keeps archive names only for entries it hands
    // along: it never points a view at a file of this machine.
    const auto preview = previewOf(bundle);
    ASSERT_TRUE(preview.has_value());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QStringList shown = ImageContent::of(preview->pages[0].nodes[2 * i])->imagePaths;
        EXPECT_EQ(shown, cases[i].kept ? QStringList{cases[i].path} : QStringList{})
            << cases[i].path.toStdString();
    }
}

// Each archive holds a valid document.json and one reason to be refused, so the message must come
// from that reason. Import and preview run under the same small limits.
TEST_F(BundleImportTest, HostileArchivesAreRefusedWithAMessage)
{
    const QByteArray document = PersistenceService::encode([] {
        DocumentPages pages;
        pages.emplace_back("p", "P");
        pages.back().nodes.push_back(textBlock("t"));
        return pages;
    }());
    // Low limits let small archives go over them: 1 MB of padding is 16 times the 64 KB allowed,
    // and one document plus 12 assets make 13 entries where 8 are allowed. The expected message
    // names the 64 KB limit as 1 MB.
    ReadLimits small = DocumentBundleService::bundleReadLimits();
    small.maxInflatedBytes = 64 * 1024;
    small.maxEntries = 8;
    const QByteArray padding(1024 * 1024, ' ');
    DocumentPages huge;
    huge.emplace_back("p", "P");
    huge.back().nodes.push_back(pictureBlock("i", {"assets/0_a.png"}));
    const QByteArray bomb =
        zipOf({{"assets/0_a.png", padding}, {"document.json", PersistenceService::encode(huge)}});
    // The packed file must itself be smaller than the limit; otherwise the refusal could come from
    // its own size and not from what it unpacks to.
    ASSERT_LT(bomb.size(), 64 * 1024);
    std::vector<std::pair<QString, QByteArray>> crowd{{"document.json", document}};
    for (int i = 0; i < 12; ++i)
        crowd.emplace_back(QStringLiteral("assets/%1_x.png").arg(i), "x");

    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    const std::vector<Case> cases = {
        {"climbs out", rawZipOf({{"assets/../../evil.png", "x"}, {"document.json", document}}),
         "The bundle holds an entry outside itself (assets/../../evil.png) and was not opened."},
        {"absolute", rawZipOf({{"/etc/evil", "x"}, {"document.json", document}}),
         "The bundle holds an entry outside itself (/etc/evil) and was not opened."},
        {"backslashes", rawZipOf({{"assets\\..\\..\\evil", "x"}, {"document.json", document}}),
         "The bundle holds an entry outside itself (assets\\..\\..\\evil) and was not opened."},
        {"link",
         rawZipOf({{"assets/0_key", "/home/a/.ssh/id_rsa", true}, {"document.json", document}}),
         "The bundle holds an entry outside itself (assets/0_key) and was not opened."},
        {"bomb", bomb, "The file unpacks to more than 1 MB and was not opened."},
        {"crowd", zipOf(crowd), "The file holds more than 8 files and was not opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const BundleImportResult result = import(c.bytes, "X", small);
        EXPECT_EQ(result.meta, std::nullopt);
        EXPECT_EQ(result.refusal, c.message);
        EXPECT_TRUE(log.has("[Bundle] import error: " + c.message))
            << log.lines().join('\n').toStdString();
        // Over its budget the preview stops with the message; an unsafe bundle shows nothing.
        if (c.message.startsWith("The file "))
            EXPECT_THROW(previewOf(c.bytes, small), ReadLimitError);
        else
            EXPECT_EQ(previewOf(c.bytes, small), std::nullopt);
        // Checked after both branches: the preview logs its message even when it then throws.
        EXPECT_TRUE(log.has("[Bundle] preview decode error: " + c.message));
    }
    // Looked at once after the whole loop, so a file or document left by any of the cases fails
    // here. `target` is unset, so a document would have landed in the top folder.
    EXPECT_TRUE(restoredFiles().isEmpty());
    EXPECT_TRUE(await(library.list(std::nullopt)).isEmpty());
}

// About 1 MB whose document.json inflates to 900 MB of numbers: parsing it would take more
// than 9 GB. It is refused on the size it declares, or, when that lies, once 32 MB have
// inflated; off the window's thread, with the budget's message, in little memory.
TEST_F(BundleImportTest, ADocumentOfHundredsOfMegabytesIsRefusedBeforeItIsParsed)
{
    const QString tooLarge = "A document in the file is larger than 32 MB and was not opened.";
    // No declared size leaves the true one in place; 1024 claims 1 KB, so a check of the declared
    // size alone would let the document through.
    for (const std::optional<qint64> declared :
         {std::optional<qint64>(), std::optional<qint64>(1024)}) {
        SCOPED_TRACE(declared ? "lying about its size" : "honest");
        const QByteArray bundle = floodNoteBundle(900LL * 1024 * 1024, "0,", declared);
        ASSERT_LT(bundle.size(), 2 * 1024 * 1024);
        // Memory is read and the peak reset after the bundle is built, so building it doesn't
        // count towards the limit checked below.
        const long before = statusKilobytes("VmRSS:");
        resetPeak();
        LogCapture log;
        // Calls the service directly because the fixture's `import` waits for the end, and the
        // next line needs the task while it is still running.
        auto importing =
            DocumentBundleService::importWithRefusal(&library, &images, target, bundle, "Flood");
        EXPECT_FALSE(importing.isReady()); // the reading went to a worker
        const BundleImportResult result = await(std::move(importing));
        EXPECT_EQ(result.meta, std::nullopt);
        EXPECT_EQ(result.refusal, tooLarge);
        EXPECT_TRUE(log.has("[Bundle] import error: " + tooLarge));
        // Written out instead of EXPECT_THROW because the message has to be compared too.
        try {
            previewOf(bundle);
            ADD_FAILURE() << "the preview read it";
        } catch (const ReadLimitError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), tooLarge);
        }
        // Both values are in kilobytes, so the bound is 256 MB, well below the 900 MB the document
        // inflates to. The peak was reset once, so it covers the import and the preview.
        EXPECT_LT(statusKilobytes("VmHWM:") - before, 256 * 1024);
    }
    EXPECT_TRUE(await(library.list(std::nullopt)).isEmpty());
}

// A note as large as real ones get (200 pages of 100 blocks, well over 12 MB of document
// JSON) is no flood: it imports whole.
TEST_F(BundleImportTest, ANoteAsLargeAsRealOnesGetImportsWhole)
{
    // 49 characters, ten times per block, over 20,000 blocks make 9.8 MB of text. The ids and JSON
    // around them bring the document over the 12 MB asserted below.
    const QString sentence = QStringLiteral("The mitochondrion is the powerhouse of the cell. ");
    DocumentPages pages;
    for (int p = 0; p < 200; ++p) {
        pages.emplace_back(QStringLiteral("p%1").arg(p), QStringLiteral("Page %1").arg(p));
        for (int b = 0; b < 100; ++b) {
            const QString id = QStringLiteral("b%1-%2").arg(p).arg(b);
            pages.back().nodes.emplace_back(
                id, std::make_unique<TextContent>(id, sentence.repeated(10)));
        }
    }
    // Guards the test's own premise: if the encoding became more compact, the note would no longer
    // be as large as the test claims.
    ASSERT_GT(PersistenceService::encode(pages).size(), 12 * 1024 * 1024);
    const QByteArray bundle = DocumentBundleService::buildBundle(
        pages, "Big", [](const QString&) { return std::optional<QByteArray>(); }, kMade);
    const BundleImportResult result = import(bundle);
    EXPECT_TRUE(result.refusal.isEmpty()) << result.refusal.toStdString();
    ASSERT_TRUE(result.meta.has_value());
    const DocumentPages back = load(*result.meta);
    ASSERT_EQ(back.size(), 200u);
    EXPECT_EQ(back[199].nodes.size(), 100u);
}

// A missing or unreadable manifest costs an import just the name, while a readable one with the
// wrong format or none stops it. The preview differs on both: it shows a bundle of another format
// but gives up on a manifest that isn't JSON.
TEST_F(BundleImportTest, ManifestAndMissingPartsDecideNameOrFailure)
{
    const QByteArray document = PersistenceService::encode([] {
        DocumentPages pages;
        pages.emplace_back("p", "P");
        pages.back().nodes.push_back(textBlock("t"));
        return pages;
    }());
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<QString> name; // none: refused
        QString logged;
        bool previewed;
    };
    // Names are trimmed before use: "  Mine " becomes "Mine", and three blanks leave nothing, so
    // the fallback is taken.
    const std::vector<Case> cases = {
        {"no manifest", zipOf({{"document.json", document}}), "Fallback", {}, true},
        {"named",
         zipOf({{"manifest.json", manifestNamed("  Mine ")}, {"document.json", document}}),
         "Mine",
         {},
         true},
        {"blank name",
         zipOf({{"manifest.json", manifestNamed("   ")}, {"document.json", document}}),
         "Fallback",
         {},
         true},
        {"manifest not JSON", zipOf({{"manifest.json", "{nope"}, {"document.json", document}}),
         "Fallback", "[Bundle] preview decode error: ", false},
        {"other format",
         zipOf({{"manifest.json", R"({"format":"zipnote","name":"N"})"},
                {"document.json", document}}),
         std::nullopt, "[Bundle] unrecognized format: zipnote", true},
        {"no format", zipOf({{"manifest.json", R"({"name":"N"})"}, {"document.json", document}}),
         std::nullopt, "[Bundle] unrecognized format: null", true},
        {"no document.json",
         zipOf({{"manifest.json", manifestNamed("N")}, {"assets/0_a.png", "A"}}), std::nullopt,
         "[Bundle] no document.json in archive", false},
        {"pages not a list", zipOf({{"document.json", R"({"pages":{}})"}}), std::nullopt,
         "[Bundle] import error: ", false},
        {"no pages", zipOf({{"document.json", R"({"pages":[]})"}}), std::nullopt,
         "[Bundle] document.json failed to decode", false},
        {"not a zip", "plain text", std::nullopt, "[Bundle] import error: The file is not a",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const BundleImportResult result = import(c.bytes);
        // Holds for the failing cases too: none of them is about cost or entries outside the
        // bundle, so the reason goes to the log alone.
        EXPECT_TRUE(result.refusal.isEmpty());
        if (c.name) {
            ASSERT_TRUE(result.meta.has_value());
            EXPECT_EQ(result.meta->name, *c.name);
        } else {
            EXPECT_EQ(result.meta, std::nullopt);
            EXPECT_TRUE(log.hasStart(c.logged)) << log.lines().join('\n').toStdString();
        }
        // Without this, a line logged by the import could satisfy the preview's check below.
        log.clear();
        EXPECT_EQ(previewOf(c.bytes).has_value(), c.previewed);
        // Applies to the manifest that isn't JSON: it imports, so its `logged` text describes the
        // preview's failure. For bundles that fail to import, `logged` was already matched above.
        if (c.name && !c.previewed) {
            EXPECT_TRUE(log.hasStart(c.logged));
        }
    }
}

// Runs one bundle twice, first into a folder the library refuses and then into the top folder.
TEST_F(BundleImportTest, AssetsOfAFailedImportAreRemoved)
{
    const QByteArray bundle =
        zipOf({{"assets/0_a.png", "A"},
               {"document.json", R"({"pages":[{"id":"p","nodes":[{"id":"i","content":{"kind":)"
                                 R"("image","id":"i","imagePaths":["assets/0_a.png"]}}]}]})"}});
    // The library refuses a folder that could name another place: creating fails after the
    // asset was restored.
    target = QStringLiteral("../elsewhere");
    LogCapture log;
    EXPECT_EQ(import(bundle).meta, std::nullopt);
    EXPECT_TRUE(log.hasStart("[Bundle] import error: "));
    EXPECT_TRUE(restoredFiles().isEmpty());

    // The second run gives the first its meaning: the same bundle does restore one file, so the
    // empty folder above wasn't due to an asset that is never written.
    target = std::nullopt;
    EXPECT_TRUE(import(bundle).meta.has_value());
    EXPECT_EQ(restoredFiles().size(), 1);
}

TEST_F(BundleImportTest, TheDocumentGoesToTheNamedFolderNotTheWindowsFolder)
{
    // One page without blocks is enough for an import; it is an empty page list that gets refused.
    const QByteArray bundle = zipOf({{"document.json", R"({"pages":[{"id":"p","nodes":[]}]})"}});
    // Whatever folder a window shows, the import lands where its caller said.
    library.setFolderContext(QStringLiteral("shown-folder"));
    // No folder means the top of the library. "chosen" is not created beforehand, and the import
    // still has to list its document there.
    for (const std::optional<QString>& folder :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("chosen"))}) {
        SCOPED_TRACE(folder.value_or(QStringLiteral("top")).toStdString());
        target = folder;
        const auto meta = import(bundle).meta;
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->folderId, folder);
        const QList<DocumentMeta> listed = await(library.list(folder));
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                [&meta](const DocumentMeta& m) { return m.id == meta->id; }));
    }
    // Checked after both imports, so neither the unset folder nor the named one may fall back to
    // the folder shown in the window.
    EXPECT_TRUE(await(library.list(QStringLiteral("shown-folder"))).isEmpty());
}

} // namespace
} // namespace tavora::notes::exporting
