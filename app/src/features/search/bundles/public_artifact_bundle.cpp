/*
 * Reads and writes the zip bundles of folders and rooms, and draws small previews from them.
 * Reading begins with CheckedArchive, which vets names and declared sizes, then follows a JSON
 * manifest to the entries it names; previewItem turns one set, note or mind map into a tile. The
 * outer archive and the notes inside it draw on one ReadBudget, which is therefore passed down by
 * reference. A malformed bundle raises BundleError, whereas a folder item that cannot be previewed
 * shrinks to a plain tile. Writing adds the files first and the manifest last, once every path is
 * settled.
 */
#include "public_artifact_bundle.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>

#include "src/core/json.h"
#include "src/core/text.h"
#include "src/core/zip_archive.h"
#include "src/core/zip_writer.h"
#include "src/features/search/preview/public_artifact_preview.h"

namespace tavora::search {

namespace {

constexpr int kMaxPreviewQuestions = 3;
constexpr int kMaxPreviewLabels = 3;

// The second signature is the end record, with which an archive without entries begins.
bool looksLikeZip(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArrayLiteral("PK\x03\x04")) ||
           bytes.startsWith(QByteArrayLiteral("PK\x05\x06"));
}

// Bad encoding, bad JSON and a value that is not an object each get their own BundleError, with
// `what` completing the sentence. The parser's own exception is replaced, so callers need not know
// its type.
Json decodeJsonObject(const QByteArray& bytes, const char* what)
{
    const auto text = decodeUtf8Strict(bytes);
    if (!text)
        throw BundleError(std::string("The ") + what + " is not valid UTF-8 text.");
    Json value;
    try {
        value = parseJson(text->toUtf8());
    } catch (const std::exception&) {
        throw BundleError(std::string("The ") + what + " is not valid JSON.");
    }
    if (!value.is_object())
        throw BundleError(std::string("The ") + what + " is not a JSON object.");
    return value;
}

// Names every entry and checks them before any content is read. The archive draws on the
// budget of the file it came in.
struct CheckedArchive {
    ZipArchive archive;
    // Entries that are not directories. Both find methods look here first, so a directory name
    // counts as missing.
    QStringList files;

    // `declaredCap`: the most the entries may declare together; none for a nested note, of
    // which only the first lines are read.
    CheckedArchive(const QByteArray& bytes, ReadBudget& budget, const QString& unsafeMessage,
                   std::optional<qint64> declaredCap, const QString& tooLargeMessage)
        : archive(opened(bytes, budget))
    {
        qint64 declared = 0;
        for (const QString& name : archive.names()) {
            if (!isSafeBundleEntryName(name))
                throw BundleError(unsafeMessage.toStdString());
            const qint64 size = archive.declaredSize(name);
            // Only positive sizes are added, so no entry can lower the total. The cap is tested
            // after each entry: with a cap of 100 and sizes 60 and 50, the second entry throws at
            // 110.
            if (size > 0)
                declared += size;
            if (declaredCap && declared > *declaredCap)
                throw BundleError(tooLargeMessage.toStdString());
            if (!ZipArchive::isDirectoryName(name))
                files << name;
        }
    }

    // A static helper, because the archive is built in the initialiser list and its ZipError has
    // to become a BundleError there. Other exceptions pass through unchanged.
    static ZipArchive opened(const QByteArray& bytes, ReadBudget& budget)
    {
        try {
            return ZipArchive(ZipBytes{bytes}, budget);
        } catch (const ZipError& error) {
            throw BundleError(error.what());
        }
    }

    std::optional<QByteArray> find(const QString& name)
    {
        if (!files.contains(name))
            return std::nullopt;
        return archive.read(name);
    }

    // A JSON entry to be parsed: capped on its declared and its inflated size.
    std::optional<QByteArray> findDocument(const QString& name)
    {
        if (!files.contains(name))
            return std::nullopt;
        return archive.readDocument(name);
    }
};

// A missing or null field gives none, but a value of another type is an error rather than a gap.
std::optional<QString> textField(const Json& object, std::string_view key, const char* what)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw BundleError(std::string("The ") + what + " field \"" + std::string(key) +
                          "\" is not a text.");
    return QString::fromStdString(it->get<std::string>());
}

// Fractions are cut toward zero, so 3.9 gives 3 and -3.9 gives -3. Infinities and NaN are kept
// away from the cast, and a text or null gives none, like a missing key.
std::optional<qint64> wholeNumber(const Json& object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_number_float() && std::isfinite(it->get<double>()))
        return static_cast<qint64>(std::trunc(it->get<double>()));
    return std::nullopt;
}

