#pragma once

#include <QColor>

class QWidget;

namespace tavora::account {

// The account screens' look: dark slate type on white and pale blue, a blue accent.
namespace accountlook {

QColor ink();            // titles and plain text
QColor accent();         // the chosen design
QColor brand();          // icons of actions, a signed-out avatar
QColor signedIn();       // the signed-in avatar
QColor danger();         // "Delete account"
QColor mutedIcon();      // icons beside text
QColor unselectedMark(); // the mark of a design not chosen
QColor remindersOn();    // the reminders switch, when on
QColor detected();       // the school found from the e-mail address

// Style sheets by the part they give a look to.
enum class Sheet {
    // The profile panel.
    sectionTitle,
    divider,
    deleteButton,
    accountState,
    // Help & Legal.
    legalHeader,
    legalDivider,
    legalTitle,
    legalEntryName,
    legalEntrySubtitle,
    // Profile settings.
    settingsSection,
    settingsCaption,
    emailError,
    emailSuccess,
    storedEmail, // room for the "set" mark
    plainEmail,
    // The school picker.
    schoolHeading,
    schoolCaption,
    schoolGuidance,
    detectedBanner,
    suggestions,
    suggestion,
    currentSchoolChip,  // object name "currentSchoolChip"
    selectedSchoolChip, // object name "selectedSchoolChip"
};
void style(QWidget* widget, Sheet sheet);

void styleMutedText(QWidget* label, int pixelSize);
void styleAvatar(QWidget* avatar, const QColor& tone);
// The panel behind the profile: nearly square and white in the minimal design, else a
// rounded pale blue gradient.
void styleProfileLayer(QWidget* layer, bool flat);
void styleDesignOption(QWidget* button, bool selected);

} // namespace accountlook

} // namespace tavora::account
