/*
 * Turns flash sets, cards, attachments, tables and cell styles into JSON and back, and holds small
 * lookups and edits on the same records. Writing runs from the set down: it collects an object
 * from each card, and a card collects those of its attachments and its table. Reading follows the
 * same path, and a JsonTypeError from a nested reader is not caught on the way up, so one bad
 * attachment rejects its card and the whole set. Fields differ in strictness: bad input throws, is
 * dropped, or falls back to a default. Writers append fields without a key search, so a key must
 * be emplaced only once per object.
 */
#include "src/shared/models/flash_entities.h"

#include "src/shared/models/attachment_kinds.h"

#include <array>
#include <charconv>
#include <limits>

#include "src/shared/models/assign_if_given.h"
#include "src/shared/models/entity_json.h"

namespace tavora {

using namespace entity_json;

namespace {

// The position is the enum value: attachmentSideName indexes this table with the cast side, so
// reordering either the table or AttachmentSide would change which name is written for a side.
constexpr std::array<const char*, 3> kSideNames = {"question", "answer", "both"};
// Exclusive upper bound for a stored alignment index. The error text in CellStyle::fromJson spells
// out the last index, 5, and has to change together with this.
constexpr std::int64_t kAlignmentCount = 6;

std::string quoted(std::string_view key)
{
    return "\"" + std::string(key) + "\"";
}

// Tests only whether optString gave a value, not its content, so an empty text that it returns is
// accepted.
QString requiredString(const Json& obj, std::string_view key)
{
    auto text = optString(obj, key);
    if (!text)
        throw JsonTypeError(quoted(key) + " is required");
    return std::move(*text);
}

// A QLatin1String need not end in a null byte, so the length is passed along. The bytes are copied
// unconverted, which gives valid UTF-8 only as long as the names are ASCII.
Json nameJson(QLatin1String name)
{
    return Json(std::string(name.data(), std::size_t(name.size())));
}

Json timeOrNull(const std::optional<Timestamp>& time)
{
    return time ? timeJson(*time) : Json();
}

Json stringArray(const QStringList& texts)
{
    Json array = Json::array();
    // Json has no reserve of its own, so the underlying vector is filled directly. The reference
    // points into the local array and must not be used after that is returned.
    auto& items = array.get_ref<Json::array_t&>();
    items.reserve(std::size_t(texts.size()));
    for (const QString& text : texts)
        items.push_back(toJson(text));
    return array;
}

Json intSetJson(const OrderedSet<std::int64_t>& set)
{
    Json array = Json::array();
    auto& items = array.get_ref<Json::array_t&>();
    items.reserve(std::size_t(set.size()));
    for (const std::int64_t item : set)
        items.push_back(item);
    return array;
}

Json textSetJson(const OrderedSet<QString>& set)
{
    Json array = Json::array();
    auto& items = array.get_ref<Json::array_t&>();
    items.reserve(std::size_t(set.size()));
    for (const QString& item : set)
        items.push_back(toJson(item));
    return array;
}

// JSON keys are text, so a row or column index is written in decimal, 3 as "3", and readNumberMap
// parses it back. Different integers give different texts, which keeps the appended keys unique. A
// NaN or infinite value is dumped as null by the JSON library, and readNumberMap drops nulls.
Json numberMapJson(const OrderedMap<std::int64_t, double>& map)
{
    Json object = Json::object();
    auto& fields = fieldsOf(object, std::size_t(map.size()));
    for (const auto& [key, value] : map)
        fields.emplace_back(std::to_string(key), Json(value));
    return object;
}

// "12", "-3" or "+4"; nothing else (no blanks, no fraction).
std::optional<std::int64_t> parseWholeNumber(std::string_view text)
{
    // std::from_chars takes a minus sign but no plus, so the plus is cut off first. The digit test
    // then rejects a lone "+" and also "+-4", whose remainder "-4" would otherwise parse.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return std::nullopt;
    }
    std::int64_t number = 0;
    // Parsing stops at the first character that does not fit, so success alone is not enough:
    // "12.5" yields 12 with end at the dot and is refused by the end test. Empty text and values
    // beyond 64 bits come back as an error code.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

std::optional<std::int64_t> integerOf(const Json& value)
{
    // The unsigned case must come first, because is_number_integer is true for unsigned values
    // too. Without the range test 9223372036854775808, one above the signed maximum, would turn
    // negative in the cast.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return std::int64_t(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    // Floating-point numbers end up here even when they have no fraction: 3.0 is refused, 3 is
    // not.
    return std::nullopt;
}

// A JSON integer, or text made of the same digits.
std::optional<std::int64_t> wholeNumberOf(const Json& value)
{
    if (value.is_string())
        return parseWholeNumber(value.get_ref<const std::string&>());
    return integerOf(value);
}

// Gives the same empty result for a missing key, a null and a value that cannot be read, so a
// byteSize of "12 KB" counts as absent and raises no error.
std::optional<std::int64_t> optWholeNumber(const Json& obj, std::string_view key)
{
    const Json* value = field(obj, key);
    return value ? wholeNumberOf(*value) : std::nullopt;
}

// The strict counterpart of readLooseIntSet: a single element that integerOf refuses, such as the
// text "3" or the number 2.5, throws and discards the whole set.
OrderedSet<std::int64_t> readIntSet(const Json& obj, std::string_view key)
{
    OrderedSet<std::int64_t> set;
    if (const Json* array = optArray(obj, key)) {
        set.reserve(qsizetype(array->size()));
        for (const Json& item : *array) {
            const auto number = integerOf(item);
            if (!number)
                throw JsonTypeError(quoted(key) + " must be an array of integers");
            set.insert(*number);
        }
    }
    return set;
}

// Elements that are no whole number are dropped.
OrderedSet<std::int64_t> readLooseIntSet(const Json& obj, std::string_view key)
{
    OrderedSet<std::int64_t> set;
    if (const Json* array = optArray(obj, key)) {
        for (const Json& item : *array) {
            // Digits in text count as well: ["3", 4, 2.5] yields 3 and 4, where readIntSet would
            // throw at the first element.
            if (const auto number = wholeNumberOf(item))
                set.insert(*number);
        }
    }
    return set;
}

OrderedSet<QString> readTextSet(const Json& obj, std::string_view key)
{
    OrderedSet<QString> set;
    const QStringList texts = readStringList(obj, key);
    set.reserve(texts.size());
    for (const QString& text : texts)
        set.insert(text);
    return set;
}

// Entries with a key that is no whole number, or a null value, are dropped.
OrderedMap<std::int64_t, double> readNumberMap(const Json& obj, std::string_view key)
{
    OrderedMap<std::int64_t, double> map;
    if (const Json* object = optObject(obj, key)) {
        // Iterating the Json itself would give only the values. The underlying object gives key
        // and value pairs.
        for (const auto& [entryKey, value] : object->get_ref<const Json::object_t&>()) {
            // Has to come before the number test, since null is not a number and would throw
            // there.
            if (value.is_null())
                continue;
            if (!value.is_number())
                throw JsonTypeError(quoted(key) + " must map numbers to numbers");
            // The key is looked at last, so {"x": 5} is skipped but {"x": "wide"} has already
            // thrown because of its value. The keys "4" and "+4" both stand for 4.
            if (const auto number = parseWholeNumber(entryKey))
                map.insert(*number, value.get<double>());
        }
    }
    return map;
}

// Folds only A to Z by hand, so the locale has no influence. "TRUE" and "True" match; " true"
// fails on its length because nothing is trimmed.
bool isAsciiTrue(const std::string& text)
{
    static constexpr std::string_view kTrue = "true";
    if (text.size() != kTrue.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != kTrue[i])
            return false;
    }
    return true;
}

} // namespace

