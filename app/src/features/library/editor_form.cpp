/*
 * Assembles a scrolling form in a dialog in three steps: begin it, add labelled fields in the
 * order they should appear, then finish it once. The scroll area joins the dialog only in the last
 * step.
 */
#include "editor_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "accent_swatches.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"

namespace tavora::library {

EditorForm beginEditorForm(DialogCard& dialog)
{
    EditorForm form;
    form.scroll = new QScrollArea(dialog.card());
    form.scroll->setFrameShape(QFrame::NoFrame);
    form.scroll->setWidgetResizable(true);
    form.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form holds plain pointers; the widgets belong to their parents, content to the scroll
    // area and that to the card.
    form.content = new QWidget(form.scroll);
    form.column = new QVBoxLayout(form.content);
    form.column->setContentsMargins(0, 0, 8, 0);
    return form;
}

void addLabelled(EditorForm& form, const QString& label, QWidget* field, const QString& name)
{
    form.column->addWidget(new QLabel(label, form.content));
    // Adopting the field into the content also lets finishEditorForm() find it if it is a line
    // edit.
    field->setParent(form.content);
    field->setObjectName(name);
    form.column->addWidget(field);
}

// Add every field before this call: line edits are looked up once here, so a later one would not
// confirm on Return.
QPushButton* finishEditorForm(DialogCard& dialog, EditorForm& form, AccentSwatches* swatches,
                              int minHeight, bool existing)
{
    form.column->addWidget(new QLabel(QStringLiteral("Accent colour"), form.content));
    swatches->setParent(form.content);
    form.column->addWidget(swatches);
    form.scroll->setWidget(form.content);
    form.scroll->setMinimumHeight(minHeight);
    dialog.body()->addWidget(form.scroll);
    dialog.addButton(l10n(&dialog)->cancel(), false, false);
    QPushButton* confirm = dialog.addButton(
        existing ? QStringLiteral("Save changes") : QStringLiteral("Create"), true, true);
    // Return in a one-line field confirms, as in any form.
    for (QLineEdit* field : form.content->findChildren<QLineEdit*>())
        QObject::connect(field, &QLineEdit::returnPressed, confirm, &QPushButton::click);
    return confirm;
}

} // namespace tavora::library
