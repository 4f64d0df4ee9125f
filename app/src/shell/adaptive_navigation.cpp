/*
 * Shows a floating navigation panel above a page and keeps a toggle button in step with it. The
 * overlay owns the open state and builds a new sheet on each opening, so the sheet and its rows
 * take their selection and colours once, at construction. The button finds its overlay by walking
 * up its parents, asks it to expand or collapse, and changes its icon only in answer to the
 * overlay's signal or when it attaches. A click on a destination row goes through the sheet's
 * callback to the overlay, which tells its owner and then closes the panel; the new window row
 * goes to the engine's channel instead.
 */
#include "src/shell/adaptive_navigation.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QShortcut>
#include <QVBoxLayout>

#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/core/method_channel.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/theme.h"
#include "src/shell/shell_look.h"

namespace tavora {

namespace {

constexpr int kSheetLeft = 24;
constexpr int kSheetTop = 56;
constexpr int kRowHeight = 48;

// One row of the panel: icon, label and an optional shortcut hint at the right.
class NavRow : public QAbstractButton {
public:
    NavRow(QString iconName, const QString& label, QString hint, bool selected, bool isDark,
           QWidget* parent)
        : QAbstractButton(parent), m_iconName(std::move(iconName)), m_hint(std::move(hint)),
          m_selected(selected), m_isDark(isDark)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the row when the pointer enters or leaves; paintEvent draws its
        // highlight from underMouse() and needs that.
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override { return {NavMenuSheet::kWidth, kRowHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme& theme = Theme::of(this);
        const QColor normal = m_isDark ? shelllook::navDarkText() : theme.palette.text;
        const QColor color = m_selected ? shelllook::navAccent(m_isDark) : normal;
        if (underMouse() || hasFocus()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(6, 2, -6, -2), 10, 10);
            painter.fillPath(path, withAlpha(color, 0.10));
        }
        const QIcon icon = makeIcon(m_iconName, color, 22);
        icon.paint(&painter, QRect(18, (height() - 22) / 2, 22, 22));
        QFont font = theme.font(TextRole::Body, m_selected ? QFont::Bold : QFont::Medium);
        painter.setFont(font);
        painter.setPen(color);
        // The icon ends at 18 + 22 = 40, so the text starts 14 px after it. Label and hint share
        // this rectangle, aligned to opposite sides; at the panel's 260 px it is 190 px wide.
        const QRect textRect(54, 0, width() - 54 - 16, height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
        if (!m_hint.isEmpty()) {
            painter.setPen(withAlpha(normal, 0.55));
            painter.setFont(theme.font(TextRole::Label));
            painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignRight, m_hint);
        }
    }

private:
    QString m_iconName;
    QString m_hint;
    bool m_selected;
    bool m_isDark;
};

} // namespace

AdaptiveNavigationOverlay::AdaptiveNavigationOverlay(int selectedIndex, bool isDark,
                                                     std::function<void(int)> onSelect,
                                                     QWidget* child, QWidget* parent)
    : QWidget(parent), m_selectedIndex(selectedIndex), m_isDark(isDark),
      m_onSelect(std::move(onSelect)), m_child(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

AdaptiveNavigationOverlay* AdaptiveNavigationOverlay::maybeOf(const QWidget* widget)
{
    // The walk starts at the widget itself, so an overlay passed in is its own answer.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* overlay = qobject_cast<AdaptiveNavigationOverlay*>(const_cast<QWidget*>(w)))
            return overlay;
    }
    return nullptr;
}

void AdaptiveNavigationOverlay::setExpanded(bool expanded)
{
    // Leaving early on an unchanged state means expandedChanged reports real changes only, and a
    // second opening cannot create another sheet over the first.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    if (expanded) {
        // No barrier: the rest of the page stays usable while the panel is open.
        m_sheet = new NavMenuSheet(
            m_isDark, m_selectedIndex,
            [this](int index) {
                // The owner hears of the choice while the panel is still open; the panel closes
                // after the callback returns.
                if (m_onSelect)
                    m_onSelect(index);
                setExpanded(false);
            },
            this);
        m_sheet->move(kSheetLeft, kSheetTop);
        m_sheet->resize(m_sheet->sizeHint());
        m_sheet->show();
        m_sheet->raise();
        // Escape closes the panel wherever the focus is in the window; the shortcut goes with
        // the panel, so Escape keeps its other uses while the panel is closed.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_sheet);
        // The shortcut belongs to the sheet, but the window context makes it work when the focus
        // is in the page beside it.
        escape->setContext(Qt::WindowShortcut);
        connect(escape, &QShortcut::activated, this, [this] { setExpanded(false); });
    } else if (m_sheet) {
        m_sheet->hide();
        // This can run inside a click on one of the sheet's own rows or inside its Escape
        // shortcut, so the sheet must outlive the current call. Hiding it takes it off the screen
        // at once, and clearing the pointer makes sheet() null without waiting for the deletion.
        m_sheet->deleteLater();
        m_sheet = nullptr;
    }
    // Emitted last, so a slot that asks isExpanded() or sheet() sees the new state.
    emit expandedChanged(expanded);
}

void AdaptiveNavigationOverlay::setSelection(int selectedIndex, bool isDark)
{
    // Only stored: a sheet that is already open keeps the values it was built with.
    m_selectedIndex = selectedIndex;
    m_isDark = isDark;
}

void AdaptiveNavigationOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the open panel above the page in the stacking order.
    if (m_sheet)
        m_sheet->raise();
}

AdaptiveNavToggleButton::AdaptiveNavToggleButton(const QColor& color, QWidget* parent)
    : IconButton(QStringLiteral("menu"), QString(), parent)
{
    setColor(color);
    setToolTip(l10n(this)->tooltipNavigationMenu());
    setAccessibleName(toolTip());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_overlay)
            m_overlay->setExpanded(!m_overlay->isExpanded());
    });
    // Sets the initial state; the parent may be missing or not yet under an overlay, and event()
    // tries again later.
    attach();
}

QSize AdaptiveNavToggleButton::sizeHint() const
{
    return m_overlay ? IconButton::sizeHint() : QSize(0, 0);
}

bool AdaptiveNavToggleButton::event(QEvent* event)
{
    // ParentChange reaches the button only when its own parent changes. Show covers the case where
    // a bar already holding the button is placed under an overlay afterwards.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        attach();
    return IconButton::event(event);
}

void AdaptiveNavToggleButton::attach()
{
    AdaptiveNavigationOverlay* overlay = AdaptiveNavigationOverlay::maybeOf(parentWidget());
    // The connection is tested too: on a first call without an overlay both pointers are null, yet
    // the code below must still run to disable the button and give it zero size.
    if (overlay == m_overlay && m_connection)
        return;
    // Without this, a former overlay could go on changing the icon after the button has moved to
    // another page.
    disconnect(m_connection);
    m_connection = {};
    m_overlay = overlay;
    if (overlay) {
        m_connection = connect(
            overlay, &AdaptiveNavigationOverlay::expandedChanged, this, [this](bool expanded) {
                setIconName(expanded ? QStringLiteral("close") : QStringLiteral("menu"));
            });
        // The signal only reports later changes, so the icon is set here for an overlay that is
        // already open.
        setIconName(overlay->isExpanded() ? QStringLiteral("close") : QStringLiteral("menu"));
        setToolTip(l10n(this)->tooltipNavigationMenu());
    }
    setEnabled(overlay != nullptr);
    setFixedSize(overlay ? IconButton::sizeHint() : QSize(0, 0));
    updateGeometry();
}

NavMenuSheet::NavMenuSheet(bool isDark, int selectedIndex, std::function<void(int)> onSelect,
                           QWidget* parent)
    : QWidget(parent), m_isDark(isDark)
{
    setObjectName(QStringLiteral("navMenuSheet"));
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    const auto texts = l10n(parent);
    const struct {
        const char* icon;
        QString label;
    } destinations[] = {{"today", QStringLiteral("Home")},
                        {"folder", QStringLiteral("Folders")},
                        {"search", texts->navSearch()},
                        {"person", texts->navProfile()}};
    // The loop index is the number passed to onSelect, so the order of the table is part of the
    // contract: Search, the third entry, reports 2.
    for (int index = 0; index < 4; ++index) {
        auto* row = new NavRow(QString::fromLatin1(destinations[index].icon),
                               destinations[index].label, {}, index == selectedIndex, isDark, this);
        connect(row, &QAbstractButton::clicked, this, [onSelect, index] {
            if (onSelect)
                onSelect(index);
        });
        layout->addWidget(row);
        m_rows.append(row);
    }
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(9);
    layout->addWidget(divider);
    auto* newWindow = new NavRow(
        QStringLiteral("open_in_new"), QStringLiteral("New Window"),
        QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText), false, isDark, this);
    // This row does not call onSelect, so the panel stays open after it. The engine is looked up
    // at the click, and without one the click does nothing.
    connect(newWindow, &QAbstractButton::clicked, this, [this] {
        if (EngineContext* engine = EngineContext::of(this))
            detach(NewWindowService::openNewWindow(*engine), QStringLiteral("new window"));
    });
    layout->addWidget(newWindow);
    m_rows.append(newWindow);
}

void NavMenuSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = Theme::of(this);
    QPainterPath path;
    // Insetting by half a pixel puts the centre of the 1 px pen in the middle of the outermost
    // pixels, so the edge is neither cut off nor smeared over two.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    const QColor fill = m_isDark ? shelllook::navDarkFill() : theme.palette.surface;
    painter.fillPath(path, fill);
    painter.setPen(QPen(m_isDark ? shelllook::navDarkEdge() : theme.palette.outline, 1));
    painter.drawPath(path);
}

void navigateToTab(QWidget* context, int index)
{
    WindowTree* window = context ? WindowTree::of(context) : nullptr;
    if (!window)
        return;
    window->homeState().selectTab(index);
    // Only the nearest PageStack at or above the context is popped. If there is none, the tab is
    // still selected.
    for (QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<PageStack*>(w)) {
            navigator->popToFirst();
            return;
        }
    }
}

QWidget* navLeadingInset(QWidget* leading)
{
    return leading;
}

QCoro::Task<> NewWindowService::openNewWindow(EngineContext& engine)
{
    try {
        auto call = engine.channels().invoke(QString::fromLatin1(channel_names::kWindow),
                                             QStringLiteral("openNewWindow"));
        // Awaited inside the try, so an error that arrives with the reply is swallowed like one
        // thrown by the call itself.
        co_await call;
    } catch (...) {
        // Nothing to tell: the window simply does not open.
    }
}

} // namespace tavora
