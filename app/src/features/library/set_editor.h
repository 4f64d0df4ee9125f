#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "library_rules.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shell/screen_request.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavora {
class HomeState;
struct FlashSet;
} // namespace tavora

namespace tavora::library {

class AccentSwatches;
class IconPickerSection;

// Name, context, folder, subject, tags, icon and accent colour of a new or an existing set.
class SetEditorDialog : public DialogCard {
    Q_OBJECT
public:
    SetEditorDialog(QWidget* anchor, HomeState& home, std::shared_ptr<FlashSet> set,
                    std::optional<QString> presetFolderId, QStringList subjectIcons);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* contextField() const { return m_context; }
    QLineEdit* tagsField() const { return m_tags; }
    QComboBox* folderBox() const { return m_folder; }
    QComboBox* subjectBox() const { return m_subject; }
    IconPickerSection* iconSection() const { return m_icons; }
    AccentSwatches* swatches() const { return m_swatches; }
    const SetIconDraft& iconDraft() const { return m_icon; }

    // Stores the dialog's choices as they are now; the id of the set it created or changed.
    std::function<QString(HomeState&)> saver() const;
    // Makes "Save changes" store the choices before the dialog closes: an edit refused for
    // its content (PublicContentRefusal) keeps the dialog open with the message and the
    // user's texts. The dialog then finishes with true once stored.
    void saveBeforeClosing(HomeState& home);
    QLabel* errorLabel() const { return m_error; }

private:
    std::shared_ptr<FlashSet> m_set;
    QStringList m_subjectIcons;
    SetIconDraft m_icon;
    QLineEdit* m_name;
    QLineEdit* m_context;
    QComboBox* m_folder;
    QComboBox* m_subject;
    QLineEdit* m_tags;
    IconPickerSection* m_icons;
    AccentSwatches* m_swatches;
    QPushButton* m_confirm = nullptr;
    QLabel* m_error = nullptr;
};

// What follows the creation of a set: its card composer, awaited until it closes (the
// composer stores the cards it made, all at once), then the set's page.
struct NewSetSteps {
    std::function<QCoro::Task<>(QString setId)> composeCards;
    std::function<void(const QString& setId)> openSet;
};
// The composer and the set page as screens; `open` answers the page it pushed, if any.
NewSetSteps newSetStepsThrough(std::function<QWidget*(ScreenRequest)> open);

// Edits the own set with that id, or creates one in the preset folder and runs `newSet`.
QCoro::Task<> showSetEditor(QWidget* anchor, HomeState& home, QStringList subjectIcons,
                            std::optional<QString> presetFolderId = {},
                            std::optional<QString> setId = {}, NewSetSteps newSet = {});

} // namespace tavora::library
