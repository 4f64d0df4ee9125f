/*
 * Downloads one picture as a coroutine and gives back a decoded image or nothing. The address is
 * checked before the request, the size while bytes arrive, and the content by decodeSitePicture at
 * the end.
 */
#include "site_picture_fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <qcoro/qcoronetworkreply.h>

#include "site_picture_source.h"

namespace tavora::sites {
namespace {

constexpr int kSitePictureStallMs = 30000;

} // namespace

QCoro::Task<std::optional<QImage>> fetchSitePicture(QNetworkAccessManager* network, QUrl url)
{
    if (!network || !isPublicPictureAddress(url))
        co_return std::nullopt;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kSitePictureStallMs);
    const QPointer<QNetworkReply> reply = network->get(request);
    QObject::connect(reply.data(), &QNetworkReply::downloadProgress, reply.data(),
                     [reply](qint64 received, qint64 total) {
                         // The total is -1 while the length is unknown, so the bytes received are
                         // checked as well.
                         if (reply &&
                             (received > kMaxSitePictureBytes || total > kMaxSitePictureBytes))
                             reply->abort();
                     });
    auto finished = qCoro(reply.data()).waitForFinished();
    co_await finished;
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // With redirects left to the caller, a 3xx reply can end without an error; the status check
    // turns it down.
    if (reply->error() != QNetworkReply::NoError || status != 200)
        co_return std::nullopt;
    // The extra byte lets decodeSitePicture notice a body over the cap.
    const QByteArray bytes = reply->read(kMaxSitePictureBytes + 1);
    co_return decodeSitePicture(bytes);
}

} // namespace tavora::sites
