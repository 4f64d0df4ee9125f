// Two engines signed in as one user on one local backend, each with its library, sync runner
// and realtime connection, as two machines of the user are: what one does reaches the other
// over the own-data channel while both run, without a load.

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>

#include "src/shared/data/attachments/attachment_uploader_io.h"
#include "src/shared/data/backend_client/client_test_fixture.h"
#include "src/shared/data/backend_client/realtime_socket.h"
#include "src/shared/data/data_services.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/supabase_library_backend.h"
#include "src/shared/data/supabase_sync.h"

namespace tavora::test {
namespace {

using std::chrono::seconds;

const QString kMaraEmail = QStringLiteral("mara@example.com");
const QString kMaraPassword = QStringLiteral("pass-word-1");
// Generous: a loaded CI machine is slow, and a wait ends as soon as its condition holds.
constexpr seconds kLimit{60};

// Stamps move only when the test says so, so that the order of two writes is the test's to
// choose, to the microsecond; timers run in real time, so that the realtime connection keeps
// its heartbeat and the server does not close it as idle while a slow machine runs the test.
class SteeredClock final : public Clock {
public:
    explicit SteeredClock(Timestamp start) : m_now(start) {}

    Timestamp now() const override { return m_now; }
    TimerId schedule(std::chrono::microseconds delay, const QObject* context,
                     std::function<void()> callback) override
    {
        return m_timers.schedule(delay, context, std::move(callback));
    }
    void cancel(TimerId id) override { m_timers.cancel(id); }

    void advance(std::chrono::microseconds span) { m_now = m_now.addMicroseconds(span.count()); }
    void setNow(Timestamp now) { m_now = now; }

private:
    Timestamp m_now;
    SystemClock m_timers;
};

// One machine of the user, put together as the App's start does.
struct Machine {
    Machine(const QString& name, const AppPaths& paths, const BackendSettings& settings)
        : context(name, paths)
    {
        auto steered = std::make_unique<SteeredClock>(Timestamp::systemNow());
        steeredClock = steered.get();
        context.setClock(std::move(steered));
        client = &context.provide(
            std::make_unique<BackendClient>(context.preferences(), context.clock(), settings));
        defineDataServices(context);
        backend = &static_cast<SupabaseLibraryBackend&>(context.service<LibraryBackend>());
        socket = dynamic_cast<RealtimeSocket*>(&context.service<RealtimeClient>());
        await(client->initialize());
    }

    FlashRepository& repo() { return context.service<FlashRepository>(); }
    SupabaseSync& sync() { return context.service<SupabaseSync>(); }
    SteeredClock& clock() { return *steeredClock; }

    // No sync request is being handled and the file is written.
    void idle()
    {
        ASSERT_TRUE(runUntil([this] { return !backend->isSyncing(); }, kLimit));
        await(repo().settled());
    }

    // As the home screen does after sign-in: load, then follow the own-data channel.
    void start()
    {
        await(repo().ensureInitialized());
        idle();
        await(repo().loadFromCloud());
        idle();
        QSignalSpy joined(socket, &RealtimeSocket::joined);
        repo().startOwnRealtime();
        ASSERT_TRUE(runUntil([&] { return joined.count() > 0; }, kLimit));
    }

    FlashCard card(const QString& setId, const QString& question)
    {
        if (const auto set = repo().getSetById(setId))
            for (const FlashCard& c : set->cards)
                if (c.question == question)
                    return c;
        ADD_FAILURE() << "no card " << question.toStdString();
        return {};
    }