// Builds one tile by type. Each branch fills a copy of `plain` and returns it only when done, so a
// failure halfway gives the untouched plain tile, never a partly filled one. Unknown types get the
// plain tile too.
PublicFolderPreviewItem previewItem(const QByteArray& bytes, const QString& title,
                                    const QString& type, ReadBudget& budget)
{
    PublicFolderPreviewItem plain{type, title, std::nullopt, {}, std::nullopt, std::nullopt,
                                  std::nullopt};
    // A text too large for a tile gives a plain tile; the folder still shows.
    const qint64 maxText = budget.limits().maxJsonBytes;
    try {
        if (type == QLatin1String("set")) {
            if (bytes.size() > maxText)
                return plain;
            const Json set = decodeJsonObject(bytes, "set");
            PublicFolderPreviewItem item = plain;
            qint64 cards = 0;
            if (const Json* list = optArray(set, "cards")) {
                for (const Json& card : *list) {
                    // Counted before the skip below, so the count covers every entry while the
                    // lines stop at three: five cards with questions give a count of 5 and three
                    // lines.
                    ++cards;
                    if (item.previewLines.size() >= kMaxPreviewQuestions || !card.is_object())
                        continue;
                    const QString question = looseString(card, "question").value_or(QString());
                    if (!question.trimmed().isEmpty())
                        item.previewLines << question;
                }
            }
            item.count = cards;
            item.context = looseString(set, "context");
            item.emoji = looseString(set, "emoji");
            if (const auto colour = wholeNumber(set, "color"))
                item.colour = std::uint32_t(*colour);
            return item;
        }
        if (type == QLatin1String("note")) {
            if (!looksLikeZip(bytes))
                return plain;
            // Inside the folder's budget: a thousand notes cost what one folder may.
            const ReadBudget::Nested level(budget);
            // With no cap on the declared total, the message for it is never used and stays empty.
            // An unsafe name inside the note throws here but is caught below, so it costs only
            // this tile and not the folder.
            CheckedArchive note(bytes, budget,
                                QStringLiteral("The note contains an unsafe file path."),
                                std::nullopt, QString());
            // Asks the declared size before anything is inflated. An oversized manifest or
            // document is passed over by itself, and the other one can still fill its part of the
            // tile.
            const auto fits = [&](const QString& name) {
                return note.files.contains(name) && note.archive.declaredSize(name) <= maxText;
            };
            PublicFolderPreviewItem item = plain;
            const QString manifestName = QStringLiteral("manifest.json");
            if (fits(manifestName))
                if (const auto manifest = note.findDocument(manifestName))
                    item.count =
                        wholeNumber(decodeJsonObject(*manifest, "note manifest"), "pageCount");
            const QString documentName = QStringLiteral("document.json");
            if (fits(documentName))
                if (const auto document = note.findDocument(documentName)) {
                    // Gentler than the manifest above: a manifest that is not valid JSON throws
                    // and gives the plain tile, while an unreadable document only leaves the lines
                    // empty and keeps the page count.
                    const auto text = decodeUtf8Strict(*document);
                    if (text)
                        if (const auto json = tryParseJson(text->toUtf8()))
                            item.previewLines = notePreviewLines(*json);
                }
            return item;
        }
        if (type == QLatin1String("mindmap")) {
            if (bytes.size() > maxText)
                return plain;
            const auto text = decodeUtf8Strict(bytes);
            if (!text)
                return plain;
            const QStringList labels = mindmapLabels(*text);
            PublicFolderPreviewItem item = plain;
            // The count covers all labels, though only the first three are shown.
            item.count = labels.size();
            item.previewLines = labels.mid(0, kMaxPreviewLabels);
            return item;
        }
    } catch (const ReadStopped&) {
        // The file as a whole is over its budget, or the reading was stopped.
        throw;
    } catch (...) {
        // Every other failure ends here as a plain tile. Without the ReadStopped clause above, a
        // stop would look like one broken item and the folder loop would carry on with the next.
        return plain;
    }
    return plain;
}

} // namespace

// Accepts relative names with forward slashes whose segments neither begin with a dot nor hold
// control characters: "notes/a.pdf" passes, "../a" and "notes/.a" do not. The leading slash needs
// its own test, since the loop skips the empty segment it produces.
bool isSafeBundleEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') ||
        ZipArchive::leavesFolder(name))
        return false;
    for (QStringView segment : QStringView(name).split(u'/')) {
        // A directory entry such as "notes/" ends in an empty segment, which must not make it
        // fail.
        if (segment.isEmpty())
            continue;
        if (segment.startsWith(u'.'))
            return false;
        for (const QChar c : segment)
            if (c.unicode() < 0x20)
                return false;
    }
    return true;
}

