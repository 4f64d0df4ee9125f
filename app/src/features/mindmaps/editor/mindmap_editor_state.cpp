/*
 * Holds the state behind a mind-map editor page and passes edits on to a MindMapService. Setters,
 * toggles and edit methods update a member or call the service, then emit changed(), which the
 * service's own changed signal also feeds, so a listener needs just one signal. Saving compares
 * revisions: beginSave() hands out a SavePoint, the caller stores the map, and finishSave() takes
 * that same point back with the outcome. replaceMap() swaps in a new service and raises the
 * generation, which is how a late save result for the former map is recognised.
 */
#include "mindmap_editor_state.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tavora::mindmaps {

namespace {

const char* const kCleanModeKey = "cleanMode";

// Only a JSON boolean true turns the mode on: metadata that is no object, a missing key or a value
// such as the number 1 all read as false. The type is checked before get<bool>(), which throws on
// other kinds.
bool cleanModeOf(const mindmap::MindMapData& map)
{
    if (!map.metadata.is_object())
        return false;
    const auto found = map.metadata.find(kCleanModeKey);
    return found != map.metadata.end() && found->is_boolean() && found->get<bool>();
}

} // namespace

MindMapEditorState::MindMapEditorState(mindmap::MindMapData map, QObject* parent)
    : MindMapEditorState(std::make_shared<mindmap::MindMapService>(std::move(map)), parent)
{
}

MindMapEditorState::MindMapEditorState(std::shared_ptr<mindmap::MindMapService> shared,
                                       QObject* parent)
    : QObject(parent), m_service(std::move(shared))
{
    m_cleanMode = cleanModeOf(m_service->data());
    // The revision at opening is the baseline, so a shared service that already has edits starts
    // out as having nothing to save.
    m_saved = SavePoint{m_service->revision(), m_generation};
    watchService();
}

MindMapEditorState::~MindMapEditorState() = default;

void MindMapEditorState::watchService()
{
    // The canvas edits the map itself; the page shows the new counts.
    connect(m_service.get(), &mindmap::MindMapService::changed, this, &MindMapEditorState::changed);
}

void MindMapEditorState::selectNode(const QString& id)
{
    m_selected = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    m_multi.clear();
    emit changed();
}

void MindMapEditorState::setMultiSelection(QSet<QString> ids)
{
    m_multi = std::move(ids);
    if (!m_multi.isEmpty())
        m_selected.reset();
    emit changed();
}

// Looks the id up on each call instead of keeping a pointer, since undo can remove the node while
// its id stays in m_selected.
const mindmap::MindMapNode* MindMapEditorState::selectedNode() const
{
    return m_selected ? m_service->getNode(*m_selected) : nullptr;
}

void MindMapEditorState::toggleProperties()
{
    m_propertiesShown = !m_propertiesShown;
    emit changed();
}

void MindMapEditorState::toggleSelectMode()
{
    m_selectMode = !m_selectMode;
    emit changed();
}

void MindMapEditorState::toggleAmendMode()
{
    m_amendMode = !m_amendMode;
    emit changed();
}

void MindMapEditorState::toggleCleanMode()
{
    // Flipped before the write, so a slot that runs during it already reads the new value.
    m_cleanMode = !m_cleanMode;
    m_service->setMetadataValue(kCleanModeKey, m_cleanMode);
    emit changed();
}

bool MindMapEditorState::undo()
{
    const bool undone = m_service->undo();
    emit changed();
    return undone;
}

bool MindMapEditorState::redo()
{
    const bool redone = m_service->redo();
    emit changed();
    return redone;
}

void MindMapEditorState::organise()
{
    m_service->organiseLayout();
    emit changed();
}

QString MindMapEditorState::nodesText() const
{
    return QStringLiteral("Nodes: ") + QString::number(m_service->totalNodeCount());
}

QString MindMapEditorState::connectionsText() const
{
    return QStringLiteral("Connections: ") + QString::number(m_service->totalConnectionCount());
}

QString MindMapEditorState::completionText() const
{
    // A non-finite result is shown as 0.0%; otherwise one decimal is kept, so 66.666 gives
    // "Completion: 66.7%".
    double percent = m_service->completionPercentage();
    if (!std::isfinite(percent))
        percent = 0.0;
    return QStringLiteral("Completion: ") + QString::number(percent, 'f', 1) + u'%';
}

std::optional<QString> MindMapEditorState::selectedText() const
{
    if (!m_selected)
        return std::nullopt;
    // An id whose node has gone still yields "Selected: " with no label, not an empty optional.
    const mindmap::MindMapNode* node = selectedNode();
    return QStringLiteral("Selected: ") + (node ? displayLabel(node->label) : QString());
}

