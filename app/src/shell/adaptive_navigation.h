#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

#include "src/shared/widgets/icon_button.h"

namespace tavora {

class EngineContext;
class NavMenuSheet;

// Hosts a page with the floating menu of the four home destinations and "New Window". The
// page's top bar holds an AdaptiveNavToggleButton that opens and closes the panel.
class AdaptiveNavigationOverlay : public QWidget {
    Q_OBJECT
public:
    // Destinations: 0 Home (Today), 1 Folders (Library), 2 Search, 3 Profile.
    AdaptiveNavigationOverlay(int selectedIndex, bool isDark, std::function<void(int)> onSelect,
                              QWidget* child, QWidget* parent = nullptr);

    // The nearest overlay above `widget`, or none.
    static AdaptiveNavigationOverlay* maybeOf(const QWidget* widget);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    int selectedIndex() const { return m_selectedIndex; }
    bool isDark() const { return m_isDark; }
    // The page's destination and backdrop changed: the panel opens with them from now on.
    void setSelection(int selectedIndex, bool isDark);
    QWidget* child() const { return m_child; }
    NavMenuSheet* sheet() const { return m_sheet; }

signals:
    void expandedChanged(bool expanded);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_selectedIndex;
    bool m_isDark;
    std::function<void(int)> m_onSelect;
    QPointer<QWidget> m_child;
    QPointer<NavMenuSheet> m_sheet;
    bool m_expanded = false;
};

// The top bar's menu button: a menu mark, a close mark while the panel is open. Without an
// overlay above it, it takes no space and does nothing.
class AdaptiveNavToggleButton : public IconButton {
    Q_OBJECT
public:
    explicit AdaptiveNavToggleButton(const QColor& color, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    void attach();

    QPointer<AdaptiveNavigationOverlay> m_overlay;
    QMetaObject::Connection m_connection;
};

// The floating panel: 260 px wide, one row per destination, a divider, "New Window".
class NavMenuSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 260;

    NavMenuSheet(bool isDark, int selectedIndex, std::function<void(int)> onSelect,
                 QWidget* parent = nullptr);

    // Row buttons in order: the four destinations, then "New Window".
    QList<QAbstractButton*> rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isDark;
    QList<QAbstractButton*> m_rows;
};

// Jumps to a home destination from any page: selects home tab `index` on the window's
// HomeState, then pops the navigator holding `context` down to its first page (on the
// router's navigator that clears the folder and set pages, so the window ends on the home
// page showing that tab). Nothing outside a window.
void navigateToTab(QWidget* context, int index);

// Leading controls of a page's top bar; this platform adds no inset before them.
QWidget* navLeadingInset(QWidget* leading);

// Asks the program for a new window through the main window's engine. Errors and missing
// handlers are swallowed: the caller learns nothing.
namespace NewWindowService {
QCoro::Task<> openNewWindow(EngineContext& engine);
}

} // namespace tavora
