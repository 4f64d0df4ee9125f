#pragma once

#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

#include "focus_launch.h"
#include "src/shared/widgets/dialogs.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tavora {
class ChipGroup;
class HomeState;
} // namespace tavora

namespace tavora::home {

// "Configure focus session": the three lengths as chips and, where the platform has a focus
// shield, its switch. Shield changes reach the provider at once; the lengths only through
// "Start" (result true).
class FocusLaunchDialog : public DialogCard {
    Q_OBJECT
public:
    FocusLaunchDialog(QWidget* anchor, focus::FocusSessionProvider& provider);

    const FocusLaunchValues& values() const { return m_values; }
    ChipGroup* focusChips() const { return m_focus; }
    ChipGroup* shortBreakChips() const { return m_shortBreak; }
    ChipGroup* longBreakChips() const { return m_longBreak; }
    QCheckBox* shieldSwitch() const { return m_shield; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The plan card's focus button: a running session only brings its page back; otherwise
    // the dialog asks, and "Start" configures the lengths and starts a session over today's
    // due sets. Nothing starts when `anchor` went away meanwhile.
    static QCoro::Task<> launch(QPointer<QWidget> anchor, focus::FocusSessionProvider& provider,
                                HomeState& home, std::function<void()> openFocusPage);

private:
    ChipGroup* addDurationRow(const QString& label, const QList<int>& choices, int* value);
    QCoro::Task<> shieldRequest(bool setUp);
    void refreshShield();

    focus::FocusSessionProvider& m_provider;
    FocusLaunchValues m_values;
    bool m_busy = false;
    ChipGroup* m_focus = nullptr;
    ChipGroup* m_shortBreak = nullptr;
    ChipGroup* m_longBreak = nullptr;
    QCheckBox* m_shield = nullptr;
    QLabel* m_shieldSubtitle = nullptr;
    QPushButton* m_editApps = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace tavora::home
