/*
 * Turns macros set at build time into addresses.
 */
#include "site_links.h"

namespace tavora::auth {

QUrl legalDocumentUrl(const QString& document)
{
    QString base = QStringLiteral(TAVORA_LEGAL_SITE);
    // A base with or without its final slash gives the same URL.
    if (!base.endsWith(u'/'))
        base += u'/';
    return QUrl(base + document);
}

QString productSiteDomain()
{
    return QUrl(QStringLiteral(TAVORA_PRODUCT_SITE)).host();
}

QString supportEmail()
{
    return QStringLiteral(TAVORA_SUPPORT_EMAIL);
}

} // namespace tavora::auth
