/*
 * Shows the picker as a page and turns the user's choice into one answer that a coroutine can
 * await. Input from the widgets goes into m_picker, and redraw() then rebuilds the visible level
 * from m_picker and a fresh reading of the repository. The constructor starts load(), and a
 * spinner covers the content until that ends. Choosing or leaving ends in finish(), which
 * completes m_result; pickLinkedFlashcards() waits for that and takes the page off the stack.
 */
#include "linked_flashcard_picker_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "src/shared/data/flash_repository.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/theme.h"

namespace tavora::sites {

namespace {

// Item data role that holds a row's card id. The page test reads it as Qt::UserRole + 1, so both
// have to change together.
constexpr int kPickerCardIdRole = Qt::UserRole + 1;

QLabel* pickerText(const QString& text, TextRole role, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Names come from the user's library; without this, QLabel would guess the format and could
    // render a name such as "<b>x</b>" as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::of(parent).font(role, weight));
    return label;
}

QPushButton* pickerTapArea(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// One tappable row: a glyph or emoji, a bold name, a count and a chevron.
QPushButton* pickerRow(const QString& lead, bool leadIsIcon, const QString& name,
                       const QString& subtitle, QWidget* parent)
{
    auto* row = pickerTapArea(parent);
    // The visible texts are child labels and the button has no text of its own, so screen readers
    // need the name set here. The page test also finds rows by it.
    row->setAccessibleName(name);
    auto* layout = new QHBoxLayout(row);
    auto* leadLabel = new QLabel(row);
    if (leadIsIcon) {
        leadLabel->setPixmap(makeIcon(lead, Theme::of(parent).palette.primary, 28).pixmap(28, 28));
    } else {
        leadLabel->setTextFormat(Qt::PlainText);
        leadLabel->setText(lead);
        leadLabel->setFont(Theme::of(parent).font(TextRole::Headline));
    }
    layout->addWidget(leadLabel);
    auto* texts = new QVBoxLayout;
    texts->addWidget(pickerText(name, TextRole::Body, QFont::Bold, row));
    auto* sub = pickerText(subtitle, TextRole::Caption, QFont::Normal, row);
    setTextTone(sub, TextTone::Muted);
    texts->addWidget(sub);
    // The stretch gives the texts all spare width and keeps the chevron at the right edge.
    layout->addLayout(texts, 1);
    auto* chevron = new QLabel(row);
    chevron->setPixmap(
        makeIcon(u"chevron_right", Theme::of(parent).palette.textMuted, 20).pixmap(20, 20));
    layout->addWidget(chevron);
    // QPushButton computes its size hint from its own text and icon and ignores the layout inside
    // it, so the row needs an explicit height to keep its labels from being squeezed.
    row->setMinimumHeight(64);
    return row;
}

} // namespace

LinkedFlashcardPickerPage::LinkedFlashcardPickerPage(FlashRepository& repository, QWidget* parent)
    : QWidget(parent), m_repository(repository)
{
    setObjectName(QStringLiteral("linkedFlashcardPickerPage"));
    auto* root = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    m_back = new IconButton(QStringLiteral("arrow_back"), tr("Back"), this);
    connect(m_back, &QAbstractButton::clicked, this, &LinkedFlashcardPickerPage::goBack);
    bar->addWidget(m_back);
    m_title = pickerText(QStringLiteral("Choose flashcards"), TextRole::Title, QFont::Bold, this);
    bar->addWidget(m_title, 1);
    root->addLayout(bar);

    m_body = new QStackedWidget(this);
    root->addWidget(m_body, 1);

    auto* loading = new QWidget(m_body);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* spinner = new QProgressBar(loading);
    // An empty range turns the bar into a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(120);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // The spinner has to be added first: redraw() picks it by index 0 and the content by index 1.
    m_body->addWidget(loading);

    auto* content = new QWidget(m_body);
    auto* contentLayout = new QVBoxLayout(content);
    m_search = new QLineEdit(content);
    m_search->setPlaceholderText(QStringLiteral("Search folders, sets, or cards"));
    m_search->addAction(makeIcon(u"search", Theme::of(this).palette.textMuted, 20),
                        QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    // The search text must reach m_picker before redraw(), which filters by it.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_picker.setSearch(text);
        redraw();
    });
    contentLayout->addWidget(m_search);

