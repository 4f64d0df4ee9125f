#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "bulk_ai_media.h"

class QWidget;

namespace tavora::sets {

// The set commands that add AI-made media to every card lacking it: confirmation, a
// progress dialog, then a snack bar with the outcome on the page still shown.
QCoro::Task<> generateMediaForSetCommand(QWidget* anchor, FlashRepository& repository,
                                         AiService& ai, QString setId, BulkMediaKind kind);

} // namespace tavora::sets
