#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "anki_collection.h"
#include "src/core/zip_archive.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {
class FlashRepository;
}

namespace tavora::import {

// One card read from an Anki package: the note's first two fields as plain text and the media
// they name, question-side attachments first.
struct AnkiCardData {
    QString question;
    QString answer;
    QList<CardAttachment> attachments;
};

class AnkiImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one package may cost. Everything unpacked is written into the temporary folder, so the
// byte budgets cap the disk an import can take there.
struct AnkiImportLimits {
    qint64 maxEntries = ZipLimits().maxEntries;
    // The note cap (500,000) at about 600 bytes a note with its cards and indexes is 300 MB;
    // the rest is room for review history.
    qint64 maxDatabaseBytes = qint64(512) * 1024 * 1024;
    // A 20,000-note language deck with a sound clip (~30 KB) and a picture (~70 KB) on every
    // note. Only the media the notes use are unpacked.
    qint64 maxMediaBytes = qint64(2) * 1024 * 1024 * 1024;
    // The JSON list naming the media; ~40 bytes a file.
    qint64 maxMediaListBytes = 16 * 1024 * 1024;
    AnkiCollectionLimits collection;
};

// Reads an Anki package (".apkg") into cards, in the database's note order. Media a note uses
// are copied into the app's attachment store through `repository`; media that cannot be found
// or copied only cost that attachment. The package is unpacked into a private folder under
// `tempRoot`, removed again in every case. Fails with a message for the user when the package
// cannot be read or is refused, before any part is written past its budget.
QCoro::Task<QList<AnkiCardData>> importAnkiFile(QString path, FlashRepository& repository,
                                                QString tempRoot, AnkiImportLimits limits = {});

} // namespace tavora::import
