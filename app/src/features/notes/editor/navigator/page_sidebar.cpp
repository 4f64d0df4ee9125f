/*
 * Builds the navigator panel: a header, a documents section where there is one, and a list of
 * pages with outlines that can be opened. setView is the way in: it stores the view, opens the
 * outline of a newly current page and refreshes both lists. refreshPages compares the new rows
 * with the old and either does nothing, rewrites texts or rebuilds. m_built counts how many
 * entries of m_rows have widgets, and scrolling makes the rest. Clicks leave through the callbacks
 * in m_actions. The view only points to the pages, so they must outlive its use here.
 */
#include "page_sidebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "document_dialogs.h"
#include "navigator_look.h"
#include "navigator_widgets.h"
#include "src/features/notes/thumbnails/thumbnail_cache.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/menu.h"

namespace tavora::notes {

namespace {

// Rows are made as the list scrolls towards them, about this many lines at a time.
constexpr int kRowChunk = 40;
// Rows are fixed at this height, so the height of the document list can be worked out without
// waiting for a layout.
constexpr int kDocumentRowHeight = 34;
// The two guesses only decide how many rows to make at once; the real heights come from the
// layout.
constexpr int kRowHeightGuess = 46;
constexpr int kLineHeightGuess = 30;

using nav::iconLabel;
using nav::smallButton;
using nav::TapFrame;
using nav::textLabel;

} // namespace

// ---- OutlineThumbnail

OutlineThumbnail::OutlineThumbnail(ThumbnailCache& cache, QString blockId, QString icon,
                                   QColor color, QWidget* parent)
    : QLabel(parent), m_cache(cache), m_blockId(std::move(blockId)), m_icon(std::move(icon)),
      m_color(std::move(color))
{
    setFixedSize(kSize);
    setAlignment(Qt::AlignCenter);
    // The cache reports every block through one signal, so each thumbnail picks out its own id.
    // With `this` as context the connection ends with the widget.
    connect(&m_cache, &ThumbnailCache::changed, this, [this](const QString& blockId) {
        if (blockId == m_blockId)
            refresh();
    });
    refresh();
}

// Shows the best thing available now: a fresh picture, else the last good one, else the icon. A
// missing picture is requested, and the cache's signal brings control back here once it changes.
void OutlineThumbnail::refresh()
{
    if (const std::optional<QByteArray> bytes = m_cache.thumbnailFor(m_blockId)) {
        QPixmap decoded;
        // Bytes that cannot be decoded leave m_picture alone, so an earlier picture or the icon
        // stays.
        if (decoded.loadFromData(*bytes, "PNG") && !decoded.isNull()) {
            // Cropped to cover the box, corners rounded by 3.
            const QPixmap scaled =
                decoded.scaled(kSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            QPixmap framed(kSize);
            framed.fill(Qt::transparent);
            QPainter painter(&framed);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(kSize)), 3, 3);
            painter.setClipPath(clip);
            // The scaled picture is at least as large as the box, so the offsets are zero or
            // negative. In a box 36 wide, for instance, a picture scaled to 48 would start at -6
            // and lose 6 pixels on each side.
            painter.drawPixmap((kSize.width() - scaled.width()) / 2,
                               (kSize.height() - scaled.height()) / 2, scaled);
            // Painting has to end before the pixmap is copied into the member.
            painter.end();
            m_picture = framed;
        }
    } else {
        m_cache.request(m_blockId);
    }
    if (!m_picture.isNull()) {
        setPixmap(m_picture);
        return;
    }
    setFont(iconFont(16));
    setText(iconText(m_icon));
    setLabelColor(this, m_color);
}

// ---- PageSidebar

