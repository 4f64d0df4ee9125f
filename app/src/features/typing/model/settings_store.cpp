/*
 * Holds the trainer's settings in memory and mirrors each to its own preference. The constructor
 * reads them once; after that the getters answer from memory and the setters write through.
 */
#include "settings_store.h"

#include "src/core/preferences.h"

namespace tavora::typing {

SettingsStore::SettingsStore(Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences)
{
    // An unset preference falls back to the default here without being written, so it stays unset
    // until its setter is called.
    m_darkMode = preferences.getBool(QLatin1String(kDarkKey)).value_or(false);
    m_soundEnabled = preferences.getBool(QLatin1String(kSoundKey)).value_or(true);
    m_courseId = preferences.getString(QLatin1String(kCourseKey)).value_or(QStringLiteral("en"));
    m_keyboardOs =
        preferences.getString(QLatin1String(kKeyboardOsKey)).value_or(QStringLiteral("auto"));
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::setDarkMode(bool value)
{
    // Assigned before the signal, so a slot reads the new value. The signal is sent even when the
    // value is unchanged, and a failed write does not undo the assignment.
    m_darkMode = value;
    emit changed();
    return m_preferences.setBool(QLatin1String(kDarkKey), value);
}

bool SettingsStore::setSoundEnabled(bool value)
{
    m_soundEnabled = value;
    emit changed();
    return m_preferences.setBool(QLatin1String(kSoundKey), value);
}

bool SettingsStore::setCourseId(const QString& value)
{
    m_courseId = value;
    emit changed();
    return m_preferences.setString(QLatin1String(kCourseKey), value);
}

bool SettingsStore::setKeyboardOs(const QString& value)
{
    m_keyboardOs = value;
    emit changed();
    return m_preferences.setString(QLatin1String(kKeyboardOsKey), value);
}

} // namespace tavora::typing
