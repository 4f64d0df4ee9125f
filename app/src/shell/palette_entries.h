#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

#include "src/core/keyboard/palette_context.h"
#include "src/shell/command_environment.h"

// Small makers of palette entries that the shell's and the features' commands share.
namespace tavora::palette {

QStringList words(std::initializer_list<const char*> list);

PaletteCommand leaf(QString title, QString icon, QStringList keywords, std::function<void()> action,
                    bool primary = true, QString hint = {});
PaletteCommand parent(QString title, QString icon, QStringList keywords,
                      QList<PaletteCommand> children, bool primary = true);

// The same command placed in `group` (none: the top level) at `priority`.
PaletteCommand placed(PaletteCommand command, int priority, QString group = {});

// Opens the request through the environment (a placeholder while no feature provides it).
std::function<void()> opens(const CommandEnvironment& env, ScreenRequest request);

// One child per item: label prefix + name, the item's name in lower case as a keyword; each
// opens the request that `request` makes for the item's id.
QList<PaletteCommand> perItem(const CommandEnvironment& env, const QList<LibraryItemRef>& items,
                              const QString& labelPrefix, const QString& icon,
                              const QStringList& keywords,
                              const std::function<ScreenRequest(const QString& id)>& request);

// perItem() over the environment's folders. A library without folders gets one child that
// makes its first folder (createFirstFolder) and opens the request for it: an empty list would
// be a dead end for a new account.
QList<PaletteCommand> perFolder(const CommandEnvironment& env, const QString& labelPrefix,
                                const QString& icon, const QStringList& keywords,
                                const std::function<ScreenRequest(const QString& id)>& request);

// The environment's sets and folders, or none when it cannot read them.
QList<LibraryItemRef> setsOf(const CommandEnvironment& env);
QList<LibraryItemRef> foldersOf(const CommandEnvironment& env);

} // namespace tavora::palette
