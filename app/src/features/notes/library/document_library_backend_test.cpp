/*
 * Runs the document library of two simulated devices of one account against a test backend and
 * checks what one device sees of the other's writes. Each test writes through one library, polls
 * the backend's row until that write has arrived, and only then reads through the other library or
 * damages local files. That wait is needed because the library's calls return before their backend
 * writes are done. Which copy counts as newer is steered by moving the devices' own clocks, while
 * the polling runs on real time.
 */
#include <QFile>
#include <QUrl>
#include <chrono>
#include <functional>

#include "document_library.h"
#include "src/features/notes/notes_feature.h"
#include "src/shared/data/account_data_fixture.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;
using std::chrono::seconds;
using Folder = DocumentLibrary::Folder;

const Folder kRoot = std::nullopt;
// Only the id is used: the tests create no folder under it.
const Folder kF1 = QStringLiteral("f1");

// The text becomes the title of the single page, so two documents with different texts differ in
// exactly one JSON value.
QByteArray doc(const QString& text)
{
    return QByteArray::fromStdString(dumpJson(Json{
        {"version", 5}, {"pages", Json::array({Json{{"id", "p1"}, {"title", toJson(text)}}})}}));
}

// Compares by content, since the backend may return the keys in another order. A missing document
// becomes JSON null, which never equals a document made by `doc`.
nlohmann::json sameJson(const std::optional<QByteArray>& text)
{
    return text ? unordered(parseJson(*text)) : nlohmann::json();
}

// Until `check` holds; the library's backend writes are started without waiting for them.
bool eventually(const std::function<bool()>& check)
{
    const auto deadline = std::chrono::steady_clock::now() + seconds(30);
    // Real time limits the wait, as the devices' clocks move only when a test advances them.
    // Draining events between checks lets the started writes progress.
    while (std::chrono::steady_clock::now() < deadline) {
        if (check())
            return true;
        drainEvents();
    }
    // One last look, for a change that arrived during the final drain.
    return check();
}

class DocumentLibraryBackendTest : public AccountDataTest {
protected:
    // Another device of a user who has signed up already: its own folder and engine.
    std::unique_ptr<Account> anotherDevice(const QString& email)
    {
        auto made = std::make_unique<Account>(email, newDevicePaths(), settings);
        await(made->client().initialize());
        await(made->client().signInWithPassword(email, kAccountPassword));
        return made;
    }

    static DocumentLibrary& libraryOf(Account& device)
    {
        defineServices(device.context());
        return device.context().service<DocumentLibrary>();
    }

    // Reads the backend's row, not the device's local index; none means the row is not there yet
    // or is deleted. The content is not selected, so tests recognise a save by its preview.
    static std::optional<Json> rowOf(Account& device, const QString& id)
    {
        const QList<Json> rows = device.rows(
            QStringLiteral("notes_documents"),
            QStringLiteral("select=id,name,folder_id,preview,name_manually_set&id=eq.") + id);
        return rows.isEmpty() ? std::nullopt : std::optional<Json>(rows.first());
    }
};

TEST_F(DocumentLibraryBackendTest, ANoteMadeOnOneDeviceIsListedLoadedAndEditedOnAnother)
{
    auto laptop = account(kAda);
    auto phone = anotherDevice(kAda);
    DocumentLibrary& onLaptop = libraryOf(*laptop);
    DocumentLibrary& onPhone = libraryOf(*phone);

    const DocumentMeta made =
        await(onLaptop.createEncoded(kF1, QStringLiteral("Lecture"), doc("a")));
    // The phone can learn of the note only through the backend, so refreshing its index before the
    // row exists would find nothing.
    ASSERT_TRUE(eventually([&] { return rowOf(*laptop, made.id).has_value(); }));

    await(onPhone.refreshGlobalIndex());
    EXPECT_EQ(onPhone.globalIndex(), (QList<NoteRef>{{made.id, QStringLiteral("Lecture"),
                                                      QStringLiteral("f1"), std::nullopt}}));

    // Loaded there with the same JSON, kept locally, with the row's name and folder.
    EXPECT_EQ(sameJson(await(onPhone.loadEncoded(kF1, made.id))), sameJson(doc("a")));
    const QList<DocumentMeta> phoneEntries = await(onPhone.list(kF1));
    ASSERT_EQ(phoneEntries.size(), 1);
    EXPECT_EQ(phoneEntries[0].name, QStringLiteral("Lecture"));
    EXPECT_EQ(phoneEntries[0].folderId, QStringLiteral("f1"));
    EXPECT_EQ(await(onPhone.countDocumentsByFolder()), (QHash<QString, int>{{"f1", 1}}));

    // An edit on the phone reaches the laptop, whose copy is older.
    phone->clock().advance(seconds(60));
    await(onPhone.saveEncoded(kF1, made.id, doc("edited"), QStringLiteral("edited")));
    ASSERT_TRUE(eventually([&] {
        const auto row = rowOf(*laptop, made.id);
        return row && readString(*row, "preview") == QStringLiteral("edited");
    }));
    EXPECT_EQ(sameJson(await(onLaptop.loadEncoded(kF1, made.id))), sameJson(doc("edited")));
    const QList<DocumentMeta> laptopEntries = await(onLaptop.list(kF1));
    ASSERT_EQ(laptopEntries.size(), 1);
    EXPECT_EQ(laptopEntries[0].preview, QStringLiteral("edited"));
    EXPECT_EQ(laptopEntries[0].name, QStringLiteral("Lecture"));

    // A newer local copy is not replaced by the older row.
    laptop->clock().advance(seconds(600));
    // Stamped 600 seconds on, against 60 for the phone's edit. The load follows without waiting
    // for the upload, so it must return the local text even while the row still holds "edited".
    await(onLaptop.saveEncoded(kF1, made.id, doc("local"), QStringLiteral("local")));
    EXPECT_EQ(sameJson(await(onLaptop.loadEncoded(kF1, made.id))), sameJson(doc("local")));
}

