#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora::notes::canvas {

// Qt's own open dialog, window-modal over the anchor's window and awaited without a loop of its
// own. It belongs to the window, not to the view that asked, which the page may rebuild while
// it is open. `folder` empty: Qt's own start. Empty when cancelled.
QCoro::Task<QStringList> chooseFilesToOpen(QPointer<QWidget> anchor, QString title, QString folder,
                                           QString filter, bool several);

} // namespace tavora::notes::canvas
