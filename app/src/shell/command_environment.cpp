/*
 * Binds an environment's callbacks to a library repository and a feature registry, and opens
 * screens through the result. The lambdas keep references and fetch anew on each call, so later
 * changes show up, but both sources must outlive the environment and its copies.
 */
#include "src/shell/command_environment.h"

#include "src/routing/placeholder_page.h"
#include "src/shared/data/flash_repository.h"

namespace tavora {

void CommandEnvironment::useRepository(FlashRepository& repository)
{
    // Copies just id and name, so the returned list does not depend on the set objects staying
    // alive.
    sets = [&repository] {
        QList<LibraryItemRef> out;
        for (const auto& set : repository.sets())
            out.append({set->id, set->name});
        return out;
    };
    folders = [&repository] {
        QList<LibraryItemRef> out;
        for (const auto& folder : repository.folders())
            out.append({folder->id, folder->name});
        return out;
    };
    forceSync = [&repository] { repository.requestSync(); };
}

void CommandEnvironment::useFeatures(const FeatureRegistry& features)
{
    featureCommands = [&features](const CommandEnvironment& env) { return features.commands(env); };
    searchableScreens = [&features] { return features.searchableScreens(); };
    paletteGroups = [&features] { return features.paletteGroups(); };
    freeTextTemplates = [&features](const CommandEnvironment& env) {
        return features.freeTextTemplates(env);
    };
    loadIndexes = [&features] { return features.loadIndexes(); };
    commandActions = [&features] { return features.actions(); };
    searchProviders = [&features] { return features.searchProviders(); };
    importers = [&features] { return features.importers(); };
}

QWidget* openScreen(const CommandEnvironment& env, const QString& screen, const QString& title,
                    QVariantMap args)
{
    ScreenRequest request = screenRequest(screen, title, std::move(args));
    if (env.openScreen)
        return env.openScreen(std::move(request));
    // With neither an opener nor a navigator nothing is shown, and the caller gets null.
    if (!env.push)
        return nullptr;
    // The page can outlive `env`, so its back handler keeps its own copy of the callback, which
    // may be empty.
    auto pop = env.pop;
    QWidget* page = makePlaceholderPage(title, [pop] {
        if (pop)
            pop();
    });
    env.push(page);
    return page;
}

} // namespace tavora