// Makes one path segment out of a title: "a/b:  c.pdf" becomes "a_b_ c.pdf". Slashes are replaced,
// so a name cannot open a folder of its own, and a name made only of dots ends up empty and
// becomes "Untitled".
QString bundleFileName(const QString& fileName)
{
    QString name = fileName.trimmed();
    for (QChar& c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u'_';
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    name.replace(spaces, QStringLiteral(" "));
    // A name may not hide itself or climb out once it is a path.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

// Returns the path itself if it is free, otherwise the first free numbered form, and records the
// result in `used`, so the same list must be passed for the whole bundle. A second "notes/a.pdf"
// becomes "notes/a-2.pdf", a third "notes/a-3.pdf".
QString uniqueBundlePath(const QString& path, QStringList& used)
{
    if (!used.contains(path)) {
        used << path;
        return path;
    }
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    // A dot counts only when it lies in the last segment and is not its first character. In
    // "v1.2/readme" the dot comes before the slash, and in "files/.x" it directly follows it, so
    // in both the number goes at the very end.
    const bool hasExtension = dot > slash + 1;
    const QString stem = hasExtension ? path.left(dot) : path;
    const QString extension = hasExtension ? path.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + u'-' + QString::number(n) + extension;
        if (!used.contains(candidate)) {
            used << candidate;
            return candidate;
        }
    }
}

// Writes the items in order and lists each in the manifest under the path it really got, which may
// carry a number. Any failure throws, so a partial bundle is never returned.
QByteArray buildFolderBundle(const QList<PublicFolderExportItem>& items, const QString& folderName)
{
    ZipWriter writer;
    QStringList used;
    Json manifestItems = Json::array();
    for (const PublicFolderExportItem& item : items) {
        // The type only chooses the directory; the manifest keeps it as given, even for types that
        // land in "files".
        const QString directory = item.type == QLatin1String("note")      ? QStringLiteral("notes")
                                  : item.type == QLatin1String("mindmap") ? QStringLiteral("mindmaps")
                                  : item.type == QLatin1String("set")     ? QStringLiteral("sets")
                                                                          : QStringLiteral("files");
        const QString path = uniqueBundlePath(directory + u'/' + bundleFileName(item.fileName), used);
        if (!writer.add(path, item.bytes))
            throw std::logic_error("Could not create the folder export.");
        manifestItems.push_back(
            Json{{"type", toJson(item.type)}, {"title", toJson(item.title)}, {"path", toJson(path)}});
    }
    Json manifest = Json::object();
    manifest["format"] = "mirelfolder";
    manifest["version"] = 1;
    manifest["app"] = "Tavora";
    manifest["name"] = toJson(folderName);
    manifest["items"] = std::move(manifestItems);
    // Every item lies in one of the directories above, so none can take this name at the root.
    if (!writer.add(QStringLiteral("manifest.json"), QByteArray::fromStdString(dumpJson(manifest, 1))))
        throw std::logic_error("Could not create the folder export.");
    QByteArray bytes = writer.finish();
    if (bytes.isEmpty())
        throw std::logic_error("Could not create the folder export.");
    return bytes;
}

ReadLimits folderReadLimits()
{
    ReadLimits limits;
    limits.maxInflatedBytes = kFolderBundleMaxBytes;
    // A folder of 500 notes with 30 pictures each still opens.
    limits.maxEntries = 50'000;
    // One level lets the notes, which are archives themselves, be opened inside the folder, and
    // nothing deeper.
    limits.maxNesting = 1;
    // 8 MiB, which is also the size above which sets, mind maps and the parts of a note are left
    // out of the tiles.
    limits.maxJsonBytes = 8LL * 1024 * 1024;
    limits.maxManifestItems = kBundleMaxEntries;
    return limits;
}

ReadLimits roomReadLimits()
{
    ReadLimits limits;
    limits.maxInflatedBytes = kRoomBundleMaxBytes;
    limits.maxEntries = kBundleMaxEntries;
    // A room holds no archives; parseRoomBundle also refuses an entry that begins like one.
    limits.maxNesting = 0;
    limits.maxJsonBytes = 16LL * 1024 * 1024;
    return limits;
}

// Gives one tile per manifest item, in manifest order, even when the item's file is absent. All
// paths are compared in a first pass, so a list with duplicates is refused before any item's file
// is inflated.
PublicFolderBundlePreview parseFolderBundle(const QByteArray& bytes, ReadBudget& budget)
{
    if (bytes.size() > kFolderBundleMaxBytes)
        throw BundleError(kFolderTooLargeText);
    CheckedArchive archive(bytes, budget,
                           QStringLiteral("The folder export contains an unsafe file path."),
                           budget.limits().maxInflatedBytes,
                           QStringLiteral("The folder export unpacks to too much data."));
    const auto manifestBytes = archive.findDocument(QStringLiteral("manifest.json"));
    if (!manifestBytes)
        throw BundleError("The folder preview manifest is missing.");
    const Json manifest = decodeJsonObject(*manifestBytes, "folder manifest");
    if (looseString(manifest, "format") != QStringLiteral("mirelfolder"))
        throw BundleError("This is not an Tavora folder export.");
    // Called only for its check: the value is dropped, but a name that is not text refuses the
    // bundle.
    textField(manifest, "name", "folder manifest");
    PublicFolderBundlePreview preview;
    const auto items = manifest.find("items");
    // A manifest without items is an empty folder, not an error.
    if (items == manifest.end() || items->is_null())
        return preview;
    if (!items->is_array())
        throw BundleError("The folder manifest's items are not a list.");
    budget.checkManifestItems(qint64(items->size()));
    // The App writes each file once; a manifest naming one again and again would have it
    // read again and again.
    QSet<QString> listed;
    for (const Json& entry : *items) {
        if (!entry.is_object())
            throw BundleError("A folder manifest item is not an object.");
        const auto path = textField(entry, "path", "folder item");
        // Items without a path are left out of the comparison, so several of them may stand side
        // by side.
        if (path && !path->isEmpty()) {
            if (listed.contains(*path))
                throw BundleError("The folder export lists the same file more than once.");
            listed.insert(*path);
        }
    }
    for (const Json& entry : *items) {
        budget.checkpoint();
        const QString type = textField(entry, "type", "folder item").value_or(QStringLiteral("file"));
        const QString title = textField(entry, "title", "folder item").value_or(QStringLiteral("Untitled"));
        const QString path = textField(entry, "path", "folder item").value_or(QString());
        // A set or a mind map too large for a tile is not even inflated.
        const bool text = type == QLatin1String("set") || type == QLatin1String("mindmap");
        // A path that is not in the archive counts as fitting, so its size is never asked for;
        // find then returns none. Notes are not measured here, as previewItem checks their parts
        // one by one.
        const bool fits = !text || !archive.files.contains(path) ||
                          archive.archive.declaredSize(path) <= budget.limits().maxJsonBytes;
        const auto file = fits ? archive.find(path) : std::nullopt;
        // Missing and oversized files both keep their place in the list as plain tiles.
        if (!file) {
            preview.items.append({type, title, std::nullopt, {}, std::nullopt, std::nullopt,
                                  std::nullopt});
            continue;
        }
        // Only a note is itself an archive; any other archive inside is refused.
        if (looksLikeZip(*file) && type != QLatin1String("note"))
            throw BundleError("The folder export contains a nested archive.");
        preview.items.append(previewItem(*file, title, type, budget));
    }
    return preview;
}

// Follows the manifest to the room document and then to the cover. Unlike a folder, a room has no
// plain fallback: a missing or malformed manifest or document refuses the whole bundle.
PublicRoomBundlePreview parseRoomBundle(const QByteArray& bytes, ReadBudget& budget)
{
    if (bytes.size() > kRoomBundleMaxBytes)
        throw BundleError(kRoomTooLargeText);
    CheckedArchive archive(bytes, budget, QStringLiteral("The room contains an unsafe file path."),
                           budget.limits().maxInflatedBytes,
                           QStringLiteral("The unpacked room exceeds 100 MB."));
    // Both readers below go through this check, so the manifest, the room document and the cover
    // are all refused when they turn out to be archives.
    const auto checked = [](std::optional<QByteArray> content) {
        if (content && looksLikeZip(*content))
            throw BundleError("The room contains a nested archive.");
        return content;
    };
    const auto read = [&](const QString& name) { return checked(archive.find(name)); };
    const auto readDocument = [&](const QString& name) {
        return checked(archive.findDocument(name));
    };
    const auto manifestBytes = readDocument(QStringLiteral("manifest.json"));
    if (!manifestBytes)
        throw BundleError("The room manifest is missing.");
    const Json manifest = decodeJsonObject(*manifestBytes, "room manifest");
    const auto version = manifest.find("version");
    // Accepts 1 and 1.0, as JSON writers differ in how they print numbers, but not the text "1".
    const bool versionOne =
        version != manifest.end() &&
        ((version->is_number_integer() && version->get<std::int64_t>() == 1) ||
         (version->is_number_float() && version->get<double>() == 1.0));
    if (looseString(manifest, "format") != QStringLiteral("mirelroom") || !versionOne)
        throw BundleError("This is not a supported Mirel room.");
    const auto id = looseString(manifest, "id");
    const auto title = looseString(manifest, "title");
    const auto kind = looseString(manifest, "contentKind");
    const Json* entrypoints = optObject(manifest, "entrypoints");
    // The order matters: `kind` and `entrypoints` are tested for presence before they are
    // dereferenced.
    if (!id || id->trimmed().isEmpty() || !title || title->trimmed().isEmpty() || !kind ||
        (*kind != QLatin1String("room") && *kind != QLatin1String("room-set")) || !entrypoints ||
        !entrypoints->is_object())
        throw BundleError("The room manifest is incomplete.");
    const auto roomPath = looseString(*entrypoints, "room");
    if (!roomPath)
        throw BundleError("The room entrypoint is missing.");
    // The path comes from the manifest, but only a name already checked and listed by
    // CheckedArchive can be found.
    const auto roomBytes = readDocument(*roomPath);
    if (!roomBytes)
        throw BundleError("The room document is missing.");
    const Json document = decodeJsonObject(*roomBytes, "room document");
    const Json* rooms = optArray(document, "rooms");
    if (!rooms || !rooms->is_array() || rooms->empty())
        throw BundleError("The publication contains no room.");
    if (*kind == QLatin1String("room") && rooms->size() != 1)
        throw BundleError("A standalone room must have one root.");
    PublicRoomBundlePreview preview;
    for (const Json& room : *rooms) {
        if (!room.is_object())
            continue;
        const auto exhibits = room.find("exhibits");
        if (exhibits == room.end() || !exhibits->is_array())
            continue;
        // Every entry counts, but only objects with a title that is not blank add a name. Titles
        // "A" and " " plus a bare number give a count of 3 and one title.
        preview.exhibitCount += qint64(exhibits->size());
        for (const Json& exhibit : *exhibits) {
            if (!exhibit.is_object())
                continue;
            const QString name = looseString(exhibit, "title").value_or(QString()).trimmed();
            if (!name.isEmpty())
                preview.exhibitTitles << name;
        }
    }
    // The cover is optional: no path, an unaccepted name or an absent entry leaves the room
    // without one. A cover that is itself an archive still throws.
    if (const auto cover = looseString(*entrypoints, "cover"))
        if (isSafeBundleEntryName(*cover))
            preview.coverBytes = read(*cover);
    preview.description = textField(document, "description", "room document").value_or(QString());
    preview.id = *id;
    preview.title = *title;
    preview.contentKind = *kind;
    // Includes entries the loop skipped, such as rooms without an exhibit list.
    preview.roomCount = qint64(rooms->size());
    return preview;
}

// Uses the same path as a folder item, so a file that cannot be previewed gives a plain tile here
// too, and only ReadStopped is passed on on purpose.
PublicFolderPreviewItem previewSingleArtifact(const QByteArray& bytes,
                                              const std::optional<QString>& title,
                                              const QString& contentType, ReadBudget& budget)
{
    return previewItem(bytes, title.value_or(QStringLiteral("Untitled")), contentType, budget);
}

// Collects the node labels between the first "---" line and "---connections", or the end of the
// text if that line is absent. Without a "---" line the list is empty. "[x] Paris" gives "Paris",
// and an unindented "Paris" gives the same.
QStringList mindmapLabels(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed() == QLatin1String("---")) {
            start = i;
            break;
        }
    }
    QStringList labels;
    if (start < 0)
        return labels;
    for (qsizetype i = start + 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t == QLatin1String("---connections"))
            break;
        // Lines with a colon are skipped before any label is looked for, bracketed ones included.
        if (t.isEmpty() || t.contains(u':'))
            continue;
        QString label;
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            // An unclosed bracket, or nothing after the closing one, leaves no label to take.
            if (close < 0 || close == t.size() - 1)
                continue;
            label = t.mid(close + 1).trimmed();
        } else {
            // Tests the untrimmed line, since the indentation is already gone from `t`. Without
            // brackets, only a line that starts at the margin is a label.
            if (line.startsWith(u' '))
                continue;
            label = t;
        }
        if (!label.isEmpty())
            labels << label;
    }
    return labels;
}

} // namespace tavora::search