    // Everything the two machines must agree on, one line per object, in id order. Flags are
    // per machine until a load (they travel as card_flags rows, not on the channel).
    QStringList library()
    {
        QStringList lines;
        for (const auto& folder : repo().folders()) {
            QStringList setIds(folder->setIds.begin(), folder->setIds.end());
            setIds.sort();
            lines << QStringLiteral("folder %1 '%2' parent=%3 sets=[%4]")
                         .arg(folder->id, folder->name, folder->parentId.value_or(QString()),
                              setIds.join(u','));
        }
        for (const auto& set : repo().sets()) {
            lines << QStringLiteral("set %1 '%2' folder=%3")
                         .arg(set->id, set->name, set->folderId.value_or(QString()));
            for (const FlashCard& c : set->cards) {
                QStringList files;
                for (const CardAttachment& a : c.attachments)
                    files << a.storageKey.value_or(QStringLiteral("(not uploaded) ") + a.path);
                lines << QStringLiteral("  card %1 in %2 '%3' '%4' at %5 files=[%6]")
                             .arg(c.id, set->id, c.question, c.answer,
                                  c.updatedAt ? LibraryRows::timeText(*c.updatedAt) : QString(),
                                  files.join(u','));
            }
        }
        lines.sort();
        return lines;
    }

    EngineContext context;
    SteeredClock* steeredClock = nullptr;
    BackendClient* client = nullptr;
    SupabaseLibraryBackend* backend = nullptr;
    RealtimeSocket* socket = nullptr;
};

// Every change of the user's rows as the server announces it, on a channel of its own.
class RowWatch {
public:
    RowWatch(Machine& machine, const QString& userId)
        : m_channel(machine.context.service<RealtimeClient>().channel(QStringLiteral("watch")))
    {
        for (const char* table : {"folders", "decks", "cards", "card_flags"})
            for (const RowChangeEvent event :
                 {RowChangeEvent::insert, RowChangeEvent::update, RowChangeEvent::remove})
                m_channel->onRowChange({QStringLiteral("public"), QString::fromLatin1(table), event,
                                        QStringLiteral("user_id=eq.") + userId},
                                       [this](const RowChange& change) { seen.append(change); });
        await(m_channel->subscribe());
    }

    // Waits until a flag row for `marker` comes by: the server sends changes in commit order,
    // so whatever was written before it has been announced by then.
    bool waitFor(const QString& marker)
    {
        return runUntil(
            [&] {
                return std::any_of(seen.cbegin(), seen.cend(), [&](const RowChange& change) {
                    return change.table == QLatin1String("card_flags") &&
                           readString(change.newRow, "card_id") == marker;
                });
            },
            kLimit);
    }

    // The changes of library rows seen so far.
    QStringList libraryChanges() const
    {
        QStringList out;
        for (const RowChange& change : seen)
            if (change.table != QLatin1String("card_flags"))
                out << change.table + u' ' +
                           readString(change.event == RowChangeEvent::remove ? change.oldRow
                                                                             : change.newRow,
                                      "id");
        return out;
    }

    QList<RowChange> seen;

private:
    std::unique_ptr<RealtimeChannel> m_channel;
};

QStringList setIdsOf(Machine& m, const QString& folderId)
{
    const auto folder = m.repo().getFolderById(folderId);
    if (!folder)
        return {QStringLiteral("(no folder)")};
    QStringList ids(folder->setIds.begin(), folder->setIds.end());
    ids.sort();
    return ids;
}

class LibraryLiveSyncTest : public BackendClientTestBase {
protected:
    std::unique_ptr<Machine> machine(const QString& name)
    {
        auto folder = std::make_unique<QTemporaryDir>();
        const AppPaths machinePaths = AppPaths::under(folder->path());
        EXPECT_TRUE(machinePaths.ensureExist());
        folders.push_back(std::move(folder));
        auto made = std::make_unique<Machine>(name, machinePaths, settings);
        if (!accountMade) {
            await(made->client->signUp(kMaraEmail, kMaraPassword));
            accountMade = true;
        } else {
            await(made->client->signInWithPassword(kMaraEmail, kMaraPassword));
        }
        made->start();
        return made;
    }

    // Waits until both machines hold the same library, then compares it for the record.
    void expectConverged(Machine& a, Machine& b)
    {
        runUntil([&] { return a.library() == b.library(); }, kLimit);
        EXPECT_EQ(b.library(), a.library());
    }

    // id -> updated_at of the user's rows of `table`, as the server holds them.
    QMap<QString, QString> serverTimes(Machine& m, const QString& table)
    {
        const HttpReply reply =
            await(m.client->sendChecked("GET", QStringLiteral("/rest/v1/") + table,
                                        QUrlQuery(QStringLiteral("select=id,updated_at"))));
        QMap<QString, QString> times;
        for (const Json& row : parseJson(reply.body))
            times.insert(readString(row, "id"), readString(row, "updated_at"));
        return times;
    }

