#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "src/features/notes/model/document_model.h"
#include "src/shared/widgets/menu.h"

class QLabel;
class QScrollArea;
class QToolButton;

namespace tavora::notes {

// What the editor toolbar's controls lead to. A control whose action is not given is not
// shown (a menu entry is left out, a menu without entries too).
struct EditorToolbarActions {
    std::function<void()> onBack;
    std::function<void()> onShowDocuments;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void()> onOpenCommands;
    // The guided tour; left out on small screens.
    std::function<void()> onOpenTutorial;
    std::function<void()> onToggleFreeLayout;
    // Insert.
    std::function<void()> onAddPage;
    std::function<void()> onInsertSmartArt;
    std::function<void()> onInsertTable;
    std::function<void()> onInsertEquation;
    std::function<void()> onInsertFlashcards;
    std::function<void()> onInsertImage;
    std::function<void()> onGenerateImage;
    std::function<void()> onInsertDiagram;
    std::function<void()> onInsertTextBox;
    std::function<void(MindmapMode)> onInsertMindmap;
    std::function<void()> onBulletList;
    std::function<void()> onNumberedList;
    std::function<void()> onReminder;
    std::function<void()> onInsertGraph;
    std::function<void()> onInsertChart;
    std::function<void()> onAttachFile;
    // Starts or stops an audio recording.
    std::function<void()> onToggleRecording;
    // Text.
    std::function<void()> onHeading;
    std::function<void()> onSubheading;
    // File: the export sheet.
    std::function<void()> onShowExportSheet;
    std::function<void()> onDesignStudySite;
    // Format: the selection's styles.
    std::function<void()> onToggleBold;
    std::function<void()> onToggleItalic;
    std::function<void()> onToggleUnderline;
    // Panels.
    std::function<void()> onToggleNavigator;
    std::function<void()> onToggleInspector;
};

// What the toolbar shows; handed over again after every change of the editor.
struct EditorToolbarView {
    QString pageTitle;
    bool canUndo = false;
    bool canRedo = false;
    bool editable = true;
    bool freeLayout = false;
    bool inspectorVisible = false;
    bool navigatorVisible = false;
    // An active text block: the format group works on it.
    bool hasText = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // The selection's own size; none: the block's size is shown.
    std::optional<double> fontSize;
    double blockFontSize = 12;
    // A recording is running, for this many seconds.
    bool recording = false;
    int recordingSeconds = 0;

    bool operator==(const EditorToolbarView&) const = default;
};

// An elapsed time as a recording shows it: "05:07" below an hour, "1:02:09" from one on.
QString fmtDuration(int seconds);

// The top bar of the notes editor on wide windows: where the user is, undo and redo, the
// commands, the layout switch and groups of insert, text, format and panel buttons. It keeps
// nothing of its own: every button calls its action, every state comes from setView().
class EditorToolbar : public QWidget {
    Q_OBJECT
public:
    enum class Menu { insert, mindmap, lists };
    static constexpr int kHeight = 92;
    static constexpr int kBoxSize = 38;

    explicit EditorToolbar(EditorToolbarActions actions, QWidget* parent = nullptr);

    void setView(const EditorToolbarView& view);
    const EditorToolbarView& view() const { return m_view; }

    // The entries of a drop-down menu, built afresh each time it opens (headers are
    // disabled entries, dividers separators).
    std::vector<std::optional<MenuItem>> menuEntries(Menu menu) const;
    // The button of a control by its name ("undo", "bold", "inspector", "menu.mindmap", ...);
    // null when it is not shown.
    QToolButton* button(const QString& name) const { return m_buttons.value(name); }
    QLabel* titleLabel() const { return m_title; }
    QLabel* fontSizeLabel() const { return m_fontSize; }
    // The sideways scrolling part (everything but the panel buttons).
    QScrollArea* scrollingPart() const { return m_scroll; }
    QWidget* panelsGroup() const { return m_panels; }
    // The menu opened last, while it is open.
    PopupMenu* openMenu() const { return m_openMenu; }

private:
    QToolButton* addBox(QWidget* row, const QString& name, const QString& icon,
                        const QString& tooltip, const std::function<void()>& action);
    QToolButton* addMenuBox(QWidget* row, const QString& name, const QString& icon,
                            const QString& tooltip, Menu menu);
    QToolButton* addRound(QWidget* row, const QString& name, const QString& icon,
                          const QString& tooltip, const std::function<void()>& action);
    QWidget* addGroup(QWidget* parent, const QString& caption);
    void openMenu(Menu menu, QToolButton* anchor);
    void paintBox(const QString& name, bool active, bool accent = false);

    EditorToolbarActions m_actions;
    EditorToolbarView m_view;
    bool m_viewShown = false; // m_view has been applied
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, QString> m_icons;
    QLabel* m_title = nullptr;
    QLabel* m_fontSize = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_panels = nullptr;
    QPointer<PopupMenu> m_openMenu;
};

} // namespace tavora::notes
