#pragma once

#include <qcoro/qcorotask.h>

class QDialog;
class QWidget;

namespace tavora {

// Opens `dialog` window-modal and waits for its result without a nested event loop, so the
// window goes on meanwhile. Rejected when the dialog is deleted before it answered (with its
// window). Resumes in a turn of its own, never inside the dialog's signal or its deletion, so
// the caller may open the next dialog or find its page gone. The dialog is left to the caller,
// which checks it is still there.
QCoro::Task<int> dialogResult(QDialog* dialog);

// The same, true when accepted. The dialog is deleted once it answered: what the caller needs
// is kept outside it.
QCoro::Task<bool> dialogAccepted(QDialog* dialog);

// The window `anchor` is in, which owns the dialogs opened over it.
QWidget* dialogOwner(QWidget* anchor);

} // namespace tavora
