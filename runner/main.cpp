// The Tavora program: one process, one engine per window.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "src/app_delegate.h"
#include "src/core/log.h"
#include "src/single_instance.h"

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
    parser.process(app);

    using tavora::runner::AppDelegate;
    using tavora::runner::SingleInstance;

    const tavora::AppPaths paths = tavora::AppPaths::standard();
    paths.ensureExist();
    const QString serverName = SingleInstance::serverNameFor(paths);
    const QString command =
        parser.isSet(newWindow) ? QStringLiteral("new-window") : QStringLiteral("activate");
    if (SingleInstance::sendToRunning(serverName, command))
        return 0;

    AppDelegate delegate(AppDelegate::Options{paths});
    SingleInstance instance(serverName);
    QObject::connect(&instance, &SingleInstance::commandReceived, &delegate,
                     [&delegate](const QString& received) {
                         if (received == u"new-window")
                             delegate.openNewWindow();
                         else
                             delegate.activate();
                     });
    instance.listen();

    delegate.createMainWindow()->show();
    QTimer::singleShot(0, &delegate, [&delegate]() { delegate.applicationDidFinishLaunching(); });
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             delegate.applicationDidBecomeActive();
                     });
    return app.exec();
}
