/*
 * Sorts a picture path into web, asset or nothing, and decodes picture bytes under caps. Web
 * addresses go through isPublicPictureAddress, which judges an IP host by its range and a name by
 * its spelling. Decoding is a separate step that takes bytes of either origin.
 */
#include "site_picture_source.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImageReader>

namespace tavora::sites {
namespace {

bool pictureHostAddressIsPublic(const QHostAddress& address)
{
    if (address.isLoopback() || address.isLinkLocal() || address.isMulticast() ||
        address.isBroadcast() || address.isNull())
        return false;
    static const char* const kLocalRanges[] = {
        "0.0.0.0/8",     "10.0.0.0/8",     "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16",
        "172.16.0.0/12", "192.168.0.0/16", "198.18.0.0/15", "224.0.0.0/3", "::/128",
        "::1/128",       "fc00::/7",       "fe80::/10",     "ff00::/8",
    };
    QHostAddress checked = address;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        checked = QHostAddress(v4);
    for (const char* range : kLocalRanges) {
        if (checked.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(range))))
            return false;
    }
    return true;
}

} // namespace

bool isPublicPictureAddress(const QUrl& url)
{
    if (!url.isValid() || url.scheme() != u"https" || !url.userInfo().isEmpty())
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    QHostAddress literal;
    // An IP host is decided by its range alone; the name rules below would refuse an IPv6 host for
    // having no dot.
    if (literal.setAddress(host))
        return pictureHostAddressIsPublic(literal);
    // A bare name or a local suffix resolves inside the visitor's own network.
    if (!host.contains(u'.') || host == u"localhost" || host.endsWith(u".localhost") ||
        host.endsWith(u".local") || host.endsWith(u".internal") || host.endsWith(u".lan") ||
        host.endsWith(u".home.arpa"))
        return false;
    return true;
}

SitePictureSource sitePictureSource(const QString& path, const QMap<QString, QByteArray>& assets)
{
    if (path.startsWith(u"http://", Qt::CaseInsensitive) ||
        path.startsWith(u"https://", Qt::CaseInsensitive)) {
        // A path that starts like a web address ends in this branch and is not looked up among the
        // assets.
        const QUrl url(path, QUrl::StrictMode);
        if (isPublicPictureAddress(url))
            return PictureFromNetwork{url};
        return PictureWithoutSource{};
    }
    const auto found = assets.constFind(path);
    if (found != assets.constEnd() && !found->isEmpty() && found->size() <= kMaxSitePictureBytes)
        return PictureFromAsset{*found};
    return PictureWithoutSource{};
}

std::optional<QImage> decodeSitePicture(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxSitePictureBytes)
        return std::nullopt;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit counts megabytes: 24,000,000 pixels of 4 bytes are 91.6 of them, cut to 91, and
    // the added one makes up for the cut.
    reader.setAllocationLimit(int(kMaxSitePicturePixels * 4 / (1024 * 1024)) + 1);
    // The size is asked for before the pixels are decoded, so an oversized picture costs little.
    // Bytes of no known format give an invalid size.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSitePictureSide ||
        size.height() > kMaxSitePictureSide ||
        qint64(size.width()) * size.height() > kMaxSitePicturePixels)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace tavora::sites
