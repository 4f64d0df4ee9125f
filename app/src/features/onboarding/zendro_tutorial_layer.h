#pragma once

#include <QPointer>
#include <QWidget>

#include "tutorial_overlay.h"

namespace tavora::onboarding {

class ZendroTutorialService;

// Wraps a host screen and lays the tour over it while a tour of its kind runs: the home
// screen's layer shows the home and library tours, a folder page's layer the folder tour.
class ZendroTutorialLayer : public QWidget {
    Q_OBJECT
public:
    ZendroTutorialLayer(ZendroTutorialService& service, QWidget* child, bool forFolderTour,
                        QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    // The overlay while it shows, else none.
    TutorialOverlay* overlay() const { return m_overlay; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();

    ZendroTutorialService& m_service;
    QWidget* m_child;
    bool m_forFolderTour;
    QPointer<TutorialOverlay> m_overlay;
};

} // namespace tavora::onboarding