TEST_F(DocumentLibraryBackendTest, SavingWithoutAnIndexEntryKeepsTheRowsNameAndFolder)
{
    auto laptop = account(kAda);
    auto phone = anotherDevice(kAda);
    const DocumentMeta made =
        await(libraryOf(*laptop).createEncoded(kF1, QStringLiteral("Lecture"), doc("a")));
    await(libraryOf(*laptop).rename(kF1, made.id, QStringLiteral("Biology")));
    // The new name also proves that the creation arrived, so the phone's save below meets a
    // complete row.
    ASSERT_TRUE(eventually([&] {
        const auto row = rowOf(*laptop, made.id);
        return row && readString(*row, "name") == QStringLiteral("Biology");
    }));

    // The phone has no entry for it (in the root library it names) and saves anyway.
    DocumentLibrary& onPhone = libraryOf(*phone);
    // The row lies in f1 but the save names the root: sending the phone's own idea of name and
    // folder would rename and move the note for every device.
    await(onPhone.saveEncoded(kRoot, made.id, doc("b"), QStringLiteral("from phone")));
    ASSERT_TRUE(eventually([&] {
        const auto row = rowOf(*laptop, made.id);
        return row && readString(*row, "preview") == QStringLiteral("from phone");
    }));
    const Json row = *rowOf(*laptop, made.id);
    EXPECT_EQ(readString(row, "name"), QStringLiteral("Biology"));
    EXPECT_EQ(readString(row, "folder_id"), QStringLiteral("f1"));
    EXPECT_TRUE(readBool(row, "name_manually_set"));
    const QList<DocumentMeta> entries = await(onPhone.list(kRoot));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, QStringLiteral("Biology"));

    // Icon and deletion follow in the order they were made.
    await(onPhone.setIcon(kRoot, made.id, QStringLiteral("📘")));
    EXPECT_EQ(await(onPhone.remove(kRoot, made.id)), std::nullopt);
    // Waiting for the row to go matters: a refresh before that would still list the note.
    ASSERT_TRUE(eventually([&] { return !rowOf(*laptop, made.id); }));
    await(onPhone.refreshGlobalIndex());
    EXPECT_TRUE(onPhone.globalIndex().isEmpty());
}

TEST_F(DocumentLibraryBackendTest, ARebuiltIndexTakesItsNamesFromTheRows)
{
    auto laptop = account(kAda);
    DocumentLibrary& library = libraryOf(*laptop);
    const DocumentMeta lecture =
        await(library.createEncoded(kRoot, QStringLiteral("Lecture"), doc("a")));
    const DocumentMeta lab = await(library.createEncoded(kRoot, QStringLiteral("Lab"), doc("b")));
    // Both rows must be there before the index is destroyed, as the names are to come back from
    // them. The page titles are "a" and "b", so "Lab" and "Lecture" cannot be derived from the
    // document texts.
    ASSERT_TRUE(eventually([&] { return rowOf(*laptop, lecture.id) && rowOf(*laptop, lab.id); }));
    // A row whose id could name another place is never taken in.
    laptop->insert(QStringLiteral("notes_documents"), Json{{"id", "../../evil"},
                                                           {"user_id", toJson(laptop->id())},
                                                           {"name", "Evil"},
                                                           {"content", Json::object()}});

    const QString index = *library.directoryOf(kRoot) + QStringLiteral("/index.json");
    QFile file(index);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Cut off inside the first entry, so the index does not parse; the document files beside it
    // stay untouched.
    file.write("{\"documents\":[{\"id\":");
    file.close();

    const auto names = [&] {
        QStringList found;
        for (const DocumentMeta& meta : await(library.list(kRoot)))
            found << meta.name;
        found.sort();
        return found;
    };
    // Polled because the names may arrive after the first listing. The exact match also fails if
    // "Evil" shows up as a third entry.
    ASSERT_TRUE(eventually([&] {
        return names() == QStringList{"Lab", "Lecture"};
    })) << names().join(u',').toStdString();

    await(library.refreshGlobalIndex());
    // The user has three rows by now; the one with the path-like id must be left out here too.
    EXPECT_EQ(library.globalIndex().size(), 2);
}

} // namespace
} // namespace tavora::notes
