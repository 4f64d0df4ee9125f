#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "notes_editor_look.h"
#include "src/shared/models/rich_text.h"

namespace tavora::notes {

// One command of the editor's palette; every field is set by the editor screen.
struct CommandEntry {
    QString title;                      // shown and searched
    std::optional<QString> subtitle;    // a second line, shown and searched
    QString icon;                       // icon font glyph name
    Argb color = kPaletteDefaultAccent; // the icon's colour; its square is this at 12 percent
    QStringList keywords;               // searched, not shown
    std::optional<QString> shortcut;    // a key label, shown as a chip
    bool featured = false;              // listed while the query is empty
    std::function<void()> action;
};

// How the list is ordered: as given, or by title.
enum class CommandSort { frequency, alpha };

// The palette's view state without widgets: the query, the order, "More" and the selected
// row over the filtered entries.
class CommandPaletteModel {
public:
    // Longer typed queries are cut: no title is that long.
    static constexpr int kMaxQueryLength = 200;

    explicit CommandPaletteModel(QList<CommandEntry> entries = {}, QString initialQuery = {});

    // The screen rebuilds the entries while the palette is open (titles follow the state);
    // the query, order and selection stay.
    void setEntries(QList<CommandEntry> entries);
    const QList<CommandEntry>& entries() const { return m_entries; }

    const QString& query() const { return m_query; }
    // Typing: the new text, and the first row selected.
    void setQuery(const QString& query);
    CommandSort sort() const { return m_sort; }
    void setSort(CommandSort sort);
    bool showAll() const { return m_showAll; }
    void toggleShowAll();

    // Indexes into entries() of what is listed, in list order.
    QList<int> filtered() const;
    // How many entries are not featured, whatever the query.
    int hiddenCount() const;
    // The "More" / "Show less" row: only with a blank query and something hidden.
    bool showsMoreRow() const;

    // The selected row, kept within the filtered list (0 for an empty list).
    int selected() const;
    void setSelected(int row);
    // Moves the selection, stopping at the ends; false (and nothing) for an empty list.
    bool move(int delta);

    // The entry at `row` (or the selected one), clamped to the filtered list; none when it
    // is empty.
    std::optional<CommandEntry> chosen(std::optional<int> row = std::nullopt) const;

    // Runs a chosen entry: close the palette, then report that a command will run, then run
    // it, so that whatever the command opens is not under the palette.
    static void run(const CommandEntry& entry, const std::function<void()>& onClose,
                    const std::function<void()>& onWillRun);

private:
    void invalidate() { m_filtered.reset(); }
    void lowerEntries();

    QList<CommandEntry> m_entries;
    // Per entry: its title, then its subtitle and keywords, lower-cased once.
    QList<QStringList> m_lower;
    // The last filtering, until the entries, query, order or "More" change.
    mutable std::optional<QList<int>> m_filtered;
    QString m_query;
    CommandSort m_sort = CommandSort::frequency;
    bool m_showAll = false;
    int m_selected = 0;
};

} // namespace tavora::notes