    m_levels = new QStackedWidget(content);
    auto* scroll = new QScrollArea(m_levels);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_upper = new QWidget(scroll);
    m_upperLayout = new QVBoxLayout(m_upper);
    scroll->setWidget(m_upper);
    // Added before the card level because redraw() selects this scroll area by index 0.
    m_levels->addWidget(scroll);

    m_cardLevel = new QWidget(m_levels);
    auto* cardLayout = new QVBoxLayout(m_cardLevel);
    auto* bulk = new QHBoxLayout;
    auto* all = new QPushButton(tr("Select all"), m_cardLevel);
    auto* none = new QPushButton(tr("Select none"), m_cardLevel);
    connect(all, &QPushButton::clicked, this, [this] {
        m_picker.selectAllVisible();
        rebuildCards();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        m_picker.selectNone();
        rebuildCards();
    });
    bulk->addWidget(all);
    bulk->addWidget(none);
    bulk->addStretch(1);
    cardLayout->addLayout(bulk);
    m_cards = new QListWidget(m_cardLevel);
    m_cards->setWordWrap(true);
    m_cards->setUniformItemSizes(false);
    m_cards->setTextElideMode(Qt::ElideRight);
    // itemChanged also fires while rebuildCards() sets flags, check state and data on new rows.
    // The guard keeps those changes away from the picker, so just later changes to a row count as
    // ticks.
    connect(m_cards, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_fillingCards)
            return;
        m_picker.setTicked(item->data(kPickerCardIdRole).toString(),
                           item->checkState() == Qt::Checked);
        updateSelectButton();
    });
    cardLayout->addWidget(m_cards, 1);
    m_selectCards = new QPushButton(m_cardLevel);
    m_selectCards->setIcon(makeIcon(u"link", Theme::of(this).palette.primary, 20));
    connect(m_selectCards, &QPushButton::clicked, this, [this] {
        if (auto chosen = m_picker.chosenCards())
            finish(std::move(chosen));
    });
    cardLayout->addWidget(m_selectCards);
    m_levels->addWidget(m_cardLevel);
    contentLayout->addWidget(m_levels, 1);
    m_body->addWidget(content);

    // Using the page as context object ends the connection when the page is destroyed.
    connect(&m_repository, &FlashRepository::changed, this, [this] { redraw(); });
    redraw();
    // A constructor cannot await, so loading runs on its own; the redraw() above has already put
    // up the title and the spinner.
    detach(load(), QStringLiteral("linked flashcard picker load"));
}

// The timer fires from the event loop, after the destructor has finished. The lambda therefore
// carries its own copy of m_result instead of touching the page, and pickLinkedFlashcards() then
// finds its page pointer null and skips the pop.
LinkedFlashcardPickerPage::~LinkedFlashcardPickerPage()
{
    // A page closed another way still answers its caller, once this object is gone.
    QTimer::singleShot(0, [pending = m_result]() mutable { pending.complete(std::nullopt); });
}

QCoro::Task<std::optional<LinkedFlashcardSelection>> LinkedFlashcardPickerPage::result() const
{
    co_return co_await m_result.wait();
}

QCoro::Task<> LinkedFlashcardPickerPage::load()
{
    // Taken before the first suspension, because the page can be closed and deleted while the
    // repository is still loading.
    QPointer<LinkedFlashcardPickerPage> self(this);
    try {
        co_await m_repository.ensureInitialized();
    } catch (...) {
        // An unreadable library lists what the repository holds, which may be nothing.
    }
    // No member may be touched before this check: after the await, `this` may already be gone.
    if (!self)
        co_return;
    m_loading = false;
    redraw();
}

