/*
 * Shows a searchable list of commands as an overlay on a widget. Typing sets the model's query,
 * and refresh() then adjusts the list's height, scroll position and panel. The search field keeps
 * the keyboard focus while an event filter takes the navigation keys from it; the mouse works on
 * the rows directly. Return and a click both end in runRow(), which closes the palette before it
 * runs the command. The rows widget stores no list of its own but reads the model's filtered one,
 * so a changed filter must be followed by refresh().
 */
#include "canvas_command_palette.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "canvas_palette_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::mindmaps {

// The rows, drawn in one widget: there are few, and none holds a control of its own.
class CanvasPaletteRows final : public QWidget {
public:
    // Created without a parent because the scroll area takes ownership in setWidget(). The palette
    // pointer is only a way back to the shared model.
    explicit CanvasPaletteRows(CanvasCommandPalette* palette) : QWidget(nullptr), m_palette(palette)
    {
        // Without tracking, Qt sends move events only while a button is held, and the highlight
        // would not follow the pointer.
        setMouseTracking(true);
    }

    // Follows the number of filtered rows, so refresh() calls updateGeometry() to tell the layout
    // that the hint has changed.
    QSize sizeHint() const override
    {
        return {CanvasCommandPalette::kWidth,
                int(m_palette->m_model.filtered().size()) * CanvasCommandPalette::kRowHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& rows = m_palette->m_model.filtered();
        const int h = CanvasCommandPalette::kRowHeight;
        QFont labelFont = font();
        labelFont.setPointSizeF(13);
        QFont chipFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        chipFont.setPointSizeF(11);
        for (int i = 0; i < rows.size(); ++i) {
            const CanvasPaletteCommand& row = rows[i];
            // Row i covers i * h up to (i + 1) * h with no gaps. The mouse handlers divide by the
            // same height to get back to i, so spacing added here would have to be added there
            // too.
            const QRect r(0, i * h, width(), h);
            // A disabled row can be the highlighted one, but it gets no highlight colour.
            if (i == m_palette->m_model.highlightIndex() && row.enabled())
                p.fillRect(r, QColor::fromRgba(look::kPaletteHighlight));
            const QColor text =
                QColor::fromRgba(row.enabled() ? look::kPaletteText : look::kPaletteFaint);
            const QRectF mark(12, r.top() + 8, 28, 28);
            QPainterPath square;
            square.addRoundedRect(mark, 6, 6);
            p.fillPath(square,
                       QColor::fromRgba(look::paletteCategoryTint(row.category, row.enabled())));
            p.setFont(iconFont(18));
            p.setPen(row.enabled() ? QColor::fromRgba(look::kPaletteIcon) : text);
            p.drawText(mark, Qt::AlignCenter, iconText(look::paletteCategoryIcon(row.category)));
            // The right limit for the label, moved left when a shortcut is drawn. At width 500 it
            // starts at 488; a shortcut text 40 wide makes a chip of 52, so the limit drops to 488
            // - 60 = 428 and the label gets 428 - 52 = 376.
            int right = width() - 12;
            if (!row.shortcut.isEmpty()) {
                p.setFont(chipFont);
                const int w = p.fontMetrics().horizontalAdvance(row.shortcut) + 12;
                const QRectF chip(right - w, r.top() + 12, w, 20);
                QPainterPath chipPath;
                chipPath.addRoundedRect(chip, 4, 4);
                p.fillPath(chipPath, QColor::fromRgba(look::kPaletteChip));
                p.setPen(row.enabled() ? QColor::fromRgba(look::kPaletteHint) : text);
                p.drawText(chip, Qt::AlignCenter, row.shortcut);
                right -= w + 8;
            }
            p.setFont(labelFont);
            p.setPen(text);
            // On a very narrow panel the limit can fall left of the label's start, so the width is
            // held at 0.
            const QRect labelRect(52, r.top(), std::max(0, right - 52), h);
            p.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(row.label, Qt::ElideRight, labelRect.width()));
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int i = int(event->position().y()) / CanvasCommandPalette::kRowHeight;
        // Repaints only when the pointer reaches another row, not on each small movement.
        if (i != m_palette->m_model.highlightIndex()) {
            m_palette->m_model.setHighlight(i);
            update();
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The rows widget can be taller than its rows, as the scroll area may stretch it, so the
        // index can lie past the end; runRow() checks the range.
        if (event->button() == Qt::LeftButton)
            m_palette->runRow(int(event->position().y()) / CanvasCommandPalette::kRowHeight);
    }

private:
    CanvasCommandPalette* m_palette;
};

CanvasCommandPalette::CanvasCommandPalette(QWidget* anchor, QList<CanvasPaletteCommand> commands)
    : ModalOverlay(anchor), m_model(std::move(commands)), m_panel(new QWidget(this)),
      m_field(new QLineEdit), m_esc(new QPushButton(QStringLiteral("Esc"))),
      m_scroll(new QScrollArea), m_rows(new CanvasPaletteRows(this)),
      m_empty(new QLabel(QStringLiteral("No matching commands")))
{
    m_panel->setObjectName(QStringLiteral("canvasPalettePanel"));
    m_panel->setAutoFillBackground(true);
    QPalette panelColours = m_panel->palette();
    panelColours.setColor(QPalette::Window, QColor::fromRgba(look::kPalettePanel));
    m_panel->setPalette(panelColours);

    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 10, 12, 10);
    auto* search = new QLabel(iconText(u"search"));
    search->setFont(iconFont(20));
    header->addWidget(search);
    m_field->setPlaceholderText(QStringLiteral("Search commands…"));
    look::stylePaletteField(m_field);
    // The field has the focus and would receive the arrow, Return and Escape keys itself, so
    // eventFilter() must see them first.
    m_field->installEventFilter(this);
    header->addWidget(m_field, 1);
    look::stylePaletteChip(m_esc);
    m_esc->setCursor(Qt::PointingHandCursor);
    // The button must not take the focus on a click, since the keys are only handled while they go
    // to the field. The scroll area is kept out of the focus for the same reason.
    m_esc->setFocusPolicy(Qt::NoFocus);
    connect(m_esc, &QPushButton::clicked, this, &ModalOverlay::dismiss);
    header->addWidget(m_esc);
    column->addLayout(header);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    column->addWidget(divider);

    m_scroll->setWidget(m_rows);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_scroll);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(kRowHeight * 2);
    column->addWidget(m_empty);

