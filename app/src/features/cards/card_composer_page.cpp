/*
 * Runs the page on which cards are written, filled with attachments, imported and handed back to
 * the caller. Tiles report user actions through the callbacks from actions(); the page changes the
 * draft, rebuilds its tile and calls draftChanged(), which refreshes the save button. Slow work
 * runs in detached coroutines that hold the draft by shared pointer and check a QPointer to the
 * page after waiting, since the page may be gone by then. m_drafts owns the order of the cards,
 * m_tiles finds the widget for a draft, and m_onClose delivers the outcome.
 */
#include "card_composer_page.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "anki_package_reader.h"
#include "card_draft_tile.h"
#include "cards_look.h"
#include "composer_csv.h"
#include "diagram.h"
#include "diagram_creator_sheet.h"
#include "drawing_canvas_page.h"
#include "page_bar.h"
#include "src/core/async.h"
#include "src/core/csv.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/dialog_answer.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"
#include "src/shell/adaptive_navigation.h"
#include "table_editor_page.h"

namespace tavora::cards {

CardComposerPage::CardComposerPage(const QString& setName, const QList<FlashCard>& initialCards,
                                   Services services, Close onClose, QWidget* parent)
    : QWidget(parent), m_drafts(initialCards), m_services(std::move(services)),
      m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("cardComposerPage"));
    // Lets the page itself hold keyboard focus, which keyPressEvent needs for its shortcuts when
    // no field is active.
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QWidget;
    // A tab chosen in the overlay leaves the page and drops its drafts.
    outer->addWidget(new AdaptiveNavigationOverlay(
        1, false,
        [self = QPointer<CardComposerPage>(this)](int index) {
            if (self)
                navigateToTab(self, index);
        },
        frame, this));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new PageBar(QStringLiteral("New card • ") + setName, frame,
                            PageBar::Leading::navigationAndBack);
    connect(bar, &PageBar::back, this, &CardComposerPage::close);
    m_save = new QPushButton(m_services.texts->save(), bar);
    m_save->setObjectName(QStringLiteral("composerSave"));
    connect(m_save, &QPushButton::clicked, this, &CardComposerPage::save);
    bar->row()->addWidget(m_save);
    layout->addWidget(bar);
    m_refusal = new QLabel(frame);
    m_refusal->setObjectName(QStringLiteral("composerRefusal"));
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setWordWrap(true);
    m_refusal->setContentsMargins(16, 8, 16, 0);
    setTextTone(m_refusal, TextTone::Danger);
    m_refusal->hide();
    layout->addWidget(m_refusal);

    auto* scroll = new QScrollArea(frame);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* listHost = new QWidget(scroll);
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(16, 16, 16, 16);
    m_list->setSpacing(24);
    // The stretch must stay the last item: it pushes the tiles to the top, and addTile inserts
    // just before it.
    m_list->addStretch(1);
    scroll->setWidget(listHost);
    layout->addWidget(scroll, 1);

    // The dimmer belongs to no layout, so it can lie over the whole page, but setBusy and
    // resizeEvent have to size it by hand.
    m_dimmer = new QWidget(this);
    m_dimmer->setObjectName(QStringLiteral("composerBusy"));
    styleCards(m_dimmer, CardsStyle::busyDimmer);
    auto* busyLayout = new QVBoxLayout(m_dimmer);
    auto* busyLabel = new QLabel(QStringLiteral("Working…"), m_dimmer);
    styleCards(busyLabel, CardsStyle::busyLabel);
    busyLayout->addWidget(busyLabel, 0, Qt::AlignCenter);
    m_dimmer->hide();

    for (const auto& draft : m_drafts.drafts())
        addTile(draft);
    m_save->setEnabled(m_drafts.canSave());

    if (m_services.ai) {
        QPointer<CardComposerPage> self(this);
        AiService* ai = m_services.ai;
        // The lambda captures nothing and takes its values as parameters. Parameters are copied
        // into the coroutine's frame, whereas captures would vanish with the temporary lambda at
        // the end of this statement, while the coroutine may still be waiting. An empty answer
        // leaves m_tier as it was.
        detach(
            [](QPointer<CardComposerPage> self, AiService* ai) -> QCoro::Task<> {
                const QString tier = co_await ai->getTier();
                if (self && !tier.isEmpty())
                    self->m_tier = tier;
            }(self, ai),
            QStringLiteral("composer tier"));
    }
    // Queued, so focus is taken after control returns to the event loop, when the caller has had
    // the chance to place and show the page.
    QMetaObject::invokeMethod(
        this, [this] { setFocus(); }, Qt::QueuedConnection);
}

