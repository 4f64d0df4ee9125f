/*
 * Tracks the running tour as two flags and a step index, and announces changes through `changed`.
 * The start methods all go through begin, which resets the index, so a position in a long tour
 * can't carry over into a shorter one.
 */
#include "zendro_tutorial_service.h"

namespace tavora::onboarding {

ZendroTutorialService::ZendroTutorialService(bool macKeys, QObject* parent)
    : QObject(parent), m_macKeys(macKeys)
{
}

const QList<TutorialStep>& ZendroTutorialService::steps() const
{
    if (m_folderTour)
        return folderTourSteps();
    if (m_libraryTour)
        return libraryTourSteps();
    // Neither flag set means the home tour, also while idle, so current() has a step to return
    // then too.
    return homeTourSteps();
}

void ZendroTutorialService::begin(bool folder, bool library)
{
    m_folderTour = folder;
    m_libraryTour = library;
    m_active = true;
    m_stepIndex = 0;
    // Emitted last, because directly connected slots such as the layer's sync read the new state
    // during this call.
    emit changed();
}

void ZendroTutorialService::start()
{
    begin(false, false);
}

void ZendroTutorialService::startFolderTour()
{
    begin(true, false);
}

void ZendroTutorialService::startLibraryTour()
{
    begin(false, true);
}

void ZendroTutorialService::advance()
{
    // With eight steps, index 6 moves to 7, and the next call ends the tour.
    if (m_stepIndex < totalSteps() - 1) {
        ++m_stepIndex;
        emit changed();
        return;
    }
    end();
}

void ZendroTutorialService::end()
{
    m_active = false;
    m_folderTour = false;
    m_libraryTour = false;
    m_stepIndex = 0;
    emit changed();
}

TutorialStep ZendroTutorialService::current() const
{
    return withLocalKeys(steps().at(m_stepIndex), m_macKeys);
}

void ZendroTutorialService::setTarget(const QString& name, QWidget* widget)
{
    m_targets.insert(name, widget);
}

QWidget* ZendroTutorialService::target(const QString& name) const
{
    return m_targets.value(name);
}

std::optional<QRect> ZendroTutorialService::spotlightRect() const
{
    // Reads the stored step instead of current(), since target names need no key translation.
    const std::optional<QString> name = steps().at(m_stepIndex).target;
    if (!name)
        return std::nullopt;
    QWidget* widget = target(*name);
    if (!widget || !widget->isVisible() || widget->size().isEmpty())
        return std::nullopt;
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace tavora::onboarding