// Text that Timestamp::parse cannot read becomes an empty result, so the caller cannot tell a
// damaged time from a missing one.
std::optional<Timestamp> optTimeLenient(const Json& obj, std::string_view key)
{
    const auto text = optString(obj, key);
    return text ? Timestamp::parse(*text) : std::nullopt;
}

// Keeps the two cases apart that optTimeLenient merges: no text gives an empty result, while text
// that does not parse throws with the key in the message.
std::optional<Timestamp> optTimeStrict(const Json& obj, std::string_view key)
{
    const auto text = optString(obj, key);
    if (!text)
        return std::nullopt;
    const auto time = Timestamp::parse(*text);
    if (!time)
        throw JsonTypeError(quoted(key) + " must be a date-time text");
    return time;
}

QLatin1String attachmentTypeName(AttachmentType type)
{
    return attachmentKind(type).name;
}

// Compares case-sensitively and returns the first kind that matches. An unknown name gives an
// empty result, and the caller picks the fallback; CardAttachment::fromMap takes image.
std::optional<AttachmentType> attachmentTypeFromName(QAnyStringView name)
{
    for (const AttachmentKind& kind : attachmentKinds())
        if (name == kind.name)
            return kind.type;
    return std::nullopt;
}

// The index is not checked, so the value of side must be 0, 1 or 2.
QLatin1String attachmentSideName(AttachmentSide side)
{
    return QLatin1String(kSideNames[std::size_t(side)]);
}

