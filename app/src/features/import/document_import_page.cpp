/*
 * Puts the import on screen as one page with four views: picking, options, progress and preview.
 * DocumentImportState holds the data and the current step; buttons call into it, and its changed
 * signal brings control back to refresh(), which chooses the view and updates the texts. File and
 * paste dialogs are awaited in coroutines started with detach(). Once cards have been added, the
 * state's added signal leads to a message and the close callback with true; the close button
 * passes false.
 */
#include "document_import_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "card_preview_tile.h"
#include "import_look.h"
#include "import_options_view.h"
#include "lecture_uploader.h"
#include "paste_notes_dialog.h"
#include "src/core/async.h"
#include "src/shared/widgets/cross_fade.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"

namespace tavora::import {

namespace {

// Holds pointers to string literals, which live as long as the program, so it can be returned by
// value. The texts contain non-ASCII characters and must be read as UTF-8.
struct ProgressText {
    const char* title;
    const char* line;
};

ProgressText progressText(ImportStep step)
{
    switch (step) {
    case ImportStep::understanding:
        return {"Analysing image…", "Extracting educational content."};
    case ImportStep::uploading:
        return {"Uploading audio…", "Sending to transcription service."};
    case ImportStep::transcribing:
        return {"Transcribing your lecture…", "~1 min per 10 min of audio. Please wait."};
    case ImportStep::generatingImages:
        return {"Generating visual aids…", "A few seconds per image."};
    // Covers the remaining working step. The pick, options and preview steps don't get here,
    // because refresh() handles them before it asks for a progress text.
    default:
        return {"Reading document and generating cards…", "This takes 10–30 seconds."};
    }
}

// A filled button is the main action: it becomes the default button and its icon takes the colour
// meant for the primary background. Otherwise the button is flat with an icon in the primary
// colour.
QPushButton* iconTextButton(const QString& text, QStringView icon, bool filled, QWidget* parent)
{
    const Theme& theme = Theme::of(parent);
    auto* button = new QPushButton(text, parent);
    button->setDefault(filled);
    button->setFlat(!filled);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(makeIcon(icon, filled ? theme.palette.onPrimary : theme.palette.primary,
                             theme.pixelSize(TextRole::Title)));
    return button;
}

} // namespace

// Builds all four views at once and leaves it to refresh() to switch between them. The uploader
// and texts in `services` are dereferenced here, so they must be set. An empty `onClose` is
// allowed.
DocumentImportPage::DocumentImportPage(DocumentImportServices services, QString setId,
                                       QString setName, std::optional<QString> initialText,
                                       ImportMode mode, std::function<void(bool)> onClose,
                                       QWidget* parent)
    : QWidget(parent), m_services(std::move(services)),
      m_state(std::make_unique<DocumentImportState>(
          m_services.ai, m_services.repository, *m_services.uploader, std::move(setId),
          std::move(setName), std::move(initialText), mode)),
      m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("documentImportPage"));
    setAccessibleName(QStringLiteral("Import"));
    setAutoFillBackground(true);
    const Theme& theme = Theme::of(parent ? parent : this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("documentImportBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(theme.spacing.m, theme.spacing.s, theme.spacing.l, theme.spacing.s);
    auto* close = new IconButton(QStringLiteral("close"), QStringLiteral("Close"), bar);
    close->setObjectName(QStringLiteral("documentImportClose"));
    connect(close, &IconButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose(false);
    });
    barRow->addWidget(close);
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("documentImportTitle"));
    m_title->setFont(theme.font(TextRole::Headline, QFont::DemiBold));
    // Plain text keeps characters such as "<" in a title from being read as markup.
    m_title->setTextFormat(Qt::PlainText);
    barRow->addWidget(m_title, 1);
    // One button serves two steps: refresh() sets its text and visibility, and runAction() decides
    // by the current step what a click does.
    m_action = new QPushButton(bar);
    m_action->setObjectName(QStringLiteral("documentImportAction"));
    m_action->setDefault(true);
    m_action->setCursor(Qt::PointingHandCursor);
    connect(m_action, &QPushButton::clicked, this, [this] { runAction(); });
    barRow->addWidget(m_action);
    outer->addWidget(bar);

    m_body = new CrossFade(this);
    m_body->setDuration(200);
    m_pickView = makePickView();
    m_body->addWidget(m_pickView);
    m_options = new ImportOptionsView(*m_state, *m_services.texts, this);
    connect(m_options, &ImportOptionsView::generateRequested, this, [this] { startGeneration(); });
    m_body->addWidget(m_options);
    m_progressView = makeProgressView();
    m_body->addWidget(m_progressView);
    m_previewView = makePreviewView();
    m_body->addWidget(m_previewView);
    outer->addWidget(m_body, 1);

    // Connected after the views are made, because refresh() writes to widgets in several of them.
    connect(m_state.get(), &DocumentImportState::changed, this, [this] { refresh(); });
    connect(m_state.get(), &DocumentImportState::added, this, [this](int count) { added(count); });
    // Nothing has been signalled yet, so the first view and title have to be set by hand.
    refresh();
    // Started last, so that a change it signals already finds refresh() connected.
    detach(m_state->loadTier(), QStringLiteral("document import tier"));
}

