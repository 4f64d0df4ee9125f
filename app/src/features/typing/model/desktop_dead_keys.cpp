/*
 * Holds the accent of a pressed dead key and merges it into the text of the next key. A press
 * stores the matching combining mark, and composing uses it up, so one accent affects one text at
 * most.
 */
#include "desktop_dead_keys.h"

#include <QtCore/qnamespace.h>
#include <utility>

namespace tavora::typing {

bool DesktopDeadKeys::isDeadKey(int key)
{
    return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
}

std::optional<QChar> DesktopDeadKeys::combiningMark(int key)
{
    switch (key) {
    case Qt::Key_Dead_Grave: return QChar(0x0300);
    case Qt::Key_Dead_Acute: return QChar(0x0301);
    case Qt::Key_Dead_Circumflex: return QChar(0x0302);
    case Qt::Key_Dead_Tilde: return QChar(0x0303);
    case Qt::Key_Dead_Macron: return QChar(0x0304);
    case Qt::Key_Dead_Breve: return QChar(0x0306);
    case Qt::Key_Dead_Abovedot: return QChar(0x0307);
    case Qt::Key_Dead_Diaeresis: return QChar(0x0308);
    case Qt::Key_Dead_Abovering: return QChar(0x030A);
    case Qt::Key_Dead_Doubleacute: return QChar(0x030B);
    case Qt::Key_Dead_Caron: return QChar(0x030C);
    case Qt::Key_Dead_Cedilla: return QChar(0x0327);
    case Qt::Key_Dead_Ogonek: return QChar(0x0328);
    default: return std::nullopt;
    }
}

bool DesktopDeadKeys::press(int key)
{
    if (!isDeadKey(key))
        return false;
    // A second dead key replaces the first. One without a mark in the table clears what waited,
    // and the next text passes unchanged.
    m_mark = combiningMark(key);
    return true;
}

QString DesktopDeadKeys::compose(const QString& text)
{
    // Empty text, as from a key that types nothing, leaves the accent waiting.
    if (!m_mark || text.isEmpty())
        return text;
    const QChar mark = *m_mark;
    m_mark.reset();
    if (text == QLatin1String(" ")) {
        // The accent on its own, as a space after a dead key gives it.
        static constexpr std::pair<char16_t, char16_t> kSpacing[] = {
            {0x0300, u'`'},    {0x0301, u'\u00B4'}, {0x0302, u'^'},      {0x0303, u'~'},
            {0x0304, u'\u00AF'}, {0x0306, u'\u02D8'}, {0x0307, u'\u02D9'}, {0x0308, u'\u00A8'},
            {0x030A, u'\u02DA'}, {0x030B, u'\u02DD'}, {0x030C, u'\u02C7'}, {0x0327, u'\u00B8'},
            {0x0328, u'\u02DB'}};
        for (const auto& [combining, spacing] : kSpacing)
            if (mark.unicode() == combining)
                return QString(QChar(spacing));
        return text;
    }
    // Normalization joins letter and mark where Unicode has one character for them: e with U+0301
    // becomes é, of size 1. x with the same mark stays at size 2, so the plain x is returned and
    // the accent is dropped.
    const QString composed = (text + mark).normalized(QString::NormalizationForm_C);
    return composed.size() == 1 ? composed : text;
}

} // namespace tavora::typing
