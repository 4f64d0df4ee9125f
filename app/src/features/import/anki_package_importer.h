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

struct AnkiImportLimits {
    ZipLimits zip;
    AnkiCollectionLimits collection;
};

// Reads an Anki package (".apkg") into cards, in the database's note order. Media a note uses
// are copied into the app's attachment store through `repository`; media that cannot be found
// or copied only cost that attachment. The package is unpacked into a private folder under
// `tempRoot`, removed again in every case. Fails with a message for the user when the package
// cannot be read or is refused.
QCoro::Task<QList<AnkiCardData>> importAnkiFile(QString path, FlashRepository& repository,
                                                QString tempRoot, AnkiImportLimits limits = {});

} // namespace tavora::import