    auto* footer = new QLabel(QStringLiteral("↑↓ navigate    ↵ run    Esc dismiss"));
    footer->setContentsMargins(16, 8, 16, 8);
    QPalette hint = footer->palette();
    hint.setColor(QPalette::WindowText, QColor::fromRgba(look::kPaletteHint));
    footer->setPalette(hint);
    column->addWidget(footer);

    // textChanged also fires when code sets the text, so the list follows the field in that case
    // too.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.setQuery(text);
        refresh();
    });
    // Brings the list, the empty notice and the panel into their first state, before any typing.
    refresh();
}

QRect CanvasCommandPalette::contentRect() const
{
    return m_panel->geometry();
}

void CanvasCommandPalette::layoutContent()
{
    // At most kWidth, less when the overlay is too narrow to leave kEdge on both sides, and never
    // negative.
    const int width = std::max(0, std::min(kWidth, this->width() - 2 * kEdge));
    // The list grows with its rows, from one row's height up to kMaxListHeight, beyond which it
    // scrolls.
    const int listHeight =
        std::min(kMaxListHeight, std::max(kRowHeight, int(m_model.filtered().size()) * kRowHeight));
    // Set before the panel is measured, because the panel's size hint includes the list's height.
    m_scroll->setFixedHeight(listHeight);
    m_panel->setFixedWidth(width);
    m_panel->adjustSize();
    const int height =
        std::min(m_panel->sizeHint().height(), std::max(0, this->height() - 2 * kEdge));
    // Centred across, but fixed at kEdge from the top, so the search field stays in place while
    // the list below it grows and shrinks.
    m_panel->setGeometry((this->width() - width) / 2, kEdge, width, height);
}

void CanvasCommandPalette::refresh()
{
    const bool empty = m_model.filtered().isEmpty();
    // Exactly one of the list and the "No matching commands" notice is visible.
    m_scroll->setVisible(!empty);
    m_empty->setVisible(empty);
    m_rows->setMinimumHeight(int(m_model.filtered().size()) * kRowHeight);
    m_rows->updateGeometry();
    m_rows->update();
    // The highlighted row towards the top of the list where the list allows.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Scrolls to row index * kRowHeight. The clamp turns a negative index into 0 and stops at the
    // end of the list.
    bar->setValue(std::clamp(m_model.highlightIndex() * kRowHeight, 0, bar->maximum()));
    layoutContent();
}

void CanvasCommandPalette::moveHighlight(int delta)
{
    m_model.moveHighlight(delta);
    // A full refresh instead of a repaint, so that the list also scrolls to the new row.
    refresh();
}

void CanvasCommandPalette::runRow(int index)
{
    // Covers Return on an empty list as well as a click below the last row.
    if (index < 0 || index >= m_model.filtered().size())
        return;
    // The action is copied out of the model so that it no longer depends on the palette once
    // dismiss() has run. A command without an action returns below and leaves the palette open.
    const std::function<void()> action = m_model.filtered()[index].action;
    if (!action)
        return;
    // Closed first: the command may open a page or a dialog of its own.
    dismiss();
    action();
}

bool CanvasCommandPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
            // Auto-repeat is ignored but still consumed: a held arrow moves one row, and a held
            // Return does not run a command again. Returning true keeps these keys from the line
            // edit.
            if (!key->isAutoRepeat())
                moveHighlight(key->key() == Qt::Key_Down ? +1 : -1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!key->isAutoRepeat())
                runRow(m_model.highlightIndex());
            return true;
        case Qt::Key_Escape:
            dismiss();
            return true;
        default:
            break;
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}

CanvasCommandPalette* openCanvasCommandPalette(QWidget* anchor,
                                               QList<CanvasPaletteCommand> commands)
{
    auto* palette = new CanvasCommandPalette(anchor, std::move(commands));
    palette->open();
    QPointer<QLineEdit> field = palette->queryField();
    // The focus is set on the next pass of the event loop, after the event that opened the palette
    // has been handled. The timer is dropped if the palette is destroyed first, and the QPointer
    // covers the field.
    QTimer::singleShot(0, palette, [field] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
    return palette;
}

} // namespace tavora::mindmaps
