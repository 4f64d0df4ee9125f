/*
 * Builds document bundles in memory from small hand-made pages and checks the archive that comes
 * out: the order of its entries, the asset bytes, the manifest text and the paths rewritten in the
 * document JSON. Asset bytes come from a map through readerOf() or from a real ImageStore, and
 * readBack() turns the finished archive into names and bytes to compare. The build time is the
 * constant kBuilt, so the manifest can be compared byte for byte. Further tests cover the export
 * into a folder and the names given to assets.
 */
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "document_bundle.h"
#include "src/core/clock.h"
#include "src/core/json.h"
#include "src/core/zip_archive.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/model/persistence_service.h"

using namespace tavora;
using namespace tavora::notes;
using namespace tavora::notes::exporting;

namespace bundle_test {

// The 250 microseconds at the end must show up in both generatedAt and revisionId, so a build that
// cut the time to milliseconds would fail the manifest comparison.
const Timestamp kBuilt = Timestamp::fromMicrosecondsSinceEpoch(1714555800000250, true);

BlockNode imageBlock(const QString& id, const QStringList& paths)
{
    return BlockNode(id, std::make_unique<ImageContent>(id, QString(), paths));
}

BlockNode fileBlock(const QString& id, const QString& path)
{
    auto content = std::make_unique<notes::FileContent>(id);
    content->filePath = path;
    return BlockNode(id, std::move(content));
}

DocumentBundleService::AssetReader readerOf(const QHash<QString, QByteArray>& files)
{
    // The map is captured by value, so the reader does not depend on the caller's map staying
    // alive. A path the map lacks gives nullopt, which is how these tests play a missing file.
    return [files](const QString& path) -> std::optional<QByteArray> {
        if (const auto found = files.constFind(path); found != files.cend())
            return *found;
        return std::nullopt;
    };
}

// The archive's entries in order, each read back through the reader that imports use.
struct ReadBack {
    QStringList names;
    QHash<QString, QByteArray> bytes;
};

ReadBack readBack(const QByteArray& archive)
{
    // Declared before the file and the archive, so it is destroyed after them and removes the
    // folder once both are closed. What the caller needs is held in `out` by then.
    QTemporaryDir dir;
    const QString path = dir.filePath("bundle.vidazurero");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    // Closing flushes buffered bytes; ZipArchive opens the same path next and could otherwise meet
    // a short file.
    file.close();
    ZipArchive zip(path);
    ReadBack out;
    out.names = zip.names();
    for (const QString& name : out.names)
        out.bytes.insert(name, zip.read(name));
    return out;
}

} // namespace bundle_test

using namespace bundle_test;