QString MindMapEditorState::displayLabel(const QString& label)
{
    // Spelt with its length: a literal's own length would stop at the NUL.
    static constexpr QStringView kMarker(u"\0SPANS:", 7);
    const qsizetype at = label.indexOf(kMarker);
    return at < 0 ? label : label.left(at);
}

std::optional<QString> MindMapEditorState::renamedTitle(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool MindMapEditorState::rename(const QString& typed)
{
    const auto title = renamedTitle(typed);
    if (!title)
        return false;
    m_service->setTitle(*title);
    emit changed();
    return true;
}

void MindMapEditorState::nodeAdded(const QString& id, bool clearMultiSelection)
{
    m_selected = id;
    if (clearMultiSelection)
        m_multi.clear();
    emit changed();
}

bool MindMapEditorState::deleteSelection(const std::function<void()>& deleteCanvasSelection)
{
    // The multi-selection goes first. The canvas callback runs before the set is cleared, so it
    // can still read multiSelection().
    if (!m_multi.isEmpty()) {
        if (deleteCanvasSelection)
            deleteCanvasSelection();
        m_multi.clear();
        m_selected.reset();
        emit changed();
        return true;
    }
    if (!m_selected)
        return false;
    // The root stays: nothing changes and it stays selected.
    if (*m_selected == mindmap::kRootId)
        return false;
    m_service->deleteNode(*m_selected);
    m_selected.reset();
    emit changed();
    return true;
}

bool MindMapEditorState::hasRoomForInteractiveTutorial(std::optional<QSizeF> screenSize)
{
    if (!screenSize || !screenSize->isValid())
        return false;
    // The shorter side decides, so rotation makes no difference: 1280 x 600 passes, 1920 x 599
    // does not.
    return std::min(screenSize->width(), screenSize->height()) >= 600.0;
}

bool MindMapEditorState::hasUnsavedChanges() const
{
    return m_service->revision() != m_saved.revision;
}

MindMapEditorState::SavePoint MindMapEditorState::beginSave(const Timestamp& now)
{
    // Stamped before the revision is read, so the point covers the stamp as well.
    m_service->stampModified(now);
    m_saving = true;
    return SavePoint{m_service->revision(), m_generation};
}

void MindMapEditorState::finishSave(const SavePoint& point, MindmapSaveOutcome outcome)
{
    // Cleared even for an outdated result; otherwise autosaveDue() would stay false.
    m_saving = false;
    // A save of a map that was replaced since says nothing about the current one.
    if (point.generation != m_generation) {
        emit changed();
        return;
    }
    // With a save begun at revision 12 and an edit to 13 in flight, m_saved becomes 12 and the
    // next autosave is due.
    switch (outcome) {
    case MindmapSaveOutcome::saved:
        // Edits made while the save was in flight stay unsaved.
        m_saved = point;
        m_overwrite = false;
        m_waiting = false;
        break;
    case MindmapSaveOutcome::pending:
        // Kept for the backend, which is sent it without the editor: no autosave repeats it.
        m_saved = point;
        m_overwrite = false;
        m_waiting = true;
        break;
    case MindmapSaveOutcome::newerElsewhere:
        // m_saved is left alone, so the changes still count as unsaved while autosaves pause until
        // keepMine() or replaceMap().
        m_conflict = true;
        break;
    case MindmapSaveOutcome::failed:
        break; // the next tick tries again
    }
    emit changed();
}

void MindMapEditorState::backendCaughtUp()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    emit changed();
}

void MindMapEditorState::replaceMap(mindmap::MindMapData map)
{
    disconnect(m_service.get(), nullptr, this, nullptr);
    // Keeps the old service alive through both signals below; the timer's lambda holds a copy
    // until the event loop runs it.
    auto old = std::move(m_service);
    m_service = std::make_shared<mindmap::MindMapService>(std::move(map));
    watchService();
    m_cleanMode = cleanModeOf(m_service->data());
    m_selected.reset();
    m_multi.clear();
    m_conflict = false;
    m_overwrite = false;
    // Raised before the new save point is taken, so that point matches and older ones no longer
    // do. m_saving stays as it is, because a save in flight still ends in finishSave().
    ++m_generation;
    m_saved = SavePoint{m_service->revision(), m_generation};
    emit serviceReplaced();
    emit changed();
    // The old canvas may still hold the old service until it is rebuilt.
    QTimer::singleShot(0, [old] {});
}

} // namespace tavora::mindmaps
