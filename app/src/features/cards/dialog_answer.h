#pragma once

#include <qcoro/qcorotask.h>

class QDialog;
class QWidget;

namespace tavora::cards {

// Opens `dialog` window-modal and waits for its answer without a nested event loop, so the
// window goes on meanwhile. True when accepted; false when rejected or gone before an answer.
// The dialog is deleted once it answered: what the caller needs is kept outside it.
QCoro::Task<bool> dialogAccepted(QDialog* dialog);

// The window `anchor` is in, which owns the dialogs opened over it.
QWidget* dialogOwner(QWidget* anchor);

} // namespace tavora::cards
