#pragma once

#include <QUrl>

namespace tavora::landing {

// Where the native apps are downloaded: settings of the build (TAVORA_APP_STORE_URL,
// TAVORA_PLAY_STORE_URL, TAVORA_DESKTOP_INSTALLER_URL).
class AppDownloadLinks {
public:
    static QUrl appStore();
    static QUrl playStore();
    static QUrl desktopInstaller();
};

} // namespace tavora::landing
