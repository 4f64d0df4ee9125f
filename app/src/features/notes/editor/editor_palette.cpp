#include "editor_palette.h"

#include <QSet>

#include "editor_edits.h"
#include "notes_editor_state.h"

namespace tavora::notes {

EditorPalette::EditorPalette(NotesEditorState& state) : m_state(state)
{
}

void EditorPalette::openSlash(const QString& blockId, const QString& query)
{
    if (m_open)
        return;
    m_slashBlockId = blockId;
    m_slashMode = true;
    m_query = query;
    m_open = true;
    // The slash stands just before the query, which ends at the caret.
    m_slashToken.reset();
    if (m_state.savedSelection() && m_state.savedSelection()->blockId == blockId &&
        m_state.savedSelection()->isCollapsed()) {
        m_slashToken =
            SlashToken{blockId, m_state.savedSelection()->extentNodeId,
                       m_state.savedSelection()->extentOffset - int(query.size()) - 1, query};
    } else if (const BlockNode* block = m_state.findBlockById(blockId);
               block && TextContent::of(*block)) {
        // No caret reported: the slash just typed ends its paragraph, the last one that has one.
        const QString typed = QLatin1Char('/') + query;
        const auto& nodes = TextContent::of(*block)->document.nodes();
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
            if (it->isParagraph() && it->text.text().endsWith(typed)) {
                m_slashToken =
                    SlashToken{blockId, it->id, it->text.length() - int(typed.size()), query};
                break;
            }
    }
    emit changed();
    emit m_state.tutorialEvent(QStringLiteral("slashOpened"));
}

void EditorPalette::openInsert()
{
    if (m_open || !m_state.activeBlockId())
        return;
    m_slashBlockId = m_state.activeBlockId();
    m_slashMode = true;
    m_slashToken.reset(); // no slash was typed
    m_query.clear();
    m_open = true;
    emit changed();
}

void EditorPalette::openCommands()
{
    if (m_open)
        return;
    m_slashMode = false;
    m_query.clear();
    m_open = true;
    emit changed();
    emit m_state.tutorialEvent(QStringLiteral("commandsOpened"));
}

void EditorPalette::close()
{
    m_open = false;
    m_slashMode = false;
    m_query.clear();
    emit changed();
}

void EditorPalette::run(const std::function<void()>& command)
{
    const bool wasSlash = m_slashMode;
    close();
    willRun(wasSlash);
    runChosenCommand(wasSlash, command);
}

void EditorPalette::willRun(bool slash)
{
    if (!slash)
        return;
    // The command acts on the block the slash was typed in, though another block was made
    // active meanwhile (one put in without the keyboard).
    if (m_slashBlockId && m_state.indexOnPage(*m_slashBlockId) >= 0)
        m_state.onBlockFocused(*m_slashBlockId);
    stripSlashToken();
}

namespace {

// What a command from the slash menu can do to the block the slash was typed in.
struct SlashBlockLook {
    std::optional<BlockType> type;
    TextBlockType blockType = TextBlockType::body;
    int headingLevel = 0;
    double fontSize = 0;
    std::vector<AttributedText> paragraphs;
    bool operator==(const SlashBlockLook&) const = default;
};

SlashBlockLook lookOf(const BlockNode* block)
{
    SlashBlockLook look;
    if (!block)
        return look;
    look.type = block->type;
    if (const TextContent* text = TextContent::of(*block)) {
        look.blockType = text->blockType;
        look.headingLevel = text->headingLevel;
        look.fontSize = text->fontSize;
        for (const DocNode& node : text->document.nodes())
            look.paragraphs.push_back(node.text);
    }
    return look;
}

} // namespace

void EditorPalette::runChosenCommand(bool slash, const std::function<void()>& command)
{
    if (!command)
        return;
    QSet<QString> before;
    SlashBlockLook slashLook;
    if (slash) {
        if (const DocumentPageData* current = m_state.currentPage())
            for (const BlockNode& node : current->nodes)
                before.insert(node.id);
        if (m_slashBlockId)
            slashLook = lookOf(m_state.findBlockById(*m_slashBlockId));
    }
    command();
    if (!slash)
        return;
    // The guided tour waits for the slash menu to put something into the page: a new block,
    // or the block of the slash turned into another (a heading, a list).
    bool inserted = false;
    if (const DocumentPageData* current = m_state.currentPage())
        for (const BlockNode& node : current->nodes)
            if (!before.contains(node.id)) {
                inserted = true;
                break;
            }
    if (!inserted && m_slashBlockId)
        inserted = !(lookOf(m_state.findBlockById(*m_slashBlockId)) == slashLook);
    if (inserted)
        emit m_state.tutorialEvent(QStringLiteral("slashInserted"));
}

void EditorPalette::stripSlashToken()
{
    if (!m_slashBlockId || m_state.isReadOnly())
        return;
    BlockNode* block = m_state.findBlockById(*m_slashBlockId);
    TextContent* text = block ? TextContent::of(*block) : nullptr;
    if (!text)
        return;
    const std::optional<SlashToken> token = std::exchange(m_slashToken, std::nullopt);
    if (token && token->blockId == *m_slashBlockId)
        removeSlash(*text, *token);
    m_state.document().autoSave();
}

bool EditorPalette::removeSlash(TextContent& text, const SlashToken& token)
{
    const int nodeIndex = text.document.indexOf(token.nodeId);
    if (nodeIndex < 0)
        return false;
    DocNode node = text.document.nodes()[std::size_t(nodeIndex)];
    const QString typed = QLatin1Char('/') + token.query;
    // Where the caret said, else the nearest such token before that place (the text may have
    // moved since).
    int at = -1;
    if (token.offset >= 0 && node.text.text().mid(token.offset, typed.size()) == typed)
        at = token.offset;
    else
        at = int(node.text.text().lastIndexOf(typed, std::max(token.offset, 0)));
    if (at < 0)
        at = int(node.text.text().indexOf(typed, std::max(token.offset, 0)));
    if (at < 0)
        return false;
    node.text = edits::withoutRange(node.text, at, int(typed.size()));
    text.document.replace(nodeIndex, std::move(node));
    edits::modelEdited(text);
    return true;
}

} // namespace tavora::notes
