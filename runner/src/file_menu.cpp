/*
 * Adds the runner's own items to a QMenuBar, finding what is already there by comparing titles, so
 * no state is kept between calls. ensureFileMenu puts New Window first in the File menu and
 * creates that menu if needed. ensureQuitItems appends the closing items and adds nothing until a
 * File menu exists, so it has to run second. Each looks for its own item before adding, which is
 * why both can be called again.
 */
#include "src/file_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "src/core/log.h"

namespace tavora::runner {

namespace {

// These texts are also the lookup keys and are compared exactly: a menu titled "&File" would not
// be found, and a second one would be added.
const QString kFile = QStringLiteral("File");
const QString kNewWindow = QStringLiteral("New Window");
const QString kCloseWindow = QStringLiteral("Close Window");
const QString kQuit = QStringLiteral("Quit Tavora");

// A "File" item with a menu wins over one without, so that a bar holding a bare "File"
// item gains one File menu, not one more at every check.
QMenu* findMenu(QMenuBar* bar, const QString& title)
{
    for (QAction* action : bar->actions())
        if (action->text() == title && action->menu())
            return action->menu();
    return nullptr;
}

bool hasItem(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->text() == title)
            return true;
    return false;
}

} // namespace

bool ensureFileMenu(QMenuBar* menuBar, QObject* context, const std::function<void()>& onNewWindow)
{
    if (!menuBar) {
        logRunner(QStringLiteral("ensureFileMenu — mainMenu is nil, cannot install"));
        return false;
    }
    QMenu* fileMenu = findMenu(menuBar, kFile);
    if (fileMenu && hasItem(fileMenu, kNewWindow))
        return false;

    auto* item = new QAction(kNewWindow, menuBar);
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    item->setShortcutContext(Qt::WindowShortcut);
    // The callback is copied into the lambda because a click comes long after the caller's
    // reference may be gone. Destroying the context ends the connection.
    QObject::connect(item, &QAction::triggered, context, [onNewWindow]() { onNewWindow(); });

    if (fileMenu) {
        const QList<QAction*> existing = fileMenu->actions();
        // A null position makes insertAction append, which covers a File menu that has no items
        // yet.
        fileMenu->insertAction(existing.isEmpty() ? nullptr : existing.first(), item);
    } else {
        auto* menu = new QMenu(kFile, menuBar);
        menu->addAction(item);
        // Right after the application menu, or first in an empty bar.
        const QList<QAction*> top = menuBar->actions();
        // With no menus the index is 0 and with one it is 1, both past the end, so the null
        // position appends. With Tavora and Help it is 1, and File goes in before Help.
        const qsizetype index = std::min<qsizetype>(top.size(), 1);
        menuBar->insertMenu(index < top.size() ? top.at(index) : nullptr, menu);
    }

    QStringList titles;
    for (QAction* action : menuBar->actions())
        titles.append(action->text());
    logRunner(QStringLiteral("ensureFileMenu installed — menu items now: ") +
              titles.join(QStringLiteral(", ")));
    return true;
}

bool ensureQuitItems(QMenuBar* menuBar, QObject* context, const std::function<void()>& onCloseWindow,
                     const std::function<void()>& onQuit)
{
    QMenu* fileMenu = menuBar ? findMenu(menuBar, kFile) : nullptr;
    // Quit stands for the whole group: once it is found, Close Window is not looked for.
    if (!fileMenu || hasItem(fileMenu, kQuit))
        return false;
    fileMenu->addSeparator();
    auto* close = fileMenu->addAction(kCloseWindow);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, context, [onCloseWindow]() { onCloseWindow(); });
    auto* quit = fileMenu->addAction(kQuit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::WindowShortcut);
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, context, [onQuit]() { onQuit(); });
    return true;
}

} // namespace tavora::runner
