#pragma once

#include <QString>
#include <QUrl>

namespace tavora::auth {

// Addresses fixed when the App is built (the TAVORA_LEGAL_SITE, TAVORA_SITE_URL and
// TAVORA_SUPPORT_EMAIL cache settings).
QUrl legalDocumentUrl(const QString& document); // "terms-of-use", "privacy-policy"
QString productSiteDomain();                    // e.g. "tavora.app"
QString supportEmail();

} // namespace tavora::auth