PageSidebar::PageSidebar(ThumbnailCache& cache, PageSidebarActions actions, QWidget* parent)
    : QFrame(parent), m_cache(cache), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("pageSidebar"));
    styleNavigatorPanel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 6);
    column->setSpacing(6);
    buildHeader(column);
    // Decided once, here. The document list and its scroll area exist only if this holds, so
    // setView asks the same question before it refreshes them.
    if (hasDocumentsSection())
        buildDocumentsSection(column);
    auto* pagesCaption = new QLabel(QStringLiteral("Pages"), this);
    styleNavigatorCaption(pagesCaption);
    column->addWidget(pagesCaption);
    m_pageScroll = new QScrollArea(this);
    m_pageScroll->setObjectName(QStringLiteral("sidebarPageScroll"));
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    m_pageScroll->setWidgetResizable(true);
    m_pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageList = new QWidget(m_pageScroll);
    m_pageList->setObjectName(QStringLiteral("sidebarPageList"));
    auto* list = new QVBoxLayout(m_pageList);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    // The stretch stays the last item for good and pushes the rows to the top. Rebuilding leaves
    // it in place, and new entries go in front of it.
    list->addStretch(1);
    m_pageScroll->setWidget(m_pageList);
    styleSeeThroughScroll(m_pageScroll);
    column->addWidget(m_pageScroll, 1);
    // A list that got shorter than its view (or ends in sight) takes more rows after the
    // layout has settled.
    connect(
        m_pageScroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int end) {
            // A list too short to scroll has an end of 0, and 0 >= -200 holds, so each chunk that
            // changes the range can bring the next one until the end lies more than 200 below the
            // position or the rows run out.
            if (m_built < m_rows.size() && m_pageScroll->verticalScrollBar()->value() >= end - 200)
                QMetaObject::invokeMethod(
                    this, [this] { buildMoreRows(); }, Qt::QueuedConnection);
        });
    // More rows are made only when the user scrolls towards the end of those made.
    connect(m_pageScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const int end = m_pageScroll->verticalScrollBar()->maximum();
        // With an end of 1000, position 800 is the first that makes more rows. An end of 0 means
        // there is nothing to scroll, a case the range handler above looks after.
        if (end > 0 && value >= end - 200 && m_built < m_rows.size())
            buildMoreRows();
    });
}

void PageSidebar::buildHeader(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Navigator"), this);
    QFont f = title->font();
    f.setPixelSize(16);
    f.setBold(true);
    title->setFont(f);
    row->addWidget(title, 1);
    m_dock = smallButton(QStringLiteral("push_pin"), QStringLiteral("Dock to side"), this);
    // The callback is tested at the click, so a sidebar without that action keeps the button but
    // does nothing.
    connect(m_dock, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onToggleDock)
            m_actions.onToggleDock();
    });
    auto* close = smallButton(QStringLiteral("close"), QStringLiteral("Close navigator"), this);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onClose)
            m_actions.onClose();
    });
    auto* add = smallButton(QStringLiteral("add"), QStringLiteral("Add page"), this);
    connect(add, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onAddPage)
            m_actions.onAddPage();
    });
    // The names are keys for headerButton and independent of the tooltips. The order of the list
    // is also the order of the buttons in the row.
    for (auto [name, button] : {std::pair<const char*, IconButton*>{"dock", m_dock},
                                {"close", close},
                                {"addPage", add}}) {
        m_headerButtons.insert(QLatin1String(name), button);
        row->addWidget(button);
    }
    column->addLayout(row);
}

