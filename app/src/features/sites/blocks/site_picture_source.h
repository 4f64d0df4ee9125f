#pragma once

// Where a picture on a study site comes from. A site is other users' content: its addresses
// must not reach the visitor's own machine or network, and its bytes are capped.

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace tavora::sites {

inline constexpr qsizetype kMaxSitePictureBytes = 16 * 1024 * 1024;
inline constexpr int kMaxSitePictureSide = 8192;
inline constexpr qint64 kMaxSitePicturePixels = 24'000'000;

struct PictureFromAsset {
    QByteArray bytes;
};
struct PictureFromNetwork {
    QUrl url;
};
struct PictureWithoutSource {};
using SitePictureSource = std::variant<PictureFromAsset, PictureFromNetwork, PictureWithoutSource>;

// An https address whose host is a public name or a public address; never plain http, a
// loopback, private, link-local or otherwise local host, nor one with user info.
bool isPublicPictureAddress(const QUrl& url);

// A web address is taken only when it passes isPublicPictureAddress; otherwise the path is
// looked up unchanged in the bundle's assets. Never a local file.
SitePictureSource sitePictureSource(const QString& path, const QMap<QString, QByteArray>& assets);

// Decodes capped bytes into a capped image; none when too big or unreadable.
std::optional<QImage> decodeSitePicture(const QByteArray& bytes);

} // namespace tavora::sites