// Walks the drafts rather than the map, so the tiles come out in card order. A draft without a
// living tile is skipped.
QList<CardDraftTile*> CardComposerPage::tiles() const
{
    QList<CardDraftTile*> out;
    for (const auto& draft : m_drafts.drafts())
        if (CardDraftTile* tile = m_tiles.value(draft.get()))
            out.append(tile);
    return out;
}

void CardComposerPage::addTile(const std::shared_ptr<CardDraft>& draft)
{
    auto* tile = new CardDraftTile(draft, actions(), m_services.media, this);
    tile->fitScreenWidth(width());
    // Index count() - 1 is the place before the trailing stretch: with two tiles and the stretch,
    // count() is 3 and the new tile goes in at 2.
    m_list->insertWidget(m_list->count() - 1, tile);
    // The key is the draft's bare address and keeps nothing alive, so an entry is meaningful only
    // while m_drafts holds that draft.
    m_tiles.insert(draft.get(), tile);
}

// The pointer serves purely as a lookup key. For a draft that an import has replaced in the
// meantime there is no entry, and the call does nothing.
void CardComposerPage::rebuildTile(const CardDraft* draft)
{
    if (CardDraftTile* tile = m_tiles.value(draft))
        tile->rebuild();
}

// Turns the plain reference a tile passes into shared ownership, so the draft outlives a wait even
// if an import replaces the list meanwhile. The match is by address, not content, so two identical
// cards are not confused. Returns null for a draft that is not in the list.
std::shared_ptr<CardDraft> CardComposerPage::shared(CardDraft& draft) const
{
    for (const auto& candidate : m_drafts.drafts())
        if (candidate.get() == &draft)
            return candidate;
    return nullptr;
}

// Call after any edit to a draft. It also hides the last refusal, since that message was about the
// text before the change.
void CardComposerPage::draftChanged()
{
    const qsizetype before = m_drafts.drafts().size();
    m_drafts.draftChanged();
    m_refusal->hide();
    // The model may have added drafts in response, and these need tiles. If the list grew from 3
    // to 4, only index 3 gets one. This relies on new drafts being appended at the end.
    for (qsizetype i = before; i < m_drafts.drafts().size(); ++i)
        addTile(m_drafts.drafts()[i]);
    m_save->setEnabled(m_drafts.canSave());
}

// Builds the callbacks handed to one tile. Capturing the bare page pointer works because the tiles
// are its children. Actions that wait convert the reference with shared() before their coroutine
// starts; the others receive the reference and do so themselves when they need to keep the draft.
DraftActions CardComposerPage::actions()
{
    DraftActions a;
    a.changed = [this] { draftChanged(); };
    a.pickFile = [this](CardDraft& d, AttachmentType t, AttachmentSide s) {
        detach(pickFile(shared(d), t, s), QStringLiteral("attach file"));
    };
    a.pickDrawing = [this](CardDraft& d, AttachmentSide s) { pickDrawing(d, s); };
    a.pickDiagram = [this](CardDraft& d, AttachmentSide s) { pickDiagram(d, s); };
    a.editTable = [this](CardDraft& d) { editTable(d); };
    a.fillMcqWithAi = [this](CardDraft& d) {
        detach(fillMcqWithAi(shared(d)), QStringLiteral("fill with AI"));
    };
    a.generateImage = [this](CardDraft& d, AttachmentSide s) {
        detach(askImage(shared(d), s), QStringLiteral("AI image"));
    };
    a.generatePronunciation = [this](CardDraft& d, AttachmentSide s) {
        detach(askPronunciation(shared(d), s), QStringLiteral("pronunciation"));
    };
    // An import replaces the whole list of drafts, so it is offered only when new cards are being
    // written, not while existing ones are edited. The Anki entry also needs a reader.
    if (!m_drafts.isEditing()) {
        a.importCsv = [this] { detach(chooseCsv(), QStringLiteral("CSV import")); };
        if (m_services.anki)
            a.importAnki = [this] { detach(chooseAnki(), QStringLiteral("Anki import")); };
    }
    return a;
}

// Without a snack bar host around the page the message is silently dropped.
void CardComposerPage::message(const QString& text)
{
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(text);
}