    QByteArray fetch(const QUrl& url, int* status)
    {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        runUntil([reply] { return reply->isFinished(); }, kLimit);
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    bool accountMade = false;
};

TEST_F(LibraryLiveSyncTest, WhatOneMachineDoesReachesTheOtherLiveAndIsNotSentBack)
{
    auto a = machine(QStringLiteral("a"));
    auto b = machine(QStringLiteral("b"));
    auto& ra = a->repo();
    const QString userId = *a->sync().userId();
    RowWatch watch(*a, userId);

    // Folders, sets and cards made on A.
    const QString science = ra.createFolder({.name = QStringLiteral("Science")})->id;
    const QString languages = ra.createFolder({.name = QStringLiteral("Languages")})->id;
    const QString spare = ra.createFolder({.name = QStringLiteral("Spare")})->id;
    const QString bio = ra.createSet(QStringLiteral("Biology"), {.folderId = science})->id;
    const QString chem = ra.createSet(QStringLiteral("Chemistry"))->id;
    const QString old = ra.createSet(QStringLiteral("Old notes"), {.folderId = spare})->id;
    ra.addCardToSet(bio, QStringLiteral("Cell"), QStringLiteral("unit of life"));
    const QString gene = ra.addCardToSet(bio, QStringLiteral("Gene"), QStringLiteral("dna")).id;
    const QString enzyme =
        ra.addCardToSet(bio, QStringLiteral("Enzyme"), QStringLiteral("catalyst")).id;
    const QString atom = ra.addCardToSet(chem, QStringLiteral("Atom"), QStringLiteral("a")).id;
    const QString bond = ra.addCardToSet(chem, QStringLiteral("Bond"), QStringLiteral("b")).id;
    ra.addCardToSet(old, QStringLiteral("Scrap"), QStringLiteral("s"));
    a->idle();
    expectConverged(*a, *b);
    EXPECT_EQ(setIdsOf(*b, science), QStringList{bio});

    // Edits, an image on a card and a flag.
    a->clock().advance(seconds(1));
    const QString cell = a->card(bio, QStringLiteral("Cell")).id;
    ra.updateCard(bio, cell, QStringLiteral("Cell"), QStringLiteral("unit of life, edited"));
    ra.updateSet(chem, {.name = QStringLiteral("Chem")});
    ra.updateFolder(languages, {.name = QStringLiteral("Langs")});
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(20, 140, 90));
    const QString picked = folders.front()->filePath(QStringLiteral("leaf.png"));
    ASSERT_TRUE(image.save(picked));
    const CardAttachment saved = await(ra.saveAttachment(
        QStringLiteral("leaf.png"), AttachmentSide::question, picked, AttachmentType::image));
    const QByteArray savedBytes = contentOf(saved.path);
    ASSERT_FALSE(savedBytes.isEmpty());
    ra.updateCard(bio, gene, QStringLiteral("Gene"), QStringLiteral("dna"),
                  QList<CardAttachment>{saved});
    ra.toggleFlag(bio, enzyme);
    a->idle();

    // Moves: a set into a folder, a folder below another, cards to other sets (one with its
    // file, uploaded under its first set's id).
    a->clock().advance(seconds(1));
    ra.updateSet(chem, {.folderId = languages});
    ASSERT_TRUE(ra.moveFolder(languages, science));
    ra.moveCards({bond}, chem, bio);
    ra.moveCards({gene}, bio, chem);
    a->idle();

    // Deletes: a card, a set, then its emptied folder.
    a->clock().advance(seconds(1));
    ra.removeCards(chem, {atom});
    await(ra.deleteSet(old));
    ra.deleteFolder(spare);
    a->idle();
    ASSERT_TRUE(ra.pendingCardDeletes().isEmpty());
    ASSERT_TRUE(ra.pendingFlagChanges().isEmpty());

