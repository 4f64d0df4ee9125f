#pragma once

#include <QImage>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace tavora::sites {

// A site picture from the web: only public https addresses, no redirects (one could lead to a
// local host), at most kMaxSitePictureBytes read, decoded under the pixel caps. None on any
// failure.
QCoro::Task<std::optional<QImage>> fetchSitePicture(QNetworkAccessManager* network, QUrl url);

} // namespace tavora::sites
