#pragma once

#include <QString>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace tavora {
class DialogCard;
}

namespace tavora::library {

class AccentSwatches;

// The scrolling body the folder and set editors share: labelled fields, then the accent
// colours, then Cancel and the save button.
struct EditorForm {
    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* column = nullptr;
};

EditorForm beginEditorForm(DialogCard& dialog);
void addLabelled(EditorForm& form, const QString& label, QWidget* field, const QString& name);
// "Save changes" for an existing item, "Create" for a new one; answers that button.
QPushButton* finishEditorForm(DialogCard& dialog, EditorForm& form, AccentSwatches* swatches,
                              int minHeight, bool existing);

} // namespace tavora::library
