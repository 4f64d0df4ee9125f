#pragma once

#include <QAnyStringView>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "src/core/ids.h"
#include "src/core/json.h"
#include "src/core/ordered_map.h"
#include "src/core/timestamp.h"
#include "src/shared/models/card_status.h"

// The library's records and their camelCase JSON. The records are plain values built from
// implicitly shared Qt containers, so a whole library can be copied cheaply (the repository
// hands snapshots to its writer thread). Every reader throws JsonTypeError on a value it
// cannot take, a missing required key or a bad strict time included, and builds nothing
// partial; a missing or null key gives the field's default.

namespace tavora {

struct SetSummary; // src/shared/models/models.h

// Whether a set summary carries one preview per card (SetSummary::cards), which costs as much
// as the set is large; tiles show the counts alone.
enum class SummaryPreviews { withCards, none };

inline constexpr std::uint32_t kDefaultLibraryColor = 0xFF5E8BFF;

// A value that replaces a Clearable<T> field (std::nullopt clears instead).
template <typename U, typename T>
concept ClearableValueFor =
    std::convertible_to<U, T> && !std::same_as<std::remove_cvref_t<U>, std::nullopt_t>;

// A copyWith argument for a field that can be cleared: left out it keeps the field, a value
// replaces it, std::nullopt clears it. (With std::optional<std::optional<T>>, writing
// `= std::nullopt` would mean "keep", the opposite of how it reads.)
template <typename T>
class Clearable {
public:
    Clearable() = default;
    Clearable(std::nullopt_t) : m_given(true) {}
    Clearable(std::optional<T> value) : m_given(true), m_value(std::move(value)) {}
    template <ClearableValueFor<T> U>
    Clearable(U&& value) : m_given(true), m_value(T(std::forward<U>(value)))
    {
    }

    bool isGiven() const { return m_given; }
    std::optional<T> applyTo(const std::optional<T>& current) const
    {
        return m_given ? m_value : current;
    }

private:
    bool m_given = false;
    std::optional<T> m_value;
};

// Time fields of the records' JSON. A value that is not text throws in both modes; text that
// is no time gives none (lenient) or throws JsonTypeError (strict).
std::optional<Timestamp> optTimeLenient(const Json& obj, std::string_view key);
std::optional<Timestamp> optTimeStrict(const Json& obj, std::string_view key);

// Stored by name, in this order.
enum class AttachmentType { image, audio, drawing, document, diagram };
enum class AttachmentSide { question, answer, both };

QLatin1String attachmentTypeName(AttachmentType type);
std::optional<AttachmentType> attachmentTypeFromName(QAnyStringView name);
QLatin1String attachmentSideName(AttachmentSide side);
std::optional<AttachmentSide> attachmentSideFromName(QAnyStringView name);

// The table editor's style of one cell. FlashTable keeps styles as raw JSON objects; this is
// how the editor reads and writes them.
enum class CellAlignment { left, right, center, justify, start, end };

struct CellStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double fontSize = 13.0;
    std::optional<std::uint32_t> textColor; // ARGB
    std::optional<std::uint32_t> backgroundColor;
    CellAlignment alignment = CellAlignment::left;

    Json toJson() const;
    // Throws on a wrong kind of value or an alignment index outside 0..5.
    static CellStyle fromJson(const Json& obj);
    // The plain style when `obj` cannot be read.
    static CellStyle fromJsonOrPlain(const Json& obj);

    bool operator==(const CellStyle&) const = default;
};

// One file or diagram of a card.
struct CardAttachment {
    // A local path, "data:" inline data, an http(s) address, a "curriculum/" path, or the
    // storage key once the sync has uploaded the file.
    QString path;
    AttachmentType type = AttachmentType::image;
    std::optional<QString> label;
    AttachmentSide side = AttachmentSide::answer;
    std::optional<QString> storageKey;
    std::optional<QString> mimeType;
    std::optional<std::int64_t> byteSize;
    std::optional<QString> checksum; // SHA-256, lower-case hex
    bool isUploaded = false;
    std::optional<Timestamp> lastFetchedAt;
    std::optional<QString> blurHash;
    std::optional<std::int64_t> durationMs;

    // Given fields replace the attachment's; none of them can be cleared this way.
    struct Changes {
        std::optional<QString> path;
        std::optional<AttachmentSide> side;
        std::optional<QString> storageKey;
        std::optional<QString> mimeType;
        std::optional<std::int64_t> byteSize;
        std::optional<QString> checksum;
        std::optional<bool> isUploaded;
    };
    CardAttachment copyWith(Changes changes) const;

    // The last segment of the path; the label (or "attachment") for inline data and paths
    // that end in a separator.
    QString filename() const;

    Json toMap() const;
    static CardAttachment fromMap(const Json& obj);

