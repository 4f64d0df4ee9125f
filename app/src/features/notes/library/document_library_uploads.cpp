// The library's uploads of whole documents: at most one of a document queued or under way, the
// latest save sent after it; while typing, one every kUploadInterval. Each save is marked in
// the outbox by its file job, so what a quit cuts off is sent at the next start.

#include "document_library.h"
#include "note_assets.h"
#include "notes_document_rows.h"
#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/writes_in_flight.h"

namespace tavora::notes {

void DocumentLibrary::pushToCloud(const DocumentMeta& meta, const QByteArray& json, Upload when)
{
    if (!m_rows)
        return;
    PendingUpload& upload = m_uploads[meta.id];
    upload.meta = meta;
    upload.json = json;
    upload.due = true;
    upload.urgent = upload.urgent || when == Upload::now;
    scheduleUpload(meta.id);
}

void DocumentLibrary::uploadWaiting(const QString& id)
{
    const auto upload = m_uploads.find(id);
    if (upload == m_uploads.end() || !upload->due)
        return;
    upload->urgent = true;
    scheduleUpload(id);
}

void DocumentLibrary::scheduleUpload(const QString& id)
{
    const auto upload = m_uploads.find(id);
    if (upload == m_uploads.end() || !upload->due || upload->sending)
        return;
    const qint64 now = m_clock.now().microsecondsSinceEpoch();
    const qint64 interval = std::chrono::microseconds(kUploadInterval).count();
    const qint64 at = upload->lastStartUs ? *upload->lastStartUs + interval : now;
    if (upload->urgent || at <= now) {
        startUpload(id);
        return;
    }
    if (upload->timer)
        return;
    // A quit waits for it as for a write under way.
    if (m_writes)
        m_writes->begin();
    upload->timer = m_clock.schedule(std::chrono::microseconds(at - now), this, [this, id] {
        if (const auto waiting = m_uploads.find(id); waiting != m_uploads.end()) {
            waiting->timer.reset();
            if (m_writes)
                m_writes->end();
        }
        startUpload(id);
    });
}

void DocumentLibrary::stopWaiting(PendingUpload& upload)
{
    if (!upload.timer)
        return;
    m_clock.cancel(*upload.timer);
    upload.timer.reset();
    if (m_writes)
        m_writes->end();
}

void DocumentLibrary::startUpload(const QString& id)
{
    const auto upload = m_uploads.find(id);
    if (upload == m_uploads.end())
        return;
    stopWaiting(*upload);
    if (!upload->due || upload->sending || !m_rows)
        return;
    upload->due = false;
    upload->urgent = false;
    upload->sending = true;
    upload->lastStartUs = m_clock.now().microsecondsSinceEpoch();
    const DocumentMeta meta = upload->meta;
    const QByteArray json = std::exchange(upload->json, QByteArray());
    // Beside the row, not in its queue: a large file must not hold up the next save.
    if (m_assets)
        detach(m_assets->uploadReferencedIn(json), QStringLiteral("[Library] asset upload"));
    BackendWrite write{.id = meta.id,
                       .userId = m_rows->userId().value_or(QString()),
                       .kind = WriteKind::save,
                       .savedAt = meta.updatedAt.microsecondsSinceEpoch(),
                       .send = [rows = m_rows, json, meta] {
                           return rows->saveNotesDocText(json, meta.folderId, meta.icon, meta.id,
                                                         meta.name, meta.nameManuallySet,
                                                         meta.preview, meta.updatedAt);
                       }};
    // Claimed while queued: nobody else sends its outbox entry meanwhile.
    m_claims.claim(write.id);
    toBackendQueue([this, write = std::move(write)] { return sendUpload(write); });
}

QCoro::Task<> DocumentLibrary::sendUpload(BackendWrite write)
{
    const ObjectGuard alive(this);
    auto sending = sendWrite(write);
    co_await sending;
    if (!alive)
        co_return;
    const auto upload = m_uploads.find(write.id);
    if (upload == m_uploads.end())
        co_return;
    upload->sending = false;
    scheduleUpload(write.id);
}

} // namespace tavora::notes
