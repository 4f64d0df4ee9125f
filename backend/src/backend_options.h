#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavora::backend {

// The model provider behind the AI function: a server speaking the OpenAI-compatible HTTP API
// (a local model server or a hosted one). Without a base URL the actions that need a model
// answer that AI is not configured.
struct AiOptions {
    QString baseUrl;            // e.g. http://127.0.0.1:8080/v1
    QString chatModel;          // chat completions with JSON replies
    QString visionModel;        // empty: the chat model
    QString imageModel;         // empty: image generation is not offered
    QString transcriptionModel; // empty: transcription is not offered
    QByteArray apiKey;          // read from a key file; never logged or answered
    int timeoutMs = 120000;     // one provider call, from sending to the last byte
    int requestsPerMinute = 30; // per user, over every action
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    // Programs of the local actions and how long each may run.
    QString speechProgram = QStringLiteral("espeak-ng");
    QString ocrProgram = QStringLiteral("tesseract");
    int toolTimeoutMs = 60000;
    // Larger images are refused before OCR; the OCR program's address space is held to
    // ocrMemoryBytes.
    qint64 maxOcrPixels = 25'000'000;
    qint64 ocrMemoryBytes = qint64(2) * 1024 * 1024 * 1024;

    bool configured() const { return !baseUrl.isEmpty() && !chatModel.isEmpty(); }
};

// The time source of every expiry decision; tests hand in one they move by hand.
using Clock = std::function<QDateTime()>;
Clock systemClock();

struct BackendOptions {
    QHostAddress host = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 54321; // 0 picks a free port
    QString dataDir;      // private cluster, outbox and generated secret live here
    QString databaseUrl;  // an existing server instead of a private cluster
    QByteArray jwtSecret; // empty: generated into the data directory
    QString outboxDir;    // empty: "outbox" in the data directory
    QString storageDir;   // empty: "storage" in the data directory (or the current one)
    QString publicUrl;    // base of links in mails; empty: http://host:port
    // URL schemes the App's callback may use; loopback http(s) addresses are always allowed.
    QStringList redirectSchemes{QStringLiteral("tavora")};
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    // A request must arrive whole within this time of its first byte (else 408).
    int requestTimeoutMs = 30000;
    // A kept-alive connection with no request under way is closed after this long.
    int idleTimeoutMs = 60000;
    // Open connections (websockets included) from one client address; more are closed at once.
    int connectionsPerAddress = 256;
    // Database connections, each on a worker thread of its own: as many requests run at once.
    int databaseConnections = 4;
    // Requests of one signed-in user on those workers at once (likewise of all anonymous
    // requests together, of sign-ins, of realtime delivery); the rest wait in order.
    int workersPerUser = 2;
    // A statement running longer is cancelled and its request answered with a 500 (57014).
    int statementTimeoutMs = 10000;
    // Rows one insert or upsert may carry, and one update or delete may change; more are
    // refused with 413.
    int maxRowsPerWrite = 10000;
    // Failed password sign-ins allowed per account and per client address in the window;
    // more are refused with 429 until the oldest leaves the window.
    int signInFailuresPerAccount = 10;
    int signInFailuresPerAddress = 30;
    int signInWindowSeconds = 300;
    // At most one recovery mail per address in this time.
    int recoveryIntervalSeconds = 60;
    // The lookup and mail of a recovery start a random time in this range after its answer
    // has left.
    int recoveryDelayMinMs = 20;
    int recoveryDelayMaxMs = 250;
    // How often the database is checked while nothing else notices it is gone.
    int databaseCheckMs = 2000;
    int accessTokenSeconds = 3600;
    // Two windows refreshing with the same token at once both get the same new pair.
    int refreshReuseSeconds = 10;
    int authCodeSeconds = 300;
    int recoverySeconds = 3600;
    int passwordIterations = 120000;
    Clock clock = systemClock();
    // One change is sent once per channel: these bound what one user can make it cost.
    int realtimeChannelsPerSocket = 100;
    int realtimeSocketsPerUser = 10; // anonymous sockets count per client address
    AiOptions ai;
    // Runs on the hashing thread before each password hash; tests hold it there.
    std::function<void()> beforeHashing;
};

struct ParsedOptions {
    std::optional<BackendOptions> options;
    QString error;     // set when the arguments are wrong
    bool help = false; // --help was asked for
};

// Command line first, then the environment (TAVORA_BACKEND_JWT_SECRET, TAVORA_AI_*).
ParsedOptions parseOptions(const QStringList& arguments, const QProcessEnvironment& environment);
QString usageText();

} // namespace tavora::backend
