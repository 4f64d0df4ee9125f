#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>
#include <vector>

#include "document_find.h"
#include "src/core/clock.h"
#include "text_selection.h"

namespace tavora::notes {

class NotesEditorState;

// Find in document for one editor: the bar's query, its matches and the one shown.
class EditorFind : public QObject {
    Q_OBJECT
public:
    // While the bar is open, matches follow edits of the document after this pause.
    static constexpr std::chrono::milliseconds kRefreshDelay{250};

    explicit EditorFind(NotesEditorState& state);

    bool isOpen() const { return m_open; }
    // The query as last typed, untrimmed; kept while the bar is closed.
    const QString& query() const { return m_find.query(); }
    const std::vector<FindMatch>& matches() const { return m_find.matches(); }
    int index() const { return m_find.currentIndex(); }
    // Nothing while the documents gallery is shown; else opens the bar and searches the
    // last query again.
    void open();
    // Closes the bar; the active text block takes the keyboard back.
    void close();
    // Every change of the bar's text.
    void run(const QString& query);
    void next();
    void previous();
    // Shows the current match's page, scrolls to its block and selects the occurrence there.
    // Matches are searched again first when the document changed since: a stale position
    // never lands in another block or at other text.
    void revealCurrentMatch();

    // The document changed: matches are searched again before they are next used.
    void documentChanged();
    // The editor closes: no refresh runs any more.
    void cancelRefresh();

signals:
    // The bar, its matches or the shown match changed.
    void changed();
    // Shows a find match as the block's selection without taking the keyboard from the bar.
    void matchSelected(const tavora::notes::TextSelection& selection);

private:
    void refresh();
    std::optional<TextSelection> currentMatchSelection() const;

    NotesEditorState& m_state;
    bool m_open = false;
    DocumentFind m_find;
    bool m_stale = false;
    std::optional<Clock::TimerId> m_refreshTimer;
};

} // namespace tavora::notes
