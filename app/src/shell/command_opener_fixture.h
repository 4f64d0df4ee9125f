/*
 * Stands in for a window by building an environment whose callbacks append text to a log instead
 * of changing a library. A test fills the opener's lists, takes env(), runs commands and compares
 * `calls`. The callbacks hold the opener's address, so it must stay in place and outlive each
 * environment made from it. The two helpers at the end look through the resulting command lists by
 * title.
 */
#pragma once

// The seams of a window that the palette's commands use, recording what they do, for the
// palette tests of the shell and of the whole App.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "src/core/keyboard/palette_context.h"
#include "src/shell/command_environment.h"
#include "src/shell/feature_slots.h"
#include "src/shell/screen_request.h"

namespace tavora::test {

// The library's folders and sets providers, over fixed lists.
inline SearchProvider fixedFolderProvider(const QList<LibraryItemRef>& folders)
{
    SearchProvider provider{.id = "folders", .needsHomeState = true};
    // The query is ignored, so every folder comes back for any text. The list is captured by value
    // and stays as it was when the provider was made.
    provider.search = [folders](const QString&) {
        QList<SearchResult> out;
        for (const LibraryItemRef& folder : folders)
            out << SearchResult{.title = folder.name,
                                .subtitle = "folder",
                                .icon = "folder",
                                .keywords = {"open", "folder"},
                                .request = screens::folderRequest(folder.id)};
        return out;
    };
    return provider;
}

inline SearchProvider fixedSetProvider(const QList<LibraryItemRef>& sets)
{
    SearchProvider provider{.id = "sets"};
    provider.search = [sets](const QString&) {
        QList<SearchResult> out;
        for (const LibraryItemRef& set : sets)
            out << SearchResult{.title = set.name,
                                .subtitle = "set",
                                .icon = "style",
                                .keywords = {"open", "set", "deck"},
                                .request = screens::setRequest(set.id)};
        return out;
    };
    return provider;
}

// A window's worth of seams that records what the commands do.
struct FakeOpener {
    QList<LibraryItemRef> sets;
    QList<LibraryItemRef> folders;
    QStringList calls;
    QStringList placeholderTitles;
    QList<QWidget*> pushed;

    // Pages handed to `push` belong to the opener, so a test must not delete them itself.
    ~FakeOpener() { qDeleteAll(pushed); }

    CommandEnvironment env()
    {
        // Callbacks not assigned below stay empty; calling one throws std::bad_function_call, so
        // commands have to test for them first.
        CommandEnvironment e;
        e.sets = [this] { return sets; };
        e.folders = [this] { return folders; };
        // Each call makes providers over the lists as they are then. A set added afterwards
        // appears in `sets` at once, but not in a provider fetched earlier.
        e.searchProviders = [this] {
            return QList<SearchProvider>{fixedFolderProvider(folders), fixedSetProvider(sets)};
        };
        e.push = [this](QWidget* page) {
            pushed << page;
            calls << "push " + page->objectName();
        };
        e.popToFirst = [this] { calls << "popToFirst"; };
        e.selectTab = [this](int tab) { calls << QString("tab %1").arg(tab); };
        e.createSet = [this](QString name) {
            calls << "createSet " + name;
            return QString("new-set");
        };
        e.createFolder = [this](QString name) {
            calls << "createFolder " + name;
            return QString("new-folder");
        };
        e.createFirstFolder = [this] {
            calls << "createFirstFolder";
            return QString("first-folder");
        };
        // The window opens every screen by id; the placeholder titles go along.
        e.openScreen = [this](ScreenRequest r) -> QWidget* {
            // Builds one line per opening, with the ids in a fixed order: a request for screen "x"
            // with setId "s1" and dark set is logged as "open x s1 dark".
            QString line = "open " + r.screen;
            for (const char* key : {"setId", "folderId"})
                if (r.has(key))
                    line += " " + r.text(key);
            if (r.args.value("dark").toBool())
                line += " dark";
            calls << line;
            placeholderTitles << r.title;
            // No page is made, so commands must cope with a null answer here.
            return nullptr;
        };
        return e;
    }
};

inline QStringList titles(const QList<PaletteCommand>& commands)
{
    QStringList out;
    for (const auto& c : commands)
        out << c.title;
    return out;
}

// Searches depth first: a command is compared before its children, and the first of several equal
// titles wins. The pointer leads into the given list, which must outlive it; null means no match.
inline const PaletteCommand* find(const QList<PaletteCommand>& commands, const QString& title)
{
    for (const auto& c : commands) {
        if (c.title == title)
            return &c;
        if (c.children)
            if (const auto* inner = find(*c.children, title))
                return inner;
    }
    return nullptr;
}

} // namespace tavora::test
