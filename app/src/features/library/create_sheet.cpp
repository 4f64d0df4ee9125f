/*
 * Shows the sheet of things a learner can create and runs the flow behind the chosen row. A row
 * closes its sheet with a value, the waiting coroutine turns that value back into an option or id,
 * and an invalid value means nothing was chosen. The card, note and mind-map flows first settle on
 * a set or folder and then pass a screen request to the opener. Widgets and the home state can
 * disappear during a wait, so the flows hold them in QPointers and check again before going on.
 */
#include "create_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "folder_editor.h"
#include "library_look.h"
#include "library_screens.h"
#include "set_editor.h"
#include "src/features/cards/cards_screens.h"
#include "src/features/import/import_screens.h"
#include "src/features/mindmaps/mindmaps_screens.h"
#include "src/features/notes/notes_screens.h"
#include "src/providers/home_state.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/screen_request.h"

namespace tavora::library {

namespace {

// Calls back when its widget is enabled or disabled.
class EnabledWatcher : public QObject {
public:
    // The parent owns the watcher, which therefore lives as long as the row it is installed on.
    EnabledWatcher(QObject* parent, std::function<void()> changed)
        : QObject(parent), m_changed(std::move(changed))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends this event after the state has changed, so the callback already reads the new
        // isEnabled(). The event is then passed on, not swallowed.
        if (event->type() == QEvent::EnabledChange)
            m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

// Builds a button whose content is a layout of labels instead of its own text, which is why the
// accessible name and description are set by hand. The row starts enabled; a caller may disable it
// afterwards and the labels follow.
QPushButton* sheetRow(const QString& icon, const QString& title, const QString& subtitle,
                      bool warning, QWidget* parent)
{
    auto* row = new QPushButton(parent);
    row->setObjectName(QStringLiteral("createSheetRow"));
    row->setAccessibleName(title);
    row->setAccessibleDescription(subtitle);
    row->setCursor(Qt::PointingHandCursor);
    styleLibraryWidget(row, LibrarySheet::createSheetRow);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 10, 8, 10);
    line->setSpacing(14);
    auto* glyph = new QLabel(row);
    glyph->setFont(iconFont(22));
    glyph->setText(iconText(icon));
    glyph->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    glyph->setFixedWidth(24);
    line->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(title, row);
    texts->addWidget(heading);
    // Stays null when there is no subtitle. It must be settled before the restyle lambda below,
    // which copies the pointer.
    QLabel* detail = nullptr;
    if (!subtitle.isEmpty()) {
        detail = new QLabel(subtitle, row);
        texts->addWidget(detail);
    }
    line->addLayout(texts, 1);
    // The labels follow the row's enabled state, which a stylesheet on the row cannot reach.
    const auto restyle = [row, glyph, heading, detail, warning] {
        styleCreateRowTexts(glyph, heading, detail, row->isEnabled(), warning);
    };
    // Called once by hand because a row that simply stays enabled never gets a change event.
    restyle();
    row->installEventFilter(new EnabledWatcher(row, restyle));
    // Mouse events pass through the labels to the button beneath, so pressing on the text or the
    // icon works like pressing on the row.
    for (QLabel* label : {glyph, heading})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (detail)
        detail->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button sizes itself from its own text and icon, both empty here, so the height has to
    // come from the layout or the labels would be cut off.
    row->setMinimumHeight(line->sizeHint().height());
    return row;
}

// Makes a sheet that is not open yet and hands back, through rows, the column to fill. Callers add
// their rows, then call fitToRows(), then open(); fitting earlier would measure an empty column.
Sheet* listSheet(QWidget* anchor, const QString& objectName, const QString& title,
                 QVBoxLayout*& rows)
{
    auto* panel = new QWidget;
    panel->setObjectName(objectName);
    styleLibraryWidget(panel, LibrarySheet::whitePanel);
    rows = new QVBoxLayout(panel);
    rows->setContentsMargins(16, 4, 16, 24);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, panel);
        styleLibraryWidget(heading, LibrarySheet::sheetHeading);
        rows->addWidget(heading);
    }
    return new Sheet(anchor, panel);
}

// The sheet takes its panel's height when it opens; rows are added after it was made.
void fitToRows(Sheet* sheet)
{
    sheet->content()->setMinimumHeight(sheet->content()->sizeHint().height());
}

