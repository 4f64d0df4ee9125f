#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>

#include "tutorial_steps.h"

namespace tavora::onboarding {

// One window's product tour: which of the three tours runs and at which step, and the
// widgets the steps point at. Keeps nothing on disk; hosts decide when a tour is offered.
class ZendroTutorialService : public QObject {
    Q_OBJECT
public:
    // `macKeys`: texts name the Command key (⌘) instead of Ctrl.
    explicit ZendroTutorialService(bool macKeys = false, QObject* parent = nullptr);

    bool active() const { return m_active; }
    int stepIndex() const { return m_stepIndex; }
    bool folderTour() const { return m_folderTour; }
    bool libraryTour() const { return m_libraryTour; }

    void start();
    void startFolderTour();
    void startLibraryTour();
    // The next step, or the end after the last one.
    void advance();
    void end();

    // The current step, with this platform's key names.
    TutorialStep current() const;
    int totalSteps() const { return int(steps().size()); }
    bool hasSpotlight() const { return current().target.has_value(); }
    bool isCircleSpot() const { return current().spot == SpotStyle::circle; }

    // Hosts put their widgets under the target names; a widget that goes is forgotten.
    void setTarget(const QString& name, QWidget* widget);
    QWidget* target(const QString& name) const;
    // The current target's rectangle in global coordinates; none while it has no target, its
    // widget is missing, hidden or not laid out yet.
    std::optional<QRect> spotlightRect() const;

signals:
    void changed();

private:
    const QList<TutorialStep>& steps() const;
    void begin(bool folder, bool library);

    bool m_macKeys;
    bool m_active = false;
    int m_stepIndex = 0;
    bool m_folderTour = false;
    bool m_libraryTour = false;
    QHash<QString, QPointer<QWidget>> m_targets;
};

} // namespace tavora::onboarding
