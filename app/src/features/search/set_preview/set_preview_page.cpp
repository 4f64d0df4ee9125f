/*
 * Shows a previewed set as a page: a bar with back, safety, update and add buttons above a
 * scrolling list of card tiles. The page keeps little state of its own; sync() reads the model
 * again after each changed() signal and adjusts the buttons, count and tiles. Button clicks start
 * coroutines that await a dialog or the model and report the outcome in a snack bar. Since the
 * page can be closed during such a wait, they check a QPointer to it before touching it again.
 */
#include "set_preview_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "src/core/async.h"
#include "src/core/text.h"
#include "src/features/search/search_look.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/menu.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"

namespace tavora::search {

namespace {

// Bounds the text laid out in one label, so a huge card cannot make the page slow. The cards in
// the model keep their full text.
constexpr qsizetype kMaxShownCardText = 2000;

QLabel* plain(const QString& text, TextRole role, QWidget* parent,
              QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(
        text.size() > kMaxShownCardText ? graphemeLeft(text, kMaxShownCardText) : text, parent);
    // Set texts are written by other people. QLabel would otherwise detect markup and render it,
    // so the format is fixed to plain text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::of(parent).font(role, weight));
    return label;
}

// Returns the chosen reason's value and the details, or nothing if the dialog was cancelled or
// destroyed.
QCoro::Task<std::optional<std::pair<QString, QString>>> reportDialog(QWidget* anchor)
{
    QPointer<DialogCard> dialog = new DialogCard(anchor, QStringLiteral("Report public deck"), {});
    dialog->setCardWidth(460);
    auto* reasonLabel = new QLabel(QStringLiteral("Reason"), dialog->card());
    dialog->body()->addWidget(reasonLabel);
    auto* reason = new QComboBox(dialog->card());
    for (const PreviewReason& r : reportReasons())
        reason->addItem(r.label, r.value);
    // Preselects the last reason: with six entries that is index 5, "Other".
    reason->setCurrentIndex(int(reportReasons().size()) - 1);
    dialog->body()->addWidget(reason);
    dialog->body()->addSpacing(12);
    auto* detailsLabel = new QLabel(QStringLiteral("Details (optional)"), dialog->card());
    dialog->body()->addWidget(detailsLabel);
    auto* details = new QPlainTextEdit(dialog->card());
    details->setPlaceholderText(QStringLiteral("Tell us what needs review"));
    details->setFixedHeight(details->fontMetrics().lineSpacing() * 3 + 16);
    // Trims while the user types, to the same limit that SetPreviewModel::report() applies, so
    // what is sent matches what is seen. The editor is also the connection's context, which ends
    // the connection with it.
    QObject::connect(details, &QPlainTextEdit::textChanged, details, [details] {
        const QString text = details->toPlainText();
        if (text.size() > kReportDetailsMaxLength)
            details->setPlainText(graphemeLeft(text, kReportDetailsMaxLength));
    });
    dialog->body()->addWidget(details);
    dialog->addButton(QStringLiteral("Cancel"), false, false);
    dialog->addButton(QStringLiteral("Submit report"), true, true);
    dialog->open();
    auto answering = dialog->result();
    const QVariant answer = co_await answering;
    // The combo box and the editor belong to the dialog, so its pointer is checked before they are
    // read.
    if (!dialog || !answer.toBool())
        co_return std::nullopt;
    co_return std::pair{reason->currentData().toString(), details->toPlainText()};
}

QCoro::Task<bool> blockDialog(QWidget* anchor)
{
    auto asking = confirm(anchor, ConfirmOptions{
                                      .title = QStringLiteral("Block this publisher?"),
                                      .message = QStringLiteral(
                                          "Their public decks will no longer appear in search "
                                          "or open on this account. They will not be notified."),
                                      .confirmLabel = QStringLiteral("Block"),
                                  });
    co_return co_await asking;
}

} // namespace

// Takes the model over as a Qt child, so it is deleted with the page and the caller must not
// delete it as well. The model must not be null.
SetPreviewPage::SetPreviewPage(SetPreviewModel* model, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_model(model), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("setPreviewPage"));
    m_model->setParent(this);
    // An empty hook gets the built-in dialog, which lets report() and block() call the hooks
    // without testing them. A caller can pass its own to answer without a dialog.
    if (!m_hooks.askReport)
        m_hooks.askReport = reportDialog;
    if (!m_hooks.confirmBlock)
        m_hooks.confirmBlock = blockDialog;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("setPreviewAppBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    stylePreviewAppBar(bar);
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 4, 16, 4);
    auto* back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), bar);
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (m_hooks.onBack)
            m_hooks.onBack();
    });
    barRow->addWidget(back);
    auto* title = plain(m_model->input().name, TextRole::Title, bar, QFont::DemiBold);
    // The bar has a fixed height of 56, so the name has to stay on one line.
    title->setWordWrap(false);
    barRow->addWidget(title, 1);
    m_safety = new IconButton(QStringLiteral("flag"), QStringLiteral("Safety options"), bar);
    connect(m_safety, &QAbstractButton::clicked, this,
            [this] { detach(showSafetyMenu(), QStringLiteral("safety menu")); });
    barRow->addWidget(m_safety);
    m_update = new QPushButton(QStringLiteral("Update my cards"), bar);
    connect(m_update, &QPushButton::clicked, this,
            [this] { detach(update(), QStringLiteral("update copy")); });
    barRow->addWidget(m_update);
    m_add = new QPushButton(QStringLiteral("Add to my files"), bar);
    connect(m_add, &QPushButton::clicked, this,
            [this] { detach(add(), QStringLiteral("add to my files")); });
    barRow->addWidget(m_add);
    column->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(24, 24, 24, 24);
    body->setSpacing(10);
    const QString description = m_model->input().description.value_or(QString());
    if (!description.isEmpty())
        body->addWidget(plain(description, TextRole::Body, content));
    m_loadingRing = new QProgressBar(content);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage, as the number of
    // cards is not known in advance.
    static_cast<QProgressBar*>(m_loadingRing)->setRange(0, 0);
    static_cast<QProgressBar*>(m_loadingRing)->setTextVisible(false);
    m_loadingRing->setFixedSize(120, 6);
    body->addWidget(m_loadingRing, 0, Qt::AlignHCenter);
    m_count = plain(QString(), TextRole::Label, content, QFont::DemiBold);
    body->addWidget(m_count);
    // The tiles get a layout of their own, so rebuildCards() can empty it without disturbing the
    // description, the ring or the count.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(10);
    body->addLayout(m_cards);
    body->addStretch(1);
    column->addWidget(scroll, 1);

    connect(m_model, &SetPreviewModel::changed, this, &SetPreviewPage::sync);
    // Sets the first state by hand, because changed() has not been emitted since the connection
    // was made.
    sync();
}

