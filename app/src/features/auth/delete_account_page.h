#pragma once

#include <QWidget>
#include <functional>

namespace tavora::auth {

// A public page that explains how an account is deleted from inside the App and what the
// deletion removes. It only informs: no calls, and no controls but a way back when it was
// opened from inside the App (`onBack`).
class DeleteAccountPage : public QWidget {
    Q_OBJECT
public:
    explicit DeleteAccountPage(std::function<void()> onBack = {}, QWidget* parent = nullptr);

    static constexpr auto kLogoAsset = "lib/assets/Logo/IOSLOGO.png";
};

} // namespace tavora::auth
