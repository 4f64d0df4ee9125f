#pragma once

#include <QAbstractButton>
#include <QList>

namespace tavora {

class WrapLayout;

enum class ChipMode {
    Choice, // one chip at a time
    Filter  // any number of chips
};

// The selection after a tap on chip `index` (selections are sorted indexes). A tap on the
// selected choice chip keeps it unless `allowNone`.
QList<int> toggleChipSelection(ChipMode mode, const QList<int>& selected, int index,
                               bool allowNone);

// A rounded pill with a label and an optional icon; filter chips show a check when on.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    Chip(const QString& text, ChipMode mode, QWidget* parent = nullptr);
    void setIconName(const QString& name);

    QSize sizeHint() const override;
    static constexpr int kHeight = 32;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString leadingGlyph() const;

    ChipMode m_mode;
    QString m_iconName;
};

// A wrapping row of chips with one selection.
class ChipGroup : public QWidget {
    Q_OBJECT
public:
    explicit ChipGroup(ChipMode mode, QWidget* parent = nullptr);

    int addChip(const QString& text, const QString& iconName = {});
    Chip* chip(int index) const { return m_chips.value(index); }
    qsizetype count() const { return m_chips.size(); }

    void setAllowNone(bool allow) { m_allowNone = allow; }
    QList<int> selection() const { return m_selected; }
    // Does not emit selectionChanged: that is for the user's taps.
    void setSelection(QList<int> selection);

signals:
    void selectionChanged(const QList<int>& selection);

private:
    void tapped(int index);
    void sync();

    ChipMode m_mode;
    bool m_allowNone = false;
    QList<Chip*> m_chips;
    QList<int> m_selected;
    WrapLayout* m_layout;
};

} // namespace tavora