void showMessage(QWidget* anchor, const QString& text)
{
    // Where no host is found for the anchor, the message is dropped silently.
    if (SnackBarHost* snacks = SnackBarHost::of(anchor))
        snacks->showMessage(text);
}

} // namespace

// The home state is held weakly, so it may be destroyed before this object; methods have to test
// m_home before using it.
CreateFlows::CreateFlows(HomeState& home, QStringList subjectIcons, ScreenOpener openScreen)
    : m_home(&home), m_subjectIcons(std::move(subjectIcons)), m_openScreen(std::move(openScreen))
{
}

Sheet* CreateFlows::openSheet(QWidget* anchor, bool hasSets)
{
    QVBoxLayout* rows = nullptr;
    Sheet* sheet = listSheet(anchor, QString::fromLatin1(kCreateSheetScreen), QString(), rows);
    for (const CreateSheetRow& spec : createSheetRows(hasSets, *l10n(anchor))) {
        QPushButton* row = sheetRow(spec.icon, spec.title, spec.subtitle, spec.subtitleIsWarning,
                                    sheet->content());
        // Disabling the row here fires the watcher, which restyles its labels. A disabled button
        // emits no clicked signal, so its option cannot be chosen.
        row->setEnabled(spec.enabled);
        // The option is copied as an int because spec ends with the loop pass; showCreateSheet()
        // casts the number back.
        QObject::connect(row, &QPushButton::clicked, sheet,
                         [sheet, option = int(spec.option)] { sheet->done(option); });
        rows->addWidget(row);
    }
    fitToRows(sheet);
    sheet->open();
    return sheet;
}

QCoro::Task<> CreateFlows::showCreateSheet(QWidget* anchor)
{
    if (!m_home)
        co_return;
    const QPointer<QWidget> screen(anchor);
    Sheet* sheet = openSheet(anchor, !m_home->setSummaries().isEmpty());
    const QVariant chosen = co_await sheet->result();
    // The screen may have closed while the sheet was up, and an invalid value means the sheet was
    // dismissed; neither starts a flow.
    if (!screen || !chosen.isValid())
        co_return;
    co_await run(screen, CreateOption(chosen.toInt()));
}

QCoro::Task<> CreateFlows::run(QWidget* anchor, CreateOption option)
{
    const QPointer<QWidget> screen(anchor);
    // A local copy of the pointer can be checked after a wait without reaching through this
    // object.
    const QPointer<HomeState> home = m_home;
    if (!home)
        co_return;
    switch (option) {
    case CreateOption::folder:
        co_await showFolderEditor(anchor, *home, m_subjectIcons, std::nullopt, true);
        break;
    case CreateOption::set: {
        auto editing = showSetEditor(anchor, *home, m_subjectIcons, std::nullopt, std::nullopt,
                                     newSetStepsThrough(m_openScreen));
        co_await editing;
        break;
    }
    case CreateOption::card:
        co_await createCardFlow(anchor, std::nullopt);
        // The flow ends once the composer has been requested, not when the learner leaves it. Tab
        // 1 is then selected, provided both the screen and the home state outlived the wait.
        if (screen && home)
            home->selectTab(1);
        break;
    case CreateOption::importZuvire:
        if (m_openScreen)
            m_openScreen(import::vovavaCsvImportRequest());
        break;
    case CreateOption::notesDoc:
        co_await createNotesDocFlow(anchor, std::nullopt);
        break;
    case CreateOption::mindmapDoc:
        co_await createMindmapDocFlow(anchor, std::nullopt);
        break;
    }
}

QCoro::Task<> CreateFlows::createCardFlow(QWidget* anchor, std::optional<QString> presetSetId)
{
    const QPointer<QWidget> screen(anchor);
    std::optional<QString> setId = presetSetId;
    // A preset set skips the picker. Otherwise no id comes back when the picker is dismissed or
    // there are no sets, and the flow ends without opening anything.
    if (!setId)
        setId = co_await pickSet(anchor);
    if (!setId || !screen || !m_openScreen)
        co_return;
    // The composer stores the cards itself, in composing order, in one repository call.
    m_openScreen(cards::cardComposerRequest(*setId));
}

