#pragma once

#include "src/features/cards/anki_package_reader.h"

namespace tavora {
class FlashRepository;
}

namespace tavora::import {

// The composer's Anki import over this feature's package reader.
class AnkiDraftReader : public cards::AnkiPackageReader {
public:
    AnkiDraftReader(FlashRepository& repository, QString tempRoot);

    QCoro::Task<QList<cards::CardDraft>> readDrafts(QString path) override;

private:
    FlashRepository& m_repository;
    QString m_tempRoot;
};

} // namespace tavora::import
