#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "src/core/keyboard/palette_context.h"

namespace tavora {

// Pitch used to scroll the selected row to the top; fixed, not measured from the rows.
inline constexpr int kPaletteRowPitch = 52;

// The palette's behaviour without its view: the level stack, the query, the filtered
// results and the selection. The view feeds it text and keys and runs what it returns.
class CommandPaletteModel {
public:
    CommandPaletteModel(QList<PaletteCommand> commands, QList<FreeTextTemplate> templates,
                        std::function<void(const QString&)> onAsk);

    // What the view must do after an input.
    struct Effect {
        bool handled = false;      // the key is consumed (not passed to the query field)
        bool close = false;        // close the palette
        std::function<void()> run; // then call this (a chosen command's action)
    };

    void setQuery(const QString& text);
    const QString& query() const { return m_query; }

    const QList<PaletteCommand>& results() const { return m_results; }
    int selected() const { return m_selected; }
    bool atRoot() const { return m_stack.size() == 1; }
    std::optional<QString> levelTitle() const { return m_stack.last().title; }
    QString hint() const { return m_stack.last().hint; }

    // The "Show all commands" toggle: at the root with an empty query, when the root holds
    // a non-primary command.
    bool showsToggle() const;
    bool showAll() const { return m_showAll; }
    void toggleShowAll();

    void moveSelection(int delta);
    void select(int index);
    Effect choose(int index);
    Effect back();

    enum class Key { Down, Up, Enter, Escape, Backspace, Other };
    // Key-down events only; repeats are passed on so a held key edits the query.
    Effect handleKey(Key key, bool autoRepeat);

private:
    struct Level {
        std::optional<QString> title;
        QList<PaletteCommand> commands;
        QString hint;
    };

    void recompute();
    QList<PaletteCommand> freeTextMatches(const QString& trimmed, const QString& lower) const;

    QList<Level> m_stack;
    QList<FreeTextTemplate> m_templates;
    std::function<void(const QString&)> m_onAsk;
    QString m_query;
    QList<PaletteCommand> m_results;
    int m_selected = 0;
    bool m_showAll = false;
};

// Whether every blank-separated token of `lowerQuery` occurs in the command's title,
// keywords or shortcut hint (case-insensitive).
bool paletteCommandMatches(const PaletteCommand& command, const QString& lowerQuery);

} // namespace tavora