    bool operator==(const CardAttachment&) const = default;
};

// The grid of a table card. Cell keys are "row,col", zero-based.
struct FlashTable {
    std::int64_t rows = 0;
    std::int64_t cols = 0;
    OrderedMap<QString, QString> cells;
    OrderedSet<std::int64_t> visibleRows;
    OrderedSet<std::int64_t> visibleCols;
    OrderedSet<QString> boldCells;
    OrderedSet<QString> italicCells;
    OrderedMap<std::int64_t, double> columnWidths;
    OrderedMap<std::int64_t, double> rowHeights;
    OrderedMap<QString, Json> cellStyles; // passed through uninterpreted (see CellStyle)
    double zoomLevel = 1.0;
    OrderedSet<QString> permanentlyVisibleCells;
    OrderedSet<std::int64_t> permanentlyVisibleRows;
    OrderedSet<std::int64_t> permanentlyVisibleCols;

    static QString cellKey(std::int64_t row, std::int64_t col);
    QString getCellValue(std::int64_t row, std::int64_t col) const;
    bool isCellPermanentlyVisible(std::int64_t row, std::int64_t col) const;

    Json toJson() const;
    static FlashTable fromJson(const Json& obj);

    bool operator==(const FlashTable&) const = default;
};

struct FlashCard {
    QString id;
    QString question;
    QString answer;
    CardStatus status = CardStatus::neutral;
    QList<CardAttachment> attachments;
    QStringList options; // extra choices of a multiple-choice card
    std::optional<FlashTable> table;
    std::optional<Timestamp> nextReviewDate;
    std::int64_t reviewInterval = 0; // days
    std::optional<Timestamp> updatedAt;
    bool isFlagged = false;
    std::optional<QString> aiVerdict;
    std::optional<QString> aiVerdictNote;
    QStringList savedHints;
    std::optional<QString> mnemonicImageUrl;

    // Left-out fields keep the card's value. Only the three Clearable fields can be cleared;
    // a card's table or review date is never removed this way.
    struct Changes {
        std::optional<QString> question;
        std::optional<QString> answer;
        std::optional<CardStatus> status;
        std::optional<QList<CardAttachment>> attachments;
        std::optional<QStringList> options;
        std::optional<FlashTable> table;
        std::optional<Timestamp> nextReviewDate;
        std::optional<std::int64_t> reviewInterval;
        std::optional<Timestamp> updatedAt;
        std::optional<bool> isFlagged;
        Clearable<QString> aiVerdict;
        Clearable<QString> aiVerdictNote;
        std::optional<QStringList> savedHints;
        Clearable<QString> mnemonicImageUrl;
    };
    // The copy keeps the id. Passed by value so that lists handed in are moved, not copied.
    FlashCard copyWith(Changes changes) const;

    // Empty without options; otherwise the trimmed answer, then the trimmed options, without
    // blanks and repeats, so the correct answer comes first whenever it is not blank.
    QStringList buildChoiceList() const;

    Json toJson() const;
    static FlashCard fromJson(const Json& obj);

    bool operator==(const FlashCard&) const = default;
};

// A flashcard set ("deck" in the backend).
struct FlashSet {
    QString id = newUuidV4();
    QString name;
    QString context;
    std::uint32_t color = kDefaultLibraryColor; // ARGB
    QString emoji = QStringLiteral("📚");
    std::optional<QString> iconAsset;
    std::optional<QString> folderId;
    std::optional<double> averageGoodMs;
    bool isShared = false; // a copy received from another user
    std::optional<QString> sharedMode;
    std::optional<QString> sharedBy;
    std::optional<Timestamp> sharedAt;
    std::optional<QString> originSharedId;
    bool isActiveSharer = false; // set by the repository, never stored
    bool isPublic = false;
    std::int64_t sortOrder = 0;
    std::optional<Timestamp> updatedAt;
    QStringList tags;
    std::optional<QString> subject;
    QString origin = QStringLiteral("user");
    std::optional<QString> lang; // kept from the backend row, never set by the app
    bool showInLanguageApp = false;
    QList<FlashCard> cards; // display order, newest first

    // Puts a new card at the front and returns it; `now` (as a local time) stamps the card's
    // updatedAt. The set's own updatedAt is the caller's business.
    FlashCard addCard(const QString& question, const QString& answer,
                      QList<CardAttachment> attachments, QStringList options, const Timestamp& now);
    // nullptr when no card has the id; valid until `cards` changes.
    const FlashCard* findCard(QStringView cardId) const;
    FlashCard* findCard(QStringView cardId);

    // Defined with the view models.
    SetSummary toSummary(SummaryPreviews previews = SummaryPreviews::withCards) const;

    Json toJson() const;
    static FlashSet fromJson(const Json& obj);

    bool operator==(const FlashSet&) const = default;
};

} // namespace tavora