std::optional<AttachmentSide> attachmentSideFromName(QAnyStringView name)
{
    return enumFromName<AttachmentSide>(kSideNames, name);
}

// ---- CellStyle

Json CellStyle::toJson() const
{
    Json out = Json::object();
    // The capacity equals the number of fields appended below, so the storage is allocated once.
    // Adjust it when a field is added; a wrong number costs a reallocation or some room, not
    // correctness.
    auto& fields = fieldsOf(out, 7);
    fields.emplace_back("bold", bold);
    fields.emplace_back("italic", italic);
    fields.emplace_back("underline", underline);
    fields.emplace_back("fontSize", fontSize);
    // Both branches are made Json so that the conditional has one type. An unset colour is written
    // as null, not left out.
    fields.emplace_back("textColor", textColor ? Json(*textColor) : Json());
    fields.emplace_back("backgroundColor", backgroundColor ? Json(*backgroundColor) : Json());
    fields.emplace_back("alignment", std::int64_t(alignment));
    return out;
}

CellStyle CellStyle::fromJson(const Json& obj)
{
    requireObject(obj, "a cell style");
    CellStyle style;
    style.bold = readBool(obj, "bold");
    style.italic = readBool(obj, "italic");
    style.underline = readBool(obj, "underline");
    style.fontSize = readReal(obj, "fontSize", 13.0);
    style.textColor = optColor(obj, "textColor");
    style.backgroundColor = optColor(obj, "backgroundColor");
    const std::int64_t alignment = readInt(obj, "alignment", 0);
    // The range is tested before the cast because the cast itself would accept any number. 0 and 5
    // pass, -1 and 6 throw.
    if (alignment < 0 || alignment >= kAlignmentCount)
        throw JsonTypeError("\"alignment\" must be an index from 0 to 5");
    style.alignment = CellAlignment(alignment);
    return style;
}

// The fallback is all or nothing: with an alignment of 9, a valid "bold": true is lost too and a
// default style comes back. Only JsonTypeError is caught; other exceptions reach the caller.
CellStyle CellStyle::fromJsonOrPlain(const Json& obj)
{
    try {
        return fromJson(obj);
    } catch (const JsonTypeError&) {
        return {};
    }
}

// ---- CardAttachment

CardAttachment CardAttachment::copyWith(Changes changes) const
{
    // Starts from a full copy, so what is not assigned below, namely type, label, lastFetchedAt,
    // blurHash and durationMs, carries over as it is. Changes is taken by value, which lets its
    // texts be moved out.
    CardAttachment copy = *this;
    assignIfGiven(copy.path, std::move(changes.path));
    assignIfGiven(copy.side, changes.side);
    assignIfGiven(copy.storageKey, std::move(changes.storageKey));
    assignIfGiven(copy.mimeType, std::move(changes.mimeType));
    assignIfGiven(copy.byteSize, changes.byteSize);
    assignIfGiven(copy.checksum, std::move(changes.checksum));
    assignIfGiven(copy.isUploaded, changes.isUploaded);
    return copy;
}

