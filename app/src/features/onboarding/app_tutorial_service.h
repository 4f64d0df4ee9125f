#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

namespace tavora::onboarding {

// One step of the notes editor's tour.
struct AppTutorialStep {
    QString title;
    QString body;
    std::optional<QString> target;     // the view it points at
    std::optional<QString> awaitEvent; // none: only its button moves on
    bool spotlight = true;             // false: a ring around the target, no dimming
    std::optional<QString> hint;
};

// The notes editor's guided tour of one window: running or not, the current step, and the
// views the steps point at. Steps that ask for an action move on when the editor reports it.
class AppTutorialService : public QObject {
    Q_OBJECT
public:
    static constexpr int kStepCount = 14;

    // `macKeys`: texts name the Command key (⌘) instead of Ctrl.
    explicit AppTutorialService(bool macKeys = false, QObject* parent = nullptr);

    static QList<AppTutorialStep> stepsFor(bool macKeys);
    const QList<AppTutorialStep>& steps() const { return m_steps; }
    bool running() const { return m_running; }
    int index() const { return m_index; }
    // The current step while a tour runs, else none.
    std::optional<AppTutorialStep> current() const;

    // From the first step; a tour under way begins again.
    void start();
    // The next step; after the last one the tour ends.
    void next();
    // The step before; nothing on the first step.
    void back();
    // Leaves a step that waits for an action without doing it.
    void skip() { next(); }
    void end();
    // The editor's report of a user action: moves on when the current step waits for it.
    void report(const QString& event);

    // Views put themselves under the target names; a view that goes is forgotten.
    void setTarget(const QString& name, QWidget* widget);
    QWidget* target(const QString& name) const;
    // The target's rectangle in global coordinates; none while its view is missing, hidden or
    // not laid out.
    std::optional<QRect> rectFor(const std::optional<QString>& name) const;

signals:
    void changed();

private:
    QList<AppTutorialStep> m_steps;
    bool m_running = false;
    int m_index = 0;
    QHash<QString, QPointer<QWidget>> m_targets;
};

} // namespace tavora::onboarding
