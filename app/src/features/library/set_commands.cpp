/*
 * Coroutines that rename, move, delete or duplicate one set, asking the user first where a choice
 * is needed and then acting through the home state or the repository. Any wait can outlive the
 * widget or the state, so both are held in QPointers and tested again after a wait before they are
 * used. The set id is taken by value, which keeps it alive in the coroutine across those waits.
 */
#include "set_commands.h"

#include <QPointer>

#include "finder_move_dialog.h"
#include "library_rules.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::library {

namespace {

void showMessage(QWidget* anchor, const QString& text)
{
    // Without a snack bar host for the anchor the message is dropped silently.
    if (SnackBarHost* snacks = SnackBarHost::of(anchor))
        snacks->showMessage(text);
}

} // namespace

QString duplicatedText(const QString& copyName)
{
    return QStringLiteral("Duplicated as “") + copyName + QStringLiteral("”");
}

QString deleteSetTitle(const QString* setName)
{
    return QStringLiteral("Delete ") +
           (setName ? u'"' + *setName + u'"' : QStringLiteral("this set")) + u'?';
}

QCoro::Task<> renameSetCommand(QWidget* anchor, HomeState& home, QString setId)
{
    const QPointer<QWidget> screen(anchor);
    const QPointer<HomeState> state(&home);
    const auto set = home.getSetById(setId);
    QString text = set ? set->name : QString();
    // A name refused for its content asks again, with the message under the typed name.
    std::optional<QString> refused;
    while (true) {
        PromptValidator validate;
        // Returns the refusal while the field still holds exactly the refused text, and an empty
        // string once it differs. After "Foo" is refused, "Foo" shows the message and "Fooo" does
        // not.
        if (refused)
            validate = [typed = text, message = *refused](const QString& current) {
                return current == typed ? message : QString();
            };
        auto asking = prompt(screen, PromptOptions{.title = QStringLiteral("Rename set"),
                                                   .initialText = text,
                                                   .confirmLabel = l10n(screen)->save(),
                                                   .allowEmpty = true,
                                                   .validate = std::move(validate)});
        const std::optional<QString> name = co_await asking;
        // Ends on a cancelled prompt, a blank name (the prompt allows one), or a set that
        // disappeared while the prompt was open.
        if (!screen || !state || !name || name->trimmed().isEmpty() || !state->getSetById(setId))
            co_return;
        try {
            state->updateSet(name->trimmed(), setId);
            co_return;
        } catch (const PublicContentRefusal& refusal) {
            // Keeps the name untrimmed, so the next prompt starts with exactly the text the
            // validator compares against and the message applies at once.
            text = *name;
            refused = refusal.message();
        }
    }
}

QCoro::Task<> moveSetCommand(QWidget* anchor, HomeState& home, QString setId)
{
    const QPointer<QWidget> screen(anchor);
    const QPointer<HomeState> state(&home);
    const QList<std::shared_ptr<FlashFolder>> folders = home.folderEntities();
    if (folders.isEmpty()) {
        showMessage(anchor, QStringLiteral("Create a folder first."));
        co_return;
    }
    const auto set = home.getSetById(setId);
    const std::optional<QString> chosen = co_await showFinderMoveDialog(
        anchor, setMoveEntries(folders), setMoveTitle(set ? set->name : QStringLiteral("set")),
        QStringLiteral("Move"), set ? set->folderId.value_or(QString()) : QString());
    if (!chosen || !screen || !state)
        co_return;
    // No value means the dialog was cancelled, which ended the command above. An empty string is a
    // real choice, no folder, and is turned into nullopt here.
    state->moveSetToFolder(setId, chosen->isEmpty() ? std::nullopt : chosen);
    showMessage(screen, QStringLiteral("Set moved."));
}

QCoro::Task<> deleteSetCommand(QWidget* anchor, HomeState& home, QString setId,
                               std::function<void()> closeSetPage)
{
    const QPointer<QWidget> screen(anchor);
    const QPointer<HomeState> state(&home);
    const auto set = home.getSetById(setId);
    auto asking =
        confirm(anchor, ConfirmOptions{.title = deleteSetTitle(set ? &set->name : nullptr),
                                       .message = QStringLiteral(
                                           "This permanently deletes the set and all its cards."),
                                       .confirmLabel = l10n(anchor)->delete_(),
                                       .destructive = true});
    const bool confirmed = co_await asking;
    if (!confirmed || !screen || !state)
        co_return;
    co_await state->deleteSet(setId);
    // The page closes after the deletion has finished, and not at all if the screen went away
    // meanwhile.
    if (screen && closeSetPage)
        closeSetPage();
}

QCoro::Task<> duplicateSetCommand(QWidget* anchor, HomeState& home, FlashRepository& repository,
                                  QString setId, std::function<void(const QString&)> openSet)
{
    const QPointer<QWidget> screen(anchor);
    const QPointer<HomeState> state(&home);
    std::shared_ptr<FlashSet> copy;
    try {
        // The copy is made before the first wait, so `anchor` can still be used directly if this
        // throws.
        copy = repository.duplicateSet(setId);
    } catch (const std::exception& error) {
        showMessage(anchor, QStringLiteral("Duplicate failed: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    // The state is refreshed before the copy is opened. If the state is gone, the copy exists all
    // the same and is still announced and opened.
    if (state)
        co_await state->refresh();
    if (!screen)
        co_return;
    showMessage(screen, duplicatedText(copy->name));
    if (openSet)
        openSet(copy->id);
}

} // namespace tavora::library
