#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <cstdint>
#include <optional>

#include "src/core/json.h"
#include "src/core/ordered_map.h"

namespace tavora {

// The largest published file any reader downloads: a folder export's cap.
inline constexpr qint64 kPublicArtifactMaxBytes = 200LL * 1024 * 1024;

// One file to publish for one of the user's items. The screens build the file; its kind and
// id name the item, so publishing it again replaces it under the same share URL.
struct ArtifactPublication {
    QByteArray bytes;
    QString fileName;
    OrderedMap<QString, std::int64_t> itemCounts; // e.g. total, notes, sets, mindmaps
    QString mimeType;
    QString searchText;
    QString sourceId;
    QString sourceType; // "note", "mindmap", "folder" or "room"
    QString title;
    QString description;
};

// The last row a page showed: the next page starts after it, so items published meanwhile
// (which sort first) neither repeat nor push others onto a page already read.
struct PublicContentCursor {
    QString updatedAt; // as the backend wrote it, microseconds included
    QString contentType;
    QString id;
    bool operator==(const PublicContentCursor&) const = default;
};

// One page of the public search. `decks` holds every kind of item, not only sets.
struct PublicContentPage {
    QList<Json> decks;
    bool hasMore = false;
    // Every match of the search: those of earlier pages too.
    std::int64_t totalCount = 0;
    // The request failed (the rows are empty then); an empty answer is no failure.
    bool failed = false;
    // After the last row; none without rows.
    std::optional<PublicContentCursor> next;
};

// The bucket of published files.
inline constexpr QStringView kPublicArtifactsBucket = u"public-artifacts";
inline constexpr qsizetype kPublishedTitleMaxLength = 500;
inline constexpr int kPublicContentPageSize = 30;

// Characters other than A-Z, a-z, 0-9, "_" and "-" become "_", so an id is one path segment.
QString safeArtifactSourceId(QStringView sourceId);
// The characters that file systems refuse in a name become "_"; everything else stays.
QString safeArtifactFileName(QStringView fileName);
// Trimmed, at most kPublishedTitleMaxLength characters, "Untitled" when nothing is left.
QString publishedArtifactTitle(QStringView title);
// "note:<id>", the form in which the library marks its published items.
QString publishedArtifactKey(QStringView sourceType, QStringView sourceId);
// Where a file is kept: user/kind/id/micros-name.
QString publicArtifactObjectPath(const QString& userId, const QString& sourceType,
                                 const QString& sourceId, std::int64_t utcMicros,
                                 const QString& fileName);
// Whether the search has pages after `page`, given the number of matches over all pages.
bool publicContentHasMore(int page, std::int64_t totalCount);

} // namespace tavora
