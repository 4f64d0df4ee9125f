#pragma once

// Publishing the open note as a study site, asking first, and listing its publications.

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/timestamp.h"
#include "src/shared/models/study_site/study_site_config.h"

class QWidget;

namespace tavora {
class FlashRepository;
class SupabaseSync;
} // namespace tavora

namespace tavora::notes {
class StudySiteHost;
}

namespace tavora::sites {

struct StudySitePublishing {
    QPointer<notes::StudySiteHost> host;
    FlashRepository* repository = nullptr;
    SupabaseSync* sync = nullptr;
    std::function<Timestamp()> now;
};

// Lists what becomes public and asks; true when the user agreed.
QCoro::Task<bool> confirmStudySitePublication(StudySitePublishing publishing,
                                              studysite::StudySiteConfig config,
                                              QPointer<QWidget> anchor);

// Refreshes the deck snapshots on the note, saves it, uploads the public copy and gives the
// public link. Throws with the text to show ("Save this note before publishing a Study
// Site.", "Sign in to publish this export.", ...).
QCoro::Task<std::optional<QString>> publishStudySite(StudySitePublishing publishing,
                                                     studysite::StudySiteConfig config);

// The "Study Site revisions" dialog; completes when it is closed.
QCoro::Task<> showStudySiteRevisions(StudySitePublishing publishing, QPointer<QWidget> anchor);

} // namespace tavora::sites
