/*
 * Lays out the table editor page and joins its toolbar, shortcuts and dialogs to one model, which
 * the grid widget shares by reference. An action changes the model first and then calls changed(),
 * which brings the grid, the zoom text and the style buttons back in line; the grid's own edits
 * arrive there through its signal. Dialogs and file reading are awaited in coroutines, so the page
 * may be gone when they resume and is checked before use. The page ends through a callback that
 * runs once, with the saved table or with nothing.
 */
#include "table_editor_page.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "cards_look.h"
#include "page_bar.h"
#include "src/core/async.h"
#include "src/core/csv.h"
#include "src/core/text.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialog_answer.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/adaptive_navigation.h"
#include "table_grid_widget.h"

namespace tavora::cards {

namespace {

// The "Select Text Color" dialog: none when cancelled.
QCoro::Task<std::optional<std::uint32_t>> chooseTextColor(QWidget* anchor, std::uint32_t initial)
{
    // Outlives the dialog, which goes once it answered.
    struct Choice {
        // The colour last clicked. It starts as the initial one, so Apply without a click gives
        // that back.
        std::uint32_t pending;
        // Kept in the order of kTextSwatches, since restyle pairs the two by index. The buttons
        // belong to the dialog and must not be used after it.
        QList<QPushButton*> buttons;
    };
    auto choice = std::make_shared<Choice>(Choice{initial, {}});
    auto* dialog = new QDialog(dialogOwner(anchor));
    dialog->setWindowTitle(QStringLiteral("Select Text Color"));
    auto* layout = new QVBoxLayout(dialog);
    auto* swatches = new QGridLayout;
    swatches->setSpacing(8);
    // Restyles the whole set, so the swatch chosen before loses its mark. An initial colour that
    // is not among the swatches leaves none marked.
    auto restyle = [choice] {
        for (int i = 0; i < choice->buttons.size(); ++i)
            styleTextSwatch(choice->buttons[i], kTextSwatches[i],
                            kTextSwatches[i] == choice->pending);
    };
    for (int i = 0; i < int(std::size(kTextSwatches)); ++i) {
        auto* swatch = new QPushButton(dialog);
        swatch->setObjectName(QStringLiteral("swatch%1").arg(i));
        swatch->setFixedSize(50, 50);
        QObject::connect(swatch, &QPushButton::clicked, dialog, [choice, restyle, i] {
            choice->pending = kTextSwatches[i];
            restyle();
        });
        choice->buttons.append(swatch);
        // Six to a row: swatch 7 lands in row 1, column 1.
        swatches->addWidget(swatch, i / 6, i % 6);
    }
    restyle();
    layout->addLayout(swatches);
    auto* actions = new QDialogButtonBox(dialog);
    actions->addButton(l10n(anchor)->cancel(), QDialogButtonBox::RejectRole);
    actions->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    QObject::connect(actions, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(actions, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(actions);
    auto answer = dialogAccepted(dialog);
    if (!co_await answer)
        co_return std::nullopt;
    co_return choice->pending;
}

// The "Paste CSV contents" dialog: none when cancelled.
QCoro::Task<std::optional<QString>> askCsvText(QWidget* anchor)
{
    auto* dialog = new QInputDialog(dialogOwner(anchor));
    dialog->setWindowTitle(QStringLiteral("Paste CSV contents"));
    dialog->setLabelText(QStringLiteral("Paste CSV text here"));
    dialog->setOptions(QInputDialog::UsePlainTextEditForTextInput);
    // Filled when the dialog is accepted and shared with the coroutine, which reads it after the
    // await without touching the dialog.
    auto text = std::make_shared<QString>();
    QObject::connect(dialog, &QInputDialog::textValueSelected, dialog,
                     [text](const QString& value) { *text = value; });
    auto answer = dialogAccepted(dialog);
    if (!co_await answer)
        co_return std::nullopt;
    co_return *text;
}

} // namespace

// Builds the page from top to bottom. The closing call of changed() has to stay last, because it
// uses m_zoom, m_grid and m_styleButtons, which are filled along the way.
TableEditorPage::TableEditorPage(const std::optional<FlashTable>& table, Close onClose,
                                 QWidget* parent)
    : QWidget(parent), m_model(table), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("tableEditorPage"));
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QWidget;
    // A tab chosen in the overlay leaves the editor, and the page below it, without a table.
    outer->addWidget(new AdaptiveNavigationOverlay(
        1, false,
        [self = QPointer<TableEditorPage>(this)](int index) {
            // The pointer turns null with the page, so a late tab choice is ignored.
            if (self)
                navigateToTab(self, index);
        },
        frame, this));
    // Everything below is added to the frame's layout, which moves it into the frame.
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar =
        new PageBar(QStringLiteral("Edit Table"), frame, PageBar::Leading::navigationAndBack);
    connect(bar, &PageBar::back, this, &TableEditorPage::close);
    auto* more = new QToolButton(bar);
    more->setObjectName(QStringLiteral("tableCsvMenu"));
    more->setText(QStringLiteral("⋮"));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    menu->addAction(QStringLiteral("Import CSV"), this,
                    [this] { detach(importCsv(), QStringLiteral("table CSV import")); });
    menu->addAction(QStringLiteral("Export CSV"), this, &TableEditorPage::exportCsv);
    more->setMenu(menu);
    bar->row()->addWidget(more);
    auto* saveButton = new QPushButton(QStringLiteral("Save"), bar);
    saveButton->setObjectName(QStringLiteral("tableSave"));
    connect(saveButton, &QPushButton::clicked, this, &TableEditorPage::save);
    bar->row()->addWidget(saveButton);
    layout->addWidget(bar);

