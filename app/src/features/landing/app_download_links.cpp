/*
 * Turns three build macros into QUrl values; each must expand to a string literal, or
 * QStringLiteral won't compile.
 */
#include "app_download_links.h"

namespace tavora::landing {

QUrl AppDownloadLinks::appStore()
{
    return QUrl(QStringLiteral(TAVORA_APP_STORE_URL));
}

QUrl AppDownloadLinks::playStore()
{
    return QUrl(QStringLiteral(TAVORA_PLAY_STORE_URL));
}

QUrl AppDownloadLinks::desktopInstaller()
{
    return QUrl(QStringLiteral(TAVORA_DESKTOP_INSTALLER_URL));
}

} // namespace tavora::landing
