// The folder page's notes and the folder tiles' counts, as the notes feature registers them,
// for one user on two devices.

#include <chrono>
#include <functional>

#include "editor/notes_editor_state.h"
#include "folder_notes.h"
#include "library/app_settings.h"
#include "library/document_library.h"
#include "notes_feature.h"
#include "notes_screens.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shell/feature_registry.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

// Polls the check and drains events in between, since the loads and syncs under test make progress
// only while events are handled. The steady clock keeps the limit independent of changes to the
// system time.
bool heldWithin30s(const std::function<bool()>& check)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (check())
            return true;
        drainEvents();
    }
    // One last look, for a condition that came true during the final drain.
    return check();
}

// An already encoded note without pages, for createEncoded, where the content does not matter to
// the test.
QByteArray emptyNote()
{
    return QByteArrayLiteral("{\"version\":5,\"pages\":[]}");
}

// One page holding a single text block, so a test can recognise the note by its text after it has
// travelled to the other device.
DocumentPages onePageSaying(const QString& text)
{
    std::vector<BlockNode> nodes;
    nodes.emplace_back(QStringLiteral("b0"),
                       std::make_unique<TextContent>(QStringLiteral("b0-data"), text));
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("p1"), QStringLiteral("Page"), std::move(nodes));
    return pages;
}

// Plays one user on two devices: each Device has its own account object, engine and registry, so a
// note made on one can reach the other only through the backend.
class NotesLibraryBackendTest : public AccountDataTest {
protected:
    // The registry refers to the account's engine. Members are destroyed in reverse order, so it
    // must stay declared after the account.
    struct Device {
        std::unique_ptr<Account> account;
        std::unique_ptr<FeatureRegistry> registry;

        LibraryItemKind notesKind() const
        {
            // Without a "note" kind the result is a default one, whose callbacks the first test
            // checks before it calls them.
            for (const LibraryItemKind& kind : registry->libraryItemKinds())
                if (kind.kind == QStringLiteral("note"))
                    return kind;
            return {};
        }
        DocumentLibrary& library() { return account->context().service<DocumentLibrary>(); }
    };

    // Runs the real registerFeature, so the tests use the services and callbacks just as the App
    // gets them. The account is moved in first because the registry is built on its context.
    Device device(std::unique_ptr<Account> account)
    {
        Device made{std::move(account), nullptr};
        made.registry = std::make_unique<FeatureRegistry>(made.account->context());
        registerFeature(*made.registry);
        return made;
    }

    // Signs in to an existing account with paths of its own; the client has to be initialized
    // before the sign-in.
    std::unique_ptr<Account> anotherDevice(const QString& email)
    {
        auto made = std::make_unique<Account>(email, newDevicePaths(), settings);
        await(made->client().initialize());
        await(made->client().signInWithPassword(email, kAccountPassword));
        return made;
    }

    // Asks the backend itself and not the library, so it tells whether a write has arrived. An id
    // of "n1" gives the query "select=id,folder_id&id=eq.n1"; no matching row gives nullopt.
    std::optional<Json> rowOf(Account& device, const QString& id)
    {
        const QList<Json> rows = device.rows(QStringLiteral("notes_documents"),
                                             QStringLiteral("select=id,folder_id&id=eq.") + id);
        return rows.isEmpty() ? std::nullopt : std::optional<Json>(rows.first());
    }

    static QStringList names(const QList<LibraryItem>& items)
    {
        QStringList out;
        for (const LibraryItem& item : items)
            out << item.name;
        return out;
    }
};

