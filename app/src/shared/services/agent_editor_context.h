#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora {

// What an open note or mind-map editor offers to the assistant. The editor makes a fresh one
// each time the user opens the assistant from it; the functions read the editor's state when
// called, so the assistant sees the document as it is at that moment.
struct OpenDocHandle {
    // The document's or map's id; "note-editor" for a note editor without a document.
    QString id;
    std::function<QString()> title;
    // Markdown of the whole note, or the map as a Markdown outline.
    std::function<QString()> content;
    // Replaces the note's content by the blocks of a Markdown text. Gives an error text for
    // the user when it refuses (the editor shows another document than `id` by now, the
    // Markdown yields no block, the editor is gone); none when done.
    std::function<QCoro::Task<std::optional<QString>>(QString markdown)> applyMarkdown;
    // JSON text of the note's study-site design (a default one when it has none).
    std::function<QString()> studySiteConfig;
    std::function<QCoro::Task<std::optional<QString>>(QString json)> applyStudySiteJson;
    std::optional<QString> folderId;
};

// The open editors that last opened the assistant in this window. Editors own their
// handles; the slots only refer to them and are cleared by the editor that set them.
class AgentEditorContext {
public:
    std::shared_ptr<OpenDocHandle> openNote() const { return m_openNote; }
    std::shared_ptr<OpenDocHandle> openMindmap() const { return m_openMindmap; }

    void setOpenNote(std::shared_ptr<OpenDocHandle> handle) { m_openNote = std::move(handle); }
    void setOpenMindmap(std::shared_ptr<OpenDocHandle> handle)
    {
        m_openMindmap = std::move(handle);
    }
    // Clear a slot only when it still holds `handle`: another editor may have replaced it.
    void closeNote(const std::shared_ptr<OpenDocHandle>& handle)
    {
        if (m_openNote == handle)
            m_openNote.reset();
    }
    void closeMindmap(const std::shared_ptr<OpenDocHandle>& handle)
    {
        if (m_openMindmap == handle)
            m_openMindmap.reset();
    }

private:
    std::shared_ptr<OpenDocHandle> m_openNote;
    std::shared_ptr<OpenDocHandle> m_openMindmap;
};

} // namespace tavora
