/*
 * Turns public search rows and received sets into SearchItem values, and holds the rules that work
 * out a tile's text, mode, width and target screen. The loose readers give an empty result for a
 * missing or wrongly typed JSON field, and publicRowItem puts a default in its place where the
 * tile needs one. The subtitle is joined with " · " here and taken apart again by splitSubtitle,
 * just as modeIcon is built as a path and read back by modeFromAsset, so both sides of each pair
 * must change together. Nothing is kept between calls except two constant lists.
 */
#include "search_items.h"

#include <algorithm>
#include <cmath>

#include "src/shared/models/flash_entities.h"

namespace tavora::search {

namespace {

// A finite fraction is cut toward zero, so 12.9 gives 12. Text such as "12" is not converted and
// gives none, as null does.
std::optional<qint64> looseCount(const Json& row, std::string_view key)
{
    if (!row.is_object())
        return std::nullopt;
    const auto it = row.find(key);
    if (it == row.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_number_float() && std::isfinite(it->get<double>()))
        return static_cast<qint64>(std::trunc(it->get<double>()));
    return std::nullopt;
}

// Entries that are not strings are skipped instead of failing the list: ["a", 3, "b"] gives "a"
// and "b".
QStringList looseTexts(const Json& row, std::string_view key)
{
    QStringList out;
    if (!row.is_object())
        return out;
    const auto it = row.find(key);
    if (it == row.end() || !it->is_array())
        return out;
    for (const Json& value : *it)
        if (value.is_string())
            out << QString::fromStdString(value.get<std::string>());
    return out;
}

// The noun brings its own leading space: 1 and " card" give "1 card", 0 gives "0 cards".
QString counted(qint64 n, const QString& noun)
{
    return QString::number(n) + noun + (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

SearchItem publicRowItem(const Json& row)
{
    SearchItem item;
    // A row without a type counts as a deck, which also decides where its id goes and which
    // subtitle it gets.
    const QString type = looseString(row, "content_type").value_or(QStringLiteral("deck"));
    item.contentType = type;
    item.isFolder = type == QLatin1String("folder");
    item.name = looseString(row, "name").value_or(QStringLiteral("Untitled"));
    if (!item.isFolder)
        item.emoji = looseString(row, "emoji");
    const auto id = looseString(row, "id");
    // Just one of the two ids can be filled. The page opens a set by publicDeckId and a published
    // item by publishedId, so the id must land in the field its screen reads.
    if (type == QLatin1String("deck"))
        item.publicDeckId = id;
    else
        item.publishedId = id;
    item.publisherUserId = looseString(row, "user_id");
    item.description = looseString(row, "description");
    item.storagePath = looseString(row, "storage_path");
    item.label = QStringLiteral("Public");
    item.modeIcon = kModeIconPrefix + QStringLiteral("publish.png");

    const qint64 items = looseCount(row, "item_count").value_or(0);
    if (type == QLatin1String("note")) {
        item.subtitle = QStringLiteral("Exported note");
    } else if (type == QLatin1String("mindmap")) {
        item.subtitle = QStringLiteral("Exported mindmap");
    } else if (type == QLatin1String("room")) {
        item.subtitle = counted(items, QStringLiteral(" exhibit")) +
                        QStringLiteral(" · Learning room");
    } else if (item.isFolder) {
        item.subtitle = counted(items, QStringLiteral(" item")) +
                        QStringLiteral(" · Exported folder");
    } else {
        // Twelve cards, the subject History and the tags a, b, c give "12 cards · History · a, b":
        // the third tag is dropped, and the tile shows one headline and two chips.
        QString subtitle = counted(looseCount(row, "card_count").value_or(0), QStringLiteral(" card"));
        if (const auto subject = looseString(row, "subject"))
            subtitle += QStringLiteral(" · ") + *subject;
        const QStringList tags = looseTexts(row, "tags");
        if (!tags.isEmpty())
            subtitle += QStringLiteral(" · ") + tags.mid(0, 2).join(QStringLiteral(", "));
        item.subtitle = subtitle;
    }
    return item;
}

SharedItems sharedSetItems(const QList<std::shared_ptr<FlashSet>>& sets,
                           const QSet<QString>& activeSharerIds)
{
    SharedItems out;
    for (const auto& set : sets) {
        if (!set)
            continue;
        // A set without a mode counts as "view". The mode is lowered both for the comparison and
        // for the icon's file name, so "Collaborate" still lands in the collaborate list.
        const QString mode = set->sharedMode.value_or(QStringLiteral("view"));
        const bool collaborate = mode.toLower() == QLatin1String("collaborate");
        SearchItem item;
        item.name = set->name;
        item.subtitle = QString::number(set->cards.size()) + QStringLiteral(" cards");
        // The given ids are matched against the set's own id.
        item.isActiveSharer = activeSharerIds.contains(set->id);
        if (collaborate)
            item.label = QStringLiteral("Collaborate");
        else if (item.isActiveSharer)
            item.label = QStringLiteral("Shared");
        item.modeIcon = kModeIconPrefix + mode.toLower() + QStringLiteral(".png");
        item.emoji = set->emoji;
        item.previewCardCount = int(set->cards.size());
        // The item shares ownership of the set, so the set outlives its removal from the home data
        // while a tile still refers to it.
        item.sharedSet = set;
        (collaborate ? out.collaborate : out.shared).append(std::move(item));
    }
    return out;
}

SubtitleParts splitSubtitle(const QString& subtitle)
{
    QStringList parts;
    QString current;
    // Blank parts are dropped, so "5 cards ·· History" gives two parts and no empty chip.
    const auto flush = [&] {
        const QString trimmed = current.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
        current.clear();
    };
    for (const QChar c : subtitle) {
        if (c == u'·' || c == u'•')
            flush();
        else
            current += c;
    }
    flush();
    SubtitleParts out;
    // A subtitle of blanks or separators alone has no parts and becomes the headline unchanged.
    out.headline = parts.isEmpty() ? subtitle : parts.first();
    if (parts.size() >= 2)
        out.chips = parts.mid(1);
    return out;
}

std::optional<QString> modeFromAsset(const std::optional<QString>& path)
{
    if (!path)
        return std::nullopt;
    // Only the file name is searched: the folder share_modes would otherwise make publish.png read
    // as "share", which is tried before "publish".
    const QString file = path->section(u'/', -1);
    for (const char* mode : {"collaborate", "view", "share", "publish"})
        if (file.contains(QLatin1String(mode)))
            return QString::fromLatin1(mode);
    if (file.contains(QLatin1String("Eyes")))
        return QStringLiteral("test");
    return std::nullopt;
}

int searchTileWidthFor(int width, int spacing)
{
    if (width <= 280)
        return width;
    // Each column is counted with its gap, up to four. A width of 948 with spacing 20 gives 948 /
    // 300 = 3 columns of (948 - 40) / 3 = 302. A width of 500 gives one column, held to 360.
    const int columns = std::clamp(width / (280 + spacing), 1, 4);
    const int w = columns > 1 ? (width - spacing * (columns - 1)) / columns : width;
    return std::clamp(w, 280, 360);
}

QString loadMoreLabel(qint64 total, qint64 shown)
{
    if (total < 1)
        return QStringLiteral("Load more");
    // The floor of 0 covers a shown count above the total.
    return QStringLiteral("Load more (") + QString::number(std::max<qint64>(0, total - shown)) +
           QStringLiteral(" remaining)");
}

ItemPreview previewFor(const SearchItem& item)
{
    // The storage path is tested first, so a folder that has one opens as a published item.
    if (item.storagePath)
        return ItemPreview::PublishedItem;
    if (item.isFolder)
        return ItemPreview::Folder;
    return ItemPreview::Set;
}

const QList<PublicKind>& publicKinds()
{
    // The order matters to the page's kind chips, where chip n stands for entry n - 1 and chip 0
    // for all kinds.
    static const QList<PublicKind> kinds{
        {QStringLiteral("deck"), QStringLiteral("Sets"), QStringLiteral("style")},
        {QStringLiteral("folder"), QStringLiteral("Folders"), QStringLiteral("folder")},
        {QStringLiteral("mindmap"), QStringLiteral("Mindmaps"), QStringLiteral("account_tree")},
        {QStringLiteral("note"), QStringLiteral("Notes"), QStringLiteral("article")},
        {QStringLiteral("room"), QStringLiteral("Rooms"), QStringLiteral("travel_explore")},
    };
    return kinds;
}

const QStringList& publicSubjects()
{
    static const QStringList subjects{
        QStringLiteral("Mathematics"), QStringLiteral("Sciences"), QStringLiteral("Languages"),
        QStringLiteral("History"), QStringLiteral("Geography"), QStringLiteral("Literature"),
        QStringLiteral("Arts"), QStringLiteral("Computer Science"), QStringLiteral("Economics"),
        QStringLiteral("Law"), QStringLiteral("Medicine"), QStringLiteral("Other")};
    return subjects;
}

} // namespace tavora::search
