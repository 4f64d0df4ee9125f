#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QPushButton;

namespace tavora::typing {

struct TrainerSession;

// Dark mode, sound, the keyboard variant, and the reset of all typing progress.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(TrainerSession& session, QWidget* parent = nullptr);

    QCheckBox* darkSwitch() const { return m_dark; }
    QCheckBox* soundSwitch() const { return m_sound; }
    QPushButton* segment(const QString& value) const;
    QPushButton* resetButton() const { return m_reset; }
    QCoro::Task<> askReset();

private:
    void sync();

    TrainerSession& m_session;
    QCheckBox* m_dark;
    QCheckBox* m_sound;
    QList<QPushButton*> m_segments;
    QPushButton* m_reset;
};

} // namespace tavora::typing
