/*
 * Works out what the editor's link, focus and test modes show and changes the modes themselves.
 * The free functions are pure: they read a map, the selection and the modes, and return node ids,
 * judged answers or colours. The MindMapEditorState methods change the shared modes and selection,
 * then emit changed(), and pass their own state to the free functions for queries. A link takes
 * two taps: the first picks the source, the second reports a target, and createLinkTo then
 * finishes the job.
 */
#include "mindmap_editor_modes.h"

#include "editor_modes_look.h"
#include "mindmap_editor_state.h"

namespace tavora::mindmaps {

std::optional<QSet<QString>> focusedNodeIds(const mindmap::MindMapData& map,
                                            const std::optional<QString>& selected,
                                            const EditorModes& modes)
{
    if (!(modes.focus || modes.test) || !selected || selected->isEmpty())
        return std::nullopt;
    // The selected id goes in before it is looked up, so a selected node that has gone yields a
    // set of just that id.
    QSet<QString> branch{*selected};
    // Depth first with an explicit stack: a hostile map may be deep or loop back on itself.
    QStringList pending;
    if (const mindmap::MindMapNode* node = map.node(*selected))
        for (auto it = node->childrenIds.crbegin(); it != node->childrenIds.crend(); ++it)
            pending.append(*it);
    while (!pending.isEmpty()) {
        // Children are pushed last to first, so the first child is taken first.
        const QString id = pending.takeLast();
        const mindmap::MindMapNode* node = map.node(id);
        // Skips ids without a node and ids already visited. The second check ends the walk when a
        // branch loops back, since an id's children are pushed once at most.
        if (!node || branch.contains(id))
            continue;
        branch.insert(id);
        for (auto it = node->childrenIds.crbegin(); it != node->childrenIds.crend(); ++it)
            pending.append(*it);
    }
    return branch;
}

std::optional<QStringList> testNodeIds(const mindmap::MindMapData& map,
                                       const std::optional<QString>& selected,
                                       const EditorModes& modes)
{
    if (!modes.test || !selected)
        return std::nullopt;
    const mindmap::MindMapNode* node = map.node(*selected);
    if (!node)
        return std::nullopt;
    // A leaf gives an empty list, which differs from none: test mode is on but has nothing to ask.
    return node->childrenIds;
}

bool answerMatches(const QString& answer, const QString& label)
{
    // Just the ends are trimmed, so "cell  wall" with two spaces does not match "Cell Wall". Two
    // empty texts do match.
    return answer.trimmed().toLower() == label.trimmed().toLower();
}

QList<VerifyRow> verifyRows(const mindmap::MindMapData& map, const QStringList& ids,
                            const QHash<QString, QString>& answers)
{
    QList<VerifyRow> rows;
    rows.reserve(ids.size());
    for (const QString& id : ids) {
        const mindmap::MindMapNode* node = map.node(id);
        VerifyRow row;
        row.label = node ? MindMapEditorState::displayLabel(node->label) : id;
        const QString answer = answers.value(id);
        row.answer = answer.isEmpty() ? QStringLiteral("(no answer)") : answer;
        // Judges the raw answer, not the text shown for it; otherwise a node labelled "(no
        // answer)" would count as right when left blank.
        row.correct = answerMatches(answer, row.label);
        rows.append(row);
    }
    return rows;
}

QRgb hexToColor(const QString& text)
{
    QString hex = text;
    const qsizetype hash = hex.indexOf(u'#');
    // Removes one "#" only: "##123456" keeps seven characters and fails the length check below.
    if (hash >= 0)
        hex.remove(hash, 1);
    // Six digits carry no alpha, so an opaque one is put in front: "4CAF50" becomes "FF4CAF50".
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8)
        return kUnreadableColour;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    return ok ? QRgb(value) : kUnreadableColour;
}

// ---- The page state's modes

void MindMapEditorState::toggleLinkMode()
{
    m_modes.link = !m_modes.link;
    // Forgetting the source here keeps the rule that a source exists only while link mode is on;
    // createLinkTo relies on it.
    if (!m_modes.link)
        m_modes.linkSource.reset();
    emit changed();
}

MindMapEditorState::LinkTap MindMapEditorState::handleLinkNodeTap(const QString& id)
{
    if (!m_modes.link)
        return LinkTap::ignored;
    if (!m_modes.linkSource) {
        m_modes.linkSource = id;
        m_selected = id;
        m_multi.clear();
        emit changed();
        return LinkTap::sourcePicked;
    }
    // A target tap changes no state and emits nothing. The caller follows up with createLinkTo,
    // and the source stays until then.
    return id == *m_modes.linkSource ? LinkTap::ignored : LinkTap::targetPicked;
}

bool MindMapEditorState::createLinkTo(const QString& target, const QString& colour,
                                      mindmap::ConnectionArrowStyle arrow,
                                      mindmap::ConnectionLinePattern pattern)
{
    if (!m_modes.linkSource)
        return false;
    const QString source = *m_modes.linkSource;
    // An existing line in the same direction counts as success and keeps its own look, since the
    // given colour, arrow and pattern go to createConnection alone.
    if (!m_service->hasConnection(source, target) &&
        !m_service->createConnection(source, target, colour, arrow, pattern))
        return false; // an end has gone: link mode stays with its source
    m_modes.linkSource = target;
    m_selected = target;
    m_multi.clear();
    // A set source means link mode is on, so this toggle turns it off. It also emits changed(),
    // after the selection has been updated.
    toggleLinkMode();
    return true;
}

bool MindMapEditorState::toggleFocusMode()
{
    m_modes.focus = !m_modes.focus;
    emit changed();
    return m_modes.focus;
}

bool MindMapEditorState::toggleTestMode()
{
    m_modes.test = !m_modes.test;
    // Answers are dropped on the way out, so the next test starts empty.
    if (!m_modes.test)
        m_modes.testAnswers.clear();
    emit changed();
    return m_modes.test;
}

void MindMapEditorState::storeTestAnswer(const QString& id, const QString& answer)
{
    if (!m_modes.test)
        return;
    // Replaces an earlier answer for the same node. An empty answer is stored as well.
    m_modes.testAnswers.insert(id, answer);
    emit changed();
}

std::optional<QSet<QString>> MindMapEditorState::focusedNodeIds() const
{
    // The qualified name is needed: inside the class, the member of the same name hides the free
    // function.
    return mindmaps::focusedNodeIds(map(), m_selected, m_modes);
}

std::optional<QStringList> MindMapEditorState::testNodeIds() const
{
    return mindmaps::testNodeIds(map(), m_selected, m_modes);
}

} // namespace tavora::mindmaps
