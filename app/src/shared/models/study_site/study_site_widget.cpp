/*
 * Reads and writes one widget of a study site, with its quiz options. Reading checks the kind of
 * the whole, then takes the fields one at a time with defaults for missing ones; an exception from
 * a nested option or list entry ends the read of the widget. Lists pass through cappedArray on the
 * way in and are cut at the same limits on the way out.
 */
#include "src/shared/models/study_site/study_site_widget.h"

#include <cmath>
#include <string>
#include <utility>

namespace tavora::studysite {

namespace {

// `what` opens the message, as in "a quiz option must be an object, found array".
void requireObject(const Json& json, const char* what)
{
    if (!json.is_object())
        throw JsonTypeError(std::string(what) + " must be an object, found " + json.type_name());
}

// Null means there is no list to read, and callers treat that as empty. A list of exactly `cap`
// entries is accepted.
const Json* cappedArray(const Json& json, std::string_view key, int cap)
{
    const Json* list = optArray(json, key);
    if (list && list->size() > std::size_t(cap)) {
        throw JsonTypeError("\"" + std::string(key) + "\" holds more than " + std::to_string(cap) +
                            " entries");
    }
    return list;
}

// Elements of a text list are taken as text whatever their kind, as stored lists were written
// by looser writers.
QString elementText(const Json& item)
{
    // Strings need their own case, because dumping one would add quotes and escapes to the text.
    switch (item.type()) {
    case Json::value_t::string:
        return toQString(item);
    case Json::value_t::number_float: {
        const double real = item.get<double>();
        if (!std::isfinite(real))
            throw JsonTypeError("a list entry must be a finite number");
        return QString::fromStdString(formatReal(real));
    }
    // Integers, booleans, null and nested values become their JSON text, so 12 gives "12" and null
    // gives "null" instead of being skipped.
    default:
        return QString::fromStdString(dumpJson(item));
    }
}

// A missing list and an empty one both give an empty result, so toJson leaves the key out for
// either.
QStringList readTextList(const Json& json, std::string_view key, int cap)
{
    QStringList out;
    const Json* list = cappedArray(json, key, cap);
    if (!list)
        return out;
    out.reserve(qsizetype(list->size()));
    for (const Json& item : *list)
        out.append(elementText(item));
    return out;
}

Json writeTextList(const QStringList& list, int cap)
{
    Json out = Json::array();
    for (qsizetype i = 0; i < list.size() && i < cap; ++i)
        out.push_back(toJson(list[i]));
    return out;
}

} // namespace

Json StudySiteWidgetOption::toJson() const
{
    Json out = Json::object();
    out["label"] = tavora::toJson(label);
    // Written only when true; otherwise the option holds its label alone.
    if (correct)
        out["correct"] = true;
    return out;
}

StudySiteWidgetOption StudySiteWidgetOption::fromJson(const Json& json)
{
    requireObject(json, "a quiz option");
    return {readString(json, "label"), readBool(json, "correct")};
}

// Inside the parentheses the names mean the parameters, not the members they initialise. The
// remaining members keep their initial values.
StudySiteWidget::StudySiteWidget(QString id, StudySiteWidgetType type, QString title)
    : id(std::move(id)), type(type), title(std::move(title))
{
}

Json StudySiteWidget::toJson() const
{
    Json out = Json::object();
    out["id"] = tavora::toJson(id);
    out["type"] = tavora::toJson(toName(type));
    out["title"] = tavora::toJson(title);
    out["body"] = tavora::toJson(body);
    // From here on a key appears only when there is something to store, unlike the four above.
    if (!items.isEmpty())
        out["items"] = writeTextList(items, kMaxItems);
    if (!options.isEmpty()) {
        Json list = Json::array();
        for (qsizetype i = 0; i < options.size() && i < kMaxOptions; ++i)
            list.push_back(options[i].toJson());
        out["options"] = std::move(list);
    }
    if (deckId)
        out["deckId"] = tavora::toJson(*deckId);
    // Only an object is a snapshot; anything else would not read back.
    if (deckSnapshot && deckSnapshot->is_object())
        out["deckSnapshot"] = *deckSnapshot;
    if (!cardIds.isEmpty())
        out["cardIds"] = writeTextList(cardIds, kMaxCardIds);
    if (targetPageId)
        out["targetPageId"] = tavora::toJson(*targetPageId);
    if (targetUrl)
        out["targetUrl"] = tavora::toJson(*targetUrl);
    if (pageId)
        out["pageId"] = tavora::toJson(*pageId);
    return out;
}

StudySiteWidget StudySiteWidget::fromJson(const Json& json)
{
    requireObject(json, "a study-site widget");
    StudySiteWidget widget;
    // Widgets stored without an id all get this same one, so ids are not unique by construction.
    widget.id = readString(json, "id", QStringLiteral("widget"));
    const auto typeName = optString(json, "type");
    // A missing type and an unknown name both give reveal, so the widget is kept and its other
    // fields are still read.
    widget.type =
        typeName ? fromName<StudySiteWidgetType>(*typeName).value_or(StudySiteWidgetType::reveal)
                 : StudySiteWidgetType::reveal;
    widget.title = readString(json, "title", QStringLiteral("Learning activity"));
    widget.body = readString(json, "body");
    widget.items = readTextList(json, "items", kMaxItems);
    if (const Json* list = cappedArray(json, "options", kMaxOptions)) {
        for (const Json& item : *list) {
            // Elements that are no objects are skipped, though they count towards the cap; an
            // object with a label of the wrong kind still throws.
            if (item.is_object())
                widget.options.append(StudySiteWidgetOption::fromJson(item));
        }
    }
    widget.deckId = optString(json, "deckId");
    // Looked up directly so that a value of another kind is ignored instead of failing the read.
    if (const auto it = json.find("deckSnapshot"); it != json.end() && it->is_object())
        widget.deckSnapshot = *it;
    widget.cardIds = readTextList(json, "cardIds", kMaxCardIds);
    widget.targetPageId = optString(json, "targetPageId");
    widget.targetUrl = optString(json, "targetUrl");
    widget.pageId = optString(json, "pageId");
    return widget;
}

} // namespace tavora::studysite