QString CardAttachment::filename() const
{
    // A data: URI carries the content itself, and its base64 part may contain slashes, so cutting
    // at the last one would return a piece of the data as the name.
    if (!path.isEmpty() && !path.startsWith(QLatin1String("data:"))) {
        // Takes whichever separator comes last: in "C:\a/b.png" they sit at 2 and 4, so the name
        // starts at 5. With no separator both searches give -1, and mid(0) keeps the whole path.
        const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
        QString last = path.mid(cut + 1);
        // A path that ends in a separator leaves nothing after the cut and falls through to the
        // label.
        if (!last.isEmpty())
            return last;
    }
    // value_or tests only presence, so a label that is set but empty is returned empty.
    return label.value_or(QStringLiteral("attachment"));
}

// An unset optional is left out here, not written as null. Path, type, side and isUploaded are
// written in every case.
Json CardAttachment::toMap() const
{
    Json out = Json::object();
    auto& fields = fieldsOf(out, 12);
    fields.emplace_back("path", toJson(path));
    fields.emplace_back("type", nameJson(attachmentTypeName(type)));
    if (label)
        fields.emplace_back("label", toJson(*label));
    fields.emplace_back("side", nameJson(attachmentSideName(side)));
    if (storageKey)
        fields.emplace_back("storageKey", toJson(*storageKey));
    if (mimeType)
        fields.emplace_back("mimeType", toJson(*mimeType));
    if (byteSize)
        fields.emplace_back("byteSize", *byteSize);
    if (checksum)
        fields.emplace_back("checksum", toJson(*checksum));
    fields.emplace_back("isUploaded", isUploaded);
    if (lastFetchedAt)
        fields.emplace_back("lastFetchedAt", timeJson(*lastFetchedAt));
    if (blurHash)
        fields.emplace_back("blurHash", toJson(*blurHash));
    if (durationMs)
        fields.emplace_back("durationMs", *durationMs);
    return out;
}

CardAttachment CardAttachment::fromMap(const Json& obj)
{
    requireObject(obj, "an attachment");
    CardAttachment attachment;
    attachment.path = requiredString(obj, "path");
    // Two fallbacks apply: a missing type leaves the member's initial value, while a name that is
    // not known becomes image. The side below works the same way, with answer for an unknown name.
    if (const auto name = optString(obj, "type"))
        attachment.type = attachmentTypeFromName(*name).value_or(AttachmentType::image);
    attachment.label = optString(obj, "label");
    if (const auto name = optString(obj, "side"))
        attachment.side = attachmentSideFromName(*name).value_or(AttachmentSide::answer);
    attachment.storageKey = optString(obj, "storageKey");
    attachment.mimeType = optString(obj, "mimeType");
    // Accepts 2048 and "2048" alike, as does durationMs below.
    attachment.byteSize = optWholeNumber(obj, "byteSize");
    attachment.checksum = optString(obj, "checksum");
    // Older clients wrote the flag as text.
    if (const Json* uploaded = field(obj, "isUploaded")) {
        // A value that is neither boolean nor text, such as the number 1, changes nothing, and the
        // flag keeps its initial value.
        if (uploaded->is_boolean())
            attachment.isUploaded = uploaded->get<bool>();
        else if (uploaded->is_string())
            attachment.isUploaded = isAsciiTrue(uploaded->get_ref<const std::string&>());
    }
    attachment.lastFetchedAt = optTimeLenient(obj, "lastFetchedAt");
    attachment.blurHash = optString(obj, "blurHash");
    attachment.durationMs = optWholeNumber(obj, "durationMs");
    return attachment;
}

// ---- FlashTable

