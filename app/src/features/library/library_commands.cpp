/*
 * Turns the library views' callbacks into dialogs, screens and changes to the HomeState.
 * callbacks() hands out the table; its coroutines are started through detach with a label, and
 * folders and sets open through the ScreenOpener. A move checks its input, waits for the chooser,
 * checks that the screen and HomeState still exist, then writes the change and shows a toast. The
 * anchor and HomeState are QPointers and may disappear, whereas the icon catalog and the clock are
 * plain references and must outlive this object.
 */
#include "library_commands.h"

#include <QPointer>
#include <chrono>

#include "finder_move_dialog.h"
#include "folder_editor.h"
#include "library_rules.h"
#include "organizer_sheet.h"
#include "set_editor.h"
#include "src/core/async.h"
#include "src/providers/home_state.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/overlay_toast.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"
#include "subject_icon_catalog.h"

namespace tavora::library {

LibraryCommands::LibraryCommands(QWidget* anchor, HomeState& home, SubjectIconCatalog& icons,
                                 Clock& clock, ScreenOpener openScreen)
    : QObject(anchor), m_anchor(anchor), m_home(&home), m_icons(icons), m_clock(clock),
      m_openScreen(std::move(openScreen))
{
}

// Changing the parent as well means that deleting the old anchor no longer deletes the commands.
// Dialogs that are already open stay where they are.
void LibraryCommands::setAnchor(QWidget* anchor)
{
    m_anchor = anchor;
    setParent(anchor);
}

// The lambdas hold a bare `this`, so the table must not be used after the commands are destroyed.
// Most of them test m_home when called, because the HomeState may go away earlier.
LibraryCallbacks LibraryCommands::callbacks()
{
    // Does nothing when no opener was given. The page that the opener answers with is not needed
    // here.
    const auto open = [this](const ScreenRequest& request) {
        if (m_openScreen)
            m_openScreen(request);
    };
    return LibraryCallbacks{
        .onOrganize = [this] { openOrganizer(); },
        .onCreateFolder =
            [this] {
                if (m_home)
                    detach(showFolderEditor(m_anchor, *m_home, m_icons.editorIcons()),
                           QStringLiteral("folder editor"));
            },
        .onCreateSet =
            [this](const std::optional<QString>& folderId) {
                if (!m_home)
                    return;
                // A new set gets the folder it starts in, an empty set id and the steps that
                // follow through the opener. onEditSet passes the id and no folder instead.
                detach(showSetEditor(m_anchor, *m_home, m_icons.editorIcons(), folderId, {},
                                     newSetStepsThrough(m_openScreen)),
                       QStringLiteral("set editor"));
            },
        .onEditFolder =
            [this](const QString& folderId) {
                if (m_home)
                    detach(showFolderEditor(m_anchor, *m_home, m_icons.editorIcons(), folderId),
                           QStringLiteral("folder editor"));
            },
        .onEditSet =
            [this](const QString& setId) {
                if (m_home)
                    detach(showSetEditor(m_anchor, *m_home, m_icons.editorIcons(), {}, setId),
                           QStringLiteral("set editor"));
            },
        .onMoveSet =
            [this](QWidget* context, const QString& setId) {
                detach(showSetMoveDialog(context, setId), QStringLiteral("move set"));
            },
        .onMoveFolder =
            [this](QWidget* context, const QString& folderId) {
                detach(showFolderMoveDialog(context, folderId), QStringLiteral("move folder"));
            },
        .onOpenFolder = [open](QWidget*,
                               const QString& folderId) { open(screens::folderRequest(folderId)); },
        .onDeleteSet =
            [this](const QString& setId) {
                if (m_home)
                    detach(m_home->deleteSet(setId), QStringLiteral("delete set"));
            },
        .onDeleteFolder =
            [this](const QString& folderId) {
                if (m_home)
                    m_home->deleteFolder(folderId);
            },
        .onOpenSet = [open](const QString& setId) { open(screens::setRequest(setId)); },
    };
}

void LibraryCommands::showMessage(QWidget* context, const QString& text)
{
    // Without a context the anchor is used; if no snack bar host is found, the message is dropped.
    if (SnackBarHost* snacks = SnackBarHost::of(context ? context : m_anchor.data()))
        snacks->showMessage(text);
}

// The id is taken by value so that the coroutine keeps its own copy: the callback's reference may
// be dead by the time the user answers.
QCoro::Task<> LibraryCommands::showFolderMoveDialog(QWidget* context, QString folderId)
{
    // The view that asked may close while the dialog is open, so it is watched from before the
    // wait.
    const QPointer<QWidget> screen(context ? context : m_anchor.data());
    if (!m_home || !screen)
        co_return;
    const QList<std::shared_ptr<FlashFolder>> folders = m_home->folderEntities();
    const QList<FinderMoveEntry> entries = folderMoveEntries(folders, folderId);
    if (entries.isEmpty()) {
        showMessage(screen, l10n(screen)->noOtherFolders());
        co_return;
    }
    std::shared_ptr<FlashFolder> moving = m_home->getFolderById(folderId);
    if (!moving)
        moving = folders.first();
    auto choosing =
        showFinderMoveDialog(screen, entries, folderMoveTitle(moving->name), QStringLiteral("Move"),
                             moving->parentId.value_or(QString()));
    const std::optional<QString> chosen = co_await choosing;
    // None means cancelled. An empty id ends the move here too, unlike in showSetMoveDialog, where
    // it stands for the top level.
    if (!chosen || chosen->isEmpty() || !screen || !m_home)
        co_return;
    // A refused move returns false and shows no toast.
    if (!m_home->moveFolder(folderId, *chosen))
        co_return;
    // Looked up afresh, because the list read before the dialog may be out of date by now.
    if (const auto target = m_home->getFolderById(*chosen))
        showMoveCelebration(screen, target->name);
}

QCoro::Task<> LibraryCommands::showSetMoveDialog(QWidget* context, QString setId)
{
    const QPointer<QWidget> screen(context ? context : m_anchor.data());
    if (!m_home || !screen)
        co_return;
    const std::shared_ptr<FlashSet> set = m_home->getSetById(setId);
    if (!set)
        co_return;
    const QList<std::shared_ptr<FlashFolder>> folders = m_home->folderEntities();
    // The chooser needs at least one folder to offer, so with none the user is told to create one.
    if (folders.isEmpty()) {
        showMessage(screen, QStringLiteral("Create a folder first."));
        co_return;
    }
    auto choosing = showFinderMoveDialog(screen, setMoveEntries(folders), setMoveTitle(set->name),
                                         QStringLiteral("Move"), set->folderId.value_or(QString()));
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen || !screen || !m_home)
        co_return;
    // An empty id is the top level and is passed on as no folder. Choosing it for a set in
    // "Biology" clears the set's folder, and the toast says "Moved to workspace".
    m_home->moveSetToFolder(setId, chosen->isEmpty() ? std::nullopt : chosen);
    const auto target = chosen->isEmpty() ? nullptr : m_home->getFolderById(*chosen);
    showMoveCelebration(screen, target ? target->name : QStringLiteral("workspace"));
}

