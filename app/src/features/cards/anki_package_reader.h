#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "card_draft.h"

namespace tavora::cards {

// Reads an Anki package into drafts for the composer. The importers provide it (this feature
// sits below them), as an engine service; the composer offers no Anki import without one.
class AnkiPackageReader {
public:
    virtual ~AnkiPackageReader() = default;

    // One text draft per card of the package (question, answer and the media it uses, stored
    // as attachments), in the package's order. Throws std::exception with a message for the
    // user when the package cannot be read.
    virtual QCoro::Task<QList<CardDraft>> readDrafts(QString path) = 0;
};

} // namespace tavora::cards