QString FlashTable::cellKey(std::int64_t row, std::int64_t col)
{
    // Row first, then column: row 2, column 5 gives "2,5". The comma keeps (1, 12) and (11, 2)
    // apart. These texts are also the keys in the stored JSON, so another format would no longer
    // find cells saved earlier.
    return QString::number(row) + u',' + QString::number(col);
}

// Neither index is compared with rows or cols; the lookup goes by the key text alone.
QString FlashTable::getCellValue(std::int64_t row, std::int64_t col) const
{
    return cells.value(cellKey(row, col));
}

bool FlashTable::isCellPermanentlyVisible(std::int64_t row, std::int64_t col) const
{
    // One match is enough. The two integer lookups come first, so the key text is built only when
    // neither the row nor the column decides.
    return permanentlyVisibleRows.contains(row) || permanentlyVisibleCols.contains(col) ||
           permanentlyVisibleCells.contains(cellKey(row, col));
}

Json FlashTable::toJson() const
{
    Json out = Json::object();
    auto& fields = fieldsOf(out, 14);
    fields.emplace_back("rows", rows);
    fields.emplace_back("cols", cols);
    {
        Json object = Json::object();
        auto& entries = fieldsOf(object, std::size_t(cells.size()));
        // The qualified name is needed: inside this class a plain toJson finds the member
        // function, which hides the free one.
        for (const auto& [key, text] : cells)
            entries.emplace_back(key.toStdString(), tavora::toJson(text));
        fields.emplace_back("cells", std::move(object));
    }
    fields.emplace_back("visibleRows", intSetJson(visibleRows));
    fields.emplace_back("visibleCols", intSetJson(visibleCols));
    fields.emplace_back("boldCells", textSetJson(boldCells));
    fields.emplace_back("italicCells", textSetJson(italicCells));
    fields.emplace_back("columnWidths", numberMapJson(columnWidths));
    fields.emplace_back("rowHeights", numberMapJson(rowHeights));
    {
        Json object = Json::object();
        auto& entries = fieldsOf(object, std::size_t(cellStyles.size()));
        for (const auto& [key, style] : cellStyles)
            entries.emplace_back(key.toStdString(), style);
        fields.emplace_back("cellStyles", std::move(object));
    }
    fields.emplace_back("zoomLevel", zoomLevel);
    fields.emplace_back("permanentlyVisibleCells", textSetJson(permanentlyVisibleCells));
    fields.emplace_back("permanentlyVisibleRows", intSetJson(permanentlyVisibleRows));
    fields.emplace_back("permanentlyVisibleCols", intSetJson(permanentlyVisibleCols));
    return out;
}

FlashTable FlashTable::fromJson(const Json& obj)
{
    requireObject(obj, "a table");
    FlashTable table;
    const auto rows = optInt(obj, "rows");
    const auto cols = optInt(obj, "cols");
    // The size is never derived from the cells, so a table lacking either number is rejected. The
    // cell keys read below are not compared with it.
    if (!rows || !cols)
        throw JsonTypeError("a table needs \"rows\" and \"cols\"");
    table.rows = *rows;
    table.cols = *cols;
    if (const Json* cells = optObject(obj, "cells")) {
        table.cells.reserve(qsizetype(cells->size()));
        for (const auto& [key, text] : cells->get_ref<const Json::object_t&>()) {
            // Stricter than the styles further down: a cell holding null or a number throws and
            // rejects the table, while a style that is no object is only skipped.
            if (!text.is_string())
                throw JsonTypeError("\"cells\" must map cell keys to strings");
            table.cells.insert(QString::fromStdString(key), toQString(text));
        }
    }
    table.visibleRows = readIntSet(obj, "visibleRows");
    table.visibleCols = readIntSet(obj, "visibleCols");
    table.boldCells = readTextSet(obj, "boldCells");
    table.italicCells = readTextSet(obj, "italicCells");
    table.columnWidths = readNumberMap(obj, "columnWidths");
    table.rowHeights = readNumberMap(obj, "rowHeights");
    if (const Json* styles = optObject(obj, "cellStyles")) {
        for (const auto& [key, style] : styles->get_ref<const Json::object_t&>()) {
            // The style is passed on as the JSON object it is. CellStyle::fromJson does not run
            // here, so a bad alignment inside it raises no error while the table is read.
            if (style.is_object())
                table.cellStyles.insert(QString::fromStdString(key), style);
        }
    }
    table.zoomLevel = readReal(obj, "zoomLevel", 1.0);
    table.permanentlyVisibleCells = readTextSet(obj, "permanentlyVisibleCells");
    // Rows and columns read here may be text or contain junk, which is dropped. The same junk in
    // visibleRows or visibleCols throws.
    table.permanentlyVisibleRows = readLooseIntSet(obj, "permanentlyVisibleRows");
    table.permanentlyVisibleCols = readLooseIntSet(obj, "permanentlyVisibleCols");
    return table;
}

