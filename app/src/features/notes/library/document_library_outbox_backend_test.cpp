// Notes written just before the App ends, or while the backend is away, against the local
// backend: nothing a user writes is lost between his devices.

#include <QFile>
#include <chrono>
#include <functional>

#include "document_library.h"
#include "src/features/notes/notes_feature.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/storage/outbox_store.h"

namespace tavora::notes::outbox_test {
namespace {

using namespace tavora::test;
using std::chrono::seconds;
using Folder = DocumentLibrary::Folder;

const Folder kF1 = QStringLiteral("f1");

QByteArray doc(const QString& text)
{
    return QByteArray::fromStdString(dumpJson(Json{
        {"version", 5}, {"pages", Json::array({Json{{"id", "p1"}, {"title", toJson(text)}}})}}));
}

// The title of a document's first page; empty when there is none.
QString titleOf(const std::optional<QByteArray>& text)
{
    const std::optional<Json> json = text ? tryParseJson(*text) : std::nullopt;
    if (!json || !json->contains("pages") || (*json)["pages"].empty())
        return QString();
    return readString((*json)["pages"][0], "title");
}

class DocumentLibraryOutboxTest : public AccountDataTest {
protected:
    // A device of a user who has signed up already, on `devicePaths` (a restart: the same).
    std::unique_ptr<Account> deviceOn(const AppPaths& devicePaths, const QString& email,
                                      bool signIn = true)
    {
        auto made = std::make_unique<Account>(email, devicePaths, settings);
        await(made->client().initialize());
        if (signIn && !made->client().currentUserId())
            await(made->client().signInWithPassword(email, kAccountPassword));
        return made;
    }

    static DocumentLibrary& libraryOf(Account& device)
    {
        defineServices(device.context());
        return device.context().service<DocumentLibrary>();
    }

    // The page title of the row's content, as the user's other devices read it; none
    // without a row.
    static std::optional<QString> rowTitle(Account& device, const QString& id)
    {
        const QList<Json> rows = device.rows(QStringLiteral("notes_documents"),
                                             QStringLiteral("select=content&id=eq.") + id);
        if (rows.isEmpty())
            return std::nullopt;
        return titleOf(QByteArray::fromStdString(dumpJson(rows.first()["content"])));
    }

    // Until `check` holds; retries waiting on the device's clock are let run meanwhile.
    static bool eventually(const std::function<bool()>& check, Account* waiting = nullptr)
    {
        const auto deadline = std::chrono::steady_clock::now() + seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (check())
                return true;
            drainEvents();
            if (waiting)
                if (const auto due = waiting->clock().nextDueIn())
                    waiting->clock().advance(*due);
        }
        return check();
    }

