/*
 * Turns one CSV file of a unit folder into a new card set, using a form and a progress view that
 * share a stack. selectFolder and selectCsv update the chosen folder, file list and file, then
 * refreshForm derives texts, visibility and the button state from them. runImport reads the
 * records, stores the media they name and creates the set last. The deck name is kept only in its
 * line edit. Code that resumes after an await checks a QPointer before it touches the page, which
 * may be gone by then.
 */
#include "unit_csv_import_page.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "src/core/async.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"
#include "unit_csv.h"

namespace tavora::import {

namespace {

QLabel* stepHeader(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::of(parent).font(TextRole::Title, QFont::DemiBold));
    return label;
}

} // namespace

UnitCsvImportPage::UnitCsvImportPage(HomeState& home, FlashRepository& repository,
                                     FileChooser& chooser, std::optional<QString> folderId,
                                     std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), m_home(home), m_repository(repository), m_chooser(chooser),
      m_onDone(std::move(onDone)), m_targetFolderId(std::move(folderId))
{
    setObjectName(QStringLiteral("unitCsvImportPage"));
    setAccessibleName(QStringLiteral("Import Vovava CSV"));
    const Theme& theme = Theme::of(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(theme.spacing.l, theme.spacing.l, theme.spacing.l, theme.spacing.l);
    auto* bar = new QHBoxLayout;
    // Without a callback there is nowhere to go back to, so the button is left out. It sits above
    // the stack and so stays usable while an import runs.
    if (m_onDone) {
        auto* back = new QPushButton(QStringLiteral("Back"), this);
        back->setObjectName(QStringLiteral("unitCsvBack"));
        connect(back, &QPushButton::clicked, this, [this] { m_onDone(); });
        bar->addWidget(back);
    }
    auto* title = new QLabel(QStringLiteral("Import Vovava CSV"), this);
    title->setFont(theme.font(TextRole::Headline, QFont::DemiBold));
    bar->addWidget(title, 1);
    outer->addLayout(bar);
    m_stack = new QStackedLayout;
    // The order sets the indexes runImport switches between: 0 is the form, 1 the progress view.
    m_stack->addWidget(makeForm());
    m_stack->addWidget(makeProgress());
    outer->addLayout(m_stack, 1);
    // Has to come after both views are built, because it uses the form's widgets without checking
    // them.
    refreshForm();
}

QWidget* UnitCsvImportPage::makeForm()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll);
    const Theme& theme = Theme::of(this);
    auto* column = new QVBoxLayout(form);
    column->setSpacing(theme.spacing.s);

    column->addWidget(stepHeader(QStringLiteral("1. Select Unit folder"), form));
    m_folderButton = new QPushButton(form);
    m_folderButton->setObjectName(QStringLiteral("unitCsvFolderButton"));
    m_folderButton->setIcon(makeIcon(u"folder_open", palette().color(QPalette::ButtonText),
                                     theme.pixelSize(TextRole::Title)));
    connect(m_folderButton, &QPushButton::clicked, this,
            [this] { detach(pickFolder(), QStringLiteral("unit folder choice")); });
    column->addWidget(m_folderButton);
    m_noCsv = new QLabel(QStringLiteral("No CSV files found in that folder."), form);
    m_noCsv->setObjectName(QStringLiteral("unitCsvNoFiles"));
    setTextTone(m_noCsv, TextTone::Danger);
    column->addWidget(m_noCsv);

    m_csvSteps = new QWidget(form);
    auto* steps = new QVBoxLayout(m_csvSteps);
    steps->setContentsMargins(0, theme.spacing.m, 0, 0);
    steps->setSpacing(theme.spacing.s);
    steps->addWidget(stepHeader(QStringLiteral("2. Choose CSV file"), m_csvSteps));
    m_csvChoice = new QComboBox(m_csvSteps);
    m_csvChoice->setObjectName(QStringLiteral("unitCsvFileChoice"));
    // activated fires only for a choice made by the user, so filling the box or setting its
    // current text from code does not come back into selectCsv.
    connect(m_csvChoice, &QComboBox::activated, this,
            [this](int index) { selectCsv(m_csvChoice->itemText(index)); });
    steps->addWidget(m_csvChoice);
    steps->addWidget(stepHeader(QStringLiteral("3. Deck name"), m_csvSteps));
    m_deckName = new QLineEdit(m_csvSteps);
    m_deckName->setObjectName(QStringLiteral("unitCsvDeckName"));
    m_deckName->setPlaceholderText(QStringLiteral("Deck name"));
    // refreshForm also uses m_folderStep and m_import, which are created further down, so the name
    // must not be given a text before makeForm has finished.
    connect(m_deckName, &QLineEdit::textChanged, this, [this] { refreshForm(); });
    steps->addWidget(m_deckName);

    m_folderStep = new QWidget(m_csvSteps);
    auto* folderStep = new QVBoxLayout(m_folderStep);
    folderStep->setContentsMargins(0, 0, 0, 0);
    folderStep->addWidget(stepHeader(QStringLiteral("4. Add to folder (optional)"), m_folderStep));
    m_folderChoice = new QComboBox(m_folderStep);
    m_folderChoice->setObjectName(QStringLiteral("unitCsvTargetFolder"));
    connect(m_folderChoice, &QComboBox::activated, this, [this](int index) {
        const QString id = m_folderChoice->itemData(index).toString();
        // The "No folder" entry carries an empty id, which becomes nullopt here.
        m_targetFolderId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    });
    folderStep->addWidget(m_folderChoice);
    steps->addWidget(m_folderStep);

    m_import = new QPushButton(QStringLiteral("Import"), m_csvSteps);
    m_import->setObjectName(QStringLiteral("unitCsvImport"));
    m_import->setDefault(true);
    m_import->setIcon(makeIcon(u"download", palette().color(QPalette::ButtonText),
                               theme.pixelSize(TextRole::Title)));
    connect(m_import, &QPushButton::clicked, this,
            [this] { detach(runImport(), QStringLiteral("unit CSV import")); });
    steps->addWidget(m_import);
    column->addWidget(m_csvSteps);
    column->addStretch(1);
    scroll->setWidget(form);
    return scroll;
}

