#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include "src/core/json_output.h"
#include "src/core/timestamp.h"
#include "src/shared/data/library_rows.h"

// The card rows a sync pulls and pushes and the id and time pairs it compares, read from and
// written to JSON text with no tree in between: with thousands of rows the trees cost the App
// more than the backend's whole answer. The results are those of LibraryRows' tree functions.
namespace tavora::library_rows_text {

// The rows of an answer (an array of objects), each read as LibraryRows::cardRowFromSupabase
// reads it. A row of a shape the direct reading leaves out (a table, diagrams, metadata, a value
// of an unexpected type, no id) is read by that function as a tree. The text must be valid
// UTF-8; throws JsonParseError for text that is no JSON, std::runtime_error for an answer that
// is no list, and what cardRowFromSupabase throws.
QList<LibraryRows::CardRow> cardRows(QByteArrayView text);

// "id" and "updated_at" of each row as looseString reads them, with the time parsed; rows
// without both as texts, or whose time does not parse, are left out, and of rows with one id
// the last counts. Throws as cardRows does.
QHash<QString, Timestamp> rowTimes(QByteArrayView text);

// The text of dumpJson(LibraryRows::cardRow(...)), without its status member when
// `withStatus` is false.
void writeCardRow(JsonOutput& out, const QString& deckId, const FlashCard& card,
                  const QString& userId, const Timestamp& now, bool withStatus,
                  LocalZoneCache& zone);

} // namespace tavora::library_rows_text
