#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora::auth {

// The fixed English texts of the sign-in and recovery screens.
namespace messages {
inline constexpr auto kFillAllFields = "Please fill in all fields";
inline constexpr auto kEnterEmailFirst = "Enter your email address first";
inline constexpr auto kResetSent = "Check your email for a link to choose a new password.";
inline constexpr auto kResetFailed = "Could not send the reset email. Please try again.";
inline constexpr auto kUnreachable =
    "Could not reach the account service. Please check your connection and try again.";
inline constexpr auto kWrongCredentials = "The email or password is incorrect.";
inline constexpr auto kAlreadyRegistered = "An account already exists for this email.";
inline constexpr auto kPasswordTooShort = "Use at least 8 characters for your new password.";
inline constexpr auto kPasswordsDiffer = "The passwords do not match.";
inline constexpr auto kUpdateFailed = "Could not update your password. Try the link again.";
} // namespace messages

// One sentence for any failure of `action` ("Sign up", "Sign in", "Google sign-in",
// "Apple sign-in"), from the failure's text.
QString friendlyAuthError(const QString& errorText, const QString& action);

// One line of the login screens' log.
void logLoginPage(const QString& text);

// Runs an account operation: none when it succeeded, else its failure's text (never empty).
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> operation);

// What the e-mail forms send. Only the address is trimmed: a password is taken as typed, so
// that one set on the recovery page (where spaces count) still signs in.
struct Credentials {
    QString email;
    QString password;

    static Credentials fromFields(const QString& email, const QString& password);
    bool complete() const { return !email.isEmpty() && !password.isEmpty(); }
};

// A reset mail needs some text with an at sign.
bool canRequestReset(const QString& emailField);

// Why a new password cannot be saved, or none. Taken exactly as typed.
std::optional<QString> newPasswordProblem(const QString& password, const QString& confirmation);

} // namespace tavora::auth
