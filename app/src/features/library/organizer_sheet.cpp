/*
 * Keeps two working lists, m_folders and m_sets, and mirrors them in list widgets whose rows a
 * delegate paints from item roles. Data flows both ways: a drag moves a widget row and
 * takeOrderFromLists() carries the new order back, while sorting and the move methods change the
 * working lists and fillLists() rebuilds the widgets. apply() hands the working lists to the
 * handler and then asks for the sheet to be closed. A list that starts empty gets no widget, so
 * its pointer stays null and is tested before use.
 */
#include "organizer_sheet.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "library_look.h"
#include "library_rules.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"
#include "tile_painter.h"

namespace tavora::library {

namespace {

// What fillLists() stores on an item for the delegate: the id that ties the row back to its entry,
// the finished count text, and the colour as an unsigned ARGB number.
enum Role { IdRole = Qt::UserRole, CountRole, ColorRole };

// Handle, name, count and the position badge of one row.
class OrganizerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The height must fit the offsets in paint(): the inset leaves a box 50 high, with the
        // name at 6 to 26 and the count at 26 to 44.
        return {200, 56};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option.rect).adjusted(2, 3, -2, -3);
        const QColor color = QColor::fromRgba(index.data(ColorRole).toUInt());
        painter->setPen(QPen(QColor(0, 0, 0, 20), 1));
        painter->setBrush((option.state & QStyle::State_Selected)
                              ? QColor::fromRgba(kLibrarySelectedFill)
                              : QColor(Qt::white));
        painter->drawRoundedRect(box, 12, 12);
        painter->setPen(color);
        painter->setFont(iconFont(20));
        painter->drawText(QRectF(box.left() + 8, box.top(), 24, box.height()), Qt::AlignCenter,
                          iconText(u"menu"));
        QFont name = option.font;
        name.setPixelSize(14);
        name.setWeight(QFont::DemiBold);
        painter->setFont(name);
        painter->setPen(QColor::fromRgba(kLibraryNavyInk));
        const double textLeft = box.left() + 40;
        // The text gives up 40 pixels to the handle on the left and 44 to the badge on the right.
        // In a box 300 wide it gets 216 and ends at 256, 8 pixels before the badge starts at 264.
        const double textWidth = box.width() - 40 - 44;
        painter->drawText(QRectF(textLeft, box.top() + 6, textWidth, 20),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(name).elidedText(index.data(Qt::DisplayRole).toString(),
                                                         Qt::ElideRight, textWidth));
        QFont small = option.font;
        small.setPixelSize(12);
        painter->setFont(small);
        painter->setPen(QColor::fromRgba(kLibraryGrey500));
        painter->drawText(QRectF(textLeft, box.top() + 26, textWidth, 18),
                          Qt::AlignLeft | Qt::AlignVCenter, index.data(CountRole).toString());
        const QRectF badge(box.right() - 36, box.center().y() - 12, 28, 24);
        painter->setPen(Qt::NoPen);
        painter->setBrush(alpha(color.rgba(), 0.14));
        painter->drawRoundedRect(badge, 8, 8);
        painter->setPen(color);
        // The number comes from the row's current index and is not stored, so a moved row shows
        // its new position as soon as it is repainted.
        painter->drawText(badge, Qt::AlignCenter, QString::number(index.row() + 1));
        painter->restore();
    }
};

QListWidget* makeList(QWidget* parent, const QString& name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // Rows can be dragged within their own list but not from one list to the other, so a folder
    // never ends up among the sets.
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
    list->setFrameShape(QFrame::NoFrame);
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    list->setItemDelegate(new OrganizerRowDelegate(list));
    styleLibraryWidget(list, LibrarySheet::transparentList);
    return list;
}

QLabel* header(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    styleLibraryWidget(label, LibrarySheet::organizerHeader);
    return label;
}

} // namespace

