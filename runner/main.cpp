// The Tavora program: one process, one engine per window.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QUrl>

#include "src/app_delegate.h"
#include "src/core/log.h"
#include "src/single_instance.h"

// Turns the command line into one text command and offers it to a running Tavora first; this
// process builds its own delegate and windows only when sendToRunning returns false.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavora"));
    QApplication::setApplicationVersion(QStringLiteral(TAVORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tavora"));
    // The delegate decides when the program ends (after the last window closes).
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tavora, a study companion"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption newWindow(QStringLiteral("new-window"),
                                       QStringLiteral("Open a new window in the running Tavora."));
    parser.addOption(newWindow);
    parser.addPositionalArgument(QStringLiteral("link"),
                                 QStringLiteral("A tavora:// link to hand to the App (sign-in callback)."),
                                 QStringLiteral("[link]"));
    // Ends the process itself for --help, --version and unknown options, so nothing below runs in
    // those cases.
    parser.process(app);
    const QStringList links = parser.positionalArguments();
    const QString link = links.isEmpty() ? QString() : links.first();

    using tavora::runner::AppDelegate;
    using tavora::runner::SingleInstance;

    const tavora::AppPaths paths = tavora::AppPaths::standard();
    paths.ensureExist();
    const QString serverName = SingleInstance::serverNameFor(paths);
    const QString command = !link.isEmpty()        ? QStringLiteral("open-url ") + link
                            : parser.isSet(newWindow) ? QStringLiteral("new-window")
                                                      : QStringLiteral("activate");
    if (SingleInstance::sendToRunning(serverName, command))
        return 0;

    // Declared before the instance, so it is destroyed after it and the reference captured below
    // stays valid while commands can arrive.
    AppDelegate delegate(AppDelegate::Options{paths});
    SingleInstance instance(serverName);
    QObject::connect(&instance, &SingleInstance::commandReceived, &delegate,
                     [&delegate](const QString& received) {
                         if (received == u"new-window") {
                             delegate.openNewWindow();
                         } else if (received.startsWith(QLatin1String("open-url "))) {
                             delegate.activate();
                             // Drops the nine characters of "open-url ", the space included.
                             delegate.openLink(QUrl(received.mid(9)));
                         } else {
                             // A command not known here still brings a window to the front.
                             delegate.activate();
                         }
                     });
    // Starts only once the handler is connected, so the first command finds a receiver.
    instance.listen();

    delegate.createMainWindow()->show();
    // The zero timer fires on a turn of the event loop, after the main window exists, which the
    // launch set-up needs.
    QTimer::singleShot(0, &delegate, [&delegate]() { delegate.applicationDidFinishLaunching(); });
    if (!link.isEmpty())
        delegate.openLink(QUrl(link));
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             delegate.applicationDidBecomeActive();
                     });
    return app.exec();
}