QWidget* UnitCsvImportPage::makeProgress()
{
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    m_progressText = new QLabel(view);
    m_progressText->setObjectName(QStringLiteral("unitCsvProgressText"));
    m_progressText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_progressText);
    m_progressBar = new QProgressBar(view);
    m_progressBar->setFixedWidth(240);
    m_progressBar->setTextVisible(false);
    column->addWidget(m_progressBar, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

void UnitCsvImportPage::refreshForm()
{
    m_folderButton->setText(m_folder ? QFileInfo(*m_folder).fileName()
                                     : QStringLiteral("Choose folder…"));
    // The warning needs a chosen folder as well as an empty list, so it stays hidden before the
    // first choice.
    m_noCsv->setVisible(m_folder && m_csvFiles.isEmpty());
    m_csvSteps->setVisible(!m_csvFiles.isEmpty());
    const auto folders = m_home.folderEntities();
    m_folderStep->setVisible(!folders.isEmpty());
    m_import->setEnabled(importEnabled());
}

QCoro::Task<> UnitCsvImportPage::pickFolder()
{
    // The page can be destroyed while the chooser is open, so self is tested before selectFolder
    // runs. A cancelled choice leaves the earlier selection as it was.
    const QPointer<UnitCsvImportPage> self(this);
    const std::optional<QString> chosen =
        co_await m_chooser.chooseFolder(this, QStringLiteral("Select Unit folder"));
    if (self && chosen)
        selectFolder(*chosen);
}

void UnitCsvImportPage::selectFolder(const QString& path)
{
    m_folder = path;
    m_csvFiles = unit_csv::csvFilesIn(path);
    m_csvChoice->clear();
    // Adding to an emptied box makes its first entry current, which matches the first file stored
    // in m_selectedCsv below.
    m_csvChoice->addItems(m_csvFiles);
    m_folderChoice->clear();
    m_folderChoice->addItem(QStringLiteral("No folder"), QString());
    for (const auto& folder : m_home.folderEntities()) {
        m_folderChoice->addItem(folder->name, folder->id);
        // An unset target equals no id, so "No folder" stays current. Otherwise count() - 1 is the
        // index of the entry just added: the first real folder is at 1.
        if (m_targetFolderId == folder->id)
            m_folderChoice->setCurrentIndex(m_folderChoice->count() - 1);
    }
    // Set before the deck name, because a changed text runs refreshForm at once and that reads
    // m_selectedCsv.
    m_selectedCsv = m_csvFiles.isEmpty() ? std::nullopt : std::optional(m_csvFiles.constFirst());
    m_deckName->setText(m_selectedCsv ? unit_csv::deckNameFor(*m_selectedCsv) : QString());
    // Still needed after setText: going from one unit's "words.csv" to another's leaves the deck
    // name unchanged, so textChanged does not fire and the folder button would keep the old name.
    refreshForm();
}

void UnitCsvImportPage::selectCsv(const QString& name)
{
    // A name that is not in the current folder's list is ignored, so m_selectedCsv only ever takes
    // a listed file here.
    if (!m_csvFiles.contains(name))
        return;
    m_selectedCsv = name;
    m_csvChoice->setCurrentText(name);
    // Replaces a deck name the user has typed, since the suggestion follows the file.
    m_deckName->setText(unit_csv::deckNameFor(name));
    refreshForm();
}

QString UnitCsvImportPage::deckName() const
{
    return m_deckName->text();
}

bool UnitCsvImportPage::importEnabled() const
{
    // Trims as runImport does, so a name of spaces alone does not enable the button.
    return m_selectedCsv.has_value() && !m_deckName->text().trimmed().isEmpty();
}

void UnitCsvImportPage::setProgress(int processed, int total)
{
    m_progressText->setText(
        total < 1 ? QStringLiteral("Preparing…")
                  : QStringLiteral("Importing card %1 of %2…").arg(processed).arg(total));
    m_progressBar->setVisible(total > 0);
    // A range of 0 to 0 would turn the bar into a busy indicator, so the maximum is at least 1
    // even while the bar is hidden.
    m_progressBar->setRange(0, std::max(total, 1));
    m_progressBar->setValue(processed);
}

void UnitCsvImportPage::showMessage(const QString& text)
{
    // Without a host above the page the message is dropped.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(text);
}

QCoro::Task<> UnitCsvImportPage::runImport()
{
    const QString name = m_deckName->text().trimmed();
    // Repeats the form's conditions for callers other than the button, and m_importing stops a
    // second run from starting while the first is suspended.
    if (name.isEmpty() || !m_folder || !m_selectedCsv || m_importing)
        co_return;
    const QPointer<UnitCsvImportPage> self(this);
    // Copied into the coroutine, so media names resolve against the same folder even if the
    // selection changes during an await.
    const QString folder = *m_folder;
    m_importing = true;
    setProgress(0, 0);
    m_stack->setCurrentIndex(1);
    QString failure;
    try {
        const QList<QStringList> records =
            unit_csv::readRecords(QDir(folder).filePath(*m_selectedCsv));
        // Counts records, not cards: with 10 records of which 3 are skipped, the progress still
        // runs to 10 and the set gets 7 cards.
        const int total = int(records.size());
        setProgress(0, total);
        QList<CardRecord> cards;
        int processed = 0;
        for (const QStringList& record : records) {
            if (const std::optional<unit_csv::Line> line = unit_csv::lineOf(record, folder)) {
                CardRecord card{.question = line->question, .answer = line->answer};
                if (line->mediaPath) {
                    card.attachments.append(co_await m_repository.saveAttachment(
                        line->mediaName, AttachmentSide::question, *line->mediaPath,
                        line->mediaType));
                    // Must come straight after the await, before setProgress below uses the page's
                    // labels. The card and the list are locals of the coroutine and outlive the
                    // page.
                    if (!self)
                        co_return;
                }
                cards.append(std::move(card));
            }
            setProgress(++processed, total);
        }
        // Leaves before createSet, so a file without usable lines creates no empty set.
        if (cards.isEmpty()) {
            m_importing = false;
            m_stack->setCurrentIndex(0);
            showMessage(QStringLiteral("No valid cards found in CSV."));
            co_return;
        }
        NewSetFields fields;
        // The folder is looked up again because it was chosen earlier and may no longer exist; the
        // set is then created outside any folder.
        if (m_targetFolderId && m_home.getFolderById(*m_targetFolderId))
            fields.folderId = m_targetFolderId;
        // Comes only after the loop, so an error in reading the file or storing a picture leaves
        // no half-filled set behind.
        const auto set = m_home.createSet(name, fields);
        m_repository.addCardsToSet(cards, set->id);
        // Reset before the callback, which may destroy the page; nothing after it touches a
        // member.
        m_importing = false;
        if (m_onDone)
            m_onDone();
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // The exception may come out of an awaited save after the page has gone, so the handler only
    // keeps the text and the page is checked here first.
    if (!self)
        co_return;
    m_importing = false;
    m_stack->setCurrentIndex(0);
    showMessage(QStringLiteral("Import failed: ") + failure);
}

} // namespace tavora::import