DocumentImportPage::~DocumentImportPage() = default;

// The mode is fixed for the life of the page, so the view is built once for it. Scanning images
// drops the list of file kinds and the paste button; m_chooseButton and m_pickStatus exist in both
// modes, as refresh() relies on them.
QWidget* DocumentImportPage::makePickView()
{
    const bool scan = m_state->mode() == ImportMode::images;
    auto* view = new QWidget(this);
    const Theme& theme = Theme::of(this);
    auto* column = new QVBoxLayout(view);
    column->setSpacing(theme.spacing.m);
    column->addStretch(1);
    auto* icon = new QLabel(iconText(scan ? u"document_scanner" : u"upload_file"), view);
    icon->setFont(iconFont(72));
    setTextTone(icon, TextTone::Accent);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* heading = new QLabel(
        scan ? QStringLiteral("OCR image → cards") : QStringLiteral("Pick a document"), view);
    heading->setFont(theme.font(TextRole::Headline, QFont::DemiBold));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* supports = new QLabel(scan ? QStringLiteral("Extract text from a photo or scan")
                                     : QStringLiteral("Supports Word (.docx), plain text (.txt), "
                                                      "and Markdown (.md)."),
                                view);
    supports->setAlignment(Qt::AlignCenter);
    setTextTone(supports, TextTone::Muted);
    column->addWidget(supports);
    m_chooseButton = iconTextButton(m_services.texts->chooseFile(), u"folder_open", true, view);
    m_chooseButton->setObjectName(QStringLiteral("documentImportChoose"));
    connect(m_chooseButton, &QPushButton::clicked, this,
            [this] { detach(pickFile(), QStringLiteral("document import pick")); });
    column->addWidget(m_chooseButton, 0, Qt::AlignHCenter);
    if (!scan) {
        auto* kinds = new QLabel(
            QStringLiteral("Docs (.docx, .txt, .md) · Audio (.mp3, .m4a…) · Images (.jpg, .png…)"),
            view);
        kinds->setFont(theme.font(TextRole::Caption));
        kinds->setAlignment(Qt::AlignCenter);
        setTextTone(kinds, TextTone::Muted);
        column->addWidget(kinds);
        auto* paste =
            iconTextButton(QStringLiteral("Paste text instead"), u"content_paste", false, view);
        paste->setObjectName(QStringLiteral("documentImportPaste"));
        importlook::stylePasteButton(paste, theme);
        connect(paste, &QPushButton::clicked, this,
                [this] { detach(pasteText(), QStringLiteral("document import paste")); });
        column->addWidget(paste, 0, Qt::AlignHCenter);
    }
    m_pickStatus = new QLabel(view);
    m_pickStatus->setObjectName(QStringLiteral("documentImportPickStatus"));
    m_pickStatus->setAlignment(Qt::AlignCenter);
    column->addWidget(m_pickStatus);
    // With a stretch of 1 above and 2 below, the content sits a little above the middle: of 300
    // spare pixels, 100 go on top and 200 below.
    column->addStretch(2);
    return view;
}

QWidget* DocumentImportPage::makeProgressView()
{
    auto* view = new QWidget(this);
    const Theme& theme = Theme::of(this);
    auto* column = new QVBoxLayout(view);
    column->setSpacing(theme.spacing.m);
    column->addStretch(1);
    auto* spinner = new QProgressBar(view);
    // An empty range makes the bar show a running animation, since no measure of the progress is
    // available here.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(220);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    m_progressTitle = new QLabel(view);
    m_progressTitle->setObjectName(QStringLiteral("documentImportProgressTitle"));
    m_progressTitle->setFont(theme.font(TextRole::Title, QFont::DemiBold));
    m_progressTitle->setAlignment(Qt::AlignCenter);
    column->addWidget(m_progressTitle);
    m_progressLine = new QLabel(view);
    m_progressLine->setAlignment(Qt::AlignCenter);
    setTextTone(m_progressLine, TextTone::Muted);
    column->addWidget(m_progressLine);
    column->addStretch(2);
    return view;
}

