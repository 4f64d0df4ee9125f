#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>

#include "src/shared/widgets/dialogs.h"

class QTimer;
class QWidget;

namespace tavora {

// Tells the user that a job of the window is still working once it has taken longer than a
// moment, and offers to stop it: a progress dialog with a Cancel over `anchor`'s window, from
// `delay` after it is made until it is destroyed. A job that ends sooner shows nothing. Cancel
// (the button, Escape or a click on the scrim) calls `onCancel` once and closes the dialog.
class WorkingIndicator : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDelay{400};

    WorkingIndicator(QWidget* anchor, QString message, std::function<void()> onCancel,
                     std::chrono::milliseconds delay = kDelay);
    ~WorkingIndicator() override;

    // Null until it shows, and after it closed.
    ProgressDialog* dialog() const { return m_dialog; }

private:
    void show();

    QPointer<QWidget> m_anchor;
    QString m_message;
    std::function<void()> m_onCancel;
    QTimer* m_timer;
    QPointer<ProgressDialog> m_dialog;
};

} // namespace tavora
