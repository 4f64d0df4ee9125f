/*
 * Checks the option parser from the outside: argument lists and a hand-made environment go in, and
 * the parsed fields or the error text are compared. The tests cover defaults, conversion of units,
 * which source wins when two give the same setting, and a table of wrong inputs. The real process
 * environment is not read, so variables set on the developer's machine cannot change a result.
 */
#include "backend_options.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavora::backend {
namespace {

// Exactly 32 characters, the shortest secret the parser accepts, so it tests the lower limit
// wherever it is used.
const QString kLongSecret = QStringLiteral("0123456789abcdef0123456789abcdef");

// Adds the program name that the parser skips; without it the first real argument would be lost.
// The environment starts empty and holds at most the JWT secret, so tests of other variables must
// call parseOptions themselves.
ParsedOptions parse(QStringList arguments, const QString& envSecret = {})
{
    arguments.prepend(QStringLiteral("tavora-backend"));
    QProcessEnvironment environment;
    if (!envSecret.isEmpty()) {
        environment.insert(QStringLiteral("TAVORA_BACKEND_JWT_SECRET"), envSecret);
    }
    return parseOptions(arguments, environment);
}

TEST(BackendOptionsTest, DefaultsAreLoopbackOnTheUsualPort)
{
    const ParsedOptions parsed = parse({QStringLiteral("--data"), QStringLiteral("/tmp/x")});
    // An assertion rather than an expectation, because the lines below dereference the optional.
    // The streamed error says why the parse failed.
    ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
    EXPECT_EQ(parsed.options->host, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(parsed.options->port, 54321);
    EXPECT_EQ(parsed.options->dataDir, QStringLiteral("/tmp/x"));
    // A missing secret is no error with --data: it stays empty here and is generated when the
    // server starts.
    EXPECT_TRUE(parsed.options->jwtSecret.isEmpty());
    EXPECT_EQ(parsed.options->redirectSchemes, QStringList{QStringLiteral("tavora")});
}

// Uses --database, which makes a secret from elsewhere compulsory; here it comes from the
// environment.
TEST(BackendOptionsTest, ValuesAreTaken)
{
    const ParsedOptions parsed =
        parse({QStringLiteral("--database"), QStringLiteral("host=/run/pg dbname=t"),
               QStringLiteral("--host"), QStringLiteral("::1"), QStringLiteral("--port"),
               QStringLiteral("0"), QStringLiteral("--redirect-scheme"), QStringLiteral("Study"),
               QStringLiteral("--redirect-scheme"), QStringLiteral("other"),
               QStringLiteral("--max-body-bytes"), QStringLiteral("2048"),
               QStringLiteral("--storage"), QStringLiteral("/srv/objects")},
              kLongSecret);
    ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
    EXPECT_EQ(parsed.options->databaseUrl, QStringLiteral("host=/run/pg dbname=t"));
    EXPECT_EQ(parsed.options->storageDir, QStringLiteral("/srv/objects"));
    EXPECT_EQ(parsed.options->host, QHostAddress(QHostAddress::LocalHostIPv6));
    // Port 0 is a legal value asking for a free port and must not be taken for a missing one.
    EXPECT_EQ(parsed.options->port, 0);
    EXPECT_EQ(parsed.options->jwtSecret, kLongSecret.toUtf8());
    // Two things at once: "Study" is lowered to "study", and the built-in "tavora" is gone because
    // schemes were given.
    EXPECT_EQ(parsed.options->redirectSchemes,
              (QStringList{QStringLiteral("study"), QStringLiteral("other")}));
    EXPECT_EQ(parsed.options->maxBodyBytes, 2048);
}

TEST(BackendOptionsTest, RequestAndSignInLimitsAreTaken)
{
    const ParsedOptions parsed =
        parse({QStringLiteral("--data"), QStringLiteral("/tmp/x"),
               QStringLiteral("--request-timeout-seconds"), QStringLiteral("5"),
               QStringLiteral("--sign-in-failures-per-account"), QStringLiteral("4"),
               QStringLiteral("--sign-in-failures-per-address"), QStringLiteral("40"),
               QStringLiteral("--recovery-interval-seconds"), QStringLiteral("0"),
               QStringLiteral("--workers-per-user"), QStringLiteral("3")});
    ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
    // Typed as 5 seconds and stored as 5000 milliseconds; the counts below are stored unscaled.
    EXPECT_EQ(parsed.options->requestTimeoutMs, 5000);
    EXPECT_EQ(parsed.options->workersPerUser, 3);
    EXPECT_EQ(parsed.options->signInFailuresPerAccount, 4);
    EXPECT_EQ(parsed.options->signInFailuresPerAddress, 40);
    // The recovery interval is kept in seconds and is the one count in the table whose minimum is
    // 0.
    EXPECT_EQ(parsed.options->recoveryIntervalSeconds, 0);
}

// Both sources hold a secret long enough to be accepted, so the result shows which one was chosen
// and not which one was valid.
TEST(BackendOptionsTest, SecretFileWinsOverEnvironment)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("secret")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text has 35 bytes, above the minimum of 32. The newline at its end must be trimmed away,
    // or the comparison below fails.
    file.write("file-secret-file-secret-file-secret\n");
    // Closing flushes the buffered text to disk, where the parser opens the file a second time by
    // name.
    file.close();
    const ParsedOptions parsed = parse({QStringLiteral("--data"), dir.path(),
                                        QStringLiteral("--jwt-secret-file"), file.fileName()},
                                       kLongSecret);
    ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
    EXPECT_EQ(parsed.options->jwtSecret, QByteArray("file-secret-file-secret-file-secret"));
}

// The settings are spread over the sources on purpose: the base URL is in both, the chat and image
// models and the key file are in the environment alone, the vision model is on the command line
// alone, and the transcription model is in neither.
TEST(BackendOptionsTest, AiProviderComesFromTheCommandLineBeforeTheEnvironment)
{
    QTemporaryDir dir;
    QFile key(dir.filePath(QStringLiteral("ai-key")));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("sk-local-key\n");
    key.close();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TAVORA_AI_BASE_URL"), QStringLiteral("http://env/v1"));
    environment.insert(QStringLiteral("TAVORA_AI_MODEL"), QStringLiteral("env-model"));
    environment.insert(QStringLiteral("TAVORA_AI_IMAGE_MODEL"), QStringLiteral("env-image"));
    environment.insert(QStringLiteral("TAVORA_AI_KEY_FILE"), key.fileName());
    // Calls the parser directly, since the helper's environment cannot carry the AI variables; the
    // program name is therefore written out.
    const ParsedOptions parsed =
        parseOptions({QStringLiteral("tavora-backend"), QStringLiteral("--data"), dir.path(),
                      QStringLiteral("--ai-base-url"), QStringLiteral("http://127.0.0.1:8080/v1/"),
                      QStringLiteral("--ai-vision-model"), QStringLiteral("eyes"),
                      QStringLiteral("--ai-timeout-seconds"), QStringLiteral("9"),
                      QStringLiteral("--ai-requests-per-minute"), QStringLiteral("4"),
                      QStringLiteral("--ai-max-body-bytes"), QStringLiteral("4096")},
                     environment);
    ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
    const AiOptions& ai = parsed.options->ai;
    // The command line wins over the environment's URL, and its trailing slash is removed.
    EXPECT_EQ(ai.baseUrl, QStringLiteral("http://127.0.0.1:8080/v1"));
    EXPECT_EQ(ai.chatModel, QStringLiteral("env-model"));
    EXPECT_EQ(ai.visionModel, QStringLiteral("eyes"));
    EXPECT_EQ(ai.imageModel, QStringLiteral("env-image"));
    // Given nowhere, so it stays empty, which stands for transcription not being offered.
    EXPECT_TRUE(ai.transcriptionModel.isEmpty());
    // The key's path came from the environment, which shows that the file is read after the
    // fallbacks are applied.
    EXPECT_EQ(ai.apiKey, QByteArray("sk-local-key"));
    EXPECT_EQ(ai.timeoutMs, 9000);
    EXPECT_EQ(ai.requestsPerMinute, 4);
    EXPECT_EQ(ai.maxBodyBytes, 4096);
    EXPECT_TRUE(ai.configured());
    // The counterpart: with no base URL and no chat model the parse still succeeds, but AI counts
    // as not configured.
    EXPECT_FALSE(parse({QStringLiteral("--data"), dir.path()}).options->ai.configured());
}

// Runs a table of bad inputs through one loop; a new failure needs one more row.
TEST(BackendOptionsTest, WrongArgumentsAreExplained)
{
    struct Case {
        QStringList arguments;
        QString envSecret;
        // A part of the message, not the whole, so that wording around it may change. It should
        // still be specific enough to show that the intended check failed and not another.
        const char* errorPart;
    };
    const QString data = QStringLiteral("--data");
    // Each row breaks one rule and keeps the rest valid where it can, as the parser stops at the
    // first problem. The folder names are not opened, so "a" and "b" need not exist. The port rows
    // differ: 70000 is a number out of range, "http" is no number. The last two rows end on a word
    // without a value, once with dashes and once without.
    const Case cases[] = {
        {{}, {}, "exactly one of --data and --database"},
        {{data, QStringLiteral("a"), QStringLiteral("--database"), QStringLiteral("b")},
         kLongSecret,
         "exactly one"},
        {{QStringLiteral("--database"), QStringLiteral("b")}, {}, "TAVORA_BACKEND_JWT_SECRET"},
        {{data, QStringLiteral("a")}, QStringLiteral("short"), "at least 32 bytes"},
        {{data, QStringLiteral("a"), QStringLiteral("--port"), QStringLiteral("70000")},
         {},
         "--port"},
        {{data, QStringLiteral("a"), QStringLiteral("--port"), QStringLiteral("http")},
         {},
         "--port"},
        {{data, QStringLiteral("a"), QStringLiteral("--host"), QStringLiteral("example.org")},
         {},
         "--host"},
        {{data, QStringLiteral("a"), QStringLiteral("--max-body-bytes"), QStringLiteral("10")},
         {},
         "--max-body-bytes"},
        {{data, QStringLiteral("a"), QStringLiteral("--request-timeout-seconds"),
          QStringLiteral("0")},
         {},
         "--request-timeout-seconds must be a number from 1"},
        {{data, QStringLiteral("a"), QStringLiteral("--sign-in-failures-per-account"),
          QStringLiteral("many")},
         {},
         "--sign-in-failures-per-account must be a number"},
        {{data, QStringLiteral("a"), QStringLiteral("--recovery-interval-seconds"),
          QStringLiteral("-1")},
         {},
         "--recovery-interval-seconds must be a number from 0"},
        {{data, QStringLiteral("a"), QStringLiteral("--jwt-secret-file"),
          QStringLiteral("/nonexistent/secret")},
         {},
         "cannot read"},
        {{data, QStringLiteral("a"), QStringLiteral("--ai-key-file"),
          QStringLiteral("/nonexistent/key")},
         {},
         "cannot read the AI key file"},
        {{data, QStringLiteral("a"), QStringLiteral("--ai-requests-per-minute"),
          QStringLiteral("0")},
         {},
         "--ai-requests-per-minute must be a number from 1"},
        {{data, QStringLiteral("a"), QStringLiteral("--colour"), QStringLiteral("red")},
         {},
         "unknown option"},
        {{data}, {}, "--data needs a value"},
        {{QStringLiteral("stray")}, {}, "unknown argument"},
    };
    for (const Case& c : cases) {
        const ParsedOptions parsed = parse(c.arguments, c.envSecret);
        // Expectations let the loop go on, so one run shows all the failing rows; the joined
        // arguments tell which row it was.
        EXPECT_FALSE(parsed.options) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(parsed.error.contains(QString::fromLatin1(c.errorPart)))
            << c.arguments.join(u' ').toStdString() << ": " << parsed.error.toStdString();
    }
}

// Help needs neither --data nor --database, because it returns before those rules are checked.
TEST(BackendOptionsTest, HelpIsRecognised)
{
    EXPECT_TRUE(parse({QStringLiteral("--help")}).help);
    EXPECT_TRUE(usageText().contains(QStringLiteral("--data DIR")));
}

} // namespace
} // namespace tavora::backend