// ---- FlashCard

FlashCard FlashCard::copyWith(Changes changes) const
{
    FlashCard copy = *this; // implicitly shared: the lists are not duplicated until changed
    // The id is not among the assignments, so a copy keeps the identity that FlashSet::findCard
    // searches for.
    assignIfGiven(copy.question, std::move(changes.question));
    assignIfGiven(copy.answer, std::move(changes.answer));
    assignIfGiven(copy.status, changes.status);
    assignIfGiven(copy.attachments, std::move(changes.attachments));
    assignIfGiven(copy.options, std::move(changes.options));
    assignIfGiven(copy.table, std::move(changes.table));
    assignIfGiven(copy.nextReviewDate, changes.nextReviewDate);
    assignIfGiven(copy.reviewInterval, changes.reviewInterval);
    assignIfGiven(copy.updatedAt, changes.updatedAt);
    assignIfGiven(copy.isFlagged, changes.isFlagged);
    // applyTo receives this card's current value and its result is stored in any case. The same
    // holds for the note and the image address.
    copy.aiVerdict = changes.aiVerdict.applyTo(aiVerdict);
    copy.aiVerdictNote = changes.aiVerdictNote.applyTo(aiVerdictNote);
    assignIfGiven(copy.savedHints, std::move(changes.savedHints));
    copy.mnemonicImageUrl = changes.mnemonicImageUrl.applyTo(mnemonicImageUrl);
    return copy;
}

// Without options the list is empty and does not even hold the answer. Otherwise the trimmed
// answer comes first unless it is blank: answer " Paris " with options "Rome", "Paris" and ""
// gives "Paris", "Rome".
QStringList FlashCard::buildChoiceList() const
{
    QStringList choices;
    if (options.isEmpty())
        return choices;
    choices.reserve(options.size() + 1);
    const auto add = [&choices](const QString& text) {
        QString choice = text.trimmed();
        // Compares the trimmed text, case-sensitively, so "paris" stays next to "Paris". Since the
        // answer is added first, it is the later option that gets dropped as a duplicate.
        if (!choice.isEmpty() && !choices.contains(choice))
            choices.append(std::move(choice));
    };
    add(answer);
    for (const QString& option : options)
        add(option);
    return choices;
}

