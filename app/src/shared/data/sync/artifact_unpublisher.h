#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace tavora {

// Withdraws the publication of one of the user's items. The publishing side provides it to
// the engine; without one a deleted item's publication is left alone.
class ArtifactUnpublisher {
public:
    virtual ~ArtifactUnpublisher() = default;
    virtual QCoro::Task<> unpublishArtifact(QString sourceId, QString sourceType) = 0;
};

// Before an item is deleted: withdraws its publication through `unpublisher`; none means
// nothing published can exist to withdraw. A failure is logged as "Could not unpublish
// deleted <itemWord>: …" and swallowed, since the deletion goes on.
QCoro::Task<> unpublishBeforeDelete(ArtifactUnpublisher* unpublisher, QString sourceId,
                                    QString sourceType, QString itemWord);

} // namespace tavora
