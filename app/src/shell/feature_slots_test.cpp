/*
 * Checks how FeatureRegistry takes in and gives back what features contribute: note block kinds,
 * importers and exporters, home tiles, settings sections, library item kinds and search providers.
 * The tests fill it through the add calls, whose bool result tells whether the entry was taken,
 * then read it back through the matching getters and compare contents and order. Refusals here
 * come from a name already taken in the same list, or from a missing part that the entry cannot
 * work without. The fixture builds a new registry for each test, so no registration carries over.
 */
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/core/engine_context.h"
#include "src/shell/feature_registry.h"
#include "tests/support/test_support.h"

namespace tavora::test {
namespace {

// The members depend on each other in declaration order: the directory's path goes into the
// engine, and the engine into the registry. Destruction runs the other way round, so the directory
// is removed last.
struct Slots : ::testing::Test {
    QTemporaryDir dir;
    EngineContext engine{QStringLiteral("main"), AppPaths::under(dir.path())};
    FeatureRegistry registry{engine};
};

// What a feature hands the slot: its own object for the kind, opaque to the shell.
struct Heading {
    QString prefix;
};

// Returned by value, so each test can spoil one field of its own copy. The behaviour holds exactly
// a shared_ptr<const Heading>; a later any_cast has to name that same type, const included.
NoteBlockKind headingBlock()
{
    NoteBlockKind kind;
    kind.kind = QStringLiteral("heading");
    kind.behaviour = std::make_shared<const Heading>(Heading{QStringLiteral("# ")});
    return kind;
}

TEST_F(Slots, NoteBlockKindsHaveOneOwnerAndAreFoundByKind)
{
    ASSERT_TRUE(registry.addNoteBlockKind(headingBlock()));
    NoteBlockKind second = headingBlock();
    second.title = QStringLiteral("another heading");
    // Only the title differs from the first block, so it is the repeated kind that gets this one
    // refused.
    EXPECT_FALSE(registry.addNoteBlockKind(second));
    NoteBlockKind nameless = headingBlock();
    nameless.kind.clear();
    EXPECT_FALSE(registry.addNoteBlockKind(nameless));
    NoteBlockKind empty = headingBlock();
    // A kind not used so far, which rules out the duplicate check: the emptied behaviour alone
    // must cause the refusal.
    empty.kind = QStringLiteral("quote");
    empty.behaviour.reset();
    EXPECT_FALSE(registry.addNoteBlockKind(empty));
    NoteBlockKind divider;
    divider.kind = QStringLiteral("divider");
    // A plain int is accepted too, since the registry asks only that some value is there, not
    // which type it has.
    divider.behaviour = 7;
    ASSERT_TRUE(registry.addNoteBlockKind(divider));

    // The three refused blocks leave no trace, and the accepted kinds come in the order they were
    // added.
    EXPECT_EQ(registry.noteBlockKinds(), (QStringList{"heading", "divider"}));
    EXPECT_EQ(registry.noteBlockKind(QStringLiteral("table")), nullptr);
    const NoteBlockKind* heading = registry.noteBlockKind(QStringLiteral("heading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->title, QString()); // the first registration stays
    // The feature gets back its own object, as it handed it over.
    const auto* behaviour = std::any_cast<std::shared_ptr<const Heading>>(&heading->behaviour);
    // The pointer form of any_cast yields null on a type mismatch instead of throwing, so a wrong
    // type stops the test here, before the dereference below.
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ((*behaviour)->prefix, "# ");
}

TEST_F(Slots, ConvertersAreFoundBySuffixOrMimeType)
{
    // Builds a converter that is complete but for what the caller leaves empty; the id doubles as
    // both arguments of the request, as the tests only need one to be set.
    const auto converter = [](const char* id, QStringList suffixes, QStringList mimeTypes) {
        FileConverter c;
        c.id = QString::fromLatin1(id);
        c.suffixes = std::move(suffixes);
        c.mimeTypes = std::move(mimeTypes);
        c.request = screenRequest(c.id, c.id);
        return c;
    };
    ASSERT_TRUE(registry.addImporter(converter("anki", {"apkg"}, {})));
    ASSERT_TRUE(registry.addImporter(converter("document", {"pdf", "docx"}, {"application/pdf"})));
    ASSERT_TRUE(registry.addImporter(converter("ocr", {"png", "jpg"}, {"image/png"})));
    // The suffix is new and only the id repeats, so importers are unique by id.
    EXPECT_FALSE(registry.addImporter(converter("anki", {"zip"}, {})));
    FileConverter nowhere = converter("nowhere", {"txt"}, {});
    // Without a request there is no screen to open for the file, and the converter is refused even
    // though its id and suffix are new.
    nowhere.request = {};
    EXPECT_FALSE(registry.addImporter(nowhere));
    ASSERT_TRUE(registry.addExporter(converter("anki", {"apkg"}, {}))); // its own list

    const auto ids = [](const QList<FileConverter>& list) {
        QStringList out;
        for (const FileConverter& c : list)
            out << c.id;
        return out;
    };
    // Each row is a file name, a path or a MIME type with the ids expected for it. "Deck.APKG"
    // finds the importer registered for "apkg" and "IMAGE/PNG" the one for "image/png", so case is
    // ignored. In "/home/u/lecture.notes.pdf" neither the folders nor the earlier dot keep "pdf"
    // from matching.
    const struct {
        const char* asked;
        QStringList importers;
    } cases[] = {
        {"Deck.APKG", {"anki"}},
        {"/home/u/lecture.notes.pdf", {"document"}},
        {"application/pdf", {"document"}},
        {"IMAGE/PNG", {"ocr"}},
        {"photo.jpg", {"ocr"}},
        {"archive.tar", {}},
        {"pdf", {}}, // a bare word has no suffix
        {"", {}},
    };
    // The streamed text names the row that failed, as all rows share one expectation.
    for (const auto& c : cases)
        EXPECT_EQ(ids(registry.importersFor(QString::fromLatin1(c.asked))), c.importers) << c.asked;
    EXPECT_EQ(ids(registry.importers()), (QStringList{"anki", "document", "ocr"}));
    EXPECT_EQ(ids(registry.exportersFor(QStringLiteral("x.apkg"))), QStringList{"anki"});
}

TEST_F(Slots, TilesSectionsKindsAndProvidersKeepTheirOwnersAndOrder)
{
    // The builder gives its widget the passed parent, which then owns it. The test itself never
    // calls it; it only has to be set for the tile to be accepted.
    const auto tile = [](const char* id, const char* place) {
        return HomeTile{QString::fromLatin1(id), QString::fromLatin1(place),
                        [](WindowTree&, QWidget* parent) { return new QWidget(parent); }};
    };
    EXPECT_TRUE(registry.addHomeTile(tile("typing", HomeTile::kLibrarySetGrid)));
    EXPECT_TRUE(registry.addHomeTile(tile("games", "today")));
    EXPECT_TRUE(registry.addHomeTile(tile("quiz", HomeTile::kLibrarySetGrid)));
    // The place differs from the first "typing" tile, yet it is refused: a tile's id is unique
    // over all places, not within one.
    EXPECT_FALSE(registry.addHomeTile(tile("typing", "today")));
    // A tile without a builder is refused.
    EXPECT_FALSE(registry.addHomeTile(HomeTile{"empty", "today", {}}));
    QStringList library;
    for (const HomeTile& t : registry.homeTiles(QString::fromLatin1(HomeTile::kLibrarySetGrid)))
        library << t.id;
    EXPECT_EQ(library, (QStringList{"typing", "quiz"}));
    EXPECT_TRUE(registry.homeTiles(QStringLiteral("nowhere")).isEmpty());

    const auto section = [](const char* id) {
        return SettingsSection{QString::fromLatin1(id), QString::fromLatin1(id),
                               [](WindowTree&, QWidget* parent) { return new QWidget(parent); }};
    };
    EXPECT_TRUE(registry.addSettingsSection(section("sounds")));
    EXPECT_TRUE(registry.addSettingsSection(section("typing")));
    EXPECT_FALSE(registry.addSettingsSection(section("sounds")));
    // An assertion rather than an expectation, because the next line indexes the second element.
    ASSERT_EQ(registry.settingsSections().size(), 2);
    EXPECT_EQ(registry.settingsSections()[1].id, "typing");

    // Each kind lists a single item whose id is the kind followed by the folder id, so "set" asked
    // about folder "f" gives "setf". That shows that a kind still carries its own callback after
    // sorting.
    const auto kind = [](const char* id, int order) {
        LibraryItemKind k;
        k.kind = QString::fromLatin1(id);
        k.order = order;
        k.items = [id = k.kind](const QString& folderId) {
            return QList<LibraryItem>{LibraryItem{.id = id + folderId}};
        };
        return k;
    };
    // Added with orders 20, 0, 10 and 10, and expected back as 0, 10, 10, 20. The two kinds with
    // order 10 keep the order they were added in: mindmap, then quiz.
    EXPECT_TRUE(registry.addLibraryItemKind(kind("note", 20)));
    EXPECT_TRUE(registry.addLibraryItemKind(kind("set", 0)));
    EXPECT_TRUE(registry.addLibraryItemKind(kind("mindmap", 10)));
    EXPECT_TRUE(registry.addLibraryItemKind(kind("quiz", 10)));
    // Another order does not make it another kind; "set" is already taken.
    EXPECT_FALSE(registry.addLibraryItemKind(kind("set", 5)));
    LibraryItemKind listless = kind("site", 30);
    listless.items = {};
    EXPECT_FALSE(registry.addLibraryItemKind(listless));
    QStringList kinds;
    for (const LibraryItemKind& k : registry.libraryItemKinds())
        kinds << k.kind + ":" + k.items(QStringLiteral("f"))[0].id;
    EXPECT_EQ(kinds, (QStringList{"set:setf", "mindmap:mindmapf", "quiz:quizf", "note:notef"}));

    // The names are captured by value because the search function outlives this call. An empty
    // query is contained in every string, so it returns all names of the provider.
    const auto provider = [](const char* id, QStringList names) {
        return SearchProvider{QString::fromLatin1(id), [names](const QString& query) {
                                  QList<SearchResult> out;
                                  for (const QString& name : names)
                                      if (name.contains(query, Qt::CaseInsensitive))
                                          out << SearchResult{.title = name};
                                  return out;
                              }};
    };
    EXPECT_TRUE(registry.addSearchProvider(provider("sets", {"Biology", "Chemistry"})));
    EXPECT_TRUE(registry.addSearchProvider(provider("maps", {"Cells", "Atoms"})));
    EXPECT_FALSE(registry.addSearchProvider(provider("sets", {"Other"})));
    // A provider without a search function is refused.
    EXPECT_FALSE(registry.addSearchProvider(SearchProvider{"quiet", {}}));
    const auto titles = [&](const char* query) {
        QStringList out;
        for (const SearchResult& r : registry.search(QString::fromLatin1(query)))
            out << r.title;
        return out;
    };
    // Results are joined provider by provider in the order of registration, and within one
    // provider they keep its own order; nothing is sorted across them.
    EXPECT_EQ(titles(""), (QStringList{"Biology", "Chemistry", "Cells", "Atoms"}));
    // "c" matches Chemistry and Cells regardless of case, while Biology and Atoms do not contain
    // it.
    EXPECT_EQ(titles("c"), (QStringList{"Chemistry", "Cells"}));
    EXPECT_EQ(titles("xyz"), QStringList{});
}

} // namespace
} // namespace tavora::test
