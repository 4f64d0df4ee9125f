#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <optional>

class QAbstractButton;
class QAbstractScrollArea;
class QGridLayout;

namespace tavora::notes {

// One group of the palette: its name and its symbols, in display order.
struct SymbolCategory {
    QString name;
    QStringList symbols;
};

// The palette's groups in display order. A symbol listed in several groups is a key in each.
const QList<SymbolCategory>& symbolCategories();

// Where the floating palette sits in an editing area of `areaWidth` by `areaHeight` with an
// on-screen keyboard of `keyboardInset` at the bottom: centred, 372 above the bottom, kept
// 8 inside the area. In an area too small for both bounds the top-left bound wins, so the
// grip stays reachable.
QPoint symbolPaletteDefaultPosition(int areaWidth, int areaHeight, int keyboardInset = 0);
// A dragged position kept within the area so that at least 60 of the palette stays inside.
QPoint clampSymbolPaletteDrag(QPoint position, int areaWidth, int areaHeight);

// The card of symbol keys: a header with the title and a close control, one chip per
// group, and the keys of the chosen group. Keys never take the keyboard, so the text block
// keeps its caret while the user taps.
class SymbolPalette : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr int kMaxHeight = 320;
    static constexpr int kKeySize = 38;
    static constexpr int kKeyGap = 6;

    SymbolPalette(std::function<void(const QString& symbol)> onInsert,
                  std::function<void()> onClose, QWidget* parent = nullptr);

    const QString& category() const { return m_category; }
    void showCategory(const QString& name);
    QAbstractButton* chip(const QString& category) const { return m_chips.value(category); }
    // The keys of the shown group, in order.
    const QList<QAbstractButton*>& keys() const { return m_keys; }
    QAbstractButton* closeButton() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildKeys();

    std::function<void(const QString&)> m_onInsert;
    std::function<void()> m_onClose;
    QString m_category;
    QHash<QString, QAbstractButton*> m_chips;
    QList<QAbstractButton*> m_keys;
    QAbstractScrollArea* m_chipScroll = nullptr;
    QWidget* m_keyArea = nullptr;
    QGridLayout* m_grid = nullptr;
    QAbstractButton* m_close = nullptr;
};

// The palette under a grip bar by which the user drags it within the editing area.
class DraggableSymbolPalette : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGripHeight = 22;

    // `onDragged` gets each movement of the grip.
    DraggableSymbolPalette(std::function<void(const QString& symbol)> onInsert,
                           std::function<void()> onClose,
                           std::function<void(QPoint delta)> onDragged, QWidget* parent = nullptr);

    SymbolPalette* palette() const { return m_palette; }
    QWidget* grip() const { return m_grip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SymbolPalette* m_palette = nullptr;
    QWidget* m_grip = nullptr;
    std::function<void(QPoint)> m_onDragged;
    std::optional<QPoint> m_dragFrom;
};

} // namespace tavora::notes