TEST_F(NotesLibraryBackendTest, ANoteFromOneDeviceIsCountedListedAndMovedOnTheOther)
{
    Device laptop = device(account(kAda));
    Device phone = device(anotherDevice(kAda));
    const QString bio = QStringLiteral("bio");
    const QString chem = QStringLiteral("chem");
    const DocumentMeta made =
        await(laptop.library().createEncoded(bio, QStringLiteral("Lecture"), emptyNote()));
    // The phone must not load before the row exists: its loadAll below is called once, and an
    // early read would find nothing to count.
    ASSERT_TRUE(heldWithin30s([&] { return rowOf(*laptop.account, made.id).has_value(); }));

    // The phone's Library tab counts it, and its folder page lists it, after a load.
    const LibraryItemKind onPhone = phone.notesKind();
    // Calling an empty std::function throws, so missing callbacks stop the test here.
    ASSERT_TRUE(onPhone.countsByFolder && onPhone.loadAll && onPhone.load && onPhone.items);
    // Nothing is counted before a load, which proves that the 1 below was fetched.
    EXPECT_TRUE(onPhone.countsByFolder().isEmpty());
    // Declared before the context object, so the context goes first and its connection ends while
    // the counter still exists.
    int notified = 0;
    QObject context;
    onPhone.watch(&context, [&] { ++notified; });
    onPhone.loadAll();
    ASSERT_TRUE(heldWithin30s([&] { return onPhone.countsByFolder().value(bio) == 1; }));
    onPhone.load(bio);
    ASSERT_TRUE(heldWithin30s([&] { return names(onPhone.items(bio)) == QStringList{"Lecture"}; }));
    // One change for the counts and one for the folder's list at the least; further signals are
    // allowed.
    EXPECT_GE(notified, 2);
    EXPECT_EQ(onPhone.items(bio).first().id, made.id);
    // Its tile opens the editor on the note in its folder.
    const ScreenRequest open = onPhone.actions.open(made.id);
    EXPECT_EQ(open.screen, QString::fromLatin1(kNotesEditorScreen));
    EXPECT_EQ(open.text(QStringLiteral("folderId")), bio);
    EXPECT_EQ(open.text(QStringLiteral("documentId")), made.id);

    // Moved on the phone: the row follows, and the laptop counts it in the other folder.
    onPhone.actions.move(made.id, chem);
    // The phone's own list changes first; the backend row is waited for separately.
    ASSERT_TRUE(heldWithin30s([&] { return names(onPhone.items(bio)).isEmpty(); }));
    ASSERT_TRUE(heldWithin30s([&] {
        const auto row = rowOf(*laptop.account, made.id);
        return row && readString(*row, "folder_id") == chem;
    }));
    const LibraryItemKind onLaptop = laptop.notesKind();
    onLaptop.loadAll();
    onLaptop.load(chem);
    ASSERT_TRUE(
        heldWithin30s([&] { return names(onLaptop.items(chem)) == QStringList{"Lecture"}; }));
    // The counts are read again once the folder's sync has told the library.
    EXPECT_TRUE(heldWithin30s([&] { return onLaptop.countsByFolder().value(chem) == 1; }));
}

// Opens the editor on a folder the phone has not listed yet, naming no document. start() has to
// find the laptop's note and open it, not treat the folder as empty.
TEST_F(NotesLibraryBackendTest, AFolderEmptyOnThisDeviceOpensTheOtherDevicesNoteAndAddsNoSample)
{
    Device laptop = device(account(kAda));
    Device phone = device(anotherDevice(kAda));
    const QString bio = QStringLiteral("bio");
    const DocumentMeta made = await(laptop.library().create(
        bio, QStringLiteral("Lecture"), onePageSaying(QStringLiteral("Cells divide"))));
    ASSERT_TRUE(heldWithin30s([&] { return rowOf(*laptop.account, made.id).has_value(); }));

    EngineContext& engine = phone.account->context();
    NotesEditorState editor(phone.library(), engine.service<AppSettings>(), phone.account->clock(),
                            bio, std::nullopt);
    await(editor.start());
    EXPECT_EQ(editor.openDocumentId(), made.id);
    // These stop the test before front() is called on an empty container or a null content is
    // read.
    ASSERT_FALSE(editor.pages().empty());
    ASSERT_FALSE(editor.pages().front().nodes.empty());
    ASSERT_NE(TextContent::of(editor.pages().front().nodes.front()), nullptr);
    EXPECT_EQ(TextContent::of(editor.pages().front().nodes.front())->plainText(),
              QStringLiteral("Cells divide"));
    const QList<DocumentMeta> listed = await(phone.library().list(bio));
    // A sample note added by start() would show up here as a second entry.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().name, QStringLiteral("Lecture"));
    editor.dispose();
}

} // namespace
} // namespace tavora::notes
