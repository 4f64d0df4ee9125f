#pragma once

// The Search tab's results as plain values: public rows and shared sets turned into items,
// the tile's headline and chips, and the tile width rule.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "src/core/json.h"

namespace tavora {
struct FlashSet;
}

namespace tavora::search {

inline const QString kSegmentShared = QStringLiteral("Shared with me");
inline const QString kSegmentCollaborate = QStringLiteral("Collaborate");
inline const QString kSegmentPublic = QStringLiteral("Public");
inline const QString kModeIconPrefix = QStringLiteral("lib/assets/share_modes/");

// One result tile. Public rows carry the row's fields; shared items the received set.
struct SearchItem {
    bool isFolder = false;
    QString name;
    QString subtitle;
    std::optional<QString> label;
    std::optional<QString> modeIcon;
    std::optional<QString> emoji;
    int previewCardCount = 0;
    std::shared_ptr<const FlashSet> sharedSet;
    bool isActiveSharer = false;
    std::optional<QString> publicDeckId;
    std::optional<QString> publishedId;
    std::optional<QString> publisherUserId;
    std::optional<QString> description;
    std::optional<QString> contentType;
    std::optional<QString> storagePath;
};

// A row of the public search as its tile. Never throws: a field of the wrong type reads as
// missing.
SearchItem publicRowItem(const Json& row);

struct SharedItems {
    QList<SearchItem> shared;
    QList<SearchItem> collaborate;
};
SharedItems sharedSetItems(const QList<std::shared_ptr<FlashSet>>& sets,
                           const QSet<QString>& activeSharerIds);

// The tile's first subtitle part, and the others as chips ("·" or "•" separate them).
struct SubtitleParts {
    QString headline;
    QStringList chips;
};
SubtitleParts splitSubtitle(const QString& subtitle);

// "collaborate", "view", "share", "publish", "test" from the icon's file name; none otherwise.
std::optional<QString> modeFromAsset(const std::optional<QString>& path);

int searchTileWidthFor(int width, int spacing);

// "Load more" or "Load more (65 remaining)".
QString loadMoreLabel(qint64 total, qint64 shown);

// Which screen a tile opens.
enum class ItemPreview { PublishedItem, Folder, Set };
ItemPreview previewFor(const SearchItem& item);

// The public kinds in chip order: the kind sent, the chip's text and its icon.
struct PublicKind {
    QString kind;
    QString label;
    QString icon;
};
const QList<PublicKind>& publicKinds();
const QStringList& publicSubjects();

} // namespace tavora::search