void CardComposerPage::setBusy(bool busy)
{
    // A counter, not a flag, because jobs can overlap: two starts give 2, the first finish leaves
    // 1 and the page stays dimmed, the second hides the dimmer. Every setBusy(true) therefore
    // needs exactly one setBusy(false) while the page lives.
    m_busy += busy ? 1 : -1;
    m_dimmer->setGeometry(rect());
    m_dimmer->setVisible(m_busy > 0);
    // Drawing and table pages are siblings added later, which would otherwise lie on top of the
    // dimmer.
    m_dimmer->raise();
}

void CardComposerPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (CardDraftTile* tile : tiles())
        tile->fitScreenWidth(width());
    m_dimmer->setGeometry(rect());
    // The full-page editors are placed over the page without a layout, so they follow its size
    // only through this step.
    for (QWidget* child : findChildren<DrawingCanvasPage*>(Qt::FindDirectChildrenOnly))
        child->setGeometry(rect());
    for (QWidget* child : findChildren<TableEditorPage*>(Qt::FindDirectChildrenOnly))
        child->setGeometry(rect());
}

void CardComposerPage::save()
{
    if (!m_drafts.canSave() || !m_onClose)
        return;
    // Taking the callback out first means a second click or shortcut during the call finds
    // m_onClose empty and returns. Only a refusal puts it back, so the user can change the cards
    // and save again. When the call succeeds, no member is touched afterwards.
    Close onClose = std::exchange(m_onClose, {});
    try {
        onClose(m_drafts.selectedDrafts());
    } catch (const PublicContentRefusal& refusal) {
        // Nothing was saved: the drafts stay for the user to change.
        m_onClose = std::move(onClose);
        m_refusal->setText(refusal.message());
        m_refusal->show();
    }
}

// Reports that nothing is to be saved. The callback is emptied before it runs, so it fires at most
// once, and closing after a completed save has no effect.
void CardComposerPage::close()
{
    if (m_onClose)
        std::exchange(m_onClose, {})(std::nullopt);
}

