#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

#include "src/core/keyboard/palette_context.h"
#include "src/shell/command_action.h"
#include "src/shell/feature_slots.h"
#include "src/shell/screen_request.h"

class QWidget;

namespace tavora {

class EngineContext;
class PageStack;
class WindowStates;
class WindowTree;
struct CommandEnvironment;

// A screen the palette lists among its "Open" commands.
struct SearchableScreen {
    QString title;
    QString icon;
    QStringList keywords;
    ScreenRequest request;
};

// How features join the App: one per engine. Each feature's registerFeature() adds the
// screens it owns (pages, or openers for screens that show themselves, such as dialogs and
// multi-step flows), its palette commands and searchable screens, and the objects it keeps
// per window. The shell builds every page through here; a screen nobody registered shows a
// titled placeholder.
class FeatureRegistry {
public:
    using PageFactory = std::function<QWidget*(WindowTree& window, const ScreenRequest& request)>;
    using ScreenOpener =
        std::function<void(WindowTree& window, PageStack& navigator, const ScreenRequest& request)>;
    using CommandBuilder = std::function<QList<PaletteCommand>(const CommandEnvironment& env)>;
    using WindowStateMaker = std::function<void(WindowStates& states)>;

    explicit FeatureRegistry(EngineContext& engine) : m_engine(engine) {}
    FeatureRegistry(const FeatureRegistry&) = delete;
    FeatureRegistry& operator=(const FeatureRegistry&) = delete;

    // The engine whose services the features define and use.
    EngineContext& engine() const { return m_engine; }

    // One owner per screen id: a second registration is refused and answers false.
    bool addPage(const QString& screen, PageFactory factory);
    bool addOpener(const QString& screen, ScreenOpener opener);
    void addCommands(CommandBuilder builder);
    void addSearchableScreen(SearchableScreen screen);
    void addWindowState(WindowStateMaker maker);

    // ---- The palette's groups, phrases and indexes
    using TemplateBuilder = std::function<QList<FreeTextTemplate>(const CommandEnvironment& env)>;
    using IndexLoad = std::function<QCoro::Task<>()>;
    // One owner per group id: a second registration is refused and answers false.
    bool addPaletteGroup(PaletteGroup group);
    // Typed phrases that make a ready-made entry ("new set Biology").
    void addFreeTextTemplates(TemplateBuilder builder);
    // Reloads an index that the feature's commands list; started at every opening of the
    // palette and every sign-in change, not awaited. `what` names it in the log on failure.
    void addIndexLoad(QString what, IndexLoad load);
    const QList<PaletteGroup>& paletteGroups() const { return m_groups; }
    QList<FreeTextTemplate> freeTextTemplates(const CommandEnvironment& env) const;
    // Runs every index load at once; completes when all have. Failures are logged.
    QCoro::Task<> loadIndexes() const;
    // A command with keys: each window makes one QAction of it (see command_action.h). One
    // owner per id: a second registration is refused and answers false.
    bool addAction(CommandAction action);
    const QList<CommandAction>& actions() const { return m_actions; }

    bool hasScreen(const QString& screen) const;
    // The screen's page, or null when it has none (not registered, or it opens itself).
    QWidget* makePage(WindowTree& window, const ScreenRequest& request) const;
    // The screen's page, or the titled placeholder.
    QWidget* makePageOrPlaceholder(WindowTree& window, const ScreenRequest& request) const;
    // Opens the screen over `navigator`: its opener runs, or its page (or placeholder) is
    // pushed with a way back that pops it. Answers the pushed page, null for an opener.
    QWidget* open(WindowTree& window, PageStack& navigator, ScreenRequest request) const;

    QList<PaletteCommand> commands(const CommandEnvironment& env) const;
    const QList<SearchableScreen>& searchableScreens() const { return m_searchable; }
    void makeWindowStates(WindowStates& states) const;

    // ---- Kinds that features contribute (feature_slots.h). Keyed slots have one owner per
    // key: a second registration, or one without its key or main callable, answers false.
    // Lists keep the order of registration.
    bool addNoteBlockKind(NoteBlockKind kind);
    const NoteBlockKind* noteBlockKind(const QString& kind) const;
    QStringList noteBlockKinds() const;

    bool addImporter(FileConverter importer);
    bool addExporter(FileConverter exporter);
    const QList<FileConverter>& importers() const { return m_importers; }
    const QList<FileConverter>& exporters() const { return m_exporters; }
    // The converters for a file name's suffix or a MIME type (case does not matter).
    QList<FileConverter> importersFor(const QString& fileNameOrMimeType) const;
    QList<FileConverter> exportersFor(const QString& fileNameOrMimeType) const;

    bool addHomeTile(HomeTile tile);
    QList<HomeTile> homeTiles(const QString& place) const;

    bool addSettingsSection(SettingsSection section);
    const QList<SettingsSection>& settingsSections() const { return m_settingsSections; }

    bool addLibraryItemKind(LibraryItemKind kind);
    // In the order of their `order`, then of registration.
    QList<LibraryItemKind> libraryItemKinds() const;

    bool addSearchProvider(SearchProvider provider);
    const QList<SearchProvider>& searchProviders() const { return m_searchProviders; }
    // Every provider's answer, in the order of registration.
    QList<SearchResult> search(const QString& query) const;

private:
    EngineContext& m_engine;
    QHash<QString, PageFactory> m_pages;
    QHash<QString, ScreenOpener> m_openers;
    QList<CommandBuilder> m_commands;
    QList<SearchableScreen> m_searchable;
    QList<WindowStateMaker> m_windowStates;

    QList<NoteBlockKind> m_noteBlockKinds;
    QList<FileConverter> m_importers;
    QList<FileConverter> m_exporters;
    QList<HomeTile> m_homeTiles;
    QList<SettingsSection> m_settingsSections;
    QList<LibraryItemKind> m_libraryItemKinds;
    QList<SearchProvider> m_searchProviders;
    QList<PaletteGroup> m_groups;
    QList<TemplateBuilder> m_templates;
    QList<QPair<QString, IndexLoad>> m_indexLoads;
    QList<CommandAction> m_actions;
};

// Every feature's registration, in the order of app/src/features/CMakeLists.txt (the build
// makes it from that list).
void registerAllFeatures(FeatureRegistry& registry);

} // namespace tavora
