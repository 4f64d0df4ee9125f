#include "backend.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace tavora::backend;

int main(int argc, char** argv)
{
    // SIGINT and SIGTERM arrive as readable data on a descriptor, so the event loop ends
    // normally and the private database is shut down cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);

    // Qt's own event dispatcher rather than GLib's: with a thousand sockets open, each turn of
    // the loop costs about half as much.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
        qputenv("QT_NO_GLIB", "1");
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavora-backend"));

    const ParsedOptions parsed =
        parseOptions(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment());
    if (parsed.help) {
        std::fputs(qPrintable(usageText()), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "tavora-backend: %s\n\n%s", qPrintable(parsed.error),
                     qPrintable(usageText()));
        return 2;
    }

    std::unique_ptr<Backend> backend;
    try {
        backend = Backend::start(*parsed.options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavora-backend: %s\n", error.what());
        return 1;
    }
    for (const QString& name : backend->appliedMigrations()) {
        std::fprintf(stderr, "tavora-backend: applied migration %s\n", qPrintable(name));
    }
    std::fprintf(stderr, "tavora-backend: listening on %s\n", qPrintable(backend->publicUrl()));
    backend->onFailure([](const QString& message) {
        std::fprintf(stderr, "tavora-backend: %s\n", qPrintable(message));
        QCoreApplication::exit(1);
    });

    QSocketNotifier stopNotifier(signalFd, QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [signalFd] {
        signalfd_siginfo info;
        while (::read(signalFd, &info, sizeof info) == sizeof info) {
        }
        QCoreApplication::quit();
    });
    const int status = QCoreApplication::exec();
    backend.reset();
    ::close(signalFd);
    return status;
}