Json FlashCard::toJson() const
{
    Json out = Json::object();
    auto& fields = fieldsOf(out, 15);
    fields.emplace_back("id", tavora::toJson(id));
    fields.emplace_back("question", tavora::toJson(question));
    fields.emplace_back("answer", tavora::toJson(answer));
    fields.emplace_back("status", nameJson(cardStatusName(status)));
    {
        Json list = Json::array();
        auto& items = list.get_ref<Json::array_t&>();
        items.reserve(std::size_t(attachments.size()));
        for (const CardAttachment& attachment : attachments)
            items.push_back(attachment.toMap());
        fields.emplace_back("attachments", std::move(list));
    }
    fields.emplace_back("options", stringArray(options));
    if (table)
        fields.emplace_back("table", table->toJson());
    if (nextReviewDate)
        fields.emplace_back("nextReviewDate", timeJson(*nextReviewDate));
    fields.emplace_back("reviewInterval", reviewInterval);
    if (updatedAt)
        fields.emplace_back("updatedAt", timeJson(*updatedAt));
    fields.emplace_back("isFlagged", isFlagged);
    if (aiVerdict)
        fields.emplace_back("aiVerdict", tavora::toJson(*aiVerdict));
    if (aiVerdictNote)
        fields.emplace_back("aiVerdictNote", tavora::toJson(*aiVerdictNote));
    // An empty hint list leaves the key out, whereas options and attachments are written even as
    // empty arrays.
    if (!savedHints.isEmpty())
        fields.emplace_back("savedHints", stringArray(savedHints));
    if (mnemonicImageUrl)
        fields.emplace_back("mnemonicImageUrl", tavora::toJson(*mnemonicImageUrl));
    return out;
}

FlashCard FlashCard::fromJson(const Json& obj)
{
    requireObject(obj, "a card");
    // Designated initialisers must follow the order in which the members are declared. Members not
    // named here start with their defaults, which matters for status when the key is missing.
    FlashCard card{
        .id = requiredString(obj, "id"),
        .question = readString(obj, "question"),
        .answer = readString(obj, "answer"),
    };
    // An unknown name is no error: newer clients may rate differently.
    if (const auto name = optString(obj, "status"))
        card.status = cardStatusFromName(*name).value_or(CardStatus::neutral);
    if (const Json* list = optArray(obj, "attachments")) {
        card.attachments.reserve(qsizetype(list->size()));
        for (const Json& item : *list)
            card.attachments.append(CardAttachment::fromMap(item));
    }
    card.options = readStringList(obj, "options");
    if (const Json* table = optObject(obj, "table"))
        card.table = FlashTable::fromJson(*table);
    // An unreadable review date throws and rejects the card, while an unreadable updatedAt two
    // lines down is merely treated as absent.
    card.nextReviewDate = optTimeStrict(obj, "nextReviewDate");
    card.reviewInterval = readInt(obj, "reviewInterval");
    card.updatedAt = optTimeLenient(obj, "updatedAt");
    card.isFlagged = readBool(obj, "isFlagged");
    card.aiVerdict = optString(obj, "aiVerdict");
    card.aiVerdictNote = optString(obj, "aiVerdictNote");
    card.savedHints = readStringList(obj, "savedHints");
    card.mnemonicImageUrl = optString(obj, "mnemonicImageUrl");
    return card;
}

// ---- FlashSet

FlashCard FlashSet::addCard(const QString& question, const QString& answer,
                            QList<CardAttachment> attachments, QStringList options,
                            const Timestamp& now)
{
    // New cards go to the front, so the list runs from the latest added to the oldest. Only the
    // card gets a time; the set's own updatedAt is left to the caller.
    cards.prepend(FlashCard{
        .id = newUuidV4(),
        .question = question,
        .answer = answer,
        .attachments = std::move(attachments),
        .options = std::move(options),
        .updatedAt = now.toLocal(),
    });
    // Returned by value, so changing the result does not change the set; use the non-const
    // findCard for that. constFirst reads the card without the detach check that first() makes on
    // a non-const list.
    return cards.constFirst();
}

// Returns the first match, or null if there is none. The pointer refers to an element of cards and
// must not be kept across a change to that list, such as addCard.
const FlashCard* FlashSet::findCard(QStringView cardId) const
{
    for (const FlashCard& card : cards) {
        if (card.id == cardId)
            return &card;
    }
    return nullptr;
}

FlashCard* FlashSet::findCard(QStringView cardId)
{
    // Iterating a non-const QList detaches it from copies that share its data, so writes through
    // the returned pointer affect this set alone. The pointer has the same limited lifetime as in
    // the const version.
    for (FlashCard& card : cards) {
        if (card.id == cardId)
            return &card;
    }
    return nullptr;
}

