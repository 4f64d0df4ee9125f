/*
 * Lets the user create or edit a folder in a dialog and applies the choices once it has closed.
 * The dialog writes nothing itself: saver() copies the fields into a function that needs only a
 * HomeState. showFolderEditor takes that function when the dialog finishes with a true result,
 * waits for the result, then runs it and refreshes. A null folder means creation all the way
 * through, from the title to the choice of saver.
 */
#include "folder_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "accent_swatches.h"
#include "editor_form.h"
#include "icon_picker_section.h"
#include "library_rules.h"
#include "src/providers/home_state.h"

namespace tavora::library {

// The initializers read m_folder, not the moved-from parameter, which works because m_folder is
// declared before the other members. m_icons stays null until the body has a form to parent it to.
FolderEditorDialog::FolderEditorDialog(QWidget* anchor, std::shared_ptr<FlashFolder> folder,
                                       int folderCount, QStringList subjectIcons)
    : DialogCard(anchor, folder ? QStringLiteral("Edit folder") : QStringLiteral("New folder"),
                 QString()),
      m_folder(std::move(folder)), m_name(new QLineEdit), m_icons(nullptr),
      m_swatches(new AccentSwatches(m_folder ? m_folder->color : kAccentPalette[0])),
      m_icon(m_folder ? m_folder->icon : std::nullopt)
{
    setObjectName(QStringLiteral("folderEditor"));
    EditorForm form = beginEditorForm(*this);
    m_name->setText(m_folder ? m_folder->name : newFolderName(folderCount));
    addLabelled(form, QStringLiteral("Folder name"), m_name, QStringLiteral("folderNameField"));
    // The picker reports each choice through the callback, so m_icon is current whenever saver()
    // reads it.
    m_icons = new IconPickerSection(
        m_icon, std::move(subjectIcons),
        [this](const std::optional<QString>& icon) { m_icon = icon; }, form.content);
    form.column->addWidget(m_icons);
    finishEditorForm(*this, form, m_swatches, 360, m_folder != nullptr);
}

std::function<void(HomeState&)> FolderEditorDialog::saver() const
{
    const QString name = m_name->text().trimmed();
    // An icon of only spaces counts as none.
    const std::optional<QString> icon =
        m_icon && !m_icon->trimmed().isEmpty() ? m_icon : std::nullopt;
    const std::uint32_t color = m_swatches->chosen();
    if (!m_folder) {
        return [name, icon, color](HomeState& home) {
            NewFolderFields fields;
            if (!name.isEmpty())
                fields.name = name;
            fields.color = color;
            fields.icon = icon;
            home.createFolder(fields);
        };
    }
    const QString folderId = m_folder->id;
    const QString oldName = m_folder->name;
    // Only local copies are captured, never the dialog, so the function may run after the dialog
    // is gone.
    return [=](HomeState& home) {
        FolderChanges changes;
        changes.color = color;
        changes.icon = icon;
        changes.clearIcon = !icon;
        home.updateFolder(folderId, name.isEmpty() ? oldName : name, changes);
    };
}

QCoro::Task<> showFolderEditor(QWidget* anchor, HomeState& home, QStringList subjectIcons,
                               std::optional<QString> folderId, bool navigateToFolders)
{
    // Either object can be destroyed while the coroutine is suspended, so the code after the wait
    // goes through these pointers and not through the references.
    const QPointer<QWidget> screen(anchor);
    const QPointer<HomeState> state(&home);
    const std::shared_ptr<FlashFolder> folder =
        folderId ? home.getFolderById(*folderId) : std::shared_ptr<FlashFolder>();
    auto* dialog = new FolderEditorDialog(anchor, folder, int(home.folderNodes().size()),
                                          std::move(subjectIcons));
    // The choices are taken as the dialog closes; it goes away soon after.
    auto save = std::make_shared<std::function<void(HomeState&)>>();
    // On a false result *save stays empty, which ends the coroutine below without a change.
    QObject::connect(dialog, &ModalOverlay::finished, dialog, [dialog, save](const QVariant& r) {
        if (r.toBool())
            *save = dialog->saver();
    });
    dialog->open();
    dialog->nameField()->setFocus();
    co_await dialog->result();
    if (!*save || !state)
        co_return;
    (*save)(*state);
    // An id that names no folder also counts as creation here.
    if (!folder && navigateToFolders && screen)
        state->selectTab(1);
    co_await state->refresh();
}

} // namespace tavora::library
