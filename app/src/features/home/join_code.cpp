/*
 * Reduces typed or pasted text to a join code and tells whether a code is complete.
 */
#include "join_code.h"

namespace tavora::home {

QString normaliseJoinCode(const QString& text)
{
    QString code;
    for (const QChar c : text) {
        if (code.size() == kJoinCodeLength)
            break;
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            code.append(c.toUpper());
    }
    return code;
}

bool isCompleteJoinCode(const QString& code)
{
    // The length alone won't do: "abc123" has six characters but normalises to "ABC123", so it
    // fails.
    return code.size() == kJoinCodeLength && normaliseJoinCode(code) == code;
}

} // namespace tavora::home