TEST(DocumentBundle, AssetsManifestAndDocumentReadBack)
{
    DocumentPages pages;
    pages.emplace_back("p1", "One");
    auto& nodes = pages.back().nodes;
    // Four paths go in and three come out: the repeated picture shares one entry, the unreadable
    // /gone.png drops out of the list, and the web address stays as it is.
    nodes.push_back(imageBlock("twice", {"/home/u/my photo (1).png", "/home/u/my photo (1).png",
                                         "/gone.png", "https://x.org/r.png"}));
    nodes.push_back(imageBlock("windows", {"C:\\pics\\b.jpg"}));
    nodes.push_back(fileBlock("file", "/docs/notes.txt"));
    // An unreadable file keeps its original path in the document, unlike an unreadable image,
    // whose path is removed.
    nodes.push_back(fileBlock("lost-file", "/docs/missing.pdf"));
    nodes.push_back(imageBlock("lost-image", {"/gone2.png"}));
    pages.emplace_back("p2", "Two");
    pages.back().studySite = studysite::StudySiteConfig{};

    const QHash<QString, QByteArray> files{{"/home/u/my photo (1).png", "PNG-A"},
                                           {"C:\\pics\\b.jpg", "JPG-B"},
                                           {"/docs/notes.txt", "notes"}};
    const ReadBack back =
        readBack(DocumentBundleService::buildBundle(pages, "Trip \"A\"", readerOf(files), kBuilt));

    // The comparison includes the order: assets as the blocks name them, then the manifest, then
    // the document. /gone.png stands before b.jpg in the pages, yet b.jpg gets number 1, so an
    // unreadable path uses up no number.
    EXPECT_EQ(back.names, (QStringList{"assets/0_my_photo__1_.png", "assets/1_b.jpg",
                                       "assets/2_notes.txt", "manifest.json", "document.json"}));
    EXPECT_EQ(back.bytes.value("assets/0_my_photo__1_.png"), "PNG-A");
    EXPECT_EQ(back.bytes.value("assets/1_b.jpg"), "JPG-B");
    EXPECT_EQ(back.bytes.value("assets/2_notes.txt"), "notes");
    // Compared as raw text, not parsed, which also pins the key order, the escaped quotes in the
    // name and revisionId being a string.
    EXPECT_EQ(back.bytes.value("manifest.json"),
              R"({"format":"vidazurero","version":1,"app":"Mirel' Notes","name":"Trip \"A\"",)"
              R"("pageCount":2,"generatedAt":"2024-05-01T09:30:00.000250Z",)"
              R"("revisionId":"1714555800000250","presentationVersion":2,)"
              R"("presentation":"study_site"})");

    const QByteArray documentBytes = back.bytes.value("document.json");
    const Json document = parseJson(documentBytes);
    const Json& stored = document["pages"][0]["nodes"];
    const auto content = [&](int i) { return stored[i]["content"]; };
    EXPECT_EQ(content(0)["imagePaths"],
              Json::parse(R"(["assets/0_my_photo__1_.png","assets/0_my_photo__1_.png",)"
                          R"("https://x.org/r.png"])"));
    // imagePath repeats the first entry of the rewritten list, and is the empty string when
    // nothing is left of the list, as for lost-image.
    EXPECT_EQ(content(0)["imagePath"], "assets/0_my_photo__1_.png");
    EXPECT_EQ(content(1)["imagePaths"], Json::parse(R"(["assets/1_b.jpg"])"));
    EXPECT_EQ(content(2)["filePath"], "assets/2_notes.txt");
    EXPECT_EQ(content(3)["filePath"], "/docs/missing.pdf");
    EXPECT_EQ(content(4)["imagePaths"], Json::array());
    EXPECT_EQ(content(4)["imagePath"], "");

    // Everything else passes through: the rewritten text is still a document the App reads.
    const std::optional<DocumentPages> decoded = PersistenceService::decode(documentBytes);
    // An ASSERT, because the lines below dereference the optional and must not run when decoding
    // fails.
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 2u);
    EXPECT_TRUE((*decoded)[1].studySite.has_value());
    ASSERT_EQ((*decoded)[0].nodes.size(), 5u);
    EXPECT_EQ(ImageContent::of((*decoded)[0].nodes[1])->imagePaths, QStringList{"assets/1_b.jpg"});
}

TEST(DocumentBundle, ManifestTellsDocumentFromStudySite)
{
    struct Case {
        int pages;
        int studySiteAt; // -1: none
        const char* presentation;
    };
    // One page with a study site decides for the whole bundle, whether it comes last as in {2, 1}
    // or first as in {3, 0}. No pages at all still give a readable bundle that counts as a
    // document.
    const Case cases[] = {
        {1, -1, "document"}, {2, 1, "study_site"}, {3, 0, "study_site"}, {0, -1, "document"}};
    for (const Case& c : cases) {
        DocumentPages pages;
        for (int i = 0; i < c.pages; ++i) {
            pages.emplace_back(QString::number(i), QString());
            if (i == c.studySiteAt)
                pages.back().studySite = studysite::StudySiteConfig{};
        }
        const ReadBack back =
            readBack(DocumentBundleService::buildBundle(pages, "", readerOf({}), kBuilt));
        const Json manifest = parseJson(back.bytes.value("manifest.json"));
        EXPECT_EQ(manifest["pageCount"], c.pages);
        EXPECT_EQ(manifest["presentation"], c.presentation) << c.pages << " " << c.studySiteAt;
        EXPECT_EQ(back.names, (QStringList{"manifest.json", "document.json"}));
    }
}

TEST(DocumentBundle, ExportWritesUnderTheSafeTitleAndReplaces)
{
    QTemporaryDir dir;
    // Lies under the very name the export will pick, so the single entry in the folder listing
    // below shows that it was replaced.
    QFile old(dir.filePath("document.vidazurero"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stale");
    old.close();

    DocumentPages pages;
    pages.emplace_back("p", "P");
    // Nothing of the title "?!/.." survives safeFileName(): the first three characters are removed
    // and the two dots dropped as leading ones, which leaves the fallback "document".
    const QString path =
        DocumentBundleService::exportToFile(pages, "?!/..", readerOf({}), kBuilt, dir.path());
    EXPECT_EQ(path, dir.filePath("document.vidazurero"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"document.vidazurero"});
    EXPECT_EQ(readBack([&] {
                  QFile f(path);
                  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                  return f.readAll();
              }())
                  .names,
              (QStringList{"manifest.json", "document.json"}));

    // A missing folder is not created on demand; the export must throw.
    EXPECT_THROW(DocumentBundleService::exportToFile(pages, "x", readerOf({}), kBuilt,
                                                     dir.filePath("no/such/folder")),
                 std::runtime_error);
}

TEST(DocumentBundle, StoreReaderPacksOnlyRegularFiles)
{
    QTemporaryDir dir;
    FakeClock clock;
    ImageStore store(clock, dir.filePath("documents"));
    const QString picture = dir.filePath("pic.png");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PNG");
    file.close();

    // Sparse: takes no room on disk, but packing it would take the archive past its budget.
    const QString huge = dir.filePath("huge.bin");
    QFile big(huge);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte above the limit is the tightest size that must be left out.
    ASSERT_TRUE(big.resize(DocumentBundleService::kMaxAssetBytes + 1));
    big.close();

    DocumentPages pages;
    pages.emplace_back("p", "P");
    // A device never ends and a folder has no bytes: neither may stall or break the build.
    pages.back().nodes.push_back(imageBlock("i", {"/dev/zero", dir.path(), huge, picture}));
    // The picture comes last in the list and still gets number 0: the three refused paths before
    // it neither stop the build nor use up a number.
    const ReadBack back = readBack(DocumentBundleService::buildBundle(
        pages, "t", DocumentBundleService::imageStoreReader(store), kBuilt));
    EXPECT_EQ(back.names, (QStringList{"assets/0_pic.png", "manifest.json", "document.json"}));
    EXPECT_EQ(back.bytes.value("assets/0_pic.png"), "PNG");
}

TEST(DocumentBundle, AssetNamesKeepOnlySafeCharacters)
{
    struct Case {
        int index;
        const char* path;
        const char* expected;
    };
    // Each unsafe character becomes one underscore, so the blank and the bracket in "photo (1)"
    // give two in a row, and é gives one although it takes two bytes in UTF-8. Only the text after
    // the last slash or backslash counts, so ".." in a folder part never gets in, and "/dir/"
    // leaves nothing after the number.
    const Case cases[] = {
        {0, "/a/my photo (1).png", "assets/0_my_photo__1_.png"},
        {3, "C:\\x\\..\\y.PNG", "assets/3_y.PNG"},
        {1, "plain-name_v2.tar.gz", "assets/1_plain-name_v2.tar.gz"},
        {2, "/dir/", "assets/2_"},
        {4, "/a/caf\xC3\xA9.png", "assets/4_caf_.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DocumentBundleService::assetEntryName(c.index, QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.expected))
            << c.path;
    }
}
