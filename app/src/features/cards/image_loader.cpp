/*
 * Fetches a URL through one network manager backed by a disk cache and reports the result once
 * through a callback. A reply that grows past the size limit is aborted, and it then ends on the
 * same path as a failed one.
 */
#include "image_loader.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>

namespace tavora::cards {

namespace {
constexpr qint64 kCacheBytes = 200ll * 1024 * 1024;
constexpr qint64 kMaxImageBytes = 20ll * 1024 * 1024;
} // namespace

ImageLoader::ImageLoader(const QString& cacheDir, QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    auto* cache = new QNetworkDiskCache(m_network);
    cache->setCacheDirectory(cacheDir);
    cache->setMaximumCacheSize(kCacheBytes);
    m_network->setCache(cache);
}

void ImageLoader::fetch(const QUrl& url, QObject* context,
                        std::function<void(const QByteArray& bytes, bool ok)> done)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    QPointer<QObject> guard(context);
    // abort() makes the reply emit finished, so an oversized download still reaches `done`, with
    // no bytes and ok false. Exactly 20 MiB passes.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxImageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, guard, done = std::move(done)] {
        // Scheduled before the guard check, so the reply is also freed when the context has died.
        reply->deleteLater();
        if (!guard)
            return;
        const bool ok = reply->error() == QNetworkReply::NoError;
        done(ok ? reply->readAll() : QByteArray(), ok);
    });
}

} // namespace tavora::cards
