/*
 * Shows the documents of a view as cards on a scrolled board under a header, and turns clicks into
 * calls of the owner's callbacks. setView() stores the data and remakes the cards, and the header
 * too when the list turns empty or stops being so; before any view, the first show builds both.
 * m_cards finds a card by key and m_order keeps the order in which placeCards() lays them out, so
 * the two must change together. Rename and delete look the document up in the current view, ask
 * through a dialog and then call back; the cards change when the owner sets a new view.
 */
#include "document_gallery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "document_dialogs.h"
#include "navigator_look.h"
#include "navigator_model.h"
#include "navigator_widgets.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/menu.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora::notes {

namespace {

constexpr int kMargin = 16;
constexpr int kWideGap = 18;
constexpr int kNarrowGap = 16;
// A preview longer than six lines of a card never shows; a huge one is not laid out.
constexpr qsizetype kMaxPreview = 600;

} // namespace

DocumentGallery::DocumentGallery(DocumentGalleryActions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("documentGallery"));
    styleGalleryGround(this);
    auto* column = new QVBoxLayout(this);
    // No margin at the bottom: placeCards() adds it to the board, so that it scrolls with the
    // cards.
    column->setContentsMargins(kMargin, kMargin, kMargin, 0);
    column->setSpacing(14);
    m_header = new QWidget(this);
    new QHBoxLayout(m_header);
    m_header->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_header);
    m_empty = new QLabel(QStringLiteral("No documents yet — create one"), this);
    m_empty->setObjectName(QStringLiteral("galleryEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    setLabelColor(m_empty, navigatorMutedColor());
    column->addWidget(m_empty, 1);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("galleryScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The board is sized by hand in placeCards(); a resizable scroll area would override that
    // size.
    m_scroll->setWidgetResizable(false);
    m_board = new QWidget;
    m_board->setObjectName(QStringLiteral("galleryBoard"));
    // The scroll area takes ownership of the board, which was made without a parent.
    m_scroll->setWidget(m_board);
    styleSeeThroughScroll(m_scroll);
    column->addWidget(m_scroll, 1);
    m_scroll->hide(); // as for no documents, until the cards are made
    // The editor keeps the gallery hidden under most notes: its header and cards wait for a
    // view or a show.
}

void DocumentGallery::setView(const DocumentGalleryView& view)
{
    // Going from 0 to 3 documents remakes the header, going from 3 to 4 does not. It has to be
    // worked out before m_view is replaced, as it compares the old list with the new one.
    const bool emptiness = view.documents.isEmpty() != m_view.documents.isEmpty() || !m_built;
    m_view = view;
    m_built = true;
    if (emptiness)
        rebuildHeader();
    rebuildCards();
}

void DocumentGallery::ensureBuilt()
{
    // Does nothing once a view was set, so showing the gallery again keeps its cards.
    if (m_built)
        return;
    m_built = true;
    rebuildHeader();
    rebuildCards();
}

void DocumentGallery::showEvent(QShowEvent* event)
{
    // Built before the base class handles the show, so the first frame already has its contents.
    ensureBuilt();
    QWidget::showEvent(event);
}

// Builds first, so a control can be asked for before the gallery was ever shown. The pointer holds
// until the next rebuildHeader(), which deletes the controls.
QWidget* DocumentGallery::headerControl(const QString& name)
{
    ensureBuilt();
    return m_headerControls.value(name);
}

void DocumentGallery::rebuildHeader()
{
    // Remembers which form is shown, so that resizeEvent() can tell when the width has crossed the
    // limit.
    m_narrowShown = isNarrow();
    auto* row = static_cast<QHBoxLayout*>(m_header->layout());
    // takeAt() hands over the layout item but not its widget, so both are deleted here. Taking
    // index 0 each time empties the row, since the rest move up.
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The map still points at the widgets just deleted; without this, headerControl() could return
    // one of them.
    m_headerControls.clear();
    row->setSpacing(10);
    auto* mark = new QLabel(m_header);
    mark->setFixedSize(36, 36);
    mark->setAlignment(Qt::AlignCenter);
    mark->setFont(iconFont(20));
    mark->setText(iconText(u"description"));
    styleGalleryHeaderMark(mark);
    row->addWidget(mark);
    auto* title = nav::textLabel(QStringLiteral("Your documents"), 24, QFont::ExtraBold, m_header);
    title->setObjectName(QStringLiteral("galleryTitle"));
    title->setMinimumHeight(34);
    row->addWidget(title, 1);
    const QPointer<DocumentGallery> self(this);
    if (m_actions.onOpenTutorial) {
        auto* help = nav::smallButton(QStringLiteral("help_outline"),
                                      QStringLiteral("Tutorial / help"), m_header, 22);
        help->setColor(outlineTintColor(OutlineTint::deepPurple));
        connect(help, &QAbstractButton::clicked, this, [this] { m_actions.onOpenTutorial(); });
        m_headerControls.insert(QStringLiteral("help"), help);
        row->addWidget(help);
    }
    // The wide header has labelled buttons and ends here; below it the narrow one uses icon
    // buttons for the same actions.
    if (!m_narrowShown) {
        if (m_actions.onImportDocument) {
            auto* import = new QPushButton(makeIcon(u"folder_open", navigatorPrimary(this), 18),
                                           QStringLiteral("Import"), m_header);
            styleGalleryOutlinedButton(import);
            connect(import, &QPushButton::clicked, this, [this] { m_actions.onImportDocument(); });
            m_headerControls.insert(QStringLiteral("import"), import);
            row->addWidget(import);
        }
        auto* create = new QPushButton(makeIcon(u"add", Qt::white, 18),
                                       QStringLiteral("New document"), m_header);
        styleGalleryFilledButton(create);
        connect(create, &QPushButton::clicked, this, [this] {
            // This button shows even without a callback, so the test is made at the click. The
            // import and help buttons exist only when theirs is set.
            if (m_actions.onCreateDocument)
                m_actions.onCreateDocument();
        });
        m_headerControls.insert(QStringLiteral("newDocument"), create);
        row->addWidget(create);
        return;
    }
    if (m_actions.onImportDocument) {
        auto* import =
            nav::smallButton(QStringLiteral("folder_open"), QStringLiteral("Import"), m_header, 22);
        connect(import, &QAbstractButton::clicked, this, [this] { m_actions.onImportDocument(); });
        m_headerControls.insert(QStringLiteral("import"), import);
        row->addWidget(import);
    }
    // Without documents there is no new-document card: the narrow header keeps a way to make one.
    if (m_view.documents.isEmpty()) {
        auto* create =
            nav::smallButton(QStringLiteral("add"), QStringLiteral("New document"), m_header, 22);
        connect(create, &QAbstractButton::clicked, this, [this] {
            if (m_actions.onCreateDocument)
                m_actions.onCreateDocument();
        });
        m_headerControls.insert(QStringLiteral("newDocument"), create);
        row->addWidget(create);
    }
}

// Returns a copy, which stays valid if a callback sets a new view. With duplicate ids the first
// one counts, the same one that gets the card.
std::optional<DocumentMeta> DocumentGallery::documentById(const QString& id) const
{
    for (const DocumentMeta& meta : m_view.documents)
        if (meta.id == id)
            return meta;
    return std::nullopt;
}

QString DocumentGallery::dateTextOf(const QString& documentId) const
{
    const std::optional<DocumentMeta> meta = documentById(documentId);
    // An id that is not in the view gives an empty text. The age is counted from the view's own
    // time, so it stays as it is until a new view comes.
    return meta ? galleryDateText(meta->updatedAt, m_view.now) : QString();
}

void DocumentGallery::rebuildCards()
{
    // The cards are deleted at once, and both containers are cleared before anything can look up a
    // dead pointer.
    for (QFrame* card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    m_order.clear();
    const bool empty = m_view.documents.isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    // Without documents even the action cards are left out, and the label stands in their place.
    if (empty)
        return;
    const QPointer<DocumentGallery> self(this);
    makeActionCard(QStringLiteral("new"), QStringLiteral("add"), QStringLiteral("New document"),
                   QString(), [self] {
                       if (self && self->m_actions.onCreateDocument)
                           self->m_actions.onCreateDocument();
                   });
    if (m_actions.onImportDocument)
        makeActionCard(QStringLiteral("import"), QStringLiteral("folder_open"),
                       QStringLiteral("Import"), QStringLiteral(".vidazurero · Word · PDF"),
                       [self] {
                           if (self && self->m_actions.onImportDocument)
                               self->m_actions.onImportDocument();
                       });
    // Document cards follow the action cards, in the order of the view's list.
    for (const DocumentMeta& meta : m_view.documents) {
        if (m_cards.contains(meta.id))
            continue; // one card per id
        m_cards.insert(meta.id, makeDocumentCard(meta));
        m_order.append(meta.id);
    }
    // New cards have no geometry yet, and no resize needs to follow, so they are placed here.
    placeCards();
}

// Enters the card in m_cards and m_order itself, unlike makeDocumentCard(), which leaves that to
// rebuildCards().
QFrame* DocumentGallery::makeActionCard(const QString& key, const QString& icon,
                                        const QString& label, const QString& detail,
                                        std::function<void()> onTap)
{
    auto* card = new nav::TapFrame(this, std::move(onTap));
    card->setParent(m_board);
    card->setObjectName(QStringLiteral("dottedFrame"));
    styleDottedFrame(card);
    auto* column = new QVBoxLayout(card);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(6);
    // The key also picks the icon's colour: teal for "import", muted for the rest.
    column->addWidget(nav::iconLabel(icon, 30,
                                     key == QLatin1String("import")
                                         ? outlineTintColor(OutlineTint::teal)
                                         : navigatorMutedColor(),
                                     card),
                      0, Qt::AlignHCenter);
    auto* text = new QLabel(label, card);
    QFont f = text->font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    text->setFont(f);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    if (!detail.isEmpty()) {
        auto* small = new QLabel(detail, card);
        QFont s = small->font();
        s.setPixelSize(11);
        small->setFont(s);
        small->setAlignment(Qt::AlignCenter);
        setLabelColor(small, navigatorMutedColor());
        column->addWidget(small);
    }
    // setParent() hides a widget, so the card must be shown again after moving to the board.
    card->show();
    m_cards.insert(key, card);
    m_order.append(key);
    return card;
}

QFrame* DocumentGallery::makeDocumentCard(const DocumentMeta& meta)
{
    // The handlers keep their own copy of the id, since `meta` is a reference into a view that may
    // be replaced before the click.
    const QString id = meta.id;
    auto* card = new nav::TapFrame(this, [this, id] {
        if (m_actions.onOpenDocument)
            m_actions.onOpenDocument(id);
    });
    card->setParent(m_board);
    card->setObjectName(QStringLiteral("galleryCard"));
    // With no current document the optional is empty and equals no id, so no card is marked.
    styleGalleryCard(card, m_view.currentDocumentId == id);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 6, 8);
    column->setSpacing(6);
    auto* box = new QFrame(card);
    box->setObjectName(QStringLiteral("galleryPreview"));
    styleGalleryPreviewBox(box);
    auto* inBox = new QVBoxLayout(box);
    inBox->setContentsMargins(8, 6, 8, 6);
    // Trimmed before cutting, so leading blank lines do not use up the 600 characters. A preview
    // of blanks alone becomes empty and gets the icon.
    const QString preview = meta.preview.trimmed().left(kMaxPreview);
    if (preview.isEmpty()) {
        inBox->addWidget(nav::iconLabel(QStringLiteral("article"), 28, navigatorMutedColor(), box),
                         0, Qt::AlignCenter);
    } else {
        auto* text = new QLabel(box);
        text->setObjectName(QStringLiteral("galleryPreviewText"));
        // Plain text keeps Qt from reading tags in a document's text as formatting.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setText(preview);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont f = text->font();
        // 9.5 × 0.75 gives 7.125 points.
        f.setPointSizeF(9.5 * 0.75);
        text->setFont(f);
        // Room for six lines at 1.35 times the font's height: with a height of 12, 6 × 1.35 × 12 =
        // 97.2, cut to 97.
        text->setMaximumHeight(int(6 * 1.35 * QFontMetrics(f).height()));
        // The label's own size hint is ignored, so a long preview cannot push the name and date
        // out of the card.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        inBox->addWidget(text, 1);
    }
    column->addWidget(box, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* name = nav::textLabel(labelText(meta.name), 14, QFont::DemiBold, card);
    name->setObjectName(QStringLiteral("galleryCardName"));
    texts->addWidget(name);
    auto* date =
        nav::textLabel(galleryDateText(meta.updatedAt, m_view.now), 11, QFont::Normal, card);
    date->setObjectName(QStringLiteral("galleryCardDate"));
    setLabelColor(date, navigatorMutedColor());
    texts->addWidget(date);
    bottom->addLayout(texts, 1);
    auto* more = nav::smallButton(QStringLiteral("more_vert"), QString(), card);
    more->setObjectName(QStringLiteral("galleryCardMenu"));
    connect(more, &QAbstractButton::clicked, this, [this, id, more] {
        // The menu belongs to the window, not to the card, so it can reach past the card and does
        // not end with it.
        auto* menu = new PopupMenu(window());
        for (MenuItem& item : documentMenu(id))
            menu->addItem(std::move(item));
        // A new menu is made at each click, so it must go once closed. deleteLater() waits until
        // the signal has been handled.
        connect(menu, &PopupMenu::closed, menu, &QObject::deleteLater);
        // Opens at the button's lower left corner.
        menu->popup(more->mapToGlobal(QPoint(0, more->height())));
    });
    bottom->addWidget(more, 0, Qt::AlignBottom);
    column->addLayout(bottom);
    card->show();
    return card;
}

QList<MenuItem> DocumentGallery::documentMenu(const QString& documentId)
{
    // The menu may outlive the gallery, so its actions hold a guarded pointer, which turns null
    // when the gallery is destroyed.
    const QPointer<DocumentGallery> self(this);
    return documentMenuItems(
        [self, documentId] {
            if (self)
                self->promptRename(documentId);
        },
        [self, documentId] {
            if (self)
                self->confirmDelete(documentId);
        });
}

// Returns null and opens nothing if the document has left the view, as can happen while its menu
// is open.
PromptDialog* DocumentGallery::promptRename(const QString& documentId)
{
    const std::optional<DocumentMeta> document = documentById(documentId);
    if (!document)
        return nullptr;
    const QPointer<DocumentGallery> self(this);
    // Any name is passed on, even an empty or unchanged one; the owner decides what to do with it.
    return askDocumentName(window(), *document, [self, documentId](const QString& name) {
        if (self && self->m_actions.onRename)
            self->m_actions.onRename(documentId, name);
    });
}

DialogCard* DocumentGallery::confirmDelete(const QString& documentId)
{
    const std::optional<DocumentMeta> document = documentById(documentId);
    if (!document)
        return nullptr;
    const QPointer<DocumentGallery> self(this);
    // U+201C is the left double quotation mark.
    return askDeleteDocument(window(), *document, QChar(0x201C), [self, documentId] {
        if (self && self->m_actions.onDelete)
            self->m_actions.onDelete(documentId);
    });
}

void DocumentGallery::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The header is remade only when the width crosses 600: from 640 to 620 it stays, from 620 to
    // 590 it turns narrow. Before the first build there is none to remake.
    if (m_built && isNarrow() != m_narrowShown)
        rebuildHeader();
    placeCards();
}

// Lays the cards out by m_order and fits the board to them. The form follows the gallery's width,
// but the cards share the viewport's, which is smaller by the margins and a scroll bar.
void DocumentGallery::placeCards()
{
    const int width = std::max(0, m_scroll->viewport()->width());
    int bottom = 0;
    if (isNarrow()) {
        // A viewport of 368 gives cells of (368 - 16) / 2 = 176, and a height of 176 × 17 / 21 =
        // 142, the same shape as the wide 210 by 170 card. Cells never get narrower than 40.
        const int cell = std::max(40, (width - kNarrowGap) / 2);
        const int height = cell * 17 / 21;
        for (int i = 0; i < m_order.size(); ++i) {
            QFrame* card = m_cards.value(m_order[i]);
            // Column is i % 2 and row is i / 2: with those cells the third card, i = 2, starts at
            // x = 0, y = 142 + 16 = 158.
            const QRect box((i % 2) * (cell + kNarrowGap), (i / 2) * (height + kNarrowGap), cell,
                            height);
            card->setGeometry(box);
            // QRect::bottom() is the last row inside the box, one less than top plus height, hence
            // the + 1.
            bottom = std::max(bottom, box.bottom() + 1);
        }
    } else {
        const std::vector<QSize> sizes(std::size_t(m_order.size()), kCardSize);
        // The flow gets at least one card's width, so a card fits even when the viewport is
        // narrower.
        const std::vector<QRect> boxes =
            flowItems(sizes, std::max(width, kCardSize.width()), kWideGap, kWideGap);
        for (int i = 0; i < m_order.size(); ++i) {
            m_cards.value(m_order[i])->setGeometry(boxes[std::size_t(i)]);
            bottom = std::max(bottom, boxes[std::size_t(i)].bottom() + 1);
        }
    }
    // The lowest edge decides the height, plus the bottom margin left out of the column. With no
    // cards only that margin remains.
    m_board->resize(width, bottom + kMargin);
}

} // namespace tavora::notes