    // B has all of it from the channel alone, except the file: the card row does not carry it.
    const FlashCard geneOnA = a->card(chem, QStringLiteral("Gene"));
    ASSERT_EQ(geneOnA.attachments.size(), 1);
    const CardAttachment uploaded = geneOnA.attachments.first();
    ASSERT_TRUE(uploaded.isUploaded);
    ASSERT_TRUE(uploaded.storageKey);
    EXPECT_EQ(*uploaded.storageKey, bio + u'/' + gene + u'/' + QFileInfo(saved.path).fileName());
    const auto withoutFiles = [](QStringList lines) {
        for (QString& line : lines)
            line = line.section(QStringLiteral(" files="), 0, 0);
        return lines;
    };
    runUntil([&] { return withoutFiles(a->library()) == withoutFiles(b->library()); }, kLimit);
    EXPECT_EQ(withoutFiles(b->library()), withoutFiles(a->library()));
    EXPECT_FALSE(b->repo().getSetById(old));
    EXPECT_FALSE(b->repo().getFolderById(spare));
    EXPECT_EQ(b->repo().getFolderById(languages)->parentId, science);
    EXPECT_EQ(setIdsOf(*b, languages), QStringList{chem});
    EXPECT_EQ(b->repo().getSetById(chem)->cards.size(), 1);

    // B's run brings the file with the cards it pulls, and writes no library row: what came
    // from the channel is as new as the rows.
    const QMap<QString, QString> foldersBefore = serverTimes(*a, QStringLiteral("folders"));
    const QMap<QString, QString> decksBefore = serverTimes(*a, QStringLiteral("decks"));
    const QMap<QString, QString> cardsBefore = serverTimes(*a, QStringLiteral("cards"));
    await(a->sync().setCardFlag(QStringLiteral("marker-before"), true));
    ASSERT_TRUE(watch.waitFor(QStringLiteral("marker-before")));
    const qsizetype changesBefore = watch.libraryChanges().size();
    b->backend->requestSync();
    b->idle();
    await(a->sync().setCardFlag(QStringLiteral("marker-after"), true));
    ASSERT_TRUE(watch.waitFor(QStringLiteral("marker-after")));
    EXPECT_EQ(watch.libraryChanges().mid(changesBefore), QStringList());
    EXPECT_EQ(serverTimes(*a, QStringLiteral("folders")), foldersBefore);
    EXPECT_EQ(serverTimes(*a, QStringLiteral("decks")), decksBefore);
    EXPECT_EQ(serverTimes(*a, QStringLiteral("cards")), cardsBefore);
    expectConverged(*a, *b);

