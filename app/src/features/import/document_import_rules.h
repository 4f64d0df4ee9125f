#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "src/shared/data/repository/library_changes.h"
#include "src/shared/services/ai_results.h"

namespace tavora::import {

// What a picked file is taken as, by its extension.
enum class PickedKind { audio, image, office, text };

// The text after the last "." in lower case; the whole name, lower-cased, without a dot.
QString fileExtension(const QString& fileName);
PickedKind pickedKindOf(const QString& extension);
// "image/jpeg" for jpg and jpeg, png and webp by name, "image/heic" for anything else.
QString imageMimeType(const QString& extension);

// The document kind by the source's name, whatever the case of its ending.
bool isHtmlName(const QString& sourceName);
bool isPdfName(const QString& sourceName);
bool isPptxName(const QString& sourceName);
// The backend's name of a document whose text it can read ("docx", "pptx", "pdf"); none for
// the rest.
std::optional<QString> extractableKind(const QString& sourceName);
// The type the text recognition is told: "application/pdf", "image/png", "image/webp", else
// "image/jpeg".
QString ocrMimeType(const QString& fileName);

// Every character reference of the four we decode, in one pass: "&amp;lt;" stays "&lt;".
QString decodeEntities(const QString& text);
// Styles, scripts and tags out, the entities decoded, long runs of white space folded.
QString cleanHtml(const QString& html);

// Only web addresses may stand as a card's recording: anything else the service sends
// (local paths, "javascript:", "file:") is dropped.
bool isWebAddress(const QString& location);

// "MCQ" for multiple choice with an options list (even an empty one), "Q&A" otherwise.
QString typeLabel(const GeneratedCard& card);
bool isMultipleChoice(const GeneratedCard& card);

// The card records of the chosen cards, in `order`; indices past the list are left out.
QList<CardRecord> cardRecordsFor(const QList<GeneratedCard>& cards, const QList<int>& order,
                                 const QHash<int, QString>& imageUrls);

} // namespace tavora::import