// Runs whenever the page is shown, but the model's start() returns at once after the first call,
// so the cards are fetched and the view counted one time.
void SetPreviewPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    detach(m_model->start(), QStringLiteral("set preview"));
}

QString SetPreviewPage::countText() const
{
    return m_count->text();
}

// Derives the whole view from the model, so it can run at any moment and any number of times.
void SetPreviewPage::sync()
{
    m_safety->setVisible(m_model->canModerate());
    m_update->setVisible(m_model->showsUpdate());
    m_update->setEnabled(!m_model->updating());
    m_update->setText(m_model->updating() ? QStringLiteral("Updating…")
                                          : QStringLiteral("Update my cards"));
    m_add->setVisible(m_model->showsAdd());
    // After a successful add the button stays visible but disabled, with "Added" and a check mark.
    m_add->setEnabled(!m_model->adding() && !m_model->added());
    m_add->setText(m_model->added() ? QStringLiteral("Added") : QStringLiteral("Add to my files"));
    m_add->setIcon(makeIcon(m_model->added() ? u"check" : u"add", QColor(Qt::white), 18));
    m_loadingRing->setVisible(m_model->loading());
    m_count->setVisible(!m_model->loading());
    const qsizetype n = m_model->cards().size();
    m_count->setText(QString::number(n) + (n == 1 ? QStringLiteral(" card") : QStringLiteral(" cards")));
    // changed() also fires for busy flags, so tiles are rebuilt only when the count differs. That
    // is enough because the model fills its public cards once and a shared set is const. A change
    // that kept the count but altered the texts would not show.
    if (int(n) != m_shownCards)
        rebuildCards();
}

void SetPreviewPage::rebuildCards()
{
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted; deleting the item alone
        // would leave the old tile on the page.
        delete item->widget();
        delete item;
    }
    const QList<PreviewCard> cards = m_model->cards();
    m_shownCards = int(cards.size());
    // The count label sits in the scrolled content widget, which is therefore the parent for the
    // tiles too.
    QWidget* host = m_count->parentWidget();
    for (const PreviewCard& card : cards) {
        auto* tile = new QWidget(host);
        tile->setObjectName(QStringLiteral("previewCardTile"));
        tile->setAttribute(Qt::WA_StyledBackground);
        stylePreviewCard(tile);
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(16, 12, 16, 12);
        column->addWidget(plain(card.prompt, TextRole::Body, tile, QFont::DemiBold));
        auto* answer = plain(card.answer, TextRole::Body, tile);
        setTextTone(answer, TextTone::Muted);
        column->addWidget(answer);
        // Collects what the tile's text cannot show: a card with an image and a sound reads
        // "Picture · Audio", and one with neither these nor a table gets no line.
        QStringList marks;
        if (card.hasImage)
            marks << QStringLiteral("Picture");
        if (card.hasAudio)
            marks << QStringLiteral("Audio");
        if (card.tableData)
            marks << QStringLiteral("Table");
        if (!marks.isEmpty()) {
            auto* markLabel = plain(marks.join(QStringLiteral(" · ")), TextRole::Caption, tile);
            setTextTone(markLabel, TextTone::Accent);
            column->addWidget(markLabel);
        }
        m_cards->addWidget(tile);
    }
}