QCoro::Task<> CreateFlows::createNotesDocFlow(QWidget* anchor, std::optional<QString> folderId)
{
    const QPointer<QWidget> screen(anchor);
    // A new account has no folder at all; its first note should not need one made by hand.
    if (!folderId && m_home && m_home->folderNodes().isEmpty())
        folderId = makeFirstFolder();
    // Reached without an id when folders already exist or the first one could not be made. In the
    // latter case pickFolder() finds no folders and says so.
    if (!folderId)
        folderId = co_await pickFolder(anchor);
    if (!folderId || !screen || !m_openScreen)
        co_return;
    m_openScreen(notes::newNoteRequest(*folderId));
}

QCoro::Task<> CreateFlows::createMindmapDocFlow(QWidget* anchor, std::optional<QString> folderId)
{
    const QPointer<QWidget> screen(anchor);
    // Same order as for notes: a given folder wins, an account without folders gets its first one,
    // and only then is the learner asked.
    if (!folderId && m_home && m_home->folderNodes().isEmpty())
        folderId = makeFirstFolder();
    if (!folderId)
        folderId = co_await pickFolder(anchor);
    if (!folderId || !screen || !m_openScreen)
        co_return;
    m_openScreen(mindmaps::newMindmapRequest(*folderId));
}

std::optional<QString> CreateFlows::makeFirstFolder()
{
    // Uses m_home unchecked, so callers must have tested it first, as both document flows do.
    const auto folder = m_home->createFirstFolder();
    if (!folder)
        return std::nullopt;
    return folder->id;
}

QCoro::Task<std::optional<QString>> CreateFlows::pickFolder(QWidget* anchor)
{
    if (!m_home)
        co_return std::nullopt;
    const QList<library::FolderNode> folders = m_home->folderNodes();
    if (folders.isEmpty()) {
        // An empty picker would offer nothing to choose, so a message takes its place and the
        // caller gets no id.
        showMessage(anchor, QStringLiteral("Create a folder first."));
        co_return std::nullopt;
    }
    QVBoxLayout* rows = nullptr;
    Sheet* sheet = listSheet(anchor, QStringLiteral("folderPickerSheet"),
                             QStringLiteral("Choose a folder"), rows);
    for (const library::FolderNode& folder : folders) {
        QPushButton* row =
            sheetRow(QStringLiteral("folder"), folder.name, QString(), false, sheet->content());
        // Each row carries its own copy of the folder id, which becomes the result of the sheet.
        QObject::connect(row, &QPushButton::clicked, sheet,
                         [sheet, id = folder.id] { sheet->done(id); });
        rows->addWidget(row);
    }
    fitToRows(sheet);
    sheet->open();
    const QVariant chosen = co_await sheet->result();
    if (!chosen.isValid())
        co_return std::nullopt;
    co_return chosen.toString();
}

QCoro::Task<std::optional<QString>> CreateFlows::pickSet(QWidget* anchor)
{
    if (!m_home)
        co_return std::nullopt;
    QList<std::pair<QString, QString>> folderNames;
    // Folder names are gathered as id and name pairs so that pickableSets() can match each set's
    // folder id to the name shown beneath it.
    for (const auto& folder : m_home->folderEntities())
        folderNames << std::pair{folder->id, folder->name};
    QList<PickerSetInput> inputs;
    for (const auto& set : m_home->setEntities())
        inputs << PickerSetInput{set->id, set->name, set->folderId};
    const QList<PickableSet> sets = pickableSets(inputs, folderNames);
    if (sets.isEmpty()) {
        // The notice is awaited, so the calling flow goes on only after it has been closed.
        co_await info(anchor, QStringLiteral("No sets yet"),
                      QStringLiteral("Create a set first, then add a card."));
        co_return std::nullopt;
    }
    auto* dialog = new DialogCard(anchor, QStringLiteral("Select a set"), QString());
    dialog->setObjectName(QStringLiteral("selectSetDialog"));
    for (const PickableSet& set : sets) {
        // The folder name on the second line tells apart sets of the same name; the accessible
        // name is the set's name alone.
        auto* option = new QPushButton(set.name + u'\n' + set.folderName, dialog->card());
        option->setObjectName(QStringLiteral("selectSetOption"));
        option->setAccessibleName(set.name);
        styleLibraryWidget(option, LibrarySheet::listOption);
        QObject::connect(option, &QPushButton::clicked, dialog,
                         [dialog, id = set.id] { dialog->done(id); });
        dialog->body()->addWidget(option);
    }
    dialog->open();
    const QVariant chosen = co_await dialog->result();
    if (!chosen.isValid())
        co_return std::nullopt;
    co_return chosen.toString();
}

} // namespace tavora::library