    // Until a failed write's retry waits.
    static bool retryWaits(Account& device)
    {
        return eventually([&] { return libraryOf(device).isRetryPending(); });
    }
};

TEST_F(DocumentLibraryOutboxTest, ANoteSavedAsTheAppEndsReachesTheOtherDeviceAfterTheNextStart)
{
    auto laptop = account(kAda);
    const AppPaths laptopPaths = laptop->context().paths();
    auto phone = deviceOn(newDevicePaths(), kAda);
    const DocumentMeta made =
        await(libraryOf(*laptop).createEncoded(kF1, QStringLiteral("Lecture"), doc("first")));
    ASSERT_TRUE(eventually([&] { return rowTitle(*phone, made.id) == QStringLiteral("first"); }));

    // Typed, saved here, and the App ends before the upload goes out.
    laptop->clock().advance(seconds(30));
    await(libraryOf(*laptop).saveEncoded(kF1, made.id, doc("typed before quitting"),
                                         QStringLiteral("typed")));
    laptop.reset();
    drainEvents();
    ASSERT_EQ(rowTitle(*phone, made.id), QStringLiteral("first"));
    EXPECT_TRUE(QFile::exists(notesOutboxPath(laptopPaths)));

    // The next start sends it, and the phone's older copy gives way to it.
    EXPECT_EQ(titleOf(await(libraryOf(*phone).loadEncoded(kF1, made.id))), QStringLiteral("first"));
    laptop = deviceOn(laptopPaths, kAda);
    DocumentLibrary& restarted = libraryOf(*laptop);
    EXPECT_EQ(titleOf(await(restarted.loadEncoded(kF1, made.id))),
              QStringLiteral("typed before quitting"));
    ASSERT_TRUE(eventually(
        [&] { return rowTitle(*phone, made.id) == QStringLiteral("typed before quitting"); }));
    EXPECT_EQ(titleOf(await(libraryOf(*phone).loadEncoded(kF1, made.id))),
              QStringLiteral("typed before quitting"));
    // Sent once: nothing is left for a later start.
    ASSERT_TRUE(
        eventually([&] { return OutboxStore::readIn(notesOutboxPath(laptopPaths)).isEmpty(); }));
}

TEST_F(DocumentLibraryOutboxTest, SavesWhileTypingGoOutInTurnsTheLatestWinning)
{
    using Upload = DocumentLibrary::Upload;
    auto laptop = account(kAda);
    const AppPaths laptopPaths = laptop->context().paths();
    auto phone = deviceOn(newDevicePaths(), kAda);
    DocumentLibrary* library = &libraryOf(*laptop);
    const DocumentMeta made =
        await(library->createEncoded(kF1, QStringLiteral("Lecture"), doc("first")));
    ASSERT_TRUE(eventually([&] { return rowTitle(*phone, made.id) == QStringLiteral("first"); }));
    const auto rowName = [&] {
        const QList<Json> rows = phone->rows(QStringLiteral("notes_documents"),
                                             QStringLiteral("select=name&id=eq.") + made.id);
        return rows.isEmpty() ? QString() : readString(rows.first(), "name");
    };

    // Saves right after an upload wait for its interval; only the latest of them is sent.
    for (const char* typed : {"t", "ty", "typed"})
        await(library->saveEncoded(kF1, made.id, doc(QString::fromLatin1(typed)),
                                   QStringLiteral("typed"), Upload::soon));
    drainEvents();
    EXPECT_EQ(rowTitle(*phone, made.id), QStringLiteral("first"));
    laptop->clock().advance(DocumentLibrary::kUploadInterval);
    ASSERT_TRUE(eventually([&] { return rowTitle(*phone, made.id) == QStringLiteral("typed"); }));

    // A rename asked for while a save waits reaches the backend after that save.
    await(library->saveEncoded(kF1, made.id, doc("renamed after typing"), QStringLiteral("r"),
                               Upload::soon));
    await(library->rename(kF1, made.id, QStringLiteral("Lecture 2")));
    ASSERT_TRUE(eventually([&] { return rowName() == QStringLiteral("Lecture 2"); }));
    ASSERT_TRUE(eventually(
        [&] { return rowTitle(*phone, made.id) == QStringLiteral("renamed after typing"); }));
    EXPECT_EQ(rowName(), QStringLiteral("Lecture 2"));

    // A closing editor sends what waits at once.
    laptop->clock().advance(seconds(1));
    await(library->saveEncoded(kF1, made.id, doc("closed"), QStringLiteral("c"), Upload::soon));
    library->uploadWaiting(made.id);
    ASSERT_TRUE(eventually([&] { return rowTitle(*phone, made.id) == QStringLiteral("closed"); }));

    // One still waiting when the App ends goes at the next start.
    laptop->clock().advance(seconds(1));
    await(library->saveEncoded(kF1, made.id, doc("waiting at the end"), QStringLiteral("w"),
                               Upload::soon));
    laptop.reset();
    drainEvents();
    EXPECT_EQ(rowTitle(*phone, made.id), QStringLiteral("closed"));
    laptop = deviceOn(laptopPaths, kAda);
    library = &libraryOf(*laptop);
    ASSERT_TRUE(eventually(
        [&] { return rowTitle(*phone, made.id) == QStringLiteral("waiting at the end"); }));
    ASSERT_TRUE(
        eventually([&] { return OutboxStore::readIn(notesOutboxPath(laptopPaths)).isEmpty(); }));
}

TEST_F(DocumentLibraryOutboxTest, WritesMadeWhileTheBackendIsAwayAreSentOnceItIsBack)
{
    auto laptop = account(kAda);
    auto phone = deviceOn(newDevicePaths(), kAda);
    DocumentLibrary& library = libraryOf(*laptop);
    const DocumentMeta kept =
        await(library.createEncoded(kF1, QStringLiteral("Lecture"), doc("first")));
    const DocumentMeta dropped =
        await(library.createEncoded(kF1, QStringLiteral("Scratch"), doc("scratch")));
    ASSERT_TRUE(eventually([&] { return rowTitle(*phone, dropped.id).has_value(); }));

    backend->stop();
    laptop->clock().advance(seconds(30));
    await(library.saveEncoded(kF1, kept.id, doc("written offline"), QStringLiteral("offline")));
    await(library.rename(kF1, kept.id, QStringLiteral("Renamed offline")));
    await(library.remove(kF1, dropped.id));
    const DocumentMeta fresh =
        await(library.createEncoded(std::nullopt, QStringLiteral("New"), doc("made offline")));
    ASSERT_TRUE(retryWaits(*laptop));

    // Back: the waiting retry sends all of it, in the order it was made.
    backend->restart();
    ASSERT_TRUE(eventually(
        [&] {
            return rowTitle(*phone, kept.id) == QStringLiteral("written offline") &&
                   !rowTitle(*phone, dropped.id) &&
                   rowTitle(*phone, fresh.id) == QStringLiteral("made offline");
        },
        laptop.get()));
    const QList<Json> rows = phone->rows(QStringLiteral("notes_documents"),
                                         QStringLiteral("select=name&id=eq.") + kept.id);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(readString(rows.first(), "name"), QStringLiteral("Renamed offline"));
}

TEST_F(DocumentLibraryOutboxTest, ANewerRowFromAnotherDeviceOverAnUnsentEditKeepsBoth)
{
    auto laptop = account(kAda);
    const AppPaths laptopPaths = laptop->context().paths();
    auto phone = deviceOn(newDevicePaths(), kAda);
    const DocumentMeta made =
        await(libraryOf(*laptop).createEncoded(kF1, QStringLiteral("Lecture"), doc("first")));
    ASSERT_TRUE(eventually([&] { return rowTitle(*phone, made.id).has_value(); }));
    EXPECT_EQ(titleOf(await(libraryOf(*phone).loadEncoded(kF1, made.id))), QStringLiteral("first"));

    // The laptop's edit never leaves it; the phone edits the same note later.
    laptop->clock().advance(seconds(30));
    await(
        libraryOf(*laptop).saveEncoded(kF1, made.id, doc("laptop text"), QStringLiteral("laptop")));
    laptop.reset();
    phone->clock().advance(seconds(120));
    await(libraryOf(*phone).saveEncoded(kF1, made.id, doc("phone text"), QStringLiteral("phone")));
    ASSERT_TRUE(
        eventually([&] { return rowTitle(*phone, made.id) == QStringLiteral("phone text"); }));

    // At the next start the note opens with the phone's text, and the laptop's is kept beside
    // it, also for the phone.
    laptop = deviceOn(laptopPaths, kAda);
    DocumentLibrary& restarted = libraryOf(*laptop);
    EXPECT_EQ(titleOf(await(restarted.loadEncoded(kF1, made.id))), QStringLiteral("phone text"));
    const auto copies = [&] {
        QList<DocumentMeta> found;
        for (const DocumentMeta& meta : await(restarted.list(kF1)))
            if (meta.name == QStringLiteral("Lecture (conflicted copy)"))
                found << meta;
        return found;
    };
    ASSERT_TRUE(eventually([&] { return copies().size() == 1; }));
    const DocumentMeta copy = copies().first();
    EXPECT_EQ(titleOf(await(restarted.loadEncoded(kF1, copy.id))), QStringLiteral("laptop text"));
    ASSERT_TRUE(
        eventually([&] { return rowTitle(*phone, copy.id) == QStringLiteral("laptop text"); }));
    EXPECT_EQ(rowTitle(*phone, made.id), QStringLiteral("phone text"));
    await(libraryOf(*phone).syncFromCloud(kF1));
    EXPECT_EQ(await(libraryOf(*phone).list(kF1)).size(), 2);
    // Settled: a later start has nothing left to copy or send.
    EXPECT_TRUE(
        eventually([&] { return OutboxStore::readIn(notesOutboxPath(laptopPaths)).isEmpty(); }));
}

TEST_F(DocumentLibraryOutboxTest, AnUnsentEditIsSentOnlyUnderItsOwnAccount)
{
    auto bob = account(kBob);
    auto laptop = account(kAda);
    auto adaPhone = deviceOn(newDevicePaths(), kAda);
    DocumentLibrary& library = libraryOf(*laptop);
    const DocumentMeta made =
        await(library.createEncoded(kF1, QStringLiteral("Lecture"), doc("first")));
    ASSERT_TRUE(eventually([&] { return rowTitle(*adaPhone, made.id).has_value(); }));

    backend->stop();
    laptop->clock().advance(seconds(30));
    await(library.saveEncoded(kF1, made.id, doc("Ada's edit"), QStringLiteral("edit")));
    ASSERT_TRUE(retryWaits(*laptop));
    // Signed out before the backend is back (only the server's half of it fails): once it
    // answers, a reconnect would rightly send the edit under Ada's session still open.
    try {
        await(laptop->client().signOut(SignOutScope::local));
    } catch (const BackendError& error) {
        EXPECT_TRUE(error.isNetworkError()) << error.what();
    }
    ASSERT_FALSE(laptop->client().currentSession());
    backend->restart();

    // Bob on the same machine: Ada's edit is not his to send. His own note, written after the
    // sign-in's send, reaches his rows once that send is over.
    await(laptop->client().signInWithPassword(kBob, kAccountPassword));
    const DocumentMeta his =
        await(library.createEncoded(std::nullopt, QStringLiteral("Bob's"), doc("Bob's note")));
    ASSERT_TRUE(eventually([&] { return rowTitle(*bob, his.id).has_value(); }));
    EXPECT_EQ(bob->rows(QStringLiteral("notes_documents"), QStringLiteral("select=id")).size(), 1);
    EXPECT_EQ(rowTitle(*adaPhone, made.id), QStringLiteral("first"));
    // Bob's entry leaves the outbox once his send is answered; Ada's stays.
    EXPECT_TRUE(eventually([&] {
        return OutboxStore::readIn(notesOutboxPath(laptop->context().paths())).size() == 1;
    }));

    // Ada again: it goes now.
    await(laptop->client().signOut(SignOutScope::local));
    await(laptop->client().signInWithPassword(kAda, kAccountPassword));
    ASSERT_TRUE(eventually(
        [&] { return rowTitle(*laptop, made.id) == QStringLiteral("Ada's edit"); }, laptop.get()));
}

} // namespace
} // namespace tavora::notes::outbox_test