    auto* toolbarScroll = new QScrollArea(this);
    toolbarScroll->setFrameShape(QFrame::NoFrame);
    toolbarScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resizable, so the toolbar fills a wide page through its stretch and scrolls sideways once
    // the page is too narrow for the buttons.
    toolbarScroll->setWidgetResizable(true);
    toolbarScroll->setFixedHeight(52);
    auto* toolbar = new QWidget(toolbarScroll);
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(12, 6, 12, 6);
    // Adds a button that runs its action and then changed(), so the actions below need only touch
    // the model. The text doubles as the tooltip unless the caller sets another on the returned
    // button.
    auto tool = [&](const QString& text, const QString& name, auto action) {
        auto* b = new QPushButton(text, toolbar);
        b->setObjectName(name);
        b->setToolTip(text);
        connect(b, &QPushButton::clicked, this, [this, action] {
            action();
            changed();
        });
        tools->addWidget(b);
        return b;
    };
    tool(QStringLiteral("+ Add Row"), QStringLiteral("addRow"), [this] { m_model.addRow(); });
    tool(QStringLiteral("− Remove Row"), QStringLiteral("removeRow"),
         [this] { m_model.removeRow(); });
    tool(QStringLiteral("+ Add Column"), QStringLiteral("addColumn"), [this] { m_model.addCol(); });
    tool(QStringLiteral("− Remove Column"), QStringLiteral("removeColumn"),
         [this] { m_model.removeCol(); });
    tool(QStringLiteral("−"), QStringLiteral("zoomOut"), [this] {
        m_model.zoomOut();
    })->setToolTip(QStringLiteral("Zoom Out"));
    m_zoom = new QLabel(toolbar);
    m_zoom->setObjectName(QStringLiteral("zoomLevel"));
    tools->addWidget(m_zoom);
    tool(QStringLiteral("+"), QStringLiteral("zoomIn"), [this] {
        m_model.zoomIn();
    })->setToolTip(QStringLiteral("Zoom In"));
    tool(QStringLiteral("⟳"), QStringLiteral("resetZoom"), [this] {
        m_model.resetZoom();
    })->setToolTip(QStringLiteral("Reset Zoom"));
    tools->addSpacing(16);
    // The tip is also the object name. The order of the calls below matters: changed() matches the
    // first three entries of m_styleButtons to bold, italic and underline.
    auto styleTool = [&](const QString& label, const QString& tip, auto action) {
        QPushButton* b = tool(label, tip, action);
        b->setToolTip(tip);
        // A click flips the check mark by itself; changed(), run by the same click, then sets it
        // to what the model says.
        b->setCheckable(true);
        // The window's button style fills every button alike; an active style must stand out.
        styleCards(b, CardsStyle::toggle);
        m_styleButtons.append(b);
    };
    styleTool(QStringLiteral("B"), QStringLiteral("Bold"), [this] { m_model.toggleBold(); });
    styleTool(QStringLiteral("I"), QStringLiteral("Italic"), [this] { m_model.toggleItalic(); });
    styleTool(QStringLiteral("U"), QStringLiteral("Underline"),
              [this] { m_model.toggleUnderline(); });
    // Not made with tool(), because the colour is picked in a dialog after the click and
    // pickTextColor() calls changed() itself once a colour is set.
    auto* colour = new QPushButton(QStringLiteral("A"), toolbar);
    colour->setObjectName(QStringLiteral("Text Color"));
    colour->setToolTip(QStringLiteral("Text Color"));
    connect(colour, &QPushButton::clicked, this,
            [this] { detach(pickTextColor(), QStringLiteral("text colour")); });
    tools->addWidget(colour);
    m_styleButtons.append(colour);
    tools->addStretch(1);
    toolbarScroll->setWidget(toolbar);
    layout->addWidget(toolbarScroll);

