#pragma once

#include <QWidget>

namespace tavora::auth {

// A public page that explains how an account is deleted from inside the App and what the
// deletion removes. It only informs: no controls, no calls.
class DeleteAccountPage : public QWidget {
    Q_OBJECT
public:
    explicit DeleteAccountPage(QWidget* parent = nullptr);

    static constexpr auto kLogoAsset = "lib/assets/Logo/IOSLOGO.png";
};

} // namespace tavora::auth
