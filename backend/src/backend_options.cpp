/*
 * Turns the command line and environment into a BackendOptions, or into an error text or a request
 * for help. Arguments are read as name and value pairs: some names have a branch of their own, the
 * rest are looked up in two tables that point at the field to fill. Environment values then fill
 * the gaps, key files are read, and rules spanning several options are checked last, since they
 * need the final values. The first problem found ends the parse, and a result carries options only
 * if everything passed.
 */
#include "backend_options.h"

#include <QFile>
#include <QHash>

namespace tavora::backend {

namespace {

// Counted in bytes after conversion to UTF-8 or trimming, not in characters.
constexpr qsizetype kMinSecretBytes = 32;
// Large enough for any sane count or time, small enough that seconds in milliseconds fit an int.
constexpr int kMaxCount = 1000000;

// Leaves the options unset, which is how callers tell an error from a success.
ParsedOptions failure(const QString& error)
{
    return {std::nullopt, error, false};
}

} // namespace

// Returns a function rather than a time, so each call reads the clock anew. UTC keeps expiry
// arithmetic free of daylight saving jumps.
Clock systemClock()
{
    return [] { return QDateTime::currentDateTimeUtc(); };
}

// The defaults in this text are written by hand and must follow the initial values in
// BackendOptions and AiOptions, with units converted: statementTimeoutMs is 10000 there and 10
// seconds here.
QString usageText()
{
    return QStringLiteral(
        "Usage: tavora-backend (--data DIR | --database URL) [options]\n"
        "  --data DIR              keep a private PostgreSQL cluster, the outbox and the\n"
        "                          generated JWT secret in DIR (made on first start)\n"
        "  --database URL          use an existing PostgreSQL server instead\n"
        "  --host ADDRESS          address to listen on (default 127.0.0.1)\n"
        "  --port N                port to listen on (default 54321)\n"
        "  --jwt-secret-file FILE  the JWT signing secret (else TAVORA_BACKEND_JWT_SECRET,\n"
        "                          else generated into the data directory)\n"
        "  --outbox DIR            where mails are written (default DIR/outbox)\n"
        "  --storage DIR           where stored objects are kept (default DIR/storage)\n"
        "  --public-url URL        base of links in mails (default http://host:port)\n"
        "  --redirect-scheme NAME  a URL scheme the App's sign-in callback may use (repeatable;\n"
        "                          default tavora)\n"
        "  --max-body-bytes N      largest request body accepted (default 8 MiB)\n"
        "  --request-timeout-seconds N\n"
        "                          time a request may take to arrive whole (default 30)\n"
        "  --idle-timeout-seconds N\n"
        "                          an idle kept-alive connection is closed then (default 60)\n"
        "  --connections-per-address N\n"
        "                          open connections from one client address (default 256)\n"
        "  --database-connections N\n"
        "                          database connections, as many requests at once (default 4)\n"
        "  --workers-per-user N    requests of one user on those at once (default 2)\n"
        "  --statement-timeout-seconds N\n"
        "                          longest database statement (default 10)\n"
        "  --max-rows-per-write N  rows one write may carry or change (default 10000)\n"
        "  --sign-in-failures-per-account N\n"
        "                          failed sign-ins per account in 5 minutes (default 10)\n"
        "  --sign-in-failures-per-address N\n"
        "                          failed sign-ins per client address in 5 minutes (default 30)\n"
        "  --recovery-interval-seconds N\n"
        "                          least time between recovery mails to an address (default 60)\n"
        "AI provider (OpenAI-compatible API; each also from the environment variable named):\n"
        "  --ai-base-url URL       e.g. http://127.0.0.1:8080/v1 (TAVORA_AI_BASE_URL)\n"
        "  --ai-model NAME         chat model (TAVORA_AI_MODEL)\n"
        "  --ai-vision-model NAME  model for images (TAVORA_AI_VISION_MODEL; default the chat "
        "model)\n"
        "  --ai-image-model NAME   image generation model (TAVORA_AI_IMAGE_MODEL)\n"
        "  --ai-transcription-model NAME\n"
        "                          speech-to-text model (TAVORA_AI_TRANSCRIPTION_MODEL)\n"
        "  --ai-key-file FILE      file holding the provider's API key (TAVORA_AI_KEY_FILE)\n"
        "  --ai-timeout-seconds N  longest provider call (default 120)\n"
        "  --ai-requests-per-minute N\n"
        "                          AI requests per user and minute (default 30)\n"
        "  --ai-max-body-bytes N   largest AI request body (default 8 MiB)\n");
}

// Arguments start with the program's name, as QCoreApplication::arguments() gives them. Apart from
// reading the two key files it touches no disk: folders are not checked or made here. When an
// option other than --redirect-scheme is repeated, the last value wins.
ParsedOptions parseOptions(const QStringList& arguments, const QProcessEnvironment& environment)
{
    BackendOptions options;
    QString secretFile;
    QString aiKeyFile;
    // Tells the built-in scheme list from one the user has begun, as both are non-empty.
    bool schemesGiven = false;
    // Texts that the environment gives when the command line does not.
    struct Text {
        // Points into the local options or aiKeyFile, so the table is good only inside this call.
        // A new text option with an environment fallback needs just a row here and a usage line.
        QString* target;
        const char* variable;
    };
    const QHash<QString, Text> texts{
        {QStringLiteral("--ai-base-url"), {&options.ai.baseUrl, "TAVORA_AI_BASE_URL"}},
        {QStringLiteral("--ai-model"), {&options.ai.chatModel, "TAVORA_AI_MODEL"}},
        {QStringLiteral("--ai-vision-model"), {&options.ai.visionModel, "TAVORA_AI_VISION_MODEL"}},
        {QStringLiteral("--ai-image-model"), {&options.ai.imageModel, "TAVORA_AI_IMAGE_MODEL"}},
        {QStringLiteral("--ai-transcription-model"),
         {&options.ai.transcriptionModel, "TAVORA_AI_TRANSCRIPTION_MODEL"}},
        {QStringLiteral("--ai-key-file"), {&aiKeyFile, "TAVORA_AI_KEY_FILE"}},
    };
    // The minimum is in the unit the user types; scale converts to the unit of the field, 1000 for
    // seconds kept as milliseconds and 1 for plain counts.
    struct Count {
        int* target;
        int minimum;
        int scale;
    };
    const QHash<QString, Count> counts{
        {QStringLiteral("--request-timeout-seconds"), {&options.requestTimeoutMs, 1, 1000}},
        {QStringLiteral("--idle-timeout-seconds"), {&options.idleTimeoutMs, 1, 1000}},
        {QStringLiteral("--connections-per-address"), {&options.connectionsPerAddress, 1, 1}},
        {QStringLiteral("--database-connections"), {&options.databaseConnections, 1, 1}},
        {QStringLiteral("--workers-per-user"), {&options.workersPerUser, 1, 1}},
        {QStringLiteral("--statement-timeout-seconds"), {&options.statementTimeoutMs, 1, 1000}},
        {QStringLiteral("--max-rows-per-write"), {&options.maxRowsPerWrite, 1, 1}},
        {QStringLiteral("--sign-in-failures-per-account"),
         {&options.signInFailuresPerAccount, 1, 1}},
        {QStringLiteral("--sign-in-failures-per-address"),
         {&options.signInFailuresPerAddress, 1, 1}},
        {QStringLiteral("--recovery-interval-seconds"), {&options.recoveryIntervalSeconds, 0, 1}},
        {QStringLiteral("--ai-timeout-seconds"), {&options.ai.timeoutMs, 1, 1000}},
        {QStringLiteral("--ai-requests-per-minute"), {&options.ai.requestsPerMinute, 1, 1}},
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        // Checked before a value is demanded, so that --help works as the last word. It ends the
        // parse at once, without looking at later arguments; a mistake before it is still reported
        // first.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            return {std::nullopt, {}, true};
        }
        // The last word has nothing after it. With leading dashes it is taken for an option
        // lacking its value, even if the name is unknown; otherwise it is a stray word.
        if (i + 1 >= arguments.size()) {
            return failure(name.startsWith(QLatin1String("--"))
                               ? QStringLiteral("%1 needs a value").arg(name)
                               : QStringLiteral("unknown argument: %1").arg(name));
        }
        // Steps over the value, so the loop's own increment lands on the next name. The value is
        // taken as it stands, even with leading dashes: after --data, the word --help would be a
        // folder name.
        const QString value = arguments[++i];
        if (name == QLatin1String("--data")) {
            options.dataDir = value;
        } else if (name == QLatin1String("--database")) {
            options.databaseUrl = value;
        } else if (name == QLatin1String("--host")) {
            // QHostAddress parses numeric addresses and looks up no names, hence the special case
            // for localhost. Other host names give a null address and are refused.
            const QHostAddress address(
                value == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : value);
            if (address.isNull()) {
                return failure(QStringLiteral("--host is not an IP address: %1").arg(value));
            }
            options.host = address;
        } else if (name == QLatin1String("--port")) {
            bool ok = false;
            const uint port = value.toUInt(&ok);
            // The range is checked before the cast, which would otherwise wrap: 70000 would
            // quietly become 4464. Negative numbers and words already fail in toUInt.
            if (!ok || port > 65535) {
                return failure(QStringLiteral("--port must be a number from 0 to 65535"));
            }
            options.port = quint16(port);
        } else if (name == QLatin1String("--jwt-secret-file")) {
            secretFile = value;
        } else if (name == QLatin1String("--outbox")) {
            options.outboxDir = value;
        } else if (name == QLatin1String("--storage")) {
            options.storageDir = value;
        } else if (name == QLatin1String("--public-url")) {
            options.publicUrl = value;
        } else if (name == QLatin1String("--redirect-scheme")) {
            // The first given scheme replaces the default list; later ones add to it. Giving one
            // scheme therefore drops the built-in one unless it is named as well.
            if (!schemesGiven) {
                options.redirectSchemes.clear();
                schemesGiven = true;
            }
            // URL schemes are case-insensitive, so they are kept in lower case for comparing.
            options.redirectSchemes.append(value.toLower());
        } else if (name == QLatin1String("--max-body-bytes")) {
            bool ok = false;
            options.maxBodyBytes = value.toLongLong(&ok);
            // A failed conversion has already stored 0 in the field, which does no harm because
            // the options are dropped with the error.
            if (!ok || options.maxBodyBytes < 1024) {
                return failure(
                    QStringLiteral("--max-body-bytes must be a number of at least 1024"));
            }
        } else if (name == QLatin1String("--ai-max-body-bytes")) {
            bool ok = false;
            options.ai.maxBodyBytes = value.toLongLong(&ok);
            if (!ok || options.ai.maxBodyBytes < 1024) {
                return failure(
                    QStringLiteral("--ai-max-body-bytes must be a number of at least 1024"));
            }
        } else if (const auto text = texts.find(name); text != texts.end()) {
            *text->target = value;
        } else if (const auto count = counts.find(name); count != counts.end()) {
            bool ok = false;
            const int number = value.toInt(&ok);
            // Tested before scaling: the largest accepted number, 1000000, times 1000 is
            // 1000000000 and still fits a 32-bit int.
            if (!ok || number < count->minimum || number > kMaxCount) {
                return failure(QStringLiteral("%1 must be a number from %2 to %3")
                                   .arg(name)
                                   .arg(count->minimum)
                                   .arg(kMaxCount));
            }
            *count->target = number * count->scale;
        } else {
            // Also reached by a word without dashes when something follows it, as it was paired
            // with that word as its value.
            return failure(QStringLiteral("unknown option: %1").arg(name));
        }
    }
    // An option given with an empty value counts as not given and falls back too. The hash has no
    // fixed order, which is fine since the rows do not depend on one another.
    for (const Text& text : texts) {
        if (text.target->isEmpty()) {
            *text.target = environment.value(QString::fromLatin1(text.variable));
        }
    }
    // Must follow the fallback above, because the path itself may come from the environment.
    // Trimming removes the newline editors leave at the end of the file.
    if (!aiKeyFile.isEmpty()) {
        QFile file(aiKeyFile);
        if (!file.open(QIODevice::ReadOnly)) {
            return failure(QStringLiteral("cannot read the AI key file %1").arg(aiKeyFile));
        }
        options.ai.apiKey = file.readAll().trimmed();
    }
    // A loop, so that several trailing slashes go as well; paths can then be appended with one
    // slash of their own.
    while (options.ai.baseUrl.endsWith(QLatin1Char('/'))) {
        options.ai.baseUrl.chop(1);
    }
    // Equal emptiness means both are missing or both are given, and either is wrong.
    if (options.dataDir.isEmpty() == options.databaseUrl.isEmpty()) {
        return failure(QStringLiteral("give exactly one of --data and --database"));
    }
    // Once a file is named, the environment is not consulted for the secret.
    if (!secretFile.isEmpty()) {
        QFile file(secretFile);
        if (!file.open(QIODevice::ReadOnly)) {
            return failure(QStringLiteral("cannot read --jwt-secret-file %1").arg(secretFile));
        }
        options.jwtSecret = file.readAll().trimmed();
    } else {
        options.jwtSecret = environment.value(QStringLiteral("TAVORA_BACKEND_JWT_SECRET")).toUtf8();
    }
    // An empty secret passes here, since a server with a data folder makes its own. A given one of
    // 31 bytes is refused and one of 32 accepted.
    if (!options.jwtSecret.isEmpty() && options.jwtSecret.size() < kMinSecretBytes) {
        return failure(
            QStringLiteral("the JWT secret must be at least %1 bytes long").arg(kMinSecretBytes));
    }
    // A generated secret is kept in the data folder, and without one there is nowhere to keep it.
    if (options.jwtSecret.isEmpty() && options.dataDir.isEmpty()) {
        return failure(QStringLiteral("with --database, give --jwt-secret-file or "
                                      "TAVORA_BACKEND_JWT_SECRET"));
    }
    return {options, {}, false};
}

} // namespace tavora::backend
