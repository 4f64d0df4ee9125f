#pragma once

#include <QString>
#include <QStringView>

namespace tavora {

// What a log line is about; each kind has its own opener (emoji) at the start of the line.
enum class LogKind {
    Info,        // 🔵
    Success,     // ✅
    Failure,     // ❌ (warning level)
    Warning,     // ⚠️ (warning level)
    Push,        // 📤
    Pull,        // ⬇️
    Deletion,    // 🗑️
    Calendar,    // 📅
    Upload,      // 🟦
    Compression, // 🗜️
    Discard,     // 🧹
};

QString logOpener(LogKind kind);

// Every line goes to stderr through Qt's message handler (default category), one line per
// call: carriage returns and line feeds in the text become blanks. Never pass tokens,
// passwords or a user's content; run URLs and server answers through redactSecrets first.
void logLine(LogKind kind, const QString& text);       // "✅ saved"
void logTagged(QStringView area, const QString& text); // "[Library] save error: ..."
void logRunner(const QString& text);                   // "Tavora: ..."
// Lines whose opener has no LogKind (⏱️, 🚩) and indented detail lines: the text as given.
void logPlain(const QString& text);

// Replaces the values of secrets with "***": query and form parameters
// (access_token=..., code=...), JSON members ("refresh_token": "..."), "Bearer ..." and
// "apikey: ..." headers. Keys: any name ending in "token", apikey/api_key, password,
// secret and code, in any case.
QString redactSecrets(QString text);

} // namespace tavora
