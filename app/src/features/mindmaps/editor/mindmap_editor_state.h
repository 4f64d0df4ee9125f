#pragma once

#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

#include "mindmap_editor_modes.h"
#include "src/features/mindmaps/mindmaps_screens.h"
#include "src/shared/models/mindmap/mindmap_service.h"

namespace tavora::mindmaps {

// The mind-map editor page without its widgets: the selection, the page's switches, what its
// buttons and status bar show, and when the map needs saving. It owns the editing service;
// reloading the stored map puts a new one in its place.
class MindMapEditorState : public QObject {
    Q_OBJECT
public:
    explicit MindMapEditorState(mindmap::MindMapData map, QObject* parent = nullptr);
    // Over a service that someone else holds too (a document block's); edits act on it.
    explicit MindMapEditorState(std::shared_ptr<mindmap::MindMapService> shared,
                                QObject* parent = nullptr);
    ~MindMapEditorState() override;

    mindmap::MindMapService& service() const { return *m_service; }
    const mindmap::MindMapData& map() const { return m_service->data(); }

    // ---- Selection. One selected node and a non-empty multi-selection exclude each other.
    const std::optional<QString>& selectedNodeId() const { return m_selected; }
    const QSet<QString>& multiSelection() const { return m_multi; }
    // The empty id selects nothing; either way the multi-selection empties.
    void selectNode(const QString& id);
    // A non-empty set clears the selected node.
    void setMultiSelection(QSet<QString> ids);
    // The selected node when it still exists (undo may have removed it).
    const mindmap::MindMapNode* selectedNode() const;

    // ---- Switches.
    bool propertiesShown() const { return m_propertiesShown; }
    // The panel needs a node to show.
    bool propertiesPanelVisible() const { return m_propertiesShown && selectedNode(); }
    bool selectMode() const { return m_selectMode; }
    bool amendMode() const { return m_amendMode; }
    bool cleanMode() const { return m_cleanMode; }
    void toggleProperties();
    void toggleSelectMode();
    void toggleAmendMode();
    // Stored with the map under "cleanMode", so it counts as a change to save.
    void toggleCleanMode();

    // ---- What the buttons allow.
    bool canUndo() const { return m_service->canUndo(); }
    bool canRedo() const { return m_service->canRedo(); }
    bool deleteEnabled() const { return m_selected.has_value() || !m_multi.isEmpty(); }
    bool connectEnabled() const { return m_selected.has_value(); }
    bool undo();
    bool redo();
    void organise();

    // ---- Status bar.
    QString nodesText() const;
    QString connectionsText() const;
    QString completionText() const;
    // "Selected: " and the node's visible label; none while no node is selected.
    std::optional<QString> selectedText() const;
    // The label before the canvas's rich-text marker.
    static QString displayLabel(const QString& label);

    // ---- Edits the page starts.
    // The trimmed text; none (nothing changes) when it is empty.
    static std::optional<QString> renamedTitle(const QString& typed);
    // Sets the title; false for a text that is empty once trimmed.
    bool rename(const QString& typed);
    // A typed label is used as typed; only the empty text adds nothing.
    static bool addsNode(const QString& typed) { return !typed.isEmpty(); }
    // A node the canvas added: it becomes the selected node.
    void nodeAdded(const QString& id, bool clearMultiSelection);
    // Deletes the multi-selection through `deleteCanvasSelection` (when there is a canvas) or
    // the selected node; the root is refused and stays selected. False when nothing could be
    // done.
    bool deleteSelection(const std::function<void()>& deleteCanvasSelection);

    // ---- Link, focus and test mode.
    const EditorModes& modes() const { return m_modes; }
    bool linkMode() const { return m_modes.link; }
    bool focusMode() const { return m_modes.focus; }
    bool testMode() const { return m_modes.test; }
    const std::optional<QString>& linkSource() const { return m_modes.linkSource; }
    const QHash<QString, QString>& testAnswers() const { return m_modes.testAnswers; }
    // Turning link mode off forgets the source.
    void toggleLinkMode();
    enum class LinkTap { ignored, sourcePicked, targetPicked };
    // The first tap picks (and selects) the source; a tap on another node asks for the line.
    LinkTap handleLinkNodeTap(const QString& id);
    // Adds the line from the source unless one runs that way already, selects the target and
    // ends link mode. False (nothing changes) when an end has gone.
    bool createLinkTo(const QString& target, const QString& colour,
                      mindmap::ConnectionArrowStyle arrow, mindmap::ConnectionLinePattern pattern);
    // Each returns whether the mode is now on; turning test mode off forgets the answers.
    bool toggleFocusMode();
    bool toggleTestMode();
    // Kept as typed, empty included; only while test mode is on.
    void storeTestAnswer(const QString& id, const QString& answer);
    std::optional<QSet<QString>> focusedNodeIds() const;
    std::optional<QStringList> testNodeIds() const;

    // The tutorial is offered only where its overlay fits.
    static bool hasRoomForInteractiveTutorial(std::optional<QSizeF> screenSize);

    // ---- Saving. A save is due only when the map changed since the last successful one; a
    // map stored by someone else since stops the automatic saves until the user decides.
    struct SavePoint {
        quint64 revision = 0;
        quint64 generation = 0; // which service the save was of
    };
    bool hasUnsavedChanges() const;
    bool autosaveDue() const { return !m_saving && !m_conflict && hasUnsavedChanges(); }
    bool isSaving() const { return m_saving; }
    bool hasConflict() const { return m_conflict; }
    // The last save is kept here for the backend, which has not taken it yet.
    bool waitingForBackend() const { return m_waiting; }
    // The backend has taken what was kept.
    void backendCaughtUp();
    // Stamps the map's change time and marks a save in flight.
    SavePoint beginSave(const Timestamp& now);
    void finishSave(const SavePoint& point, MindmapSaveOutcome outcome);
    // The user kept this map over the stored one: automatic saves may resume (they overwrite).
    void keepMine()
    {
        m_conflict = false;
        m_overwrite = true;
    }
    bool overwriteNext() const { return m_overwrite; }
    // "Load theirs": a new service over the stored map; the selection is cleared and the map
    // counts as saved.
    void replaceMap(mindmap::MindMapData map);

signals:
    // After every change the page shows.
    void changed();
    // A new service took the old one's place (its canvas must be rebuilt).
    void serviceReplaced();

private:
    void watchService();

    std::shared_ptr<mindmap::MindMapService> m_service;
    std::optional<QString> m_selected;
    QSet<QString> m_multi;
    bool m_propertiesShown = false;
    bool m_selectMode = false;
    bool m_amendMode = false;
    bool m_cleanMode = false;
    EditorModes m_modes;
    // Title and clean-mode changes are written to the map outside the service.
    quint64 m_generation = 0;
    SavePoint m_saved;
    bool m_saving = false;
    bool m_conflict = false;
    bool m_overwrite = false;
    bool m_waiting = false;
};

} // namespace tavora::mindmaps
