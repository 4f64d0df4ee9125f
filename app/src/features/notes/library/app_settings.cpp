/*
 * Keeps small settings as members of one JSON object in a single file, with nothing cached: a
 * getter parses the file anew, and a setter reads it, changes one member and writes it all back.
 * Both go through read(), and setters then through store(); these two catch what is thrown, log it
 * and answer with an empty object or false.
 */
#include "app_settings.h"

#include <QFileInfo>

#include "library_files.h"
#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/log.h"

namespace tavora::notes {

AppSettings::AppSettings(Clock& clock, QString documentsDir)
    : m_clock(clock), m_documentsDir(std::move(documentsDir))
{
}

QString AppSettings::filePath() const
{
    return m_documentsDir + QStringLiteral("/app_settings.json");
}

Json AppSettings::read(bool* unreadable) const
{
    *unreadable = false;
    try {
        const auto bytes = files::readFile(filePath());
        if (!bytes)
            return Json::object();
        Json json = parseJson(*bytes);
        // Thrown into the catch below, so that valid JSON of the wrong shape is treated like
        // broken text.
        if (!json.is_object())
            throw JsonTypeError("the settings are no object");
        return json;
    } catch (...) {
        logTagged(u"Settings",
                  QStringLiteral("read error: ") + describeException(std::current_exception()));
    }
    *unreadable = true;
    return Json::object();
}

std::optional<bool> AppSettings::getBool(const QString& key) const
{
    bool unreadable = false;
    const Json json = read(&unreadable);
    const auto found = json.find(key.toStdString());
    if (found == json.end() || !found->is_boolean())
        return std::nullopt;
    return found->get<bool>();
}

bool AppSettings::setBool(const QString& key, bool value)
{
    return store(key, value);
}

QStringList AppSettings::getStringList(const QString& key) const
{
    bool unreadable = false;
    const Json json = read(&unreadable);
    const auto found = json.find(key.toStdString());
    if (found == json.end() || !found->is_array() || found->size() > std::size_t(kMaxListSize))
        return {};
    QStringList list;
    for (const Json& item : *found) {
        // One entry that is no text discards the whole list.
        if (!item.is_string())
            return {};
        list << QString::fromStdString(item.get<std::string>());
    }
    return list;
}

bool AppSettings::setStringList(const QString& key, const QStringList& value)
{
    Json list = Json::array();
    // Cut to the first 256 entries, since getStringList() returns nothing for a longer list.
    for (const QString& item : value.mid(0, kMaxListSize))
        list.push_back(item.toStdString());
    return store(key, std::move(list));
}

bool AppSettings::store(const QString& key, Json value)
{
    try {
        bool unreadable = false;
        Json json = read(&unreadable);
        // After a failed read `json` is empty, so the write below would replace the old settings
        // with this one key.
        if (unreadable && QFileInfo::exists(filePath()))
            files::keepAside(filePath(), m_clock.now());
        json[key.toStdString()] = std::move(value);
        files::ensureDir(m_documentsDir);
        files::writeAtomically(filePath(), QByteArray::fromStdString(dumpJson(json)));
        return true;
    } catch (...) {
        logTagged(u"Settings",
                  QStringLiteral("write error: ") + describeException(std::current_exception()));
    }
    return false;
}

} // namespace tavora::notes
