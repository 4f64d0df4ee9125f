/*
 * Turns what goes wrong on the sign-in and recovery forms into text for the user, and checks what
 * those forms hold. An account operation runs inside failureOf, which hands its failure back as
 * text, and friendlyAuthError then picks the one sentence that fits that text. The remaining
 * functions are checks on typed input and keep no state between calls.
 */
#include "auth_messages.h"

#include <array>

#include "src/core/log.h"
#include "src/core/text.h"

namespace tavora::auth {

void logLoginPage(const QString& text)
{
    logLine(LogKind::Upload, QStringLiteral("LoginPage: ") + text);
}

QString friendlyAuthError(const QString& errorText, const QString& action)
{
    // Lower-cased once, so each marker and phrase below has to be written in lower case to match.
    const QString text = errorText.toLower();
    // Proxies answer with HTML, and our client says so when nothing answered at all.
    constexpr std::array unreachable{"failed to decode error response", "<html", "socketexception",
                                     "clientexception", "could not be reached"};
    for (const char* marker : unreachable)
        if (text.contains(QLatin1String(marker)))
            return QString::fromLatin1(messages::kUnreachable);
    if (text.contains(u"invalid login credentials"))
        return QString::fromLatin1(messages::kWrongCredentials);
    if (text.contains(u"user already registered"))
        return QString::fromLatin1(messages::kAlreadyRegistered);
    if (text.contains(u"cancelled") || text.contains(u"canceled"))
        return action + QStringLiteral(" was cancelled.");
    return action + QStringLiteral(" failed. Please try again.");
}

QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> operation)
{
    QString failure;
    try {
        co_await std::move(operation);
        co_return std::nullopt;
    } catch (const std::exception& error) {
        // Copied out, since the exception object is gone once its handler ends.
        failure = QString::fromUtf8(error.what());
    }
    co_return failure.isEmpty() ? QStringLiteral("unknown error") : failure;
}

Credentials Credentials::fromFields(const QString& email, const QString& password)
{
    return {email.trimmed(), password};
}

bool canRequestReset(const QString& emailField)
{
    const QString email = emailField.trimmed();
    return !email.isEmpty() && email.contains(u'@');
}

std::optional<QString> newPasswordProblem(const QString& password, const QString& confirmation)
{
    // Length is checked before equality, so a short pair that also differs reports the length.
    // Graphemes are counted, so an emoji made of several code units counts once.
    if (graphemeCount(password) < 8)
        return QString::fromLatin1(messages::kPasswordTooShort);
    if (password != confirmation)
        return QString::fromLatin1(messages::kPasswordsDiffer);
    return std::nullopt;
}

} // namespace tavora::auth
