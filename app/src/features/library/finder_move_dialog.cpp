/*
 * Lets the user pick one destination from a list and answers its id, or nothing when cancelled.
 * The dialog owns the selection: a click on a row goes to select(), and refresh() then pushes the
 * state to the rows and the confirm button. Rows paint themselves and decide nothing. Callers use
 * the coroutine at the end, which also keeps an empty list away from the constructor.
 */
#include "finder_move_dialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "library_look.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/icon_font.h"
#include "tile_painter.h"

namespace tavora::library {

// One destination, drawn by hand. It keeps its own copy of the entry, while the selected flag
// merely mirrors the dialog's choice.
class FinderMoveDialog::Row : public QWidget {
public:
    Row(FinderMoveEntry entry, FinderMoveDialog* dialog, QWidget* parent)
        : QWidget(parent), m_entry(std::move(entry)), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("moveEntry"));
        setAccessibleName(m_entry.title);
        setFixedHeight(60);
        setCursor(Qt::PointingHandCursor);
    }
    const QString& id() const { return m_entry.id; }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Reports to the dialog instead of marking itself, so that the previously selected row is
        // cleared in the same step.
        if (event->button() == Qt::LeftButton)
            m_dialog->select(m_entry.id);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps a 1-pixel outline, which is centred on its path, inside the
        // widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(m_selected ? QPen(QColor::fromRgba(kLibraryBlue600), 1.5)
                                  : QPen(QColor(0, 0, 0, 18), 1));
        painter.setBrush(m_selected ? QColor::fromRgba(kLibrarySelectedFill)
                                    : QColor(255, 255, 255, 200));
        painter.drawRoundedRect(box, 14, 14);
        // With the row height of 60 the 36-pixel circle sits at 12 from the top, the same as from
        // the left.
        const QRectF avatar(12, (height() - 36) / 2.0, 36, 36);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_entry.leading.background);
        painter.drawEllipse(avatar);
        const MoveAvatar& lead = m_entry.leading;
        const QString glyph =
            lead.kind == MoveAvatarKind::Home ? QStringLiteral("home") : QStringLiteral("folder");
        // Only a FolderIcon avatar passes its own icon; other kinds pass none, along with a plain
        // home or folder glyph. The inset of 8 leaves a 20-pixel square.
        paintIconValue(painter, avatar.adjusted(8, 8, -8, -8),
                       lead.kind == MoveAvatarKind::FolderIcon ? lead.icon : std::nullopt,
                       lead.foreground, glyph);
        QFont title = font();
        title.setPixelSize(14);
        title.setBold(true);
        painter.setFont(title);
        painter.setPen(QColor::fromRgba(kLibraryGrey900));
        const double textLeft = avatar.right() + 12;
        // Keeps 44 pixels free on the right for the radio mark. In a row 400 wide the text runs
        // from 60 to 356 and the mark starts at 368, a gap of 12. Longer text is elided.
        const double textWidth = width() - textLeft - 44;
        painter.drawText(QRectF(textLeft, 10, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(title).elidedText(m_entry.title, Qt::ElideRight, textWidth));
        QFont sub = font();
        sub.setPixelSize(12);
        painter.setFont(sub);
        painter.setPen(QColor::fromRgba(kLibraryGrey500));
        painter.drawText(
            QRectF(textLeft, 30, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(sub).elidedText(m_entry.subtitle, Qt::ElideRight, textWidth));
        const QRectF radio(width() - 32, (height() - 18) / 2.0, 18, 18);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(
            m_selected ? QColor::fromRgba(kLibraryBlue600) : QColor::fromRgba(kLibraryGrey400), 2));
        painter.drawEllipse(radio);
        // The inset of 4 turns the 18-pixel ring into a 10-pixel dot at its centre.
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(kLibraryBlue600));
            painter.drawEllipse(radio.adjusted(4, 4, -4, -4));
        }
    }

private:
    FinderMoveEntry m_entry;
    FinderMoveDialog* m_dialog;
    bool m_selected = false;
};

// Needs at least one entry, because the first one becomes the selection when no initial id is
// given.
FinderMoveDialog::FinderMoveDialog(QWidget* anchor, const QString& title,
                                   QList<FinderMoveEntry> entries, const QString& confirmLabel,
                                   std::optional<QString> initialId)
    : DialogCard(anchor, title, QString()), m_entries(std::move(entries))
{
    setObjectName(QStringLiteral("finderMoveDialog"));
    setAccessibleName(QStringLiteral("Move dialog"));
    setDismissible(false);
    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const FinderMoveEntry& entry : m_entries) {
        auto* row = new Row(entry, this, list);
        m_rows << row;
        column->addWidget(row);
    }
    column->addStretch();
    scroll->setWidget(list);
    // Each entry takes 68 pixels, 60 for the row and 8 for spacing. Three entries ask for 204; six
    // would need 408, so the height stops at 360 and the list scrolls.
    scroll->setMinimumHeight(std::min<int>(int(m_entries.size()) * 68, 360));
    body()->addWidget(scroll);
    addButton(l10n(this)->cancel(), QVariant(), false);
    m_confirm = addButton(confirmLabel, QVariant(), true);
    // Drops any clicked connection from the button to this dialog, so the empty value given to
    // addButton() cannot be the answer. It has to precede the connect below, which it would
    // otherwise remove as well.
    disconnect(m_confirm, &QPushButton::clicked, this, nullptr);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Only an offered destination is ever answered.
        if (const auto choice = confirmableMoveChoice(m_entries, m_selected))
            done(*choice);
    });
    // An initial id that matches no entry leaves every row unmarked. The refresh comes last
    // because it needs both the rows and the confirm button.
    m_selected = initialId ? initialId : std::optional(m_entries.first().id);
    refresh();
}

void FinderMoveDialog::select(const QString& id)
{
    m_selected = id;
    refresh();
}

void FinderMoveDialog::refresh()
{
    for (Row* row : m_rows)
        row->setSelected(m_selected && row->id() == *m_selected);
    // The same check guards the click handler, so the button's state and what it would answer
    // cannot disagree.
    m_confirm->setEnabled(confirmableMoveChoice(m_entries, m_selected).has_value());
}

QCoro::Task<std::optional<QString>> showFinderMoveDialog(QWidget* anchor,
                                                         QList<FinderMoveEntry> entries,
                                                         QString title, QString confirmLabel,
                                                         std::optional<QString> initialId)
{
    // Returns before any dialog is made, so callers see the same result as for a cancelled one.
    if (entries.isEmpty() || !anchor)
        co_return std::nullopt;
    auto* dialog =
        new FinderMoveDialog(anchor, title, std::move(entries), confirmLabel, std::move(initialId));
    dialog->open();
    const QVariant result = co_await dialog->result();
    // Cancel answers with an invalid value. Validity is what is tested, not emptiness, so an empty
    // string id would still count as a choice.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace tavora::library
