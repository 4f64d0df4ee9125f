#pragma once

// What publishing a study site uploads: a copy of the note that holds only what the site shows.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "src/core/json.h"
#include "src/features/notes/model/document_model.h"
#include "src/shared/models/flash_entities.h"
#include "src/shared/models/study_site/study_site_config.h"

namespace tavora::sites {

// The user's own set of an id, if the library holds it.
using StudySiteSetLookup = std::function<std::optional<FlashSet>(const QString& setId)>;

// The title without characters other than ASCII letters, digits, "_", white space, "." and
// "-", each run of white space as one "_", then ".vidazurero".
QString studySiteFileName(const QString& title);

// Deck interactions whose set is still in the library take the set's JSON as it is now, so the
// note keeps what was published; a set that is gone leaves the snapshot as it was.
void refreshStudySiteDeckSnapshots(studysite::StudySiteConfig& config,
                                   const StudySiteSetLookup& setOf);

struct StudySitePublicPack {
    // The copy to bundle: the design on the first page, its decks as public snapshots.
    notes::DocumentPages pages;
    QStringList sections;    // page titles, "Section" when blank
    QStringList pictures;    // local pictures that are uploaded (base names)
    QStringList decks;       // "“Biology” — 2 cards: question, answer and options"
    QStringList keptPrivate; // attached files whose contents stay on this device
};

// Takes a copy of `pages` and `config` and keeps what the site shows: deck interactions carry
// only their chosen cards' question, answer and options with the set's name and emoji
// (publicDeckSnapshot), flashcard blocks only their cards' question and answer, attached files
// only their names, pages no ink. Deck interactions whose snapshot cannot be read are dropped.
StudySitePublicPack studySitePublicPack(const notes::DocumentPages& pages,
                                        const studysite::StudySiteConfig& config,
                                        const StudySiteSetLookup& setOf);

// Every text a visitor can read besides the pages themselves: the interactions' titles, prompts,
// items and options and the published cards.
QStringList studySiteInteractionTexts(const StudySitePublicPack& pack);

// The lines of the confirmation before publishing.
QString studySitePublicSummary(const StudySitePublicPack& pack);

// "2025-03-05 · 09:07" in local time.
QString formatStudySiteRevisionDate(const QDateTime& time);

struct StudySiteRevisionRow {
    int number = 0;
    QString title;    // "Revision 3 · Latest"
    QString subtitle; // the date, or "Saved publication snapshot"
    bool operator==(const StudySiteRevisionRow&) const = default;
};
// Rows newest first, as the backend gives them.
QList<StudySiteRevisionRow> studySiteRevisionRows(const QList<Json>& rows);

} // namespace tavora::sites
