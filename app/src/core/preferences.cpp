/*
 * Stores typed values as tagged text in an INI file through QSettings. Setters turn a value into
 * text such as "i:42" and hand it to write, which escapes the key, syncs the file and emits
 * changed. Getters go through raw, which checks the tag and strips it before the text is parsed. A
 * missing key, another type's tag and unparsable text all read as nullopt.
 */
#include "src/core/preferences.h"

#include <QLocale>

#include "src/core/json.h"

namespace tavora {

namespace {

// QSettings treats "/" as a group separator; keys are stored escaped so any text works.
QString encodeKey(const QString& key)
{
    // "%" is escaped as well, so that decodeKey can undo this exactly: "a/b" becomes "a%2Fb",
    // while a key that is literally "%2F" becomes "%252F".
    QString out;
    out.reserve(key.size());
    for (QChar c : key) {
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else if (c == u'\\')
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

QString decodeKey(const QString& key)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(key.toUtf8()));
}

// Values are stored as "<type>:<text>" so that their type survives the INI file.
QString encode(QChar type, const QString& text)
{
    return QString(type) + u':' + text;
}

} // namespace

Preferences::Preferences(const QString& filePath, QObject* parent)
    : QObject(parent), m_filePath(filePath), m_settings(filePath, QSettings::IniFormat)
{
}

Preferences::~Preferences() = default;

std::optional<QString> Preferences::raw(const QString& key, QChar type) const
{
    const QVariant v = m_settings.value(encodeKey(key));
    if (!v.isValid())
        return std::nullopt;
    const QString text = v.toString();
    // Two characters are the shortest valid form: "s:" is a stored empty string and yields empty
    // text, not nullopt.
    if (text.size() < 2 || text.at(0) != type || text.at(1) != u':')
        return std::nullopt;
    return text.mid(2);
}

std::optional<QString> Preferences::getString(const QString& key) const
{
    return raw(key, u's');
}

std::optional<qint64> Preferences::getInt(const QString& key) const
{
    const auto text = raw(key, u'i');
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const
{
    const auto text = raw(key, u'd');
    if (!text)
        return std::nullopt;
    bool ok = false;
    // The C locale matches setDouble, so the decimal point is a dot whatever the user's locale.
    const double value = QLocale::c().toDouble(*text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<bool> Preferences::getBool(const QString& key) const
{
    const auto text = raw(key, u'b');
    if (!text)
        return std::nullopt;
    if (*text == u"true")
        return true;
    if (*text == u"false")
        return false;
    return std::nullopt;
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const
{
    const auto text = raw(key, u'l');
    if (!text)
        return std::nullopt;
    const std::optional<Json> list = tryParseJson(text->toUtf8());
    if (!list || !list->is_array())
        return std::nullopt;
    QStringList out;
    // One item that is not a string rejects the whole list; no partial list is returned.
    for (const Json& item : *list) {
        if (!item.is_string())
            return std::nullopt;
        out.append(toQString(item));
    }
    return out;
}

bool Preferences::write(const QString& key, const QString& encoded)
{
    m_settings.setValue(encodeKey(key), encoded);
    // Forces the write now, so that the status read next reflects this change.
    m_settings.sync();
    const bool ok = m_settings.status() == QSettings::NoError;
    // Sent even when the file could not be written, since the in-memory value has already changed.
    emit changed(key);
    return ok;
}

bool Preferences::setString(const QString& key, const QString& value)
{
    return write(key, encode(u's', value));
}

bool Preferences::setInt(const QString& key, qint64 value)
{
    return write(key, encode(u'i', QString::number(value)));
}

bool Preferences::setDouble(const QString& key, double value)
{
    // 17 significant digits are enough for a double to read back as the same value; fewer could
    // change the last bits.
    return write(key, encode(u'd', QLocale::c().toString(value, 'g', 17)));
}

bool Preferences::setBool(const QString& key, bool value)
{
    return write(key, encode(u'b', value ? QStringLiteral("true") : QStringLiteral("false")));
}

bool Preferences::setStringList(const QString& key, const QStringList& value)
{
    // JSON keeps item borders clear, so empty items and items containing commas survive.
    Json list = Json::array();
    for (const QString& item : value)
        list.push_back(toJson(item));
    return write(key, encode(u'l', QString::fromStdString(dumpJson(list))));
}

bool Preferences::remove(const QString& key)
{
    // QSettings also removes a key's children, but escaped keys contain no "/" and so have none.
    m_settings.remove(encodeKey(key));
    m_settings.sync();
    const bool ok = m_settings.status() == QSettings::NoError;
    emit changed(key);
    return ok;
}

bool Preferences::contains(const QString& key) const
{
    // Ignores the type tag: this can be true while a getter of another type returns nullopt.
    return m_settings.contains(encodeKey(key));
}

QStringList Preferences::keys() const
{
    QStringList out;
    for (const QString& k : m_settings.allKeys())
        out.append(decodeKey(k));
    return out;
}

} // namespace tavora
