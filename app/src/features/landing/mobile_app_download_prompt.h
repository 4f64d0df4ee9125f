#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "src/core/clock.h"
#include "src/core/preferences.h"

class QPushButton;

namespace tavora::landing {

// Wraps a page stack and can lay a banner over its bottom edge that invites browser users
// to install the native apps. The desktop program is native already, so its start-up step
// never shows the banner and the wrapper only shows the stack.
class MobileAppDownloadPrompt : public QWidget {
    Q_OBJECT
public:
    static constexpr char kDismissedKey[] = "web_app_download_prompt_dismissed_at_v3";

    MobileAppDownloadPrompt(QWidget* child, std::function<void()> onDownload, Preferences& prefs,
                            Clock& clock, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    bool isBannerVisible() const { return m_visible; }
    // None until the banner is first shown.
    QWidget* banner() const { return m_banner; }

    // Hides the banner at once and records when.
    void dismiss();

    // The stack's own, so that the window keeps honouring its pages' sizes.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setBannerVisible(bool visible);
    void placeBanner();

    QPointer<QWidget> m_child;
    std::function<void()> m_onDownload;
    Preferences& m_prefs;
    Clock& m_clock;
    QWidget* m_banner = nullptr;
    bool m_visible = false;
};

} // namespace tavora::landing
