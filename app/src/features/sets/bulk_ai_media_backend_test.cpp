// AI-made media reach the backend with the next sync.

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "bulk_ai_media.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/sync_device_fixture.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shared/services/ai_service_fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

// Where the model's audio lies: the sync fetches it from there into the backend's storage.
class AudioHost : public QObject {
public:
    AudioHost()
    {
        // No port is given, so the system picks a free one; url() can name it only once the server
        // listens.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // Content-Length must match the body, here the four bytes of ID3x.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\n"
                                  "Content-Length: 4\r\nConnection: close\r\n\r\nID3x");
                    socket->disconnectFromHost();
                });
        });
    }
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/katze.mp3").arg(m_server.serverPort());
    }

private:
    QTcpServer m_server;
};

class BulkAiMediaBackendTest : public AccountDataTest {
protected:
    // Hands back a device that is signed in to the one test account and already started, each with
    // paths of its own.
    std::unique_ptr<SyncDevice> device(const QString& name, bool signUp)
    {
        auto made = std::make_unique<SyncDevice>(name, newDevicePaths(), settings);
        made->signIn(kAda, kAccountPassword, signUp);
        made->start();
        return made;
    }
};

// Follows one audio attachment from the stubbed model through run and the sync to the backend's
// table, then compares the backend's row with what the laptop holds.
TEST_F(BulkAiMediaBackendTest, NewAudioSurvivesTheNextSyncAndReachesTheBackend)
{
    auto laptop = device(u"laptop"_s, true);
    FlashRepository& repo = laptop->repo();
    const auto set = repo.createSet(u"German"_s);
    const FlashCard card = repo.addCardToSet(set->id, u"Katze"_s, u"cat"_s);
    laptop->runSync();
    // The card is synced already; moving the clock gives the coming change a later stamp than that
    // row.
    laptop->clock().advance(std::chrono::minutes(1));

    // Must stay alive through both syncs below, as the attachment at first holds only this host's
    // URL.
    AudioHost host;
    StubAiFunction function;
    EngineContext& context = laptop->engine.context;
    AiDataConsentService& consent = context.service<AiDataConsentService>();
    await(consent.allow());
    AiService ai(context.preferences(), laptop->clock(), consent, function.call());
    // The stub answers with the local host's URL, so no real model or outside server is involved.
    function.replyJson(Json{{"audio_url", host.url().toStdString()}});
    const QList<FlashCard> cards =
        sets::BulkAiMedia::cardsToProcess(*repo.getSetById(set->id), sets::BulkMediaKind::audio);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(await(sets::BulkAiMedia::run(
                  repo, set->id, cards,
                  sets::BulkAiMedia::generator(ai, sets::BulkMediaKind::audio, u"standard"_s))),
              1);
    laptop->runSync();
    laptop->runSync();

    // Gives the storage key once there is one, else the path, and an empty string when the set,
    // the card or its audio is missing.
    const auto audioOf = [&](FlashRepository& on) -> QString {
        const auto held = on.getSetById(set->id);
        const FlashCard* found = held ? held->findCard(card.id) : nullptr;
        if (!found)
            return {};
        for (const CardAttachment& attachment : found->attachments)
            if (attachment.type == AttachmentType::audio)
                return attachment.storageKey.value_or(attachment.path);
        return {};
    };
    // Filed as a change of the card, the audio outlives the sync's pull of the older row.
    EXPECT_FALSE(audioOf(repo).isEmpty());

    const HttpReply reply = await(laptop->engine.client->sendChecked(
        "GET", u"/rest/v1/card_attachments"_s,
        QUrlQuery(u"select=storage_key,side&card_id=eq."_s + card.id)));
    const Json rows = parseJson(reply.body);
    // Exactly one row: the second sync must not have filed the audio twice.
    ASSERT_EQ(rows.size(), 1u) << reply.body.toStdString();
    // While the laptop's key is unset, audioOf falls back to the URL, so this also checks that the
    // key came back to the card.
    EXPECT_EQ(rows[0]["storage_key"], audioOf(repo).toStdString());
    EXPECT_EQ(rows[0]["side"], "question");
}

} // namespace
} // namespace tavora::test