    auto* help = new QLabel(
        QStringLiteral("Double-click a cell to make it always visible during the learning "
                       "process. Permanently visible cells appear in grey; the active/last-edited "
                       "cell is highlighted in blue."),
        this);
    help->setWordWrap(true);
    help->setContentsMargins(12, 4, 12, 8);
    styleCards(help, CardsStyle::tableHelp);
    layout->addWidget(help);

    // Left not resizable: the grid fixes its own size from the zoomed rows and columns, and the
    // area scrolls over it.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_grid = new TableGridWidget(m_model, scroll);
    connect(m_grid, &TableGridWidget::changed, this, &TableEditorPage::changed);
    scroll->setWidget(m_grid);
    layout->addWidget(scroll, 1);
    changed();
}

// Brings the widgets in line with the model after toolbar actions, shortcuts, imports and the
// grid's changed signal. The grid's refresh() does not emit that signal, so the two do not call
// each other in a circle.
void TableEditorPage::changed()
{
    m_grid->refresh();
    m_zoom->setText(m_model.zoomText());
    const bool selected = m_model.selection().has_value();
    const CellStyle active = m_model.activeStyle();
    const bool flags[] = {active.bold, active.italic, active.underline};
    for (int i = 0; i < m_styleButtons.size(); ++i) {
        m_styleButtons[i]->setVisible(selected);
        // The fourth entry is the text colour button, which has no flag to show.
        if (i < 3)
            m_styleButtons[i]->setChecked(flags[i]);
    }
}

// Without a snack bar host the text is dropped.
void TableEditorPage::message(const QString& text)
{
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(text);
}

// Closing the cell needs no extra step for its text, as the grid stores that in the model on each
// change.
void TableEditorPage::save()
{
    m_grid->stopEditing();
    // The callback is taken out of m_onClose before it runs, so a second click on Save or a later
    // Escape finds it empty and does nothing.
    if (m_onClose)
        std::exchange(m_onClose, {})(m_model.save());
}

// Shares the one-time callback with save(), so whichever comes first decides the result. Edits
// made so far stay behind in this page's model.
void TableEditorPage::close()
{
    if (m_onClose)
        std::exchange(m_onClose, {})(std::nullopt);
}

QCoro::Task<> TableEditorPage::pickTextColor()
{
    QPointer<TableEditorPage> self(this);
    const CellStyle active = m_model.activeStyle();
    auto choosing = chooseTextColor(this, active.textColor.value_or(kDefaultTextColour));
    const std::optional<std::uint32_t> colour = co_await choosing;
    // self turns null if the page was destroyed while the dialog was open, so this check must come
    // before members are used again.
    if (!self || !colour)
        co_return;
    m_model.setTextColor(*colour);
    changed();
}

void TableEditorPage::exportCsv()
{
    QGuiApplication::clipboard()->setText(m_model.exportCsv());
}

// Collects the text first and touches the grid and the model only at the end, so a cancelled or
// failed import leaves the table as it was.
QCoro::Task<> TableEditorPage::importCsv()
{
    QPointer<TableEditorPage> self(this);
    auto choosing =
        chooseFilesToOpen(this, QString(), QString(), QStringLiteral("CSV files (*.csv)"), false);
    const QStringList chosen = co_await choosing;
    if (!self)
        co_return;
    QString text;
    // Cancelling the file choice leads on to the paste dialog. Cancelling that one too, or pasting
    // only white space, ends the import without a message, whereas a blank file gets one below.
    if (chosen.isEmpty()) {
        auto asking = askCsvText(this);
        const std::optional<QString> pasted = co_await asking;
        if (!self || !pasted || pasted->trimmed().isEmpty())
            co_return;
        text = *pasted;
    } else {
        // A file of many megabytes is read and decoded off the window's thread.
        struct Read {
            // Either this is set or error says why it is not.
            std::optional<QString> text;
            QString error;
        };
        // The path is copied in and nothing of the page is captured, because the page may be
        // destroyed while the other thread reads.
        auto reading = runInBackground<Read>([path = chosen.first()] {
            QFile file(path);
            // Opened here for the system's error text, since csv::readFile returns an empty result
            // without a reason.
            if (!file.open(QIODevice::ReadOnly))
                return Read{std::nullopt,
                            QStringLiteral("Error importing CSV: ") + file.errorString()};
            file.close();
            const std::optional<QByteArray> bytes = csv::readFile(path);
            if (!bytes)
                return Read{std::nullopt,
                            QStringLiteral("Error importing CSV: the file is too large.")};
            std::optional<QString> decoded = decodeUtf8Strict(*bytes);
            if (!decoded)
                return Read{std::nullopt,
                            QStringLiteral("Error importing CSV: the file is not UTF-8 text.")};
            return Read{std::move(decoded), QString()};
        });
        Read read = co_await reading;
        if (!self)
            co_return;
        if (!read.text) {
            message(read.error);
            co_return;
        }
        text = std::move(*read.text);
    }
    // Closes the open cell first, so the editor is not left on a cell of the table being replaced.
    m_grid->stopEditing();
    if (!m_model.applyCsvContent(text)) {
        message(QStringLiteral("CSV file is empty."));
        co_return;
    }
    changed();
}

// The test for an open cell comes first, so these keys keep their text meaning inside it. Ctrl has
// to be held, but further modifiers such as Shift are not ruled out.
bool TableEditorPage::gridShortcut(const QKeyEvent* event)
{
    if (m_grid->isEditing() || !(event->modifiers() & Qt::ControlModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_A:
        m_model.selectAll();
        break;
    case Qt::Key_C:
        // Without a selection the clipboard keeps what it held, yet the key still counts as
        // handled.
        if (m_model.selection())
            QGuiApplication::clipboard()->setText(m_model.copySelection());
        break;
    case Qt::Key_V:
        m_model.paste(QGuiApplication::clipboard()->text());
        break;
    default:
        return false;
    }
    changed();
    return true;
}

// Also receives keys that the focused grid left unhandled, which is how its shortcuts get here.
void TableEditorPage::keyPressEvent(QKeyEvent* event)
{
    if (gridShortcut(event))
        return;
    if (event->key() == Qt::Key_Escape) {
        // Escape works in two steps: with a cell open it closes just that cell, and the next one
        // leaves the page without a result.
        if (m_grid->isEditing())
            m_grid->stopEditing();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tavora::cards