QCoro::Task<> SetPreviewPage::add()
{
    const QPointer<SetPreviewPage> self(this);
    try {
        auto adding = m_model->add();
        const std::optional<QString> message = co_await adding;
        // The model is the page's child, so if the page is gone the model is too, and neither may
        // be used.
        if (!self)
            co_return;
        if (message) {
            // added() is true both for a new copy and for one that was there before, so the
            // message's beginning tells them apart. It must match the text in
            // SetPreviewModel::add(), or the library would open for an old copy as well.
            if (m_model->added() && m_hooks.showLibrary &&
                !message->startsWith(QLatin1String("This set is already")))
                m_hooks.showLibrary();
            showSnack(*message);
        }
    } catch (...) {
        if (self)
            showSnack(QStringLiteral("Error adding to files: ") + rest_requests::caughtErrorText());
    }
}

QCoro::Task<> SetPreviewPage::update()
{
    const QPointer<SetPreviewPage> self(this);
    try {
        auto updating = m_model->update();
        const QString message = co_await updating;
        // An empty message means that the model did not start an update, so nothing is shown.
        if (self && !message.isEmpty())
            showSnack(message);
    } catch (...) {
        if (self)
            showSnack(QStringLiteral("Update failed: ") + rest_requests::caughtErrorText());
    }
}

QCoro::Task<> SetPreviewPage::showSafetyMenu()
{
    const QPointer<SetPreviewPage> self(this);
    auto* menu = new PopupMenu(this);
    menu->addItem(QStringLiteral("flag"), QStringLiteral("Report deck"), {});
    menu->addItem(QStringLiteral("block"), QStringLiteral("Block publisher"), {});
    // The point is the button's lower left corner in screen coordinates, so the menu opens just
    // beneath it.
    auto choosing = menu->choose(m_safety->mapToGlobal(QPoint(0, m_safety->height())));
    const std::optional<int> choice = co_await choosing;
    if (!self || !choice)
        co_return;
    // The choice is the item's position in the order added above: 0 reports and 1 blocks.
    // Reordering the items means changing this test.
    if (*choice == 0)
        co_await report();
    else
        co_await block();
}

// Asks first, then sends. A cancelled dialog ends it without a message, while a failed request is
// caught and shown.
QCoro::Task<> SetPreviewPage::report()
{
    const QPointer<SetPreviewPage> self(this);
    auto asking = m_hooks.askReport(this);
    const auto answer = co_await asking;
    if (!self || !answer)
        co_return;
    try {
        auto reporting = m_model->report(answer->first, answer->second);
        co_await reporting;
        if (self)
            showSnack(QStringLiteral("Report submitted. We will review this deck."));
    } catch (...) {
        if (self)
            showSnack(QStringLiteral("Could not submit report: ") +
                      rest_requests::caughtErrorText());
    }
}

// Nothing is sent until the user confirms. On success the page is left, as its deck now belongs to
// a blocked publisher; on failure it stays open with the error.
QCoro::Task<> SetPreviewPage::block()
{
    const QPointer<SetPreviewPage> self(this);
    auto asking = m_hooks.confirmBlock(this);
    const bool yes = co_await asking;
    if (!self || !yes)
        co_return;
    try {
        auto blocking = m_model->blockPublisher();
        co_await blocking;
        if (!self)
            co_return;
        // The snack shows on the screen beneath, which outlives this page.
        if (SnackBarHost* snacks = SnackBarHost::of(this))
            snacks->showMessage(QStringLiteral("Publisher blocked"));
        // Comes last because going back may delete the page, while finding the snack bar host
        // above still needs it.
        if (m_hooks.onBack)
            m_hooks.onBack();
    } catch (...) {
        if (self)
            showSnack(QStringLiteral("Could not block publisher: ") +
                      rest_requests::caughtErrorText());
    }
}

// Does nothing when no host is found, so callers need not check for one.
void SetPreviewPage::showSnack(const QString& text)
{
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(SnackBarMessage{.text = text, .duration = std::chrono::seconds(4)});
}

} // namespace tavora::search
