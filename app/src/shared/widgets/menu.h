#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "src/core/async.h"

namespace tavora {

struct MenuItem {
    QString text;
    QString iconName;     // from the icon font; empty: none
    QString shortcutHint; // shown muted at the right, e.g. "Ctrl+N"
    bool destructive = false;
    bool enabled = true;
    std::function<void()> action;
};

// A popup menu with touch-sized rows (48 px), icons, separators and destructive items in
// the danger colour. Keyboard: arrows, Home/End, Return, Escape.
class PopupMenu : public QWidget {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent);
    ~PopupMenu() override;

    int addItem(MenuItem item);
    int addItem(const QString& iconName, const QString& text, std::function<void()> action,
                bool destructive = false);
    void addSeparator();
    qsizetype count() const { return static_cast<qsizetype>(m_rows.size()); }

    // Opens with its top-left corner at `globalPos`, moved inside the screen.
    void popup(const QPoint& globalPos);
    // Opens and resolves with the chosen index, or nothing when closed without a choice.
    QCoro::Task<std::optional<int>> choose(const QPoint& globalPos);

    int highlighted() const { return m_highlighted; }
    // The rectangle of row `index` (separators are not rows); for tests and anchors.
    QRect itemRect(int index) const;
    QSize sizeHint() const override;

    static constexpr int kRowHeight = 48;
    static constexpr int kSeparatorHeight = 9;

signals:
    void triggered(int index);
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Row {
        bool separator = false;
        int item = -1;
    };
    int itemAt(QPoint pos) const;
    int rowTop(size_t row) const;
    void moveHighlight(int step);
    void activate(int index);
    int contentHeight() const;
    void scrollTo(int offset);
    void revealItem(int index);

    std::vector<MenuItem> m_items;
    std::vector<Row> m_rows;
    int m_highlighted = -1;
    int m_scroll = 0; // rows scrolled away above the top, when the screen is too short
    // A press seen since the menu opened: the release of the press that opened it is not a
    // click away.
    bool m_pressSeen = false;
    std::optional<Completer<std::optional<int>>> m_choice;
    std::optional<int> m_chosen;
};

} // namespace tavora