// Builds the frame of the preview without any cards. The banner, counts and failure line get their
// content from refreshPreview(), and the tiles come from rebuildTiles().
QWidget* DocumentImportPage::makePreviewView()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    const Theme& theme = Theme::of(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(theme.spacing.xl, theme.spacing.l, theme.spacing.xl,
                               theme.spacing.xxl * 2);
    column->setSpacing(theme.spacing.s);

    m_truncatedBanner = new QWidget(content);
    m_truncatedBanner->setObjectName(QStringLiteral("documentImportTruncated"));
    importlook::style(m_truncatedBanner, importlook::Sheet::truncatedBanner);
    auto* banner = new QHBoxLayout(m_truncatedBanner);
    banner->addWidget(
        new QLabel(QStringLiteral("Document was very long — cards generated from the first "
                                  "portion."),
                   m_truncatedBanner),
        1);
    // Acknowledges only: the banner stays while the preview is shown.
    auto* ok = new QPushButton(QStringLiteral("OK"), m_truncatedBanner);
    ok->setFlat(true);
    banner->addWidget(ok);
    column->addWidget(m_truncatedBanner);

    auto* counts = new QHBoxLayout;
    m_selectedCount = new QLabel(content);
    m_selectedCount->setObjectName(QStringLiteral("documentImportSelectedCount"));
    counts->addWidget(m_selectedCount, 1);
    m_selectToggle = new QPushButton(content);
    m_selectToggle->setObjectName(QStringLiteral("documentImportSelectToggle"));
    m_selectToggle->setFlat(true);
    // Asks the state at the moment of the click and not the button's text. The new text and the
    // ticks follow from the state's change signal.
    connect(m_selectToggle, &QPushButton::clicked, this, [this] {
        if (m_state->allSelected())
            m_state->deselectAll();
        else
            m_state->selectAll();
    });
    counts->addWidget(m_selectToggle);
    column->addLayout(counts);
    m_addFailure = new QLabel(content);
    m_addFailure->setObjectName(QStringLiteral("documentImportAddFailure"));
    setTextTone(m_addFailure, TextTone::Danger);
    column->addWidget(m_addFailure);

    // A layout of its own, so tiles added later stay between the counts and the stretch that
    // pushes them to the top.
    m_tileList = new QVBoxLayout;
    m_tileList->setSpacing(8);
    column->addLayout(m_tileList);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// Ignored outside the pick step and while an image is being read, so a second file can't be
// started on top of the first.
QCoro::Task<> DocumentImportPage::pickFile()
{
    if (m_state->step() != ImportStep::pick || m_state->isRecognizing())
        co_return;
    // The page may be closed while the dialog is open. The pointer lives in the coroutine frame
    // and can still be checked then.
    const QPointer<DocumentImportPage> self(this);
    const bool scan = m_state->mode() == ImportMode::images;
    auto choosing =
        m_services.chooser.chooseFile(this, m_services.texts->chooseFile(),
                                      QString::fromUtf8(scan ? kScanFilter : kDocumentFilter));
    const std::optional<QString> path = co_await std::move(choosing);
    // No path means the dialog was cancelled; the state is left as it was.
    if (!self || !path)
        co_return;
    // Nothing of the page is touched after this wait, so no further check is needed. Results and
    // errors are shown through refresh().
    auto taking = scan ? m_state->recognizeFile(*path) : m_state->loadFile(*path);
    co_await std::move(taking);
}

QCoro::Task<> DocumentImportPage::pasteText()
{
    if (m_state->step() != ImportStep::pick)
        co_return;
    const QPointer<DocumentImportPage> self(this);
    auto asking = PasteNotesDialog::ask(this);
    const std::optional<QString> text = co_await std::move(asking);
    // A dismissed dialog gives no text and leaves the page on the pick step.
    if (self && text)
        m_state->takePastedText(*text);
}

// Does nothing in other steps, where refresh() hides the button.
void DocumentImportPage::runAction()
{
    if (m_state->step() == ImportStep::options)
        startGeneration();
    else if (m_state->step() == ImportStep::preview)
        m_state->addSelected();
}

// Shared by the button in the bar and the request from the options view, so both start generation
// in the same way.
void DocumentImportPage::startGeneration()
{
    detach(m_state->generate(), QStringLiteral("document import"));
}

// Without a snack bar host the message is skipped, but the page is still closed. The callback
// comes last because the owner may dispose of the page in it.
void DocumentImportPage::added(int count)
{
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(QString::number(count) + QStringLiteral(" cards added to ") +
                          m_state->setName());
    if (m_onClose)
        m_onClose(true);
}

// Redraws the page from the state and can be called at any time after construction. It stores
// nothing about the step, so the state stays the single source for what is shown.
void DocumentImportPage::refresh()
{
    const ImportStep step = m_state->step();
    m_title->setText(m_state->title());
    m_action->setVisible(step == ImportStep::options || step == ImportStep::preview);
    if (step == ImportStep::options) {
        m_action->setText(m_services.texts->generate());
        // Shown but disabled while the state is running, so a second click can't start another
        // generation.
        m_action->setEnabled(!m_state->isRunning());
    } else if (step == ImportStep::preview) {
        // The label carries the number of chosen cards: with three selected it reads "Add 3", and
        // with none it reads "Add 0" and can't be pressed.
        m_action->setText(QStringLiteral("Add ") + QString::number(m_state->selection().size()));
        m_action->setEnabled(!m_state->selection().isEmpty());
    }

    QWidget* shown = m_pickView;
    switch (step) {
    case ImportStep::pick:
        // One label serves for progress and for errors. While an image is read it shows a muted
        // note; otherwise it shows the last pick error in the danger tone, or nothing.
        m_chooseButton->setEnabled(!m_state->isRecognizing());
        setTextTone(m_pickStatus, m_state->isRecognizing() ? TextTone::Muted : TextTone::Danger);
        m_pickStatus->setText(m_state->isRecognizing() ? QStringLiteral("Extracting text…")
                                                       : m_state->pickError().value_or(QString()));
        break;
    case ImportStep::options:
        m_options->refresh();
        shown = m_options;
        break;
    case ImportStep::preview:
        refreshPreview();
        shown = m_previewView;
        break;
    // The other steps are the working ones. They share one view and differ just in the two lines
    // of text.
    default: {
        const ProgressText text = progressText(step);
        m_progressTitle->setText(QString::fromUtf8(text.title));
        m_progressLine->setText(QString::fromUtf8(text.line));
        shown = m_progressView;
        break;
    }
    }
    // Changes are also signalled while the view stays the same, for example after a tap on a tile.
    // Setting the view just when it differs avoids a needless switch.
    if (m_body->currentWidget() != shown)
        m_body->setCurrentWidget(shown);
}

void DocumentImportPage::refreshPreview()
{
    const int total = int(m_state->cards().size());
    const QList<int>& selection = m_state->selection();
    m_truncatedBanner->setVisible(m_state->truncated());
    m_selectedCount->setText(QString::number(selection.size()) + QStringLiteral(" of ") +
                             QString::number(total) + QStringLiteral(" selected"));
    m_selectToggle->setText(m_state->allSelected() ? QStringLiteral("Deselect all")
                                                   : QStringLiteral("Select all"));
    m_addFailure->setText(m_state->addFailure().value_or(QString()));
    m_addFailure->setVisible(m_state->addFailure().has_value());
    // Tiles are compared by count: if five cards go from one picture address to two, all five
    // tiles are made again. A tap changes neither number, so the tile whose click is being handled
    // stays in place.
    if (total != m_shownCards || int(m_state->imageUrls().size()) != m_shownImages)
        rebuildTiles();
    // Tiles that were kept still show the old selection, and the state holds it as a list of card
    // positions, which match the positions in m_tiles.
    for (int index = 0; index < m_tiles.size(); ++index)
        m_tiles.at(index)->setSelected(selection.contains(index));
}

void DocumentImportPage::rebuildTiles()
{
    // Only ever from a state change that a tile did not cause: a tile's own tap only
    // changes the selection.
    for (CardPreviewTile* tile : std::exchange(m_tiles, {}))
        tile->deleteLater();
    const QList<GeneratedCard>& cards = m_state->cards();
    for (int index = 0; index < cards.size(); ++index) {
        auto* tile = new CardPreviewTile(
            cards.at(index), index, m_state->selection().contains(index),
            m_state->imageUrls().contains(index)
                ? std::optional<QString>(m_state->imageUrls().value(index))
                : std::nullopt,
            m_services.images, [this, index] { m_state->toggle(index); }, m_previewView);
        m_tileList->addWidget(tile);
        m_tiles.append(tile);
    }
    // Remembered for the comparison in refreshPreview(); without it the tiles would be built anew
    // on each change, including a tap.
    m_shownCards = int(cards.size());
    m_shownImages = int(m_state->imageUrls().size());
}

} // namespace tavora::import
