#pragma once

#include <QWidget>
#include <functional>

#include "src/features/notes/editor/command_palette_model.h"

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;

namespace tavora::notes {

class PaletteListModel;

// What the palette asks of the editor screen.
struct CommandPaletteCallbacks {
    std::function<void()> onClose;
    std::function<void()> onShowShortcuts;
    std::function<void()> onWillRun;
};

// The editor's own command palette: a dim layer over the editing area with a search panel
// that filters the entries as the user types, orders them by the editor's order or by title,
// and runs the chosen one. It never closes itself: it asks through onClose and the screen
// takes it away.
class CommandPalette : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;
    static constexpr int kPanelWidth = 560;
    static constexpr int kMaxPanelHeight = 460;

    CommandPalette(QList<CommandEntry> entries, QString initialQuery,
                   CommandPaletteCallbacks callbacks, QWidget* parent);
    ~CommandPalette() override;

    // The screen's rebuilt entries; query, order and selection stay.
    void setEntries(QList<CommandEntry> entries);

    const CommandPaletteModel& model() const { return m_model; }
    QLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }
    QToolButton* sortSegment(CommandSort sort) const;
    QPushButton* moreRow() const { return m_more; }
    // What the "More" row reads, its left and right ends joined by a blank.
    QString moreRowText() const;
    QPushButton* shortcutsRow() const { return m_shortcuts; }
    QLabel* emptyLabel() const { return m_empty; }
    QFrame* panel() const { return m_panel; }
    // The titles listed, in order.
    QStringList listedTitles() const;
    // Runs the entry at `row` of the list (the selected one without a row).
    void runRow(std::optional<int> row = std::nullopt);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void place();
    void move(int delta);
    void scrollToSelected();

    CommandPaletteModel m_model;
    CommandPaletteCallbacks m_callbacks;
    QFrame* m_panel;
    QLineEdit* m_search;
    QToolButton* m_frequency;
    QToolButton* m_alpha;
    QListView* m_list;
    PaletteListModel* m_listModel;
    QLabel* m_empty;
    QFrame* m_moreDivider;
    QPushButton* m_more;
    QLabel* m_moreLeft;
    QLabel* m_moreRight;
    QPushButton* m_shortcuts;
};

} // namespace tavora::notes