void PageSidebar::buildDocumentsSection(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* caption = new QLabel(QStringLiteral("Documents"), this);
    styleNavigatorCaption(caption);
    row->addWidget(caption, 1);
    // The import button exists only with its action, which is why its handler calls it unchecked.
    // The button for a new document is made in any case and disabled when there is no action.
    if (m_actions.onImportDocument) {
        auto* import =
            smallButton(QStringLiteral("folder_open"),
                        QStringLiteral("Import document (.vidazurero, Word, PDF, Pages)"), this);
        connect(import, &QAbstractButton::clicked, this, [this] { m_actions.onImportDocument(); });
        m_headerButtons.insert(QStringLiteral("import"), import);
        row->addWidget(import);
    }
    auto* create = smallButton(QStringLiteral("add"), QStringLiteral("New document"), this);
    create->setEnabled(bool(m_actions.onCreateDocument));
    connect(create, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onCreateDocument)
            m_actions.onCreateDocument();
    });
    m_headerButtons.insert(QStringLiteral("newDocument"), create);
    row->addWidget(create);
    column->addLayout(row);

    m_documentScroll = new QScrollArea(this);
    m_documentScroll->setObjectName(QStringLiteral("sidebarDocumentScroll"));
    m_documentScroll->setFrameShape(QFrame::NoFrame);
    m_documentScroll->setWidgetResizable(true);
    m_documentScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_documentScroll->setMaximumHeight(kDocumentListMaxHeight);
    m_documentList = new QWidget(m_documentScroll);
    auto* list = new QVBoxLayout(m_documentList);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(1);
    m_documentList->setObjectName(QStringLiteral("sidebarDocumentList"));
    m_documentScroll->setWidget(m_documentList);
    styleSeeThroughScroll(m_documentScroll);
    column->addWidget(m_documentScroll);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    styleNavigatorDivider(divider);
    column->addWidget(divider);
}

// An unknown name gives null, as does a button that was left out, such as "import" without its
// action.
QWidget* PageSidebar::headerButton(const QString& name) const
{
    return m_headerButtons.value(name);
}

// The order matters: the open outlines are settled before refreshPages builds its rows from them.
// It may be called often, since both refreshes stop early when nothing they show has changed.
void PageSidebar::setView(const PageSidebarView& view)
{
    m_view = view;
    const bool first = !m_hasView;
    m_hasView = true;
    m_dock->setToolTip(view.docked ? QStringLiteral("Undock") : QStringLiteral("Dock to side"));
    m_dock->setColor(view.docked ? navigatorPrimary(this) : navigatorMutedColor());
    // Opens an outline only on the first view or when the index changes. An outline the user
    // closed therefore stays closed through further views of the same page.
    if (first || view.currentIndex != m_lastIndex)
        autoExpandSelected();
    m_lastIndex = view.currentIndex;
    if (hasDocumentsSection())
        refreshDocuments();
    refreshPages(false);
}

// Touches no widgets; the effect comes with the next setView, which then counts as the first one.
void PageSidebar::resetViewState()
{
    m_expanded.clear();
    m_hasView = false;
    m_lastIndex = -2;
}

void PageSidebar::autoExpandSelected()
{
    // Also guards the cast below, where an index of -1 would turn into a huge position. An index
    // out of range leaves the open outlines as they are.
    if (!m_view.pages || m_view.currentIndex < 0 ||
        m_view.currentIndex >= int(m_view.pages->size()))
        return;
    m_expanded.insert((*m_view.pages)[std::size_t(m_view.currentIndex)].id);
}

void PageSidebar::toggleOutline(const QString& pageId)
{
    // remove reports whether the id was there, so one call both closes an open outline and tells
    // that a closed one has to be opened.
    if (!m_expanded.remove(pageId))
        m_expanded.insert(pageId);
    refreshPages(false);
}

// Gives a copy, so the caller keeps a valid document even if a new view replaces the list
// meanwhile.
std::optional<DocumentMeta> PageSidebar::documentById(const QString& id) const
{
    for (const DocumentMeta& meta : m_view.documents)
        if (meta.id == id)
            return meta;
    return std::nullopt;
}