void LinkedFlashcardPickerPage::openSet(const QString& setId)
{
    // Looked up again by id, since the set may have left the library after its row was drawn; in
    // that case the page stays where it is.
    const auto set = m_repository.getSetById(setId);
    if (!set)
        return;
    m_picker.openSet(*set);
    redraw();
}

void LinkedFlashcardPickerPage::openFolder(const QString& folderId)
{
    m_picker.openFolder(folderId);
    redraw();
}

void LinkedFlashcardPickerPage::keyPressEvent(QKeyEvent* event)
{
    // Escape does the same as the back button, so it climbs one level at a time and leaves the
    // page only from the top.
    if (event->key() == Qt::Key_Escape) {
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LinkedFlashcardPickerPage::goBack()
{
    if (m_picker.back())
        redraw();
    else
        finish(std::nullopt);
}

// Only delivers the answer. The page stays on the stack until the waiting caller pops it.
void LinkedFlashcardPickerPage::finish(std::optional<LinkedFlashcardSelection> selection)
{
    m_result.complete(std::move(selection));
}

void LinkedFlashcardPickerPage::redraw()
{
    // Read anew on each call, so folders and sets that were added, renamed or removed show up. The
    // card level does not use it, as m_picker keeps its own copy of the open set.
    const PickerLibrary library = PickerLibrary::ownOf(m_repository);
    m_title->setText(m_picker.title(library));
    if (m_loading) {
        m_body->setCurrentIndex(0);
        return;
    }
    m_body->setCurrentIndex(1);
    if (m_picker.level() == LinkedFlashcardPicker::Level::set) {
        m_levels->setCurrentWidget(m_cardLevel);
        rebuildCards();
    } else {
        m_levels->setCurrentIndex(0);
        rebuildUpperLevel(library);
    }
}

void LinkedFlashcardPickerPage::rebuildUpperLevel(const PickerLibrary& library)
{
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // The widgets go through deleteLater() because this can run inside the click handler of one of
    // these very rows: a folder tap calls openFolder(), then redraw(), and deleting the button at
    // once would destroy the sender during its own signal. Until the event loop runs, old rows
    // therefore remain children of m_upper.
    while (QLayoutItem* item = m_upperLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    auto heading = [this](const QString& text) {
        auto* label = pickerText(text, TextRole::Label, QFont::Bold, m_upper);
        setTextTone(label, TextTone::Muted);
        m_upperLayout->addWidget(label);
    };
    if (m_picker.level() == LinkedFlashcardPicker::Level::folder) {
        const auto sets = m_picker.folderSets(library);
        if (sets.isEmpty())
            m_upperLayout->addWidget(makeEmptyMessage(QStringLiteral("No sets in this folder.")),
                                     1);
        for (const auto& set : sets)
            m_upperLayout->addWidget(makeSetCard(set));
    } else {
        const auto top = m_picker.topLevel(library);
        if (top.isEmpty()) {
            m_upperLayout->addWidget(
                makeEmptyMessage(QStringLiteral("Create a folder and flashcard set first.")), 1);
            // Returning here leaves out the headings and the closing stretch, so the message has
            // the full height to centre itself in.
            return;
        }
        heading(QStringLiteral("Folders"));
        for (const auto& folder : top.folders)
            m_upperLayout->addWidget(makeFolderCard(folder));
        if (!top.setsWithoutFolder.isEmpty()) {
            heading(QStringLiteral("Without a folder"));
            for (const auto& set : top.setsWithoutFolder)
                m_upperLayout->addWidget(makeSetCard(set));
        }
    }
    // Takes up the spare height, which keeps a short list at the top instead of spreading its
    // rows.
    m_upperLayout->addStretch(1);
}

QWidget* LinkedFlashcardPickerPage::makeFolderCard(const std::shared_ptr<FlashFolder>& folder)
{
    auto* row = pickerRow(QStringLiteral("folder"), true, folder->name,
                          QStringLiteral("%1 sets").arg(folder->setIds.size()), m_upper);
    // The handler keeps just the id, so the row does not depend on the folder object staying
    // alive.
    const QString id = folder->id;
    connect(row, &QPushButton::clicked, this, [this, id] { openFolder(id); });
    return row;
}

// A card offers two separate actions: the row opens the set to choose cards, and the button below
// it answers at once with the whole set.
QWidget* LinkedFlashcardPickerPage::makeSetCard(const std::shared_ptr<FlashSet>& set)
{
    auto* card = new QFrame(m_upper);
    card->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(card);
    auto* open =
        pickerRow(set->emoji, false, set->name,
                  QStringLiteral("%1 cards · Tap to choose cards").arg(set->cards.size()), card);
    const QString id = set->id;
    connect(open, &QPushButton::clicked, this, [this, id] { openSet(id); });
    layout->addWidget(open);
    auto* whole = new QPushButton(makeIcon(u"link", Theme::of(this).palette.primary, 20),
                                  QStringLiteral("Select this set"), card);
    // The page test looks this button up by its object name.
    whole->setObjectName(QStringLiteral("selectWholeSet"));
    connect(whole, &QPushButton::clicked, this, [this, id] {
        // The empty card list stands for the whole set, as in LinkedFlashcardPicker::wholeSet().
        finish(LinkedFlashcardSelection{id, {}});
    });
    layout->addWidget(whole);
    return card;
}

QWidget* LinkedFlashcardPickerPage::makeEmptyMessage(const QString& text)
{
    auto* label = pickerText(text, TextRole::Body, QFont::Normal, m_upper);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextTone(label, TextTone::Muted);
    return label;
}

void LinkedFlashcardPickerPage::rebuildCards()
{
    // Raised before the first row is made, since a row belongs to the list from its construction
    // and each setter below can emit itemChanged.
    m_fillingCards = true;
    m_cards->clear();
    for (const FlashCard& card : m_picker.visibleCards()) {
        // Question up to two lines, answer one; the list view cuts the rest.
        const QString question = card.question.section(u'\n', 0, 1);
        const QString answer = card.answer.section(u'\n', 0, 0);
        // A question "a\nb\nc" with the answer "x\ny" becomes the row "a\nb\nx".
        auto* item = new QListWidgetItem(question + u'\n' + answer, m_cards);
        // Rows can be ticked but not selected or edited.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_picker.isTicked(card.id) ? Qt::Checked : Qt::Unchecked);
        // Stored per row because row numbers shift with the search, whereas ids keep pointing at
        // the same card.
        item->setData(kPickerCardIdRole, card.id);
        item->setToolTip(card.question);
    }
    m_fillingCards = false;
    updateSelectButton();
}

void LinkedFlashcardPickerPage::updateSelectButton()
{
    m_selectCards->setText(m_picker.selectButtonText());
    // Counts hidden ticks too, so the button stays usable while the search shows none of the
    // ticked cards.
    m_selectCards->setEnabled(m_picker.tickedCount() > 0);
}

QCoro::Task<std::optional<LinkedFlashcardSelection>>
pickLinkedFlashcards(PageStack& navigator, FlashRepository& repository)
{
    // Both the stack and the page can be destroyed while this coroutine waits, so they are held
    // through pointers that turn null.
    QPointer<PageStack> stack(&navigator);
    QPointer<LinkedFlashcardPickerPage> page = new LinkedFlashcardPickerPage(repository);
    navigator.push(page);
    auto result = page->result();
    std::optional<LinkedFlashcardSelection> selection = co_await std::move(result);
    // Pops only while the page is still on top; otherwise pop() would remove some other page, or
    // act on a stack that is gone.
    if (stack && page && stack->top() == page)
        stack->pop();
    co_return selection;
}

} // namespace tavora::sites
