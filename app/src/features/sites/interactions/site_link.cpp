#include "site_link.h"

namespace tavora::sites {

namespace {

// Longer addresses are no honest destination and would swamp the confirmation.
constexpr qsizetype kMaxLinkLength = 2048;

bool hasOnlyPrintableCharacters(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

std::optional<QUrl> safeSiteLink(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxLinkLength ||
        !hasOnlyPrintableCharacters(trimmed))
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty())
            return std::nullopt;
        // Credentials in an address only serve to disguise where it leads.
        if (!url.userInfo().isEmpty())
            return std::nullopt;
        return url;
    }
    if (scheme == QLatin1String("mailto")) {
        const QString address = url.path();
        if (!address.contains(QLatin1Char('@')) || address.contains(QLatin1Char('/')))
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

SiteButtonAction siteButtonAction(const studysite::StudySiteWidget& button)
{
    if (!isBlank(button.targetPageId))
        return ButtonGoesToPage{*button.targetPageId};
    if (isBlank(button.targetUrl))
        return ButtonWithoutTarget{
            QStringLiteral("Add a page or URL destination in the designer.")};
    const std::optional<QUrl> url = safeSiteLink(*button.targetUrl);
    if (!url)
        return ButtonDoesNothing{};
    return ButtonAsksToOpen{*url, url->toDisplayString(QUrl::FullyEncoded)};
}

} // namespace tavora::sites
