/*
 * Keeps a tour overlay above a host screen in step with the service. Each `changed` signal leads
 * to sync, which creates or drops the overlay, while a resize is passed on to the child first and
 * then to the overlay.
 */
#include "zendro_tutorial_layer.h"

#include "tutorial_overlay.h"
#include "zendro_tutorial_service.h"

namespace tavora::onboarding {

ZendroTutorialLayer::ZendroTutorialLayer(ZendroTutorialService& service, QWidget* child,
                                         bool forFolderTour, QWidget* parent)
    : QWidget(parent), m_service(service), m_child(child), m_forFolderTour(forFolderTour)
{
    setObjectName(QStringLiteral("tutorialLayer"));
    m_child->setParent(this);
    m_child->show();
    connect(&m_service, &ZendroTutorialService::changed, this, &ZendroTutorialLayer::sync);
    // A tour may already be running when the layer is made, and no signal would announce it.
    sync();
}

void ZendroTutorialLayer::sync()
{
    const bool wanted = m_service.active() && m_service.folderTour() == m_forFolderTour;
    if (wanted && !m_overlay) {
        m_overlay = new TutorialOverlay(m_service, this);
        m_overlay->relayout();
    } else if (!wanted && m_overlay) {
        // The bubble's own click may have ended the tour: it goes after that click.
        m_overlay->dismiss();
        m_overlay->deleteLater();
        // Cleared by hand because the QPointer stays set until the deferred deletion, and a tour
        // started before then would get no overlay.
        m_overlay = nullptr;
    }
}

void ZendroTutorialLayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_child->setGeometry(rect());
    if (m_overlay) {
        m_overlay->relayout();
        m_overlay->refreshSpot();
    }
}

} // namespace tavora::onboarding
