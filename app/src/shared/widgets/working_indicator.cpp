/*
 * Waits out a delay on a single-shot timer, then opens a progress dialog over the anchor.
 * Destroying the indicator finishes a dialog that is still open, and a cancel runs the callback
 * once.
 */
#include "src/shared/widgets/working_indicator.h"

#include <QTimer>

#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"

namespace tavora {

WorkingIndicator::WorkingIndicator(QWidget* anchor, QString message, std::function<void()> onCancel,
                                   std::chrono::milliseconds delay)
    : m_anchor(anchor), m_message(std::move(message)), m_onCancel(std::move(onCancel)),
      m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &WorkingIndicator::show);
    m_timer->start(delay);
}

WorkingIndicator::~WorkingIndicator()
{
    if (m_dialog && !m_dialog->isDone())
        m_dialog->finish();
}

void WorkingIndicator::show()
{
    if (!m_anchor || m_dialog)
        return;
    auto* dialog = new ProgressDialog(m_anchor, QString(), m_message, l10n(m_anchor)->cancel());
    m_dialog = dialog;
    connect(dialog, &ProgressDialog::cancelled, this, [this] {
        // The callback is moved out before it runs, so a second cancelled signal finds an empty
        // function.
        if (auto cancel = std::exchange(m_onCancel, {}))
            cancel();
    });
    dialog->open();
}

} // namespace tavora