void PageSidebar::refreshDocuments()
{
    // Without this test every view, even one caused by typing, would delete and remake the rows.
    // The last condition asks that rows exist exactly when documents do, so a list without its
    // rows is still built.
    if (m_view.documents == m_shownDocuments &&
        m_view.currentDocumentId == m_shownCurrentDocument &&
        !m_documentRows.isEmpty() == !m_shownDocuments.isEmpty())
        return;
    m_shownDocuments = m_view.documents;
    m_shownCurrentDocument = m_view.currentDocumentId;
    // Deleting at once is possible because a row's tap arrives later through the event loop, when
    // the row is no longer handling the mouse event.
    for (QFrame* row : std::as_const(m_documentRows))
        delete row;
    m_documentRows.clear();
    auto* list = static_cast<QVBoxLayout*>(m_documentList->layout());
    const QColor primary = navigatorPrimary(this);
    for (const DocumentMeta& meta : m_view.documents) {
        const bool current = m_view.currentDocumentId == meta.id;
        // The lambdas below run long after this loop and need an id of their own; `meta` belongs
        // to a view that may be replaced.
        const QString id = meta.id;
        auto* row = new TapFrame(this, [this, id] {
            if (m_actions.onSwitchDocument)
                m_actions.onSwitchDocument(id);
        });
        row->setParent(m_documentList);
        row->setObjectName(QStringLiteral("documentRow"));
        styleNavigatorDocumentRow(row, current);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(6, 2, 0, 2);
        line->setSpacing(6);
        line->addWidget(iconLabel(QStringLiteral("description"), 16,
                                  current ? primary : navigatorMutedColor(), row));
        line->addWidget(
            textLabel(labelText(meta.name), 13, current ? QFont::DemiBold : QFont::Normal, row), 1);
        auto* more =
            smallButton(QStringLiteral("more_vert"), QStringLiteral("Document actions"), row);
        more->setObjectName(QStringLiteral("documentActions"));
        connect(more, &QAbstractButton::clicked, this, [this, id, more] {
            // Belongs to the window and not to the row, so a refresh of the rows does not take an
            // open menu with it.
            auto* menu = new PopupMenu(window());
            for (MenuItem& item : documentMenu(id))
                menu->addItem(std::move(item));
            // Each click makes a new menu, so each one has to delete itself after closing.
            connect(menu, &PopupMenu::closed, menu, &QObject::deleteLater);
            menu->popup(more->mapToGlobal(QPoint(0, more->height())));
        });
        line->addWidget(more);
        row->setFixedHeight(kDocumentRowHeight);
        list->addWidget(row);
        m_documentRows.insert(id, row);
    }
    // As tall as its rows, up to the cap; then it scrolls.
    const int rows = int(m_documentRows.size());
    // The extra pixel is the list's spacing: three rows give 3 * (34 + 1) = 105, unless the cap is
    // lower.
    m_documentScroll->setFixedHeight(
        std::min(kDocumentListMaxHeight, rows * (kDocumentRowHeight + 1)));
}

