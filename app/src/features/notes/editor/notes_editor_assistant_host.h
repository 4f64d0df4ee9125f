#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora {
class AgentEditorContext;
struct OpenDocHandle;
struct ScreenRequest;
} // namespace tavora

namespace tavora::notes {

class ImageStore;
class NotesEditorState;
class StudySiteHost;

// What the editor page offers the assistant and the study-site designer: the open note's
// handle for "Ask Mirel", what the assistant writes back, and the designer's host.
class EditorAssistantHost : public QObject {
    Q_OBJECT
public:
    // `agentContext`, `openScreen`, `imageStore`: as the page's options give them (each may be
    // none).
    EditorAssistantHost(NotesEditorState& state, AgentEditorContext* agentContext,
                        std::function<void(ScreenRequest)> openScreen, ImageStore* imageStore,
                        QObject* parent);
    // The assistant forgets this editor's handle unless another editor replaced it.
    ~EditorAssistantHost() override;

    NotesEditorState& state() const { return m_state; }

    // "Ask Mirel": offers the open document to the assistant through a fresh handle, then
    // opens the assistant's screen with the note's scope.
    void openMirel();
    // The handle of the last openMirel(); null before the first.
    const std::shared_ptr<OpenDocHandle>& mirelHandle() const { return m_mirelHandle; }
    // The assistant's Markdown in place of the content of `documentId`, saved at once; an
    // error text when refused (another document is shown by now, nothing to put in).
    QCoro::Task<std::optional<QString>> applyMirelMarkdown(QString documentId, QString markdown);
    // The assistant's study-site design in place of the document's, saved at once; an error
    // text when refused. Both outcomes are also shown in a snack bar.
    QCoro::Task<std::optional<QString>> applyMirelStudySiteJson(QString documentId, QString json);
    // "Design a Study Site": opens the designer over the editor; nothing without pages.
    void openStudySiteDesigner();

private:
    void withdrawMirelHandle();

    NotesEditorState& m_state;
    AgentEditorContext* m_agentContext;
    std::function<void(ScreenRequest)> m_openScreen;
    ImageStore* m_imageStore;
    std::shared_ptr<OpenDocHandle> m_mirelHandle;
    QPointer<StudySiteHost> m_studySiteHost;
};

} // namespace tavora::notes