void CardComposerPage::keyPressEvent(QKeyEvent* event)
{
    // Keys arrive here when the focused child has left them unhandled, so a field that uses Escape
    // itself keeps it.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // On macOS, Qt reports the Command key as ControlModifier.
    if ((event->key() == Qt::Key_Return) && (event->modifiers() & Qt::ControlModifier)) {
        save();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<> CardComposerPage::pickFile(std::shared_ptr<CardDraft> draft, AttachmentType type,
                                         AttachmentSide side)
{
    QPointer<CardComposerPage> self(this);
    // Any type other than image gets the audio filter, so a new kind of file needs its own case
    // here.
    const QString filter = type == AttachmentType::image
                               ? QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.heic)")
                               : QStringLiteral("Audio (*.m4a *.aac *.mp3 *.wav)");
    auto choosing = chooseFilesToOpen(this, QString(), QString(), filter, false);
    const QStringList chosen = co_await choosing;
    // A cancelled dialog gives an empty list and ends the action without a message.
    if (!self || chosen.isEmpty())
        co_return;
    auto attaching = attachFile(std::move(draft), type, side, chosen.first());
    co_await attaching;
}

// Stores the file first and touches the draft only once that has worked, so a failure leaves the
// card as it was and is written to the log. A null draft, which shared() returns for an unknown
// one, is ignored.
QCoro::Task<> CardComposerPage::attachFile(std::shared_ptr<CardDraft> draft, AttachmentType type,
                                           AttachmentSide side, QString path)
{
    if (!draft)
        co_return;
    QPointer<CardComposerPage> self(this);
    FlashRepository& repository = m_services.repository;
    try {
        CardAttachment attachment =
            co_await repository.saveAttachment(QFileInfo(path).fileName(), side, path, type);
        // The shared pointer keeps the draft alive, but the tile and the draft list belong to the
        // page, so the page is checked before either is used.
        if (!self)
            co_return;
        draft->attachments.append(attachment);
        rebuildTile(draft.get());
        draftChanged();
    } catch (const std::exception& error) {
        logLine(LogKind::Failure,
                QStringLiteral("Attachment not stored: ") + QString::fromUtf8(error.what()));
    }
}

// Covers the page with a canvas and waits for its callback. An empty export means the user left
// without a drawing, and the card stays unchanged.
void CardComposerPage::pickDrawing(CardDraft& draft, AttachmentSide side)
{
    const std::shared_ptr<CardDraft> target = shared(draft);
    QPointer<CardComposerPage> self(this);
    auto* canvas = new DrawingCanvasPage(
        m_services.microsNow,
        [self, target, side](std::optional<DrawingExport> exported) {
            if (!self)
                return;
            // The callback is passed to the canvas constructor, before the canvas variable has a
            // value to capture, so the canvas is looked up among the page's direct children.
            // deleteLater is needed because the callback can be running inside that very canvas.
            for (auto* page : self->findChildren<DrawingCanvasPage*>(Qt::FindDirectChildrenOnly))
                page->deleteLater();
            self->setFocus();
            if (!exported)
                return;
            // Like the tier lookup in the constructor, this coroutine takes parameters instead of
            // captures, so its values live in its own frame after the canvas and this callback are
            // gone.
            auto store = [](QPointer<CardComposerPage> self, std::shared_ptr<CardDraft> target,
                            AttachmentSide side, DrawingExport exported) -> QCoro::Task<> {
                try {
                    CardAttachment attachment = co_await self->m_services.repository.saveAttachment(
                        exported.fileName, side, exported.path, AttachmentType::drawing);
                    if (!self)
                        co_return;
                    target->attachments.append(attachment);
                    self->rebuildTile(target.get());
                    self->draftChanged();
                } catch (const std::exception& error) {
                    logLine(LogKind::Failure, QStringLiteral("Drawing not stored: ") +
                                                  QString::fromUtf8(error.what()));
                }
            };
            detach(store(self, target, side, *exported), QStringLiteral("store drawing"));
        },
        this);
    canvas->setGeometry(rect());
    // A child widget paints no background by default, and the page would show through.
    canvas->setAutoFillBackground(true);
    canvas->show();
    canvas->raise();
    canvas->setFocus();
}

// Unlike a drawing, a diagram goes into the draft directly as JSON text, with no file stored
// through the repository and nothing to wait for.
void CardComposerPage::attachDiagram(const std::shared_ptr<CardDraft>& draft, AttachmentSide side,
                                     const QString& json)
{
    if (!draft)
        return;
    draft->attachments.append(diagramAttachment(json, side));
    rebuildTile(draft.get());
    draftChanged();
    message(QStringLiteral("Saved on this device only — sync coming soon."));
}

// The creator closes the sheet with the diagram as text, and the sheet's finished signal brings
// that text back here. An invalid result attaches nothing.
void CardComposerPage::pickDiagram(CardDraft& draft, AttachmentSide side)
{
    const std::shared_ptr<CardDraft> target = shared(draft);
    auto* sheet = new Sheet(this);
    auto* scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* creator = new DiagramCreatorSheet(
        [sheet](const Json& diagram) { sheet->done(diagramJsonText(diagram)); }, scroll);
    // The creator sits in a scroll area because the sheet can be shorter than its content.
    scroll->setWidget(creator);
    sheet->setContent(scroll);
    sheet->setSnapFractions({0.85, 0.5, 0.95});
    sheet->open();
    QPointer<CardComposerPage> self(this);
    connect(sheet, &ModalOverlay::finished, this, [self, target, side](const QVariant& result) {
        if (self && result.isValid())
            self->attachDiagram(target, side, result.toString());
    });
}

// Opens the table editor over the page in the same way as the drawing canvas. Without a returned
// table, neither the draft's table nor its answer mode is changed.
void CardComposerPage::editTable(CardDraft& draft)
{
    const std::shared_ptr<CardDraft> target = shared(draft);
    QPointer<CardComposerPage> self(this);
    auto* editor = new TableEditorPage(
        draft.table,
        [self, target](std::optional<FlashTable> table) {
            if (!self)
                return;
            for (auto* page : self->findChildren<TableEditorPage*>(Qt::FindDirectChildrenOnly))
                page->deleteLater();
            self->setFocus();
            if (!table || !target)
                return;
            target->table = std::move(*table);
            // Switching the mode along with the data makes the table the card's answer, whichever
            // mode was set before.
            target->mode = AnswerMode::table;
            self->rebuildTile(target.get());
            self->draftChanged();
        },
        this);
    editor->setGeometry(rect());
    editor->setAutoFillBackground(true);
    editor->show();
    editor->raise();
}

// Swaps in a new set of cards after an import. When the model declines the replacement, the
// existing tiles stay as they are.
void CardComposerPage::replaceDrafts(const QList<CardDraft>& drafts)
{
    if (!m_drafts.replaceAll(drafts))
        return;
    for (const QPointer<CardDraftTile>& tile : std::as_const(m_tiles))
        if (tile)
            tile->deleteLater();
    // The map has to be emptied before new tiles are added: its keys are addresses, and a new
    // draft may be given the address of an old one. The old tiles are deleted later, so one whose
    // callback is still running is not destroyed under it.
    m_tiles.clear();
    for (const auto& draft : m_drafts.drafts())
        addTile(draft);
    m_save->setEnabled(m_drafts.canSave());
}

QCoro::Task<> CardComposerPage::chooseCsv()
{
    QPointer<CardComposerPage> self(this);
    auto choosing =
        chooseFilesToOpen(this, QString(), QString(), QStringLiteral("CSV files (*.csv)"), false);
    const QStringList chosen = co_await choosing;
    if (!self)
        co_return;
    // value(0) yields an empty path after a cancelled dialog, where first() would not be allowed.
    // The import then reports that no CSV was selected.
    auto importing = importCsvFile(chosen.value(0));
    co_await importing;
}

// Reads and checks the file, then takes one of two routes: a CSV without media paths is imported
// at once, while one with them first needs the folder that holds the files.
QCoro::Task<> CardComposerPage::importCsvFile(QString path)
{
    if (m_drafts.isEditing())
        co_return;
    QPointer<CardComposerPage> self(this);
    // A file of many megabytes is read and checked off the window's thread.
    auto reading = runInBackground<std::optional<QString>>([path] {
        const std::optional<QByteArray> bytes = csv::readFile(path);
        // The worker uses only its own copy of the path and no page state. A file that cannot be
        // read, is not valid CSV or is not strict UTF-8 gives no text, and the user sees the same
        // message as for an empty file.
        return bytes && csv::read(*bytes).ok() ? decodeUtf8Strict(*bytes) : std::nullopt;
    });
    const std::optional<QString> text = co_await reading;
    // The editing state is tested again because it may have changed during the background read.
    if (!self || m_drafts.isEditing())
        co_return;
    if (!text || text->trimmed().isEmpty()) {
        message(QStringLiteral("No CSV selected."));
        co_return;
    }
    if (!composer_csv::containsMediaPaths(*text)) {
        importPlainCsv(*text);
        co_return;
    }
    auto* dialog = new QFileDialog(dialogOwner(this));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setLabelText(QFileDialog::Accept,
                         QStringLiteral("Select folder containing audio/images"));
    // Outlives the dialog, which goes once it answered.
    auto folder = std::make_shared<QString>();
    connect(dialog, &QFileDialog::fileSelected, dialog,
            [folder](const QString& chosen) { *folder = chosen; });
    auto answer = dialogAccepted(dialog);
    const bool accepted = co_await answer;
    if (!self || !accepted || folder->isEmpty())
        co_return;
    auto importing = importMediaCsv(*text, *folder);
    co_await importing;
}

// When no card can be parsed, the drafts already on the page are kept.
void CardComposerPage::importPlainCsv(const QString& text)
{
    if (m_drafts.isEditing())
        return;
    const QList<CardDraft> drafts = composer_csv::parseCards(text);
    if (drafts.isEmpty()) {
        message(QStringLiteral("No cards found in CSV."));
        return;
    }
    replaceDrafts(drafts);
}

// Makes one card per line, with the line's text as the answer. For a line naming cat.png with the
// text cat, a found and stored file becomes a question attachment and the written question is
// cleared; otherwise the card keeps cat.png as its question. The cards are collected first and
// replace the drafts in one step at the end.
QCoro::Task<> CardComposerPage::importMediaCsv(QString text, QString folder)
{
    if (m_drafts.isEditing())
        co_return;
    setBusy(true);
    QPointer<CardComposerPage> self(this);
    FlashRepository& repository = m_services.repository;
    QList<CardDraft> drafts;
    for (const composer_csv::MediaLine& line : composer_csv::mediaLines(text)) {
        CardDraft draft;
        draft.answer = line.text;
        draft.question = line.name;
        const auto type = composer_csv::mediaType(line.name);
        // Both a known media type and an existing match in the folder are needed; if either is
        // missing, the line still becomes a text card.
        const auto path = type ? composer_csv::resolveMediaPath(folder, line.name) : std::nullopt;
        if (path) {
            // The handler sits inside the loop, so one file that cannot be stored costs that card
            // its attachment and the import goes on.
            try {
                auto stored = repository.saveAttachment(QFileInfo(*path).fileName(),
                                                        AttachmentSide::question, *path, *type);
                CardAttachment attachment = co_await std::move(stored);
                if (!self)
                    co_return;
                draft.attachments.append(attachment);
                // Cleared only after storing has succeeded, so a failure leaves the name visible
                // as the question.
                draft.question.clear();
            } catch (const std::exception& error) {
                logLine(LogKind::Failure, QStringLiteral("Media file not stored: ") +
                                              QString::fromUtf8(error.what()));
            }
        }
        drafts.append(draft);
    }
    if (!self)
        co_return;
    setBusy(false);
    if (drafts.isEmpty()) {
        message(QStringLiteral("No cards found in CSV."));
        co_return;
    }
    replaceDrafts(drafts);
    message(QString::number(drafts.size()) + QStringLiteral(" cards imported"));
}

QCoro::Task<> CardComposerPage::chooseAnki()
{
    QPointer<CardComposerPage> self(this);
    auto choosing =
        chooseFilesToOpen(this, QString(), QString(), QStringLiteral("Anki decks (*.apkg)"), false);
    const QStringList chosen = co_await choosing;
    // Unlike the CSV route, cancelling here ends without a message.
    if (!self || chosen.isEmpty())
        co_return;
    auto importing = importAnkiFile(chosen.first());
    co_await importing;
}

// Errors from the reader are kept as text instead of being reported in the handler, so success and
// failure both pass through the same page check and the same setBusy(false).
QCoro::Task<> CardComposerPage::importAnkiFile(QString path)
{
    if (m_drafts.isEditing() || !m_services.anki)
        co_return;
    setBusy(true);
    QPointer<CardComposerPage> self(this);
    QList<CardDraft> drafts;
    QString failure;
    try {
        auto reading = m_services.anki->readDrafts(std::move(path));
        drafts = co_await reading;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        // An empty string stands for success below, so an exception without a message needs a
        // substitute text.
        if (failure.isEmpty())
            failure = QStringLiteral("unknown error");
    }
    if (!self)
        co_return;
    setBusy(false);
    if (!failure.isEmpty()) {
        message(QStringLiteral("Import failed: ") + failure);
        co_return;
    }
    if (drafts.isEmpty()) {
        message(QStringLiteral("No cards found in Anki file."));
        co_return;
    }
    replaceDrafts(drafts);
    message(QString::number(drafts.size()) + QStringLiteral(" cards imported from Anki"));
}

// Asks for wrong answers to go with the first option, which is taken as the correct one. Both it
// and the question must hold more than spaces. A missing service, no reply and an empty list all
// end in the same message, with the options untouched.
QCoro::Task<> CardComposerPage::fillMcqWithAi(std::shared_ptr<CardDraft> draft)
{
    if (!draft)
        co_return;
    const QString question = draft->question.trimmed();
    const QString answer = draft->options.isEmpty() ? QString() : draft->options.first().trimmed();
    if (question.isEmpty() || answer.isEmpty()) {
        message(QStringLiteral("Enter a question and correct answer first."));
        co_return;
    }
    std::optional<QStringList> wrong;
    if (m_services.ai) {
        QPointer<CardComposerPage> self(this);
        wrong = co_await m_services.ai->generateDistractors(question, answer,
                                                            m_drafts.distractorContext(*draft));
        if (!self)
            co_return;
    }
    if (!wrong || wrong->isEmpty()) {
        message(QStringLiteral("AI could not generate distractors."));
        co_return;
    }
    applyDistractors(*draft, *wrong);
    rebuildTile(draft.get());
    draftChanged();
}

// Uses the question as the image prompt and asks the user only when the question is blank.
QCoro::Task<> CardComposerPage::askImage(std::shared_ptr<CardDraft> draft, AttachmentSide side)
{
    if (!draft || draft->generatingImageSides.contains(side))
        co_return;
    QString prompt = draft->question.trimmed();
    if (prompt.isEmpty()) {
        QPointer<CardComposerPage> self(this);
        auto asking = tavora::prompt(
            this, PromptOptions{.title = QStringLiteral("Describe the image"),
                                .placeholder = QStringLiteral("e.g. diagram of the human heart"),
                                .confirmLabel = QStringLiteral("Generate")});
        const auto typed = co_await asking;
        if (!self || !typed || typed->trimmed().isEmpty())
            co_return;
        prompt = typed->trimmed();
    }
    co_await generateImage(draft, side, prompt);
}

QCoro::Task<> CardComposerPage::generateImage(std::shared_ptr<CardDraft> draft, AttachmentSide side,
                                              QString prompt)
{
    // Tested again although askImage has done so: while the user was typing a prompt, another
    // request for the same side may have started.
    if (!draft || draft->generatingImageSides.contains(side))
        co_return;
    // The mark is set before waiting and blocks a second request for this side, while the other
    // side can still generate. The rebuild lets the tile reflect it, and the page is not dimmed,
    // so other cards stay editable.
    draft->generatingImageSides.insert(side);
    rebuildTile(draft.get());
    QPointer<CardComposerPage> self(this);
    std::optional<QString> url;
    if (m_services.ai)
        url = co_await m_services.ai->generateImage(prompt, m_tier);
    if (!self)
        co_return;
    draft->generatingImageSides.erase(side);
    if (!url || url->isEmpty()) {
        message(QStringLiteral("Image generation failed. Please try again."));
    } else {
        draft->attachments.append(aiImageAttachment(*url, side));
    }
    // Runs after a failure too, because the mark has been removed and the tile must stop showing
    // the side as pending.
    rebuildTile(draft.get());
    draftChanged();
}

// Always asks, with a suggestion from the draft filled in, so the user can correct the words
// before audio is generated.
QCoro::Task<> CardComposerPage::askPronunciation(std::shared_ptr<CardDraft> draft,
                                                 AttachmentSide side)
{
    if (!draft)
        co_return;
    QPointer<CardComposerPage> self(this);
    auto asking = tavora::prompt(
        this, PromptOptions{.title = QStringLiteral("Generate audio"),
                            .initialText = pronunciationPrefill(*draft),
                            .placeholder = QStringLiteral("Type the text to pronounce…"),
                            .confirmLabel = QStringLiteral("Generate")});
    const auto typed = co_await asking;
    if (!self || !typed || typed->trimmed().isEmpty())
        co_return;
    co_await generatePronunciation(draft, side, typed->trimmed());
}

// Dims the whole page while waiting, unlike image generation. Without a service the address stays
// empty and the user gets the same message as after a failed request.
QCoro::Task<> CardComposerPage::generatePronunciation(std::shared_ptr<CardDraft> draft,
                                                      AttachmentSide side, QString text)
{
    if (!draft)
        co_return;
    setBusy(true);
    QPointer<CardComposerPage> self(this);
    std::optional<QString> url;
    if (m_services.ai)
        url = co_await m_services.ai->generatePronunciation(text, m_tier);
    // The busy counter belongs to the page, so once the page is gone there is nothing to count
    // down.
    if (!self)
        co_return;
    setBusy(false);
    if (!url || url->isEmpty()) {
        message(QStringLiteral("Pronunciation generation failed or not available on this tier."));
        co_return;
    }
    draft->attachments.append(pronunciationAttachment(*url, side));
    rebuildTile(draft.get());
    draftChanged();
}

// Makes the close callback for a page that saves into a set. The repository is captured by
// reference and must outlive the callback, while the ids are copied. An empty result skips saving
// and goes straight to onBack.
CardComposerPage::Close composerSaver(FlashRepository& repository, QString setId, QString editedId,
                                      std::function<void()> onBack, QPointer<QWidget> page)
{
    return [&repository, setId, editedId, onBack, page](std::optional<CardComposerResult> result) {
        if (result) {
            try {
                saveComposerResult(repository, setId, editedId, *result);
            } catch (const PublicContentRefusal&) {
                // A refusal must reach CardComposerPage::save, which shows it and keeps the
                // drafts. Its handler comes first so the general one below cannot swallow it.
                throw;
            } catch (const std::exception& error) {
                if (page)
                    if (SnackBarHost* snacks = SnackBarHost::of(page))
                        snacks->showMessage(
                            QStringLiteral("Cards could not be saved: the set is gone."));
                logLine(LogKind::Failure,
                        QStringLiteral("Cards not saved: ") + QString::fromUtf8(error.what()));
                return;
            }
        }
        if (onBack)
            onBack();
    };
}

} // namespace tavora::cards
