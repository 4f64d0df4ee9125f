#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

class NotesEditorState;

// The command palette of one editor, opened by a typed slash, the insert button or the
// command key, and the commands run from it.
class EditorPalette : public QObject {
    Q_OBJECT
public:
    explicit EditorPalette(NotesEditorState& state);

    bool isOpen() const { return m_open; }
    const QString& query() const { return m_query; }
    bool slashMode() const { return m_slashMode; }
    const std::optional<QString>& slashBlockId() const { return m_slashBlockId; }
    // A slash was typed in a text block (its view reported the caret just before).
    void openSlash(const QString& blockId, const QString& query);
    // The formatting bar's insert button: slash mode over the active block, no slash typed.
    void openInsert();
    void openCommands();
    void close();
    // Closes the palette, removes the typed slash when it was opened by one, then runs the
    // command: the order the palette itself keeps (close, will-run, action).
    void run(const std::function<void()>& command);
    // The palette's step between closing and the command: a palette opened by a slash
    // takes the slash away.
    void willRun(bool slash);
    // Runs a command chosen in the palette; after one from a slash-opened palette that
    // inserted a block, or turned the slash's block into another kind, reports
    // "slashInserted".
    void runChosenCommand(bool slash, const std::function<void()>& command);
    void stripSlashToken();

signals:
    // Opened or closed.
    void changed();

private:
    // Where the typed slash stands: the node, the slash's offset and the query typed after it.
    struct SlashToken {
        QString blockId;
        QString nodeId;
        int offset = 0;
        QString query;
    };
    bool removeSlash(TextContent& text, const SlashToken& token);

    NotesEditorState& m_state;
    bool m_open = false;
    QString m_query;
    bool m_slashMode = false;
    std::optional<QString> m_slashBlockId;
    std::optional<SlashToken> m_slashToken;
};

} // namespace tavora::notes