QList<MenuItem> PageSidebar::documentMenu(const QString& documentId)
{
    // The menu can outlive this sidebar because the window owns it, so its entries check that the
    // sidebar is still there.
    const QPointer<PageSidebar> self(this);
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

// Gives null, and opens nothing, when the id is not in the current view. The name goes to onRename
// as typed, even when empty; the sidebar itself changes nothing and waits for a new view.
PromptDialog* PageSidebar::promptRename(const QString& documentId)
{
    const std::optional<DocumentMeta> document = documentById(documentId);
    if (!document)
        return nullptr;
    const QPointer<PageSidebar> self(this);
    // The dialog is opened on the window, so both the sidebar and the action are tested when the
    // answer comes.
    return askDocumentName(window(), *document, [self, documentId](const QString& name) {
        if (self && self->m_actions.onRename)
            self->m_actions.onRename(documentId, name);
    });
}

DialogCard* PageSidebar::confirmDelete(const QString& documentId)
{
    const std::optional<DocumentMeta> document = documentById(documentId);
    if (!document)
        return nullptr;
    const QPointer<PageSidebar> self(this);
    // 0x201D is the right double quotation mark, which the message puts before the name.
    return askDeleteDocument(window(), *document, QChar(0x201D), [self, documentId] {
        if (self && self->m_actions.onDelete)
            self->m_actions.onDelete(documentId);
    });
}

QFrame* PageSidebar::documentRowWidget(const QString& documentId) const
{
    return m_documentRows.value(documentId);
}

// Null can also mean that the page is in the view but its row has not been made yet, because the
// user has not scrolled that far.
QFrame* PageSidebar::pageRowWidget(const QString& pageId) const
{
    return m_pageRows.value(pageId);
}

// Lines exist only for open outlines in rows already made, so null does not mean that the block is
// gone.
QFrame* PageSidebar::outlineLineWidget(const QString& blockId) const
{
    return m_outlineLines.value(blockId);
}

// Takes the cheapest way that fits: nothing for equal rows, new texts for the same shape,
// otherwise a full rebuild. With `force` set the list is rebuilt even if nothing differs.
void PageSidebar::refreshPages(bool force)
{
    QList<PageRowModel> rows = m_view.pages
                                   ? buildPageRows(*m_view.pages, m_view.currentIndex, m_expanded)
                                   : QList<PageRowModel>{};
    // m_built has to be above 0 because equal rows mean nothing if no widgets were made for them.
    if (!force && rows == m_rows && m_built > 0)
        return;
    // Typing changes texts, not the shape of the list: the rows made keep their widgets.
    if (!force && m_built > 0 && sameShape(m_rows, rows)) {
        // Must run before m_rows is replaced, since it finds the changed texts by comparing
        // against the old rows.
        retext(rows);
        m_rows = std::move(rows);
        return;
    }
    m_rows = std::move(rows);
    QScrollBar* bar = m_pageScroll->verticalScrollBar();
    // Read before the rows go, because an emptied list has nothing to scroll and would lose the
    // position.
    const int keep = bar->value();
    auto* list = static_cast<QVBoxLayout*>(m_pageList->layout());
    while (list->count() > 1) {
        QLayoutItem* item = list->takeAt(0);
        // takeAt hands over the layout item only, so the widget and the item are deleted
        // separately. The entry takes its page row and outline lines with it.
        delete item->widget();
        delete item;
    }
    // Both maps hold plain pointers to the widgets just deleted, so they are emptied before
    // anything can look one up.
    m_pageRows.clear();
    m_outlineLines.clear();
    m_built = 0;
    m_builtHeight = 0;
    // Enough rows to fill the list where it stood (new rows are not laid out yet: their
    // height is estimated).
    do
        buildMoreRows();
    // With the list at 600 and 500 high, rows are made until the estimate reaches 600 + 2 * 500 =
    // 1600. One chunk of 40 closed rows counts as 40 * 46 = 1840 and is enough. The 400 stands in
    // for a height that is still small before the first layout.
    while (m_built < m_rows.size() &&
           m_builtHeight < keep + 2 * std::max(m_pageScroll->height(), 400));
    bar->setValue(keep);
}

// Compares whatever decides which widgets exist or how they look, and leaves out the texts that
// retext can replace. Anything new that makePageRow or makeOutlineLine builds from must be
// compared here as well, or existing rows would go on showing the old state.
bool PageSidebar::sameShape(const QList<PageRowModel>& before, const QList<PageRowModel>& after)
{
    if (before.size() != after.size())
        return false;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const PageRowModel& a = before[i];
        const PageRowModel& b = after[i];
        // The outline sizes are compared here so that the loop below can use one index for both
        // lists.
        if (a.pageIndex != b.pageIndex || a.pageId != b.pageId || a.depth != b.depth ||
            a.current != b.current || a.hasOutline != b.hasOutline || a.expanded != b.expanded ||
            a.outline.size() != b.outline.size())
            return false;
        for (qsizetype j = 0; j < a.outline.size(); ++j) {
            const OutlineItem& x = a.outline[j];
            const OutlineItem& y = b.outline[j];
            // Only the presence of a subtitle counts: its label is made only when there is one,
            // and retext cannot add a label.
            if (x.blockId != y.blockId || x.level != y.level || x.icon != y.icon ||
                x.tint != y.tint || x.isHeading != y.isHeading ||
                x.showThumbnail != y.showThumbnail ||
                x.subtitle.has_value() != y.subtitle.has_value())
                return false;
        }
    }
    return true;
}

