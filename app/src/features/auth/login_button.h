#pragma once

#include <QPushButton>

namespace tavora::auth {

// A full-width sign-in button with an icon: primary (white fill, dark content), outlined
// (transparent with a light border) or plain (a faint white fill).
class LoginButton : public QPushButton {
    Q_OBJECT
public:
    enum class Look { Plain, Primary, Outlined };

    LoginButton(const QString& icon, const QString& label, Look look, QWidget* parent = nullptr);
};

} // namespace tavora::auth
