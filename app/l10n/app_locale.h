#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

namespace tavora {

// A locale as the interface languages see it: a language code with optional script and
// country codes. Unlike QLocale it can hold a language alone and keeps codes Qt does not
// know, so unsupported locales stay recognisable.
class AppLocale {
public:
    AppLocale() = default;
    // Legacy language codes are read in their current form ("in" becomes "id").
    explicit AppLocale(QString languageCode, QString countryCode = {});
    static AppLocale fromSubtags(QString languageCode, QString scriptCode, QString countryCode);
    // A language tag such as "pt-BR", "zh-Hant-TW" or "en_GB"; variants and extensions are
    // dropped.
    static AppLocale fromTag(QStringView tag);
    static AppLocale fromQLocale(const QLocale& locale);

    const QString& languageCode() const { return m_language; }
    const QString& scriptCode() const { return m_script; }
    const QString& countryCode() const { return m_country; }

    // "pt", "pt_BR", "zh_Hant_TW".
    QString toString() const;

    bool operator==(const AppLocale&) const = default;

private:
    QString m_language;
    QString m_script;
    QString m_country;
};

} // namespace tavora