// Expects rows of the same shape as m_rows, so that equal positions mean the same page and the
// same block.
void PageSidebar::retext(const QList<PageRowModel>& rows)
{
    const auto set = [](QWidget* holder, const char* name, const QString& text) {
        if (!holder)
            return;
        // Labels are found by object name, so these names must match those given in makePageRow
        // and makeOutlineLine. A label that does not exist, like the preview of the current page,
        // is passed over.
        if (auto* label = holder->findChild<QLabel*>(QLatin1String(name));
            label && label->text() != text)
            label->setText(text);
    };
    // Rows beyond m_built have no widgets yet; they get the new texts from m_rows when they are
    // made.
    for (qsizetype i = 0; i < std::min<qsizetype>(m_built, rows.size()); ++i) {
        const PageRowModel& row = rows[i];
        if (row == m_rows[i])
            continue;
        QFrame* rowWidget = m_pageRows.value(row.pageId);
        set(rowWidget, "pageTitle", row.title);
        set(rowWidget, "pagePreview", row.preview);
        for (qsizetype j = 0; j < row.outline.size(); ++j) {
            const OutlineItem& item = row.outline[j];
            if (item == m_rows[i].outline[j])
                continue;
            QFrame* line = m_outlineLines.value(item.blockId);
            set(line, "outlineTitle", item.title);
            if (item.subtitle)
                set(line, "outlineSubtitle", *item.subtitle);
        }
    }
}

// Appends the next chunk after the rows already made and does nothing once all of them exist, so
// it may be called more often than needed.
void PageSidebar::buildMoreRows()
{
    auto* list = static_cast<QVBoxLayout*>(m_pageList->layout());
    // A chunk is about a list's height of rows, open outlines counted line by line.
    int budget = kRowChunk;
    // The budget is tested before each row, so the last one may overshoot it. Rows with ten open
    // lines cost 11 each: after three, 7 are left, and the fourth still goes in and ends the
    // chunk.
    for (; m_built < m_rows.size() && budget > 0; ++m_built) {
        const PageRowModel& row = m_rows[m_built];
        auto* entry = new QWidget(m_pageList);
        entry->setObjectName(QStringLiteral("pageEntry"));
        auto* column = new QVBoxLayout(entry);
        // The indent sits on the entry around the row and its outline, so the lines of a nested
        // page move in with it.
        column->setContentsMargins(row.depth * kPageIndent, 0, 0, 0);
        column->setSpacing(0);
        QFrame* rowWidget = makePageRow(row);
        rowWidget->setParent(entry);
        column->addWidget(rowWidget);
        m_pageRows.insert(row.pageId, rowWidget);
        for (const OutlineItem& item : row.outline) {
            QFrame* line = makeOutlineLine(row, item);
            line->setParent(entry);
            column->addWidget(line);
            m_outlineLines.insert(item.blockId, line);
        }
        // The last position belongs to the stretch, so the entry goes just before it.
        list->insertWidget(list->count() - 1, entry);
        // A long outline counts as 40 lines at most, while the height below counts all of them:
        // three open lines give 46 + 3 * 30 = 136.
        budget -= 1 + int(std::min<qsizetype>(row.outline.size(), kRowChunk));
        m_builtHeight += kRowHeightGuess + int(row.outline.size()) * kLineHeightGuess;
    }
}

