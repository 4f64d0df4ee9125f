#pragma once

#include <QColor>

class QWidget;

namespace tavora::auth {

// The sign-in pages' look: white type and translucent white controls over a deep blue night,
// and the plain pale page that tells how to delete an account.
namespace authlook {

// Style sheets of the sign-in pages, by the part they give a look to.
enum class Sheet {
    pageTitle,     // "Choose a new password", the e-mail dialog's title
    panelTitle,    // the sign-in panel's title
    subtitle,      // the line under a title
    brandName,     // "Tavora" above the sign-in panel
    skipButton,    // "Continue without login"
    textButton,    // the e-mail dialog's small buttons
    cancelButton,  // "Cancel and sign out"
    recoveryError, // the password page's error line
    dividerLine,   // the rule either side of "or create a workspace"
    dividerLabel,  // "or create a workspace"
    legalNotice,   // "By continuing you agree to ..."
    fieldLabel,    // a glass field's label
    fieldEdit,     // a glass field's line edit
    glassScroll,   // the scroll area over the backdrop
    // The account deletion page.
    deleteBack,
    deleteBrand,
    deleteTitle,
    deleteLead,
    deleteStepBadge,
    deleteStepTitle,
    deleteBody,
    deleteHeading,
    deleteCard,
};
void style(QWidget* widget, Sheet sheet);

// The white button with a busy ring ("Create account", "Save new password").
void styleBusyButton(QWidget* button, int radius);
QColor busyRing();

// The three sign-in buttons.
enum class ButtonLook { plain, primary, outlined };
QColor loginButtonInk(ButtonLook look);
void styleLoginButton(QWidget* button, ButtonLook look);

// A notice's text, and its accent and ground by kind.
void styleNoticeText(QWidget* label, int textSize);
QColor noticeAccent(bool error);
QColor noticeFill(bool error);

// The account deletion page: its page colour and the bullets' accent.
QColor deletePageBackground();
QColor deleteAccent();

// The e-mail dialog's own ground.
QColor emailDialogGround();

// The night backdrop: a diagonal base and three glows.
QColor backdropTop();
QColor backdropMiddle();
QColor backdropBottom();
QColor backdropBlueGlow();
QColor backdropVioletGlow();
QColor backdropTealGlow();

QColor onGlass(); // icons on the glass

} // namespace authlook

} // namespace tavora::auth