Json FlashSet::toJson() const
{
    Json out = Json::object();
    auto& fields = fieldsOf(out, 22);
    fields.emplace_back("id", tavora::toJson(id));
    fields.emplace_back("name", tavora::toJson(name));
    fields.emplace_back("context", tavora::toJson(context));
    fields.emplace_back("color", color);
    fields.emplace_back("emoji", tavora::toJson(emoji));
    // The unset texts written through textOrNull, averageGoodMs and sharedAt appear as null, while
    // an unset updatedAt, subject or lang is left out altogether.
    fields.emplace_back("iconAsset", textOrNull(iconAsset));
    fields.emplace_back("folderId", textOrNull(folderId));
    fields.emplace_back("averageGoodMs", averageGoodMs ? Json(*averageGoodMs) : Json());
    {
        Json list = Json::array();
        auto& items = list.get_ref<Json::array_t&>();
        items.reserve(std::size_t(cards.size()));
        for (const FlashCard& card : cards)
            items.push_back(card.toJson());
        fields.emplace_back("cards", std::move(list));
    }
    fields.emplace_back("isShared", isShared);
    fields.emplace_back("sharedMode", textOrNull(sharedMode));
    fields.emplace_back("sharedBy", textOrNull(sharedBy));
    fields.emplace_back("sharedAt", timeOrNull(sharedAt));
    fields.emplace_back("originSharedId", textOrNull(originSharedId));
    fields.emplace_back("isPublic", isPublic);
    fields.emplace_back("sortOrder", sortOrder);
    if (updatedAt)
        fields.emplace_back("updatedAt", timeJson(*updatedAt));
    fields.emplace_back("tags", stringArray(tags));
    if (subject)
        fields.emplace_back("subject", tavora::toJson(*subject));
    fields.emplace_back("origin", tavora::toJson(origin));
    if (lang)
        fields.emplace_back("lang", tavora::toJson(*lang));
    fields.emplace_back("showInLanguageApp", showInLanguageApp);
    return out;
}

FlashSet FlashSet::fromJson(const Json& obj)
{
    requireObject(obj, "a set");
    auto id = optString(obj, "id");
    // A set without an id gets a fresh one, so reading the same JSON twice gives two sets with
    // different ids. A card without an id is refused instead.
    FlashSet set{
        .id = id ? std::move(*id) : newUuidV4(),
        .name = readString(obj, "name", QStringLiteral("Set")),
        .context = readString(obj, "context"),
        .color = optColor(obj, "color").value_or(kDefaultLibraryColor),
    };
    // Assigned only when present, so that a missing emoji keeps the member's initial value; origin
    // further down follows the same rule.
    if (auto emoji = optString(obj, "emoji"))
        set.emoji = std::move(*emoji);
    set.iconAsset = optString(obj, "iconAsset");
    set.folderId = optString(obj, "folderId");
    set.averageGoodMs = optReal(obj, "averageGoodMs");
    if (const Json* list = optArray(obj, "cards")) {
        set.cards.reserve(qsizetype(list->size()));
        for (const Json& item : *list)
            set.cards.append(FlashCard::fromJson(item));
    }
    set.isShared = readBool(obj, "isShared");
    set.sharedMode = optString(obj, "sharedMode");
    set.sharedBy = optString(obj, "sharedBy");
    // Strict, unlike updatedAt below: a sharing time that does not parse rejects the set with all
    // its cards.
    set.sharedAt = optTimeStrict(obj, "sharedAt");
    set.originSharedId = optString(obj, "originSharedId");
    set.isPublic = readBool(obj, "isPublic");
    set.sortOrder = readInt(obj, "sortOrder");
    set.updatedAt = optTimeLenient(obj, "updatedAt");
    set.tags = readStringList(obj, "tags");
    set.subject = optString(obj, "subject");
    if (auto origin = optString(obj, "origin"))
        set.origin = std::move(*origin);
    set.lang = optString(obj, "lang");
    set.showInLanguageApp = readBool(obj, "showInLanguageApp");
    return set;
}

} // namespace tavora
