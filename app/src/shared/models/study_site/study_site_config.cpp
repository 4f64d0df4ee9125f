/*
 * Carries a study-site design between memory and JSON. Reading starts from a default design and
 * overwrites it key by key, and a value of the wrong JSON kind throws, so a caller gets a whole
 * design or none. Writing assigns the keys in a fixed order, bounds the spacing and stops at the
 * same caps that reading enforces, so a design that has outgrown them still gives JSON that
 * fromJson accepts. Widgets convert themselves, and names pass through toName and fromName.
 */
#include "src/shared/models/study_site/study_site_config.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tavora::studysite {

namespace {

// A missing or unknown name gives the default; a value that is no text is the wrong type.
template <typename E>
E readEnum(const Json& json, std::string_view key, E fallback)
{
    // A number such as 3 throws here, while a missing key or null gives no name; that case and an
    // unknown name such as "Ocean" both end at the fallback.
    const auto name = optString(json, key);
    return name ? fromName<E>(*name).value_or(fallback) : fallback;
}

} // namespace

double StudySiteConfig::safeSpacingScale() const
{
    // Tested before the clamp because std::clamp hands a NaN back unchanged, and an infinity would
    // otherwise turn into a bound instead of 1.0.
    if (!std::isfinite(spacingScale))
        return 1.0;
    return std::clamp(spacingScale, kMinSpacingScale, kMaxSpacingScale);
}

StudySitePageLayout StudySiteConfig::layoutFor(const QString& pageId) const
{
    return pageLayouts.value(pageId, StudySitePageLayout::flow);
}

Json StudySiteConfig::toJson() const
{
    Json out = Json::object();
    // Written only: fromJson does not look at it and reads each object the same way.
    out["version"] = 2;
    out["theme"] = tavora::toJson(toName(theme));
    out["navStyle"] = tavora::toJson(toName(navStyle));
    out["font"] = tavora::toJson(toName(font));
    out["cardStyle"] = tavora::toJson(toName(cardStyle));
    out["contentWidth"] = tavora::toJson(toName(contentWidth));
    out["spacingScale"] = safeSpacingScale();
    out["heroEyebrow"] = tavora::toJson(heroEyebrow);
    out["tagline"] = tavora::toJson(tagline);
    // A set but empty id is still written; only an unset one leaves the key out.
    if (homePageId)
        out["homePageId"] = tavora::toJson(*homePageId);
    out["showProgress"] = showProgress;
    // An empty map leaves its key out, whereas "widgets" is written even as an empty array.
    if (!pageLayouts.isEmpty()) {
        // Keys are unique in the map, so entries are appended without ordered_json's key search.
        Json layouts = Json::object();
        auto& fields = layouts.get_ref<Json::object_t&>();
        fields.reserve(std::size_t(std::min<qsizetype>(pageLayouts.size(), kMaxPageLayouts)));
        for (const auto& [pageId, layout] : pageLayouts) {
            // The entries inserted first survive the cut, as the loop follows insertion order.
            if (qsizetype(fields.size()) >= kMaxPageLayouts)
                break;
            fields.emplace_back(pageId.toStdString(), tavora::toJson(toName(layout)));
        }
        out["pageLayouts"] = std::move(layouts);
    }
    Json list = Json::array();
    for (qsizetype i = 0; i < widgets.size() && i < kMaxWidgets; ++i)
        list.push_back(widgets[i].toJson());
    out["widgets"] = std::move(list);
    return out;
}

StudySiteConfig StudySiteConfig::fromJson(const Json& json)
{
    if (!json.is_object())
        throw JsonTypeError(std::string("a study-site design must be an object, found ") +
                            json.type_name());
    StudySiteConfig config;
    config.theme = readEnum(json, "theme", StudySiteThemeId::aurora);
    config.navStyle = readEnum(json, "navStyle", StudySiteNavStyle::top);
    config.font = readEnum(json, "font", StudySiteFontId::system);
    config.cardStyle = readEnum(json, "cardStyle", StudySiteCardStyle::soft);
    config.contentWidth = readEnum(json, "contentWidth", StudySiteContentWidth::standard);
    // Kept as read, so a stored 2 stays 2.0 in memory and becomes 1.35 only through
    // safeSpacingScale.
    config.spacingScale = readReal(json, "spacingScale", 1.0);
    if (!std::isfinite(config.spacingScale))
        throw JsonTypeError("\"spacingScale\" must be a finite number");
    // The fallback is the member's own initial value, which keeps the default texts in the header
    // alone. A stored "" is a value and stays empty.
    config.heroEyebrow = readString(json, "heroEyebrow", config.heroEyebrow);
    config.tagline = readString(json, "tagline", config.tagline);
    config.homePageId = optString(json, "homePageId");
    config.showProgress = readBool(json, "showProgress", true);
    if (const Json* layouts = optObject(json, "pageLayouts")) {
        if (layouts->size() > std::size_t(kMaxPageLayouts)) {
            throw JsonTypeError("\"pageLayouts\" holds more than " +
                                std::to_string(kMaxPageLayouts) + " entries");
        }
        config.pageLayouts.reserve(qsizetype(layouts->size()));
        for (const auto& [pageId, value] : layouts->items()) {
            // A null passes and gives flow below; a number, array or object fails the whole read.
            if (!value.is_null() && !value.is_string())
                throw JsonTypeError("\"pageLayouts\" must map page ids to layout names");
            const auto layout =
                value.is_string() ? fromName<StudySitePageLayout>(toQString(value)) : std::nullopt;
            // A page with an unknown layout name keeps its entry, so "masonry" is stored as flow
            // and written back as "flow".
            config.pageLayouts.insert(QString::fromStdString(pageId),
                                      layout.value_or(StudySitePageLayout::flow));
        }
    }
    if (const Json* list = optArray(json, "widgets")) {
        // Counts the raw elements, including those skipped below for being no objects.
        if (list->size() > std::size_t(kMaxWidgets)) {
            throw JsonTypeError("\"widgets\" holds more than " + std::to_string(kMaxWidgets) +
                                " entries");
        }
        for (const Json& item : *list) {
            if (item.is_object())
                config.widgets.append(StudySiteWidget::fromJson(item));
        }
    }
    return config;
}

} // namespace tavora::studysite
