/*
 * Implements the registry's slots for note blocks, file converters, home tiles, settings sections,
 * library item kinds and search providers. Each add method refuses an entry that lacks its key or
 * a required part, or whose key is already in the same list; otherwise it appends. Lookups scan
 * these lists in order, so results follow registration, except that libraryItemKinds() sorts by
 * `order`.
 */
#include <QFileInfo>
#include <algorithm>

#include "src/shell/feature_registry.h"

namespace tavora {

namespace {

// The member pointer names the key field, so one scan serves records keyed by `id` and by `kind`.
// Keys are compared exactly, including case.
template <typename T>
bool slotKeyTaken(const QList<T>& list, const QString& key, QString T::*member)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const T& entry) { return entry.*member == key; });
}

// A converter matches a file name by its last suffix, or a MIME type exactly.
bool converterHandles(const FileConverter& converter, const QString& fileNameOrMimeType)
{
    // A slash alone does not settle it: if no MIME type matches, the text is still tried as a
    // path, so "notes/deck.csv" matches a converter for "csv".
    if (fileNameOrMimeType.contains(u'/') &&
        converter.mimeTypes.contains(fileNameOrMimeType, Qt::CaseInsensitive))
        return true;
    // Takes only what follows the last dot: "backup.tar.gz" is looked up as "gz". A name without a
    // dot gives an empty suffix and matches nothing.
    const QString suffix = QFileInfo(fileNameOrMimeType).suffix();
    return !suffix.isEmpty() && converter.suffixes.contains(suffix, Qt::CaseInsensitive);
}

QList<FileConverter> convertersFor(const QList<FileConverter>& list, const QString& what)
{
    QList<FileConverter> out;
    for (const FileConverter& converter : list)
        if (converterHandles(converter, what))
            out << converter;
    return out;
}

// The screen is required because the request is how a converter is opened. Ids are unique within
// one list, so an importer and an exporter may share one.
bool addConverter(QList<FileConverter>& list, FileConverter converter)
{
    if (converter.id.isEmpty() || converter.request.screen.isEmpty() ||
        slotKeyTaken(list, converter.id, &FileConverter::id))
        return false;
    list.append(std::move(converter));
    return true;
}

} // namespace

bool FeatureRegistry::addNoteBlockKind(NoteBlockKind kind)
{
    // Only the presence of a behaviour is checked; the type inside the std::any is not looked at.
    if (kind.kind.isEmpty() || !kind.behaviour.has_value() ||
        slotKeyTaken(m_noteBlockKinds, kind.kind, &NoteBlockKind::kind))
        return false;
    m_noteBlockKinds.append(std::move(kind));
    return true;
}

// The pointer leads into m_noteBlockKinds, and a later addNoteBlockKind() may move the entries.
// Use it at once rather than storing it.
const NoteBlockKind* FeatureRegistry::noteBlockKind(const QString& kind) const
{
    for (const NoteBlockKind& entry : m_noteBlockKinds)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

QStringList FeatureRegistry::noteBlockKinds() const
{
    QStringList out;
    for (const NoteBlockKind& entry : m_noteBlockKinds)
        out << entry.kind;
    return out;
}

bool FeatureRegistry::addImporter(FileConverter importer)
{
    return addConverter(m_importers, std::move(importer));
}

bool FeatureRegistry::addExporter(FileConverter exporter)
{
    return addConverter(m_exporters, std::move(exporter));
}

QList<FileConverter> FeatureRegistry::importersFor(const QString& fileNameOrMimeType) const
{
    return convertersFor(m_importers, fileNameOrMimeType);
}

QList<FileConverter> FeatureRegistry::exportersFor(const QString& fileNameOrMimeType) const
{
    return convertersFor(m_exporters, fileNameOrMimeType);
}

bool FeatureRegistry::addHomeTile(HomeTile tile)
{
    // Tile ids are unique across all places, so the same id cannot be used once per place.
    if (tile.id.isEmpty() || tile.place.isEmpty() || !tile.make ||
        slotKeyTaken(m_homeTiles, tile.id, &HomeTile::id))
        return false;
    m_homeTiles.append(std::move(tile));
    return true;
}

QList<HomeTile> FeatureRegistry::homeTiles(const QString& place) const
{
    QList<HomeTile> out;
    for (const HomeTile& tile : m_homeTiles)
        if (tile.place == place)
            out << tile;
    return out;
}

bool FeatureRegistry::addSettingsSection(SettingsSection section)
{
    if (section.id.isEmpty() || !section.make ||
        slotKeyTaken(m_settingsSections, section.id, &SettingsSection::id))
        return false;
    m_settingsSections.append(std::move(section));
    return true;
}

bool FeatureRegistry::addLibraryItemKind(LibraryItemKind kind)
{
    // Only `items` is required; the other callables may be empty, and users of the kind must check
    // them.
    if (kind.kind.isEmpty() || !kind.items ||
        slotKeyTaken(m_libraryItemKinds, kind.kind, &LibraryItemKind::kind))
        return false;
    m_libraryItemKinds.append(std::move(kind));
    return true;
}

QList<LibraryItemKind> FeatureRegistry::libraryItemKinds() const
{
    QList<LibraryItemKind> out = m_libraryItemKinds;
    // Sorts a copy, leaving the registration order intact. Stability keeps ties in that order: A,
    // B, C with orders 2, 1, 2 come out as B, A, C.
    std::stable_sort(
        out.begin(), out.end(),
        [](const LibraryItemKind& a, const LibraryItemKind& b) { return a.order < b.order; });
    return out;
}

bool FeatureRegistry::addSearchProvider(SearchProvider provider)
{
    if (provider.id.isEmpty() || !provider.search ||
        slotKeyTaken(m_searchProviders, provider.id, &SearchProvider::id))
        return false;
    m_searchProviders.append(std::move(provider));
    return true;
}

QList<SearchResult> FeatureRegistry::search(const QString& query) const
{
    QList<SearchResult> out;
    // Providers run one after another on the caller's thread. Results are joined without removing
    // duplicates, so an item that two providers know appears twice.
    for (const SearchProvider& provider : m_searchProviders)
        out += provider.search(query);
    return out;
}

} // namespace tavora