QFrame* PageSidebar::makePageRow(const PageRowModel& row)
{
    // Copied, because the lambda must not hold on to `row`, which goes away when m_rows is
    // replaced. The number stays right as long as the widget is kept, since a changed pageIndex
    // forces a rebuild.
    const int index = row.pageIndex;
    auto* frame = new TapFrame(this, [this, index] {
        if (m_actions.onSelectPage)
            m_actions.onSelectPage(index);
    });
    frame->setObjectName(QStringLiteral("pageRow"));
    styleNavigatorPageRow(frame, row.current);
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(8, 6, 4, 6);
    line->setSpacing(6);
    const QColor primary = navigatorPrimary(this);
    line->addWidget(iconLabel(QStringLiteral("description"), 16,
                              row.current ? primary : navigatorMutedColor(), frame),
                    0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = textLabel(row.title, row.depth == 0 ? 14 : 13,
                            row.current ? QFont::DemiBold : QFont::Normal, frame);
    title->setObjectName(QStringLiteral("pageTitle"));
    texts->addWidget(title);
    // The current page has no preview, so a change of current page changes the widgets and cannot
    // be handled by retext.
    if (!row.current) {
        auto* preview = textLabel(row.preview, 11, QFont::Normal, frame);
        preview->setObjectName(QStringLiteral("pagePreview"));
        setLabelColor(preview, navigatorMutedColor());
        texts->addWidget(preview);
    }
    line->addLayout(texts, 1);
    if (row.hasOutline) {
        const QString pageId = row.pageId;
        auto* expand = smallButton(
            row.expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
            row.expanded ? QStringLiteral("Hide outline") : QStringLiteral("Show outline"), frame);
        // The name stays the same whether the outline is open or closed, while icon and tooltip
        // change.
        expand->setObjectName(QStringLiteral("outlineToggle"));
        // Later: the toggle rebuilds the list this button sits in.
        connect(expand, &QAbstractButton::clicked, this, [this, pageId] {
            QMetaObject::invokeMethod(
                this, [this, pageId] { toggleOutline(pageId); }, Qt::QueuedConnection);
        });
        line->addWidget(expand);
    }
    if (row.current)
        line->addWidget(iconLabel(QStringLiteral("chevron_right"), 16, primary, frame));
    return frame;
}

// A tap reports the page index along with the block id, so the receiver can go to the page first.
QFrame* PageSidebar::makeOutlineLine(const PageRowModel& row, const OutlineItem& item)
{
    const int index = row.pageIndex;
    const QString blockId = item.blockId;
    auto* frame = new TapFrame(this, [this, index, blockId] {
        if (m_actions.onJumpToBlock)
            m_actions.onJumpToBlock(index, blockId);
    });
    frame->setObjectName(QStringLiteral("outlineLine"));
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(8 + item.level * kOutlineIndent, 3, 4, 3);
    line->setSpacing(6);
    const bool topHeading = item.isHeading && item.level == 0;
    const QColor color = outlineTintColor(item.tint);
    // The thumbnail gets the icon and color too, to show them until a picture arrives.
    if (item.showThumbnail)
        line->addWidget(new OutlineThumbnail(m_cache, item.blockId, item.icon, color, frame));
    else
        line->addWidget(iconLabel(item.icon, topHeading ? 18 : 16, color, frame));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = textLabel(item.title, topHeading ? 14 : 13,
                            topHeading ? QFont::Bold : QFont::Medium, frame);
    title->setObjectName(QStringLiteral("outlineTitle"));
    texts->addWidget(title);
    if (item.subtitle) {
        // 10.5 is not a whole number of pixels, so textLabel sets this size in points.
        auto* subtitle = textLabel(*item.subtitle, 10.5, QFont::Normal, frame);
        subtitle->setObjectName(QStringLiteral("outlineSubtitle"));
        setLabelColor(subtitle, navigatorMutedColor());
        texts->addWidget(subtitle);
    }
    line->addLayout(texts, 1);
    return frame;
}

} // namespace tavora::notes
