#pragma once

#include <QObject>
#include <QString>

#include "keyboard_layout.h"

namespace tavora {
class Preferences;
}

namespace tavora::typing {

// The trainer's four settings, one preference each. A setter changes the value in memory,
// notifies, then writes; false when the write failed.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    static constexpr auto kDarkKey = "setting_dark";
    static constexpr auto kSoundKey = "setting_sound";
    static constexpr auto kCourseKey = "setting_course";
    static constexpr auto kKeyboardOsKey = "setting_keyboard_os";

    explicit SettingsStore(Preferences& preferences, QObject* parent = nullptr);
    ~SettingsStore() override;

    bool darkMode() const { return m_darkMode; }
    bool soundEnabled() const { return m_soundEnabled; }
    const QString& courseId() const { return m_courseId; }
    const QString& keyboardOs() const { return m_keyboardOs; } // "auto", "mac" or "windows"
    OsVariant osVariant() const { return osVariantForSetting(m_keyboardOs); }

    bool setDarkMode(bool value);
    bool setSoundEnabled(bool value);
    bool setCourseId(const QString& value);
    bool setKeyboardOs(const QString& value);

signals:
    void changed();

private:
    Preferences& m_preferences;
    bool m_darkMode = false;
    bool m_soundEnabled = true;
    QString m_courseId = QStringLiteral("en");
    QString m_keyboardOs = QStringLiteral("auto");
};

} // namespace tavora::typing
