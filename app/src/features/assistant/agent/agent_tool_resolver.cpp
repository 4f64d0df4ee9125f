/*
 * Turns one tool call of the model into a Resolved: a label to put to the user and a run that acts
 * once it is called. resolveAgentToolCall offers the call to the set and folder tools, then the
 * card tools, then the document tools, until one reports it as handled. Names are matched against
 * the user's own items, and several matches become one main choice with the rest as its
 * alternates. The runs keep ids and names by value but the AgentHost by raw pointer, so the host
 * must outlive them; those that act on an existing set or folder look it up again first.
 */
#include "agent_tool_resolver.h"

#include <QHash>
#include <cmath>

#include "agent_name_match.h"
#include "agent_tool_resolver_parts.h"
#include "src/features/learn/learn_screens.h"
#include "src/features/library/set_commands.h"
#include "src/features/sets/sets_screens.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"

namespace tavora::assistant {

using namespace resolver_parts;

void AgentHost::useAiService(AiService& ai)
{
    // Both closures hold a QPointer, which turns null when the client is destroyed. They can
    // therefore outlive the client: the tier then reads as "pro" and generating cards gives none.
    QPointer<AiService> client(&ai);
    currentTier = [client]() -> QCoro::Task<QString> {
        if (!client)
            co_return QStringLiteral("pro");
        co_return co_await client->getTier();
    };
    generateCards =
        [client](int quantity, QString text,
                 GenerateCardsOptions options) -> QCoro::Task<std::optional<GenerateCardsResult>> {
        if (!client)
            co_return std::nullopt;
        co_return co_await client->generateCards(quantity, std::move(text), std::move(options));
    };
}

// Drops the text silently when no callback was injected or the host is no longer mounted, so a run
// can report its change without testing for a window first. open() follows the same rule for
// screens.
void AgentHost::snack(const QString& text, std::chrono::milliseconds duration) const
{
    if (showSnack && mounted())
        showSnack(text, duration);
}

void AgentHost::open(ScreenRequest request) const
{
    if (openScreen && mounted())
        openScreen(std::move(request));
}

// Callers cannot tell a missing argument from a blank, mistyped or overlong one, since each reads
// as "". That lets them treat an empty result as the single case of nothing usable.
QString agentTextArg(const Json& input, const char* key)
{
    if (!input.is_object())
        return {};
    const auto it = input.find(key);
    if (it == input.end() || !it->is_string())
        return {};
    // Held by reference, so an oversized text is refused by its byte count, above 1,500,000,
    // before it is copied or converted.
    const auto& text = it->get_ref<const std::string&>();
    // n bytes of UTF-8 hold at least n / 3 UTF-16 units: no need to convert a text that long.
    if (text.size() > static_cast<size_t>(kAgentMaxTextArg) * 3)
        return {};
    // The exact limit counts UTF-16 units after trimming. An ASCII text of 500,010 characters with
    // 20 outer spaces is kept, because 499,990 remain; one with no outer spaces gives "".
    const QString value = QString::fromStdString(text).trimmed();
    return value.size() > kAgentMaxTextArg ? QString() : value;
}

// Numbers and numeric text share one path: 7.9 and " 7.9 " both give 7, 0.4 and -3 give 1, 1000
// gives 50, and "many" gives the default 5.
int agentCountArg(const Json& input, const char* key)
{
    std::optional<double> value;
    if (input.is_object()) {
        if (const auto it = input.find(key); it != input.end()) {
            if (it->is_number()) {
                value = it->get<double>();
            } else if (it->is_string()) {
                bool ok = false;
                const double read =
                    QString::fromStdString(it->get<std::string>()).trimmed().toDouble(&ok);
                if (ok)
                    value = read;
            }
        }
    }
    // NaN has to be caught here: it compares false with both bounds below and would reach the cast
    // to int.
    if (!value || std::isnan(*value))
        return kAgentDefaultCardCount;
    // The bounds are compared while the value is still a double, since casting one outside the
    // range of int is undefined. A huge or infinite number thus ends at the maximum.
    const double whole = std::trunc(*value);
    if (whole < 1)
        return 1;
    if (whole > kAgentMaxCardCount)
        return kAgentMaxCardCount;
    return static_cast<int>(whole);
}

// The ellipsis counts towards max: "flashcards" with max 5 becomes "flas…", five characters in
// all. A max below 1 leaves the text unchanged.
QString agentEllipsize(const QString& text, int max)
{
    if (max < 1 || text.size() <= max)
        return text;
    return text.left(max - 1) + QStringLiteral("\u2026");
}

QList<AppNavCommand> bestByLabelAll(const QList<AppNavCommand>& commands, const QString& query)
{
    struct Keyed {
        QString key;
        AppNavCommand command;
    };
    QList<Keyed> keyed;
    // Maps a title to its index in `keyed`, so that a repeated title is found without a scan and
    // the order of first appearance is kept for the matching.
    QHash<QString, qsizetype> at;
    for (const AppNavCommand& command : commands) {
        // Splits at the first ": " only, so "Open set: Biology: Cells" is matched as "Biology:
        // Cells". A label without that separator is matched whole.
        const qsizetype colon = command.label.indexOf(QStringLiteral(": "));
        const QString key = colon < 0 ? command.label : command.label.mid(colon + 2);
        if (const auto it = at.constFind(key); it != at.constEnd()) {
            // Only the command is replaced. The key is equal anyway, and the index stored in `at`
            // stays valid because nothing is removed from `keyed`.
            keyed[*it].command = command;
        } else {
            at.insert(key, keyed.size());
            keyed.append({key, command});
        }
    }
    QList<AppNavCommand> out;
    for (const Keyed& k : bestByNameAll(
             keyed, [](const Keyed& e) { return e.key; }, query))
        out.append(k.command);
    return out;
}

namespace resolver_parts {

// Shared sets are left out before the matching, so they can neither win nor appear as an
// alternate. Null entries go too, which lets the name lambda dereference its argument. The callers
// treat the first match as the main one.
QList<std::shared_ptr<FlashSet>> findSetAll(const AgentHost& host, const QString& name)
{
    if (!host.repository)
        return {};
    QList<std::shared_ptr<FlashSet>> own;
    for (const auto& set : host.repository->sets()) {
        if (set && !set->isShared) // a received copy is not the user's to change
            own.append(set);
    }
    return bestByNameAll(
        own, [](const std::shared_ptr<FlashSet>& s) { return s->name; }, name);
}

// Unlike sets, folders are matched without a filter, in the order the repository lists them.
QList<std::shared_ptr<FlashFolder>> findFolderAll(const AgentHost& host, const QString& name)
{
    if (!host.repository)
        return {};
    return bestByNameAll(
        host.repository->folders(), [](const std::shared_ptr<FlashFolder>& f) { return f->name; },
        name);
}

// Counts the user's own sets that lie directly in the folder. Sets in its subfolders and shared
// copies are not included, and without a repository the count is 0.
int setCountOf(const AgentHost& host, const QString& folderId)
{
    int count = 0;
    if (host.repository) {
        for (const auto& set : host.repository->sets())
            if (set && !set->isShared && set->folderId == folderId)
                ++count;
    }
    return count;
}

// "Home" stands for the top level, and is also the answer for an id the repository does not find.
QString folderNameOf(const AgentHost& host, const QString& folderId)
{
    if (host.repository && !folderId.isEmpty()) {
        if (const auto folder = host.repository->getFolderById(folderId))
            return folder->name;
    }
    return QStringLiteral("Home");
}

// Adds a plain "s" for any count but 1: "0 cards", "1 card", "3 sets". It suits only nouns with a
// regular plural.
QString plural(qsizetype count, const QString& noun)
{
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

Resolved withAlternates(Resolved primary, QList<Resolved> alternates)
{
    primary.alternates = std::move(alternates);
    return primary;
}

// Keeps the order given: the first candidate becomes the main choice and the rest its alternates.
// The nested alternates are cleared so that the result is one level deep. With candidates A, B and
// C the result is A with alternates B and C; an empty list gives none.
std::optional<Resolved> firstWithAlternates(QList<Resolved> candidates)
{
    if (candidates.isEmpty())
        return std::nullopt;
    Resolved first = candidates.takeFirst();
    for (Resolved& other : candidates)
        other.alternates.clear();
    return withAlternates(std::move(first), std::move(candidates));
}

namespace {

// With several candidates each gets its suffix and loses its own alternates.
template <typename T>
std::optional<Resolved> withCandidates(const QList<std::shared_ptr<T>>& candidates,
                                       const std::function<Resolved(const T&)>& build,
                                       const std::function<QString(const T&)>& suffix)
{
    if (candidates.isEmpty())
        return std::nullopt;
    // A lone match needs no suffix to tell it apart, and keeps whatever alternates `build` gave
    // it.
    if (candidates.size() == 1)
        return build(*candidates.first());
    QList<Resolved> built;
    for (const auto& item : candidates) {
        Resolved r = build(*item);
        // Two items can share a name, so each label also carries a size such as "12 cards" or "3
        // sets" to make the choice clearer.
        r.label += kSuffixSeparator + suffix(*item);
        r.alternates.clear();
        built.append(std::move(r));
    }
    return firstWithAlternates(std::move(built));
}

} // namespace

// `build` gets a reference into a list that ends with this call, so the run it returns must copy
// the id and name it needs instead of keeping the reference.
std::optional<Resolved> withSet(const AgentHost& host, const QString& name,
                                const std::function<Resolved(const FlashSet&)>& build)
{
    return withCandidates<FlashSet>(findSetAll(host, name), build, [](const FlashSet& set) {
        return plural(set.cards.size(), QStringLiteral("card"));
    });
}

// Works as withSet does, but counts sets for the suffix. The host is captured by reference here,
// which is enough because the suffix is used before this call returns.
std::optional<Resolved> withFolder(const AgentHost& host, const QString& name,
                                   const std::function<Resolved(const FlashFolder&)>& build)
{
    return withCandidates<FlashFolder>(
        findFolderAll(host, name), build, [&host](const FlashFolder& folder) {
            return plural(setCountOf(host, folder.id), QStringLiteral("set"));
        });
}

} // namespace resolver_parts

namespace {

// ---- Runs of the navigation, set and folder tools. Each takes its values by copy, so that
// it never reads a Resolved that is gone.

AgentActionResult setGoneResult(const QString& name)
{
    return AgentActionResult::missing(QStringLiteral("The set ") + agentQuoted(name) +
                                      QStringLiteral(" is no longer there"));
}

AgentActionResult folderGoneResult(const QString& name)
{
    return AgentActionResult::missing(QStringLiteral("The folder ") + agentQuoted(name) +
                                      QStringLiteral(" is no longer there"));
}

// Tested again when a run starts, because the set can be deleted between the question and the
// answer. A shared copy counts as not there, in line with findSetAll.
bool ownSetExists(const AgentHost& host, const QString& setId)
{
    const auto set = host.repository ? host.repository->getSetById(setId) : nullptr;
    return set && !set->isShared;
}

bool folderExists(const AgentHost& host, const QString& folderId)
{
    return host.repository && host.repository->getFolderById(folderId) != nullptr;
}

// The name serves only the message for a set that is gone; the check itself goes by id, so a set
// renamed in the meantime still opens.
QCoro::Task<AgentActionResult> runOpenSetScreen(AgentHost* host, QString setId, QString setName,
                                                ScreenRequest request)
{
    if (!ownSetExists(*host, setId))
        co_return setGoneResult(setName);
    host->open(std::move(request));
    co_return AgentActionResult::done();
}

QCoro::Task<AgentActionResult> runCreateSet(AgentHost* host, QString name)
{
    NewSetFields fields;
    // A folder deleted while the chat was open no longer takes sets.
    if (host->folderId && folderExists(*host, *host->folderId))
        fields.folderId = host->folderId;
    const auto set = host->home->createSet(name, std::move(fields));
    // The new id is needed to open the set's screen, so a failed creation has to end the run here.
    if (!set)
        co_return AgentActionResult::failed(QStringLiteral("The set was not created"));
    host->open(screens::setRequest(set->id));
    co_return AgentActionResult::done();
}

QCoro::Task<AgentActionResult> runDuplicateSet(AgentHost* host, QString setId, QString setName)
{
    if (!ownSetExists(*host, setId))
        co_return setGoneResult(setName);
    const auto copy = host->repository->duplicateSet(setId);
    // The set existed a moment ago, so a null copy is reported in the same way as a set that has
    // gone.
    if (!copy)
        co_return setGoneResult(setName);
    // The copy was made in the repository directly, not through HomeState, so home is refreshed
    // before the copy is announced and opened. If home is gone, the copy still stands and only the
    // refresh is skipped.
    if (const QPointer<HomeState> home(host->home); home)
        co_await home->refresh();
    host->snack(library::duplicatedText(copy->name));
    host->open(screens::setRequest(copy->id));
    co_return AgentActionResult::done();
}

QCoro::Task<AgentActionResult> runRenameSet(AgentHost* host, QString setId, QString setName,
                                            QString newName)
{
    if (!ownSetExists(*host, setId))
        co_return setGoneResult(setName);
    // updateSet takes the new name before the id, while updateFolder takes the id first. Both
    // arguments are strings, so swapping them would still compile.
    host->home->updateSet(newName, setId);
    co_return AgentActionResult::done();
}

// Set and target folder are both looked up again, each with its own message, since either can go
// after the question was put.
QCoro::Task<AgentActionResult> runMoveSet(AgentHost* host, QString setId, QString setName,
                                          QString folderId, QString folderName)
{
    if (!ownSetExists(*host, setId))
        co_return setGoneResult(setName);
    if (!folderExists(*host, folderId))
        co_return folderGoneResult(folderName);
    host->home->moveSetToFolder(setId, folderId);
    co_return AgentActionResult::done();
}

QCoro::Task<AgentActionResult> runDeleteSet(AgentHost* host, QString setId, QString setName)
{
    if (!ownSetExists(*host, setId))
        co_return setGoneResult(setName);
    // The agent's own question was the only one: the set page's command would ask again.
    if (const QPointer<HomeState> home(host->home); home)
        co_await home->deleteSet(setId);
    // Success is judged by what the repository holds after the deletion. This also covers the case
    // where home was gone and deleteSet was not called: the set is still found, and the run
    // reports a failure.
    if (host->repository->getSetById(setId))
        co_return AgentActionResult::failed(QStringLiteral("The set was not deleted"));
    co_return AgentActionResult::done();
}

QCoro::Task<AgentActionResult> runCreateFolder(AgentHost* host, QString name)
{
    NewFolderFields fields;
    fields.name = name;
    const auto folder = host->home->createFolder(fields);
    if (!folder)
        co_return AgentActionResult::failed(QStringLiteral("The folder was not created"));
    host->open(screens::folderRequest(folder->id));
    co_return AgentActionResult::done();
}

QCoro::Task<AgentActionResult> runRenameFolder(AgentHost* host, QString folderId,
                                               QString folderName, QString newName)
{
    if (!folderExists(*host, folderId))
        co_return folderGoneResult(folderName);
    host->home->updateFolder(folderId, newName);
    host->snack(QStringLiteral("Folder renamed to ") + agentQuoted(newName));
    co_return AgentActionResult::done();
}

// A parentId of none means the top level.
QCoro::Task<AgentActionResult> runMoveFolder(AgentHost* host, QString folderId, QString folderName,
                                             std::optional<QString> parentId)
{
    if (!folderExists(*host, folderId))
        co_return folderGoneResult(folderName);
    // The repository refuses a parent that would put the folder inside itself.
    if (!host->home->moveFolder(folderId, parentId))
        co_return AgentActionResult::failed(QStringLiteral("A folder cannot go inside itself"));
    host->snack(QStringLiteral("Moved ") + agentQuoted(folderName));
    co_return AgentActionResult::done();
}

QCoro::Task<AgentActionResult> runDeleteFolder(AgentHost* host, QString folderId,
                                               QString folderName)
{
    if (!folderExists(*host, folderId))
        co_return folderGoneResult(folderName);
    host->home->deleteFolder(folderId);
    host->snack(QStringLiteral("Folder ") + agentQuoted(folderName) + QStringLiteral(" deleted"));
    co_return AgentActionResult::done();
}

QCoro::Task<AgentActionResult> runNavCommand(std::function<void()> action)
{
    // Calling an empty std::function would throw, so a command without an action simply ends as
    // done.
    if (action)
        action();
    co_return AgentActionResult::done();
}

QCoro::Task<AgentActionResult> runOpenScreen(AgentHost* host, ScreenRequest request)
{
    host->open(std::move(request));
    co_return AgentActionResult::done();
}

// Empty text counts as the top level, so a call that leaves out the parent moves the folder there.
// The words are compared without regard to case and take precedence over a folder of the same
// name.
bool isTopLevelWord(const QString& text)
{
    static const QStringList words{QStringLiteral("home"), QStringLiteral("root"),
                                   QStringLiteral("top"), QStringLiteral("none")};
    return text.isEmpty() || words.contains(text.toLower());
}

// True when `folderId` lies under (or is) `ancestorId`.
bool isWithin(const AgentHost& host, QString folderId, const QString& ancestorId)
{
    // Remembers the folders already passed, so that a chain of parents that loops, such as A under
    // B under A, ends with false instead of running forever.
    QSet<QString> seen;
    while (!folderId.isEmpty() && !seen.contains(folderId)) {
        // Tested before the step upwards, so a folder is within itself. With C under B under A,
        // asking whether C is within A visits C, then B, then A, and gives true.
        if (folderId == ancestorId)
            return true;
        seen.insert(folderId);
        const auto folder = host.repository->getFolderById(folderId);
        if (!folder || !folder->parentId)
            return false;
        folderId = *folder->parentId;
    }
    return false;
}

// Several folders may match the one to move, and each becomes a candidate; the parent is fixed to
// its best match.
std::optional<Resolved> resolveMoveFolder(AgentHost& host, const Json& input)
{
    const auto folders = findFolderAll(host, agentTextArg(input, "folder_name"));
    if (folders.isEmpty())
        return std::nullopt;
    const QString parentArg = agentTextArg(input, "parent_folder_name");
    std::shared_ptr<FlashFolder> parent;
    if (!isTopLevelWord(parentArg)) {
        const auto parents = bestByNameAll(
            host.repository->folders(),
            [](const std::shared_ptr<FlashFolder>& f) { return f->name; }, parentArg);
        // A parent that was named but not found gives none. Falling back to the top level would
        // offer a move the model did not ask for.
        if (parents.isEmpty())
            return std::nullopt;
        parent = parents.first();
    }
    QList<Resolved> candidates;
    AgentHost* h = &host;
    for (const auto& folder : folders) {
        // A folder never goes inside itself or one of its own subfolders.
        if (parent && isWithin(host, parent->id, folder->id))
            continue;
        const QString label = parent ? QStringLiteral("Nest folder ") + agentQuoted(folder->name) +
                                           QStringLiteral(" inside ") + agentQuoted(parent->name)
                                     : QStringLiteral("Move folder ") + agentQuoted(folder->name) +
                                           QStringLiteral(" to the top level");
        const std::optional<QString> parentId =
            parent ? std::optional<QString>(parent->id) : std::nullopt;
        candidates.append({label, [h, id = folder->id, name = folder->name, parentId] {
                               return runMoveFolder(h, id, name, parentId);
                           }});
    }
    // Gives none when the loop skipped each match, as when a folder is asked to go inside itself.
    return firstWithAlternates(std::move(candidates));
}

// Offers alternatives along one side only, to keep the list short. One set and three folders give
// three candidates; two sets and three folders give two, both into the first folder.
std::optional<Resolved> resolveMoveSet(AgentHost& host, const Json& input)
{
    const auto sets = findSetAll(host, agentTextArg(input, "set_name"));
    const auto folders = findFolderAll(host, agentTextArg(input, "folder_name"));
    if (sets.isEmpty() || folders.isEmpty())
        return std::nullopt;
    AgentHost* h = &host;
    const auto build = [h](const FlashSet& set, const FlashFolder& folder) {
        return Resolved{QStringLiteral("Move ") + agentQuoted(set.name) +
                            QStringLiteral(" into folder ") + agentQuoted(folder.name),
                        [h, setId = set.id, setName = set.name, folderId = folder.id,
                         folderName = folder.name] {
                            return runMoveSet(h, setId, setName, folderId, folderName);
                        }};
    };
    QList<Resolved> candidates;
    if (sets.size() == 1) {
        for (const auto& folder : folders)
            candidates.append(build(*sets.first(), *folder));
    } else {
        for (const auto& set : sets)
            candidates.append(build(*set, *folders.first()));
    }
    return firstWithAlternates(std::move(candidates));
}

// The run keeps `screen` as a bare pointer, so it must point to text that outlives the Resolved,
// as a constant does; the title is copied. The set is looked up again before the screen opens.
std::optional<Resolved> studyLaunch(AgentHost& host, const Json& input, const QString& labelHead,
                                    const char* screen, const QString& title)
{
    AgentHost* h = &host;
    return withSet(host, agentTextArg(input, "set_name"), [=](const FlashSet& set) {
        return Resolved{
            labelHead + agentQuoted(set.name), [h, id = set.id, name = set.name, screen, title] {
                return runOpenSetScreen(h, id, name, learn::studyRequest(screen, title, id));
            }};
    });
}

// Differs from studyLaunch in the kind of request it builds: a page of the set rather than a study
// screen. The same rule on the lifetime of `screen` holds.
std::optional<Resolved> setScreen(AgentHost& host, const Json& input, const QString& labelHead,
                                  const char* screen, const QString& title)
{
    AgentHost* h = &host;
    return withSet(host, agentTextArg(input, "set_name"), [=](const FlashSet& set) {
        return Resolved{
            labelHead + agentQuoted(set.name), [h, id = set.id, name = set.name, screen, title] {
                return runOpenSetScreen(h, id, name, sets::setScreenRequest(screen, title, id));
            }};
    });
}

} // namespace

namespace resolver_parts {

std::optional<Resolved> resolveSetOrFolderTool(AgentHost& host, const QString& name,
                                               const Json& input, bool& handled)
{
    // Set at the start so that each early return below carries it. None with `handled` true means
    // that the tool belongs here but its arguments name nothing usable; only an unknown name
    // reaches the end and resets it, which lets the next resolver try.
    handled = true;
    AgentHost* h = &host;
    if (name == QLatin1String("open_item")) {
        const QString query = agentTextArg(input, "query");
        if (query.isEmpty() || !host.navCommands)
            return std::nullopt;
        QList<Resolved> candidates;
        // Each action is copied into its run, because the list of commands is a temporary that
        // ends with the loop.
        for (const AppNavCommand& command : bestByLabelAll(host.navCommands(), query))
            candidates.append(
                {command.label, [action = command.action] { return runNavCommand(action); }});
        return firstWithAlternates(std::move(candidates));
    }
    if (name == QLatin1String("whats_due"))
        return Resolved{QStringLiteral("Show what's due to study"),
                        [h] { return runOpenScreen(h, learn::dueSummaryRequest()); }};
    if (name == QLatin1String("start_test"))
        return studyLaunch(host, input, QStringLiteral("Start test: "), learn::kStartTestScreen,
                           QStringLiteral("Test"));
    if (name == QLatin1String("start_spaced_repetition"))
        return studyLaunch(host, input, QStringLiteral("Start spaced repetition: "),
                           learn::kStudyDueCardsScreen, QStringLiteral("Spaced repetition"));
    if (name == QLatin1String("start_multiplayer"))
        return studyLaunch(host, input, QStringLiteral("Start multiplayer: "),
                           learn::kMultiplayerLobbyScreen, QStringLiteral("Multiplayer lobby"));
    if (name == QLatin1String("fact_check_set"))
        return setScreen(host, input, QStringLiteral("Fact-check "), sets::kFactCheckScreen,
                         QStringLiteral("Fact-check"));
    if (name == QLatin1String("find_duplicates_set"))
        return setScreen(host, input, QStringLiteral("Find duplicate cards in "),
                         sets::kFindDuplicatesScreen, QStringLiteral("Find duplicates"));
    if (name == QLatin1String("create_set")) {
        const QString setName = agentTextArg(input, "name");
        if (setName.isEmpty())
            return std::nullopt;
        // Looks through the user's own sets in whatever folder they are, ignoring case: with
        // "Biology" present, a request for "biology" is labelled as another set of that name.
        bool exists = false;
        for (const auto& set : host.repository->sets())
            exists = exists || (!set->isShared && set->name.toLower() == setName.toLower());
        QString where;
        // Uses the same test as runCreateSet, so the label names the folder only while the new set
        // would really go there.
        if (host.folderId && folderExists(host, *host.folderId))
            where = QStringLiteral(" in ") + agentQuoted(folderNameOf(host, *host.folderId));
        Resolved r{exists
                       ? QStringLiteral("Create ANOTHER set named ") + agentQuoted(setName) +
                             where + QStringLiteral(" \u2014 one with this name already exists")
                       : QStringLiteral("Create a new set named ") + agentQuoted(setName) + where,
                   [h, setName] { return runCreateSet(h, setName); }};
        // A repeated name does not block the creation; it only makes the confirmation compulsory.
        r.requiresConfirmation = exists;
        return r;
    }
    if (name == QLatin1String("duplicate_set"))
        return withSet(host, agentTextArg(input, "set_name"), [h](const FlashSet& set) {
            return Resolved{QStringLiteral("Duplicate set ") + agentQuoted(set.name),
                            [h, id = set.id, n = set.name] { return runDuplicateSet(h, id, n); }};
        });
    if (name == QLatin1String("rename_set")) {
        const QString newName = agentTextArg(input, "new_name");
        // Checked before the search, since without a new name there is nothing to offer whichever
        // set matches.
        if (newName.isEmpty())
            return std::nullopt;
        return withSet(host, agentTextArg(input, "set_name"), [h, newName](const FlashSet& set) {
            return Resolved{QStringLiteral("Rename ") + agentQuoted(set.name) +
                                QStringLiteral(" to ") + agentQuoted(newName),
                            [h, id = set.id, n = set.name, newName] {
                                return runRenameSet(h, id, n, newName);
                            }};
        });
    }
    if (name == QLatin1String("move_set"))
        return resolveMoveSet(host, input);
    if (name == QLatin1String("delete_set"))
        return withSet(host, agentTextArg(input, "set_name"), [h](const FlashSet& set) {
            return Resolved{QStringLiteral("Delete ") + agentQuoted(set.name) +
                                QStringLiteral(" (permanent)"),
                            [h, id = set.id, n = set.name] { return runDeleteSet(h, id, n); }};
        });
    if (name == QLatin1String("create_folder")) {
        const QString folderName = agentTextArg(input, "name");
        if (folderName.isEmpty())
            return std::nullopt;
        return Resolved{QStringLiteral("Create a new folder named ") + agentQuoted(folderName),
                        [h, folderName] { return runCreateFolder(h, folderName); }};
    }
    if (name == QLatin1String("rename_folder")) {
        const QString newName = agentTextArg(input, "new_name");
        if (newName.isEmpty())
            return std::nullopt;
        return withFolder(
            host, agentTextArg(input, "folder_name"), [h, newName](const FlashFolder& folder) {
                return Resolved{QStringLiteral("Rename folder ") + agentQuoted(folder.name) +
                                    QStringLiteral(" to ") + agentQuoted(newName),
                                [h, id = folder.id, n = folder.name, newName] {
                                    return runRenameFolder(h, id, n, newName);
                                }};
            });
    }
    if (name == QLatin1String("move_folder"))
        return resolveMoveFolder(host, input);
    if (name == QLatin1String("delete_folder"))
        return withFolder(host, agentTextArg(input, "folder_name"), [h](const FlashFolder& folder) {
            // Read while resolving, so the label shows the number of sets at the time of the
            // question; the deletion itself does not depend on it.
            const int sets = setCountOf(*h, folder.id);
            const QString label =
                sets > 0 ? QStringLiteral("Delete folder ") + agentQuoted(folder.name) +
                               QStringLiteral(" \u2014 its ") +
                               plural(sets, QStringLiteral("set")) + QStringLiteral(" move to Home")
                         : QStringLiteral("Delete empty folder ") + agentQuoted(folder.name);
            return Resolved{
                label, [h, id = folder.id, n = folder.name] { return runDeleteFolder(h, id, n); }};
        });
    handled = false;
    return std::nullopt;
}

} // namespace resolver_parts

// The call is taken by value because this is a coroutine that may suspend; the host is a reference
// and must stay alive until the task ends.
QCoro::Task<std::optional<Resolved>> resolveAgentToolCall(AgentHost& host, AgentToolCall call)
{
    // Later steps use both pointers without testing them, for instance isWithin and runCreateSet,
    // so this check must stay ahead of the resolvers.
    if (!host.home || !host.repository)
        co_return std::nullopt;
    const QString name = call.name;
    // Arguments that are not a JSON object become an empty one, so the tools read them as missing.
    const Json input = call.input.is_object() ? call.input : Json::object();
    bool handled = false;
    if (auto r = resolveSetOrFolderTool(host, name, input, handled); handled)
        co_return r;
    if (auto r = resolveCardTool(host, name, input, handled); handled)
        co_return r;
    auto documents = resolveDocumentTool(host, name, input, handled);
    // `handled` is read only after this await, because the document resolver may suspend before it
    // has settled the flag. `input` and `handled` live in this coroutine's frame and so stay valid
    // meanwhile.
    auto resolved = co_await std::move(documents);
    if (handled)
        co_return resolved;
    co_return std::nullopt;
}

} // namespace tavora::assistant