    const FlashCard geneOnB = b->card(chem, QStringLiteral("Gene"));
    ASSERT_EQ(geneOnB.attachments.size(), 1);
    EXPECT_TRUE(geneOnB.attachments.first().isUploaded);
    EXPECT_EQ(geneOnB.attachments.first().mimeType, QStringLiteral("image/jpeg"));
    int status = 0;
    const QByteArray published = fetch(
        attachmentPublicUrl(settings, QString::fromLatin1(kImagesBucket), *uploaded.storageKey),
        &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(published, savedBytes);

    // The flag stays on A through every merge and is the backend's, for B's next load.
    EXPECT_TRUE(a->repo().getSetById(bio)->findCard(enzyme)->isFlagged);
    const auto flagged = await(b->sync().loadFlaggedCardIds());
    ASSERT_TRUE(flagged);
    EXPECT_TRUE(flagged->contains(enzyme));

    // A load on B gives the same library, the moved card with its one file, and the flag.
    await(b->repo().loadFromCloud());
    // Looked at before the run the load leads to, which would mend a doubled file.
    EXPECT_EQ(b->card(chem, QStringLiteral("Gene")).attachments.size(), 1);
    b->idle();
    expectConverged(*a, *b);
    EXPECT_TRUE(
        runUntil([&] { return b->repo().getSetById(bio)->findCard(enzyme)->isFlagged; }, kLimit));
}

TEST_F(LibraryLiveSyncTest, EditsFlowBackAndTheLaterWriterWinsToTheMicrosecond)
{
    auto a = machine(QStringLiteral("a"));
    auto b = machine(QStringLiteral("b"));
    auto& ra = a->repo();
    auto& rb = b->repo();
    const QString bio = ra.createSet(QStringLiteral("Biology"))->id;
    const QString cell = ra.addCardToSet(bio, QStringLiteral("Cell"), QStringLiteral("a")).id;
    const QString gene = ra.addCardToSet(bio, QStringLiteral("Gene"), QStringLiteral("a")).id;
    a->idle();
    ra.toggleFlag(bio, cell);
    a->idle();
    expectConverged(*a, *b);

    // B's edit reaches A at once, and A's flag stays.
    b->clock().advance(seconds(5));
    rb.updateSet(bio, {.name = QStringLiteral("Biology B")});
    rb.updateCard(bio, gene, QStringLiteral("Gene"), QStringLiteral("edited on B"));
    b->idle();
    expectConverged(*a, *b);
    EXPECT_EQ(ra.getSetById(bio)->name, QStringLiteral("Biology B"));
    EXPECT_TRUE(ra.getSetById(bio)->findCard(cell)->isFlagged);

    // Both edit both cards in the same second, one microsecond apart: A writes "Cell" first
    // and "Gene" last, offline; B pushes its edits in between.
    const Timestamp latest =
        a->clock().now().isAfter(b->clock().now()) ? a->clock().now() : b->clock().now();
    const Timestamp t0 = latest.addMicroseconds(1000000);
    ra.setOnline(false);
    a->clock().setNow(t0);
    ra.updateCard(bio, cell, QStringLiteral("Cell"), QStringLiteral("A, earlier"));
    a->clock().setNow(t0.addMicroseconds(2));
    ra.updateCard(bio, gene, QStringLiteral("Gene"), QStringLiteral("A, later"));
    a->idle();

    b->clock().setNow(t0.addMicroseconds(1));
    rb.updateCard(bio, cell, QStringLiteral("Cell"), QStringLiteral("B, later"));
    rb.updateCard(bio, gene, QStringLiteral("Gene"), QStringLiteral("B, earlier"));
    b->idle();

    // A takes B's newer "Cell" from the channel and keeps its own newer "Gene".
    ASSERT_TRUE(runUntil(
        [&] { return ra.getSetById(bio)->findCard(cell)->answer == QStringLiteral("B, later"); },
        kLimit));
    EXPECT_EQ(ra.getSetById(bio)->findCard(gene)->answer, QStringLiteral("A, later"));
    EXPECT_TRUE(ra.getSetById(bio)->findCard(cell)->isFlagged);

    // Back online, A's run sends "Gene" only, and B takes it from the channel.
    ra.setOnline(true);
    ra.requestSync();
    a->idle();
    ASSERT_TRUE(runUntil(
        [&] { return rb.getSetById(bio)->findCard(gene)->answer == QStringLiteral("A, later"); },
        kLimit));
    expectConverged(*a, *b);
    EXPECT_EQ(rb.getSetById(bio)->findCard(cell)->answer, QStringLiteral("B, later"));
    const HttpReply reply = await(
        a->client->sendChecked("GET", QStringLiteral("/rest/v1/cards"),
                               QUrlQuery(QStringLiteral("select=id,answer,updated_at&order=id"))));
    // Answer and time to the microsecond, as the rows hold them.
    QMap<QString, QString> rows;
    for (const Json& row : parseJson(reply.body))
        rows.insert(readString(row, "id"),
                    readString(row, "answer") + QStringLiteral(" @") +
                        QString::number(Timestamp::parseStrict(readString(row, "updated_at"))
                                            .microsecondsSinceEpoch()));
    const auto at = [&](const char* answer, int micros) {
        return QString::fromUtf8(answer) + QStringLiteral(" @") +
               QString::number(t0.addMicroseconds(micros).microsecondsSinceEpoch());
    };
    EXPECT_EQ(rows.value(cell), at("B, later", 1));
    EXPECT_EQ(rows.value(gene), at("A, later", 2));
    EXPECT_TRUE(ra.getSetById(bio)->findCard(cell)->isFlagged);
}

} // namespace
} // namespace tavora::test
