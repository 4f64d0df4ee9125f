#pragma once

#include <QCoro/QCoroTask>

#include "notes_editor_page.h"

namespace tavora::notes {

// The editor's media commands that ask the user first: pictures and files through the
// platform's file dialog (or the options' stand-ins), a picture generated from a description.
// The dialogs are window-modal and awaited; a page closed by the answer is left alone.
class EditorMediaPicker {
public:
    // `page`: where the dialogs open; `options`: the page's, which outlive this.
    EditorMediaPicker(QWidget* page, NotesEditorState& state,
                      const NotesEditorPage::Options& options);

    QCoro::Task<> pickImages();
    QCoro::Task<> pickFile();
    QCoro::Task<> promptAndGenerateImage();

private:
    QWidget* m_page;
    NotesEditorState& m_state;
    const NotesEditorPage::Options& m_options;
};

} // namespace tavora::notes
