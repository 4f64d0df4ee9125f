/*
 * Stores one audio recording in the backend with a single POST and returns the address it can be
 * read from. One key, built from the user id, the clock and the extension, ends both the upload
 * path and the returned address, so the two name the same object. No user, empty bytes or an
 * exception from the request give an empty result.
 */
#include "backend_lecture_uploader.h"

#include <QPointer>

#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"

namespace tavora::import {

BackendLectureUploader::BackendLectureUploader(BackendClient& client, Clock& clock)
    : m_client(client), m_clock(clock)
{
}

QCoro::Task<std::optional<QString>> BackendLectureUploader::upload(QByteArray bytes,
                                                                   QString extension)
{
    const std::optional<QString> userId = m_client.currentUserId();
    if (!userId || bytes.isEmpty())
        co_return std::nullopt;
    if (extension.isEmpty())
        extension = QStringLiteral("mp3");
    // User "u1" at 1000 ms with "mp3" gives "u1/1000.mp3".
    const QString key = *userId + u'/' +
                        QString::number(m_clock.nowUtc().millisecondsSinceEpoch()) + u'.' +
                        extension;
    const QString objectPath =
        QStringLiteral("/storage/v1/object/") + QLatin1String(kBucket) + u'/' + key;
    // The format's registered type is not looked up: the transcription reads the bytes.
    QList<QPair<QByteArray, QByteArray>> headers{
        {QByteArrayLiteral("Content-Type"), QStringLiteral("audio/").toUtf8() + extension.toUtf8()},
        {QByteArrayLiteral("cache-control"), QByteArrayLiteral("3600")},
        {QByteArrayLiteral("x-upsert"), QByteArrayLiteral("false")},
    };
    // The client may be destroyed while the upload is suspended, which a reference would not show;
    // this pointer turns null, so it is tested before the settings are read.
    const QPointer<BackendClient> client(&m_client);
    try {
        auto sending = m_client.sendChecked(QByteArrayLiteral("POST"), objectPath, {},
                                            std::move(bytes), std::move(headers));
        co_await std::move(sending);
    } catch (const std::exception& error) {
        logLine(LogKind::Failure,
                QStringLiteral("Audio upload failed: ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    if (!client)
        co_return std::nullopt;
    QString base = client->settings().projectUrl.toString(QUrl::StripTrailingSlash);
    co_return base + QStringLiteral("/storage/v1/object/authenticated/") + QLatin1String(kBucket) +
        u'/' + key;
}

} // namespace tavora::import