void LibraryCommands::showMoveCelebration(QWidget* context, const QString& name)
{
    if (!context)
        return;
    OverlayToast* toast = OverlayToast::of(context);
    // A toast that is already there is used again; a new one is made over the whole window, not
    // just over `context`, which may be a small part of it.
    if (!toast)
        toast = new OverlayToast(context->window(), m_clock);
    toast->showToast(QStringLiteral("Moved to "), QStringLiteral("check_circle"),
                     std::chrono::milliseconds(1800),
                     {.light = true, .bottomOffset = 120, .emphasis = name});
}

// Returns null when the HomeState or the anchor is gone. The organizer gets copies of the folders
// and of the sets outside any folder, and changes reach the HomeState only through its callback.
Sheet* LibraryCommands::openOrganizer()
{
    if (!m_home || !m_anchor)
        return nullptr;
    QList<SetSummary> rootSets;
    for (const SetSummary& summary : m_home->setSummaries())
        if (!summary.folderId || summary.folderId->isEmpty())
            rootSets << summary;
    // The callback holds this pointer and not `this`, so it stays valid if the commands go first
    // and does nothing once the HomeState is gone.
    const QPointer<HomeState> home = m_home;
    // Made inside its sheet, so that it finds its window's texts.
    auto* sheet = new Sheet(m_anchor);
    auto* organizer = new OrganizerSheet(
        m_home->folderNodes(), rootSets,
        [home](const QList<library::FolderNode>& folders, const QList<SetSummary>& sets) {
            if (!home)
                return;
            // Only the order of the ids is passed on; nothing else in the organizer's copies is
            // written back. Sets without an id cannot be named in the order and are left out.
            QStringList folderIds;
            for (const library::FolderNode& folder : folders)
                folderIds << folder.id;
            QStringList setIds;
            for (const SetSummary& set : sets)
                if (set.id)
                    setIds << *set.id;
            home->reorderFolders(folderIds);
            home->reorderSets(setIds);
        },
        sheet);
    sheet->setContent(organizer);
    sheet->setObjectName(QStringLiteral("organizerSheetOverlay"));
    // Sheet and handle together take at least 85% of the window's height: in a window 1000 high
    // the organizer gets 850 less the handle.
    organizer->setMinimumHeight(int(m_anchor->window()->height() * 0.85) - Sheet::kHandleHeight);
    // With the sheet as context object, the connection ends when the sheet is destroyed, so the
    // captured pointer cannot be used after that.
    connect(organizer, &OrganizerSheet::closeRequested, sheet, [sheet] { sheet->dismiss(); });
    sheet->open();
    return sheet;
}

} // namespace tavora::library
