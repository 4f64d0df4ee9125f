/*
 * Turns a look into a button style and makes an icon to match; a look other than Primary or
 * Outlined gets the plain style.
 */
#include "login_button.h"

#include "auth_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::auth {

LoginButton::LoginButton(const QString& icon, const QString& label, Look look, QWidget* parent)
    : QPushButton(label, parent)
{
    const auto buttonLook = look == Look::Primary    ? authlook::ButtonLook::primary
                            : look == Look::Outlined ? authlook::ButtonLook::outlined
                                                     : authlook::ButtonLook::plain;
    // The icon gets its colour when it is made, so it needs the ink of the same look up front.
    const QColor content = authlook::loginButtonInk(buttonLook);
    setIcon(makeIcon(icon, content, 20));
    setIconSize(QSize(20, 20));
    setMinimumHeight(48);
    setCursor(Qt::PointingHandCursor);
    authlook::styleLoginButton(this, buttonLook);
}

} // namespace tavora::auth
