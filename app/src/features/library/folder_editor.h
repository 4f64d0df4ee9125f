#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/shared/widgets/dialogs.h"

class QLineEdit;

namespace tavora {
class HomeState;
struct FlashFolder;
} // namespace tavora

namespace tavora::library {

class AccentSwatches;
class IconPickerSection;

// Name, icon and accent colour of a new or an existing folder.
class FolderEditorDialog : public DialogCard {
    Q_OBJECT
public:
    FolderEditorDialog(QWidget* anchor, std::shared_ptr<FlashFolder> folder, int folderCount,
                       QStringList subjectIcons);

    QLineEdit* nameField() const { return m_name; }
    IconPickerSection* iconSection() const { return m_icons; }
    AccentSwatches* swatches() const { return m_swatches; }
    const std::optional<QString>& icon() const { return m_icon; }

    // Stores the dialog's choices as they are now: creates the folder, or updates it (an
    // emptied icon removes the folder's icon; an emptied name keeps the old one).
    std::function<void(HomeState&)> saver() const;

private:
    std::shared_ptr<FlashFolder> m_folder;
    QLineEdit* m_name;
    IconPickerSection* m_icons;
    AccentSwatches* m_swatches;
    std::optional<QString> m_icon;
};

// Edits the folder with that id, or creates one (no id, or one that names no folder).
QCoro::Task<> showFolderEditor(QWidget* anchor, HomeState& home, QStringList subjectIcons,
                               std::optional<QString> folderId = {},
                               bool navigateToFolders = false);

} // namespace tavora::library