OrganizerSheet::OrganizerSheet(QList<library::FolderNode> folders, QList<SetSummary> sets,
                               ApplyHandler onApply, QWidget* parent)
    : QWidget(parent), m_folders(std::move(folders)), m_sets(std::move(sets)),
      m_onApply(std::move(onApply))
{
    setObjectName(QStringLiteral("organizerSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(12);

    auto* head = new QHBoxLayout;
    auto* wand = new QLabel(this);
    wand->setFont(iconFont(24));
    wand->setText(iconText(u"auto_awesome"));
    styleLibraryWidget(wand, LibrarySheet::organizerWand);
    head->addWidget(wand, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Organize library"), this);
    styleLibraryWidget(title, LibrarySheet::organizerTitle);
    auto* subtitle =
        new QLabel(QStringLiteral("Drag rows to reorder. Tap A→Z to sort alphabetically."), this);
    subtitle->setWordWrap(true);
    styleLibraryWidget(subtitle, LibrarySheet::caption);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    auto* close = new IconButton(QStringLiteral("close"), QStringLiteral("Close"), this);
    connect(close, &QAbstractButton::clicked, this, &OrganizerSheet::closeRequested);
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);

    // These two flags decide what is built. With folders alone there is no sets column or sets
    // button; with sets alone there is no folders column or button. With neither, the sets column
    // still appears and says that it is empty.
    const bool hasFolders = !m_folders.isEmpty();
    const bool hasSets = !m_sets.isEmpty();
    auto* sorts = new QHBoxLayout;
    const auto& pal = Theme::of(parent).palette;
    const auto tonal = [&pal](QPushButton* button) {
        styleTonalButton(button, pal.primaryContainer, pal.primary,
                         pal.primaryContainer.darker(106));
    };
    if (hasFolders) {
        m_sortFolders = new QPushButton(QStringLiteral("Folders A→Z"), this);
        tonal(m_sortFolders);
        connect(m_sortFolders, &QPushButton::clicked, this, &OrganizerSheet::sortFolders);
        sorts->addWidget(m_sortFolders);
    }
    // Reads as "no folders, or some sets", the same case in which the sets column is built below,
    // so the button and the column appear together.
    if (!(hasFolders && !hasSets)) {
        m_sortSets = new QPushButton(QStringLiteral("Sets A→Z"), this);
        tonal(m_sortSets);
        connect(m_sortSets, &QPushButton::clicked, this, &OrganizerSheet::sortSets);
        sorts->addWidget(m_sortSets);
    }
    sorts->addStretch();
    column->addLayout(sorts);

    auto* lists = new QHBoxLayout;
    if (hasFolders) {
        auto* side = new QVBoxLayout;
        side->addWidget(header(QStringLiteral("Folders"), this));
        // Created only when there are folders; otherwise m_folderList stays null for the life of
        // the sheet.
        m_folderList = makeList(this, QStringLiteral("organizerFolders"));
        side->addWidget(m_folderList, 1);
        lists->addLayout(side, 1);
    }
    if (hasFolders && hasSets) {
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::VLine);
        styleLibraryWidget(divider, LibrarySheet::divider);
        lists->addWidget(divider);
    }
    if (!hasFolders || hasSets) {
        auto* side = new QVBoxLayout;
        side->addWidget(header(QStringLiteral("Sets"), this));
        if (hasSets) {
            m_setList = makeList(this, QStringLiteral("organizerSets"));
            side->addWidget(m_setList, 1);
        } else {
            auto* none = new QLabel(QStringLiteral("No sets here yet."), this);
            styleLibraryWidget(none, LibrarySheet::mutedText);
            side->addWidget(none);
            side->addStretch();
        }
        lists->addLayout(side, 1);
    }
    column->addLayout(lists, 1);

    auto* actions = new QHBoxLayout;
    auto* cancel = new QPushButton(l10n(this)->cancel(), this);
    cancel->setObjectName(QStringLiteral("organizerCancel"));
    styleLibraryWidget(cancel, LibrarySheet::organizerCancel);
    // Cancel and the close button emit the signal without calling the handler, so the reordered
    // copies are simply dropped.
    connect(cancel, &QPushButton::clicked, this, &OrganizerSheet::closeRequested);
    auto* applyButton = new QPushButton(QStringLiteral("Apply changes"), this);
    applyButton->setObjectName(QStringLiteral("organizerApply"));
    styleLibraryWidget(applyButton, LibrarySheet::organizerApply);
    connect(applyButton, &QPushButton::clicked, this, &OrganizerSheet::apply);
    actions->addWidget(cancel);
    actions->addWidget(applyButton, 1);
    column->addLayout(actions);

    fillLists();
    // One connection per list is enough, because fillLists() clears and refills the same model
    // instead of replacing it. Refilling inserts and removes rows but does not move them, so a
    // sort does not trigger the read-back meant for drags.
    for (QListWidget* list : {m_folderList, m_setList}) {
        if (list)
            connect(list->model(), &QAbstractItemModel::rowsMoved, this,
                    &OrganizerSheet::takeOrderFromLists);
    }
}

void OrganizerSheet::fillLists()
{
    // Rebuilds the items from the working lists, which drops the selection. Anything that reorders
    // m_folders or m_sets directly has to call this afterwards, or the next drag would read back
    // the old order.
    if (m_folderList) {
        m_folderList->clear();
        for (const library::FolderNode& folder : m_folders) {
            auto* item = new QListWidgetItem(folder.name, m_folderList);
            item->setData(IdRole, folder.id);
            item->setData(CountRole, countText(folder.setCount, QStringLiteral("set")));
            item->setData(ColorRole, folder.color);
        }
    }
    if (m_setList) {
        m_setList->clear();
        for (const SetSummary& set : m_sets) {
            auto* item = new QListWidgetItem(set.name, m_setList);
            // A set without an id is stored under an empty string; takeOrderFromLists() uses the
            // same fallback when it compares ids, so the two must stay alike.
            item->setData(IdRole, set.id.value_or(QString()));
            item->setData(CountRole, countText(set.cardCount, QStringLiteral("card")));
            item->setData(ColorRole, set.color);
        }
    }
}

void OrganizerSheet::takeOrderFromLists()
{
    // The lists' order after a drag, mapped back onto the copies.
    const auto reorder = [](auto& rows, QListWidget* list, auto idOf) {
        if (!list)
            return;
        // Walks the widget from top to bottom and collects the entry with the same id for each
        // row. If C is dragged to the top of A, B, C, the widget reads C, A, B and the entries are
        // gathered in that order. The reference has to be stripped from the type, as `rows` is a
        // reference and this must be a new list.
        std::remove_reference_t<decltype(rows)> ordered;
        for (int i = 0; i < list->count(); ++i) {
            const QString id = list->item(i)->data(IdRole).toString();
            for (const auto& row : rows)
                if (idOf(row) == id) {
                    ordered << row;
                    break;
                }
        }
        // A row whose id matches no entry adds nothing and leaves the result shorter; the previous
        // order is then kept, so that no folder or set is dropped from the list.
        if (ordered.size() == rows.size())
            rows = ordered;
    };
    reorder(m_folders, m_folderList, [](const library::FolderNode& f) { return f.id; });
    reorder(m_sets, m_setList, [](const SetSummary& s) { return s.id.value_or(QString()); });
    // Badges follow the new positions.
    for (QListWidget* list : {m_folderList, m_setList})
        if (list)
            list->viewport()->update();
}

void OrganizerSheet::moveFolder(int from, int to)
{
    // Works in the opposite direction to a drag: the working list changes first and the widget is
    // rebuilt from it. The same holds for moveSet() and both sorts.
    moveRow(m_folders, from, to);
    fillLists();
}

void OrganizerSheet::moveSet(int from, int to)
{
    moveRow(m_sets, from, to);
    fillLists();
}

void OrganizerSheet::sortFolders()
{
    sortFoldersByName(m_folders);
    fillLists();
}

void OrganizerSheet::sortSets()
{
    sortSetsByName(m_sets);
    fillLists();
}

void OrganizerSheet::apply()
{
    // The handler receives both lists, including one that was not touched. It runs before the
    // signal because whoever listens may close and delete the sheet, so nothing should use members
    // after the emit. Without a handler the sheet still asks to close.
    if (m_onApply)
        m_onApply(m_folders, m_sets);
    emit closeRequested();
}

} // namespace tavora::library
