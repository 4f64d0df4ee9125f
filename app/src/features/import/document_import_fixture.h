#pragma once

// The import state over a stand-in AI function and upload, with a real repository.

#include <QTemporaryDir>
#include <memory>

#include "document_import_state.h"
#include "lecture_uploader.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/services/ai_service_fixture.h"

namespace tavora::test {

// Keeps what it was given; answers with `url`, or keeps the caller waiting while `held`.
class FakeLectureUploader : public import::LectureUploader {
public:
    // Records the call before waiting, so a test can inspect it while the upload is held. `url` is
    // read after the wait, so a value set in the meantime is what the caller gets; nullopt stands
    // for an upload that gave no address.
    QCoro::Task<std::optional<QString>> upload(QByteArray bytes, QString extension) override
    {
        uploads.append({bytes, extension});
        if (held) {
            Completer<bool> later;
            waiting.append(later);
            co_await later.wait();
        }
        co_return std::optional<QString>(url);
    }
    void release()
    {
        // The list is emptied before the waiting calls are completed, so an upload that starts as
        // a result is added to a fresh list and not to the one being walked.
        for (auto& later : std::exchange(waiting, {}))
            later.complete(true);
    }
    // Lets held uploads finish while the members they read still exist.
    ~FakeLectureUploader() override { release(); }

    std::optional<QString> url = QStringLiteral("https://storage.test/rec.mp3");
    bool held = false;
    QList<QPair<QByteArray, QString>> uploads;
    QList<Completer<bool>> waiting;
};

class DocumentImportTest : public FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        preferences = std::make_unique<Preferences>(aiDir.filePath(QStringLiteral("prefs.ini")));
        consent = std::make_unique<AiDataConsentService>(
            *preferences, aiClock, [] { return std::optional(QStringLiteral("user-1")); });
        ai = std::make_unique<AiService>(*preferences, aiClock, *consent, function.call());
        // Consent is given up front, so tests start with a user who has already agreed to the use
        // of AI.
        await(consent->allow());
        set = repo().createSet(QStringLiteral("Biology"));
    }

    // The state refers to the fixture's service, repository and uploader, so a test must not keep
    // it beyond the fixture.
    std::unique_ptr<import::DocumentImportState>
    makeState(std::optional<QString> initialText = std::nullopt,
              import::ImportMode mode = import::ImportMode::documents)
    {
        return std::make_unique<import::DocumentImportState>(
            *ai, repo(), uploader, set->id, set->name, std::move(initialText), mode);
    }

    // Every body the function was sent, as text.
    QStringList bodies() const
    {
        QStringList texts;
        for (const QByteArray& body : function.bodies())
            texts.append(QString::fromUtf8(body));
        return texts;
    }

    void setTier(const QString& tier) { await(ai->setTier(tier)); }

    // The order matters on teardown: members are destroyed from the last to the first, so the AI
    // service goes before the function, consent, clock and preferences it was built on.
    QTemporaryDir aiDir;
    FakeClock aiClock;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<AiDataConsentService> consent;
    StubAiFunction function;
    std::unique_ptr<AiService> ai;
    FakeLectureUploader uploader;
    std::shared_ptr<FlashSet> set;
};

} // namespace tavora::test
