#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora::learn {

// The end of a session with an insight: the counts as chips and the insight, "Vault
// mastered" on parchment, "Session complete" otherwise. Completes once it is closed.
QCoro::Task<> showClosingDialog(QWidget* anchor, bool scrollLook, int perfect, int average, int bad,
                                QString insight);

} // namespace tavora::learn
