#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "trainer_session.h"

class QStackedLayout;
class QLabel;
class QPushButton;

namespace tavora {
class Clock;
class PageStack;
class Preferences;
} // namespace tavora

namespace tavora::typing {

class CourseCatalogue;
class HomeScreen;

// The whole typing trainer as one page of the host: boots its stores, courses and sounds at
// each opening, runs its own navigator whose first page is the lesson path, and applies its
// own light or dark look. Everything it boots belongs to this view and goes with it.
class TypingPractice : public QWidget {
    Q_OBJECT
public:
    struct Options {
        TrainerHooks hooks;
        // Leaves the trainer (pops the host's page).
        std::function<void()> onBack;
        // Where the stores keep their preferences; the clock of the engines and countdowns.
        Preferences* preferences = nullptr;
        Clock* clock = nullptr;
        // The key sounds; off in tests that must not open an audio device.
        bool sounds = true;
        // The course list; empty: the catalogue's. A throw fails the boot.
        std::function<QList<Course>(CourseCatalogue&)> buildCourses;
    };

    explicit TypingPractice(Options options, QWidget* parent = nullptr);
    ~TypingPractice() override;

    bool booted() const { return m_session != nullptr; }
    // The boot's error text; empty while booting or booted.
    QString bootError() const;
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* backButton() const { return m_back; }
    PageStack* navigator() const { return m_navigator; }
    TrainerSession* session() const { return m_session.get(); }
    SoundService* sound() const { return m_sound; }
    HomeScreen* home() const;

    // Boots now (it also runs by itself on the next turn of the event loop after construction).
    void boot();

signals:
    void bootFinished(bool ok);

private:
    void applyTheme();

    Options m_options;
    QStackedLayout* m_stack;
    QWidget* m_loading;
    QWidget* m_failed;
    QLabel* m_errorText;
    QPushButton* m_retry;
    QPushButton* m_back;
    PageStack* m_navigator = nullptr;
    std::unique_ptr<CourseCatalogue> m_catalogue;
    std::unique_ptr<ProgressStore> m_progress;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<AppState> m_state;
    SoundService* m_sound = nullptr;
    std::unique_ptr<TrainerSession> m_session;
    bool m_booting = false;
};

} // namespace tavora::typing
