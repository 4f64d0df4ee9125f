/*
 * Draws pill-shaped toggle buttons and keeps a group of them in step with one list of selected
 * indexes. A click reaches the group, which computes the new list with toggleChipSelection, pushes
 * it back onto the chips and then announces it. The list is what counts: a chip's own checked
 * state is overwritten from it after every tap, programmatic selection or added chip.
 */
#include "src/shared/widgets/chips.h"

#include <QPainter>
#include <algorithm>

#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora {

QList<int> toggleChipSelection(ChipMode mode, const QList<int>& selected, int index, bool allowNone)
{
    const bool on = selected.contains(index);
    if (mode == ChipMode::Choice) {
        if (on)
            return allowNone ? QList<int>{} : QList<int>{index};
        return {index};
    }
    QList<int> next = selected;
    if (on) {
        next.removeAll(index);
    } else {
        next.append(index);
        // Restores the sorted order after appending: tapping 3 with {1, 4} selected gives {1, 3,
        // 4}.
        std::sort(next.begin(), next.end());
    }
    return next;
}

namespace {
constexpr int kPadding = 12;
constexpr int kIconSize = 18;
constexpr int kGap = 6;
} // namespace

Chip::Chip(const QString& text, ChipMode mode, QWidget* parent)
    : QAbstractButton(parent), m_mode(mode)
{
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(Theme::of(parent).font(TextRole::Label, QFont::Medium));
    // A ticked filter chip grows by its check mark, as in the usual filter-chip pattern.
    connect(this, &QAbstractButton::toggled, this, [this] { updateGeometry(); });
}

// The icon changes the preferred width as well as the picture, so both the layout and the paint
// need a refresh.
void Chip::setIconName(const QString& name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

QString Chip::leadingGlyph() const
{
    // The check takes the place of the icon, so a filter chip that already has an icon keeps its
    // width when ticked.
    if (m_mode == ChipMode::Filter && isChecked())
        return iconText(u"check");
    return m_iconName.isEmpty() ? QString() : iconText(m_iconName);
}

QSize Chip::sizeHint() const
{
    const bool icon = !leadingGlyph().isEmpty();
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // A label 40 pixels wide gives 64, or 88 with a glyph in front. paintEvent steps through the
    // same padding, icon and gap, so the two must change together.
    return {kPadding * 2 + textWidth + (icon ? kIconSize + kGap : 0), kHeight};
}

void Chip::paintEvent(QPaintEvent*)
{
    const auto& theme = Theme::of(this);
    const auto& pal = theme.palette;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it crisp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = box.height() / 2;
    const bool on = isChecked();
    p.setPen(on ? QPen(Qt::NoPen) : QPen(pal.outline, 1));
    QColor fill = on ? pal.primaryContainer : pal.surface;
    if (isDown())
        fill = fill.darker(106);
    p.setBrush(fill);
    p.drawRoundedRect(box, r, r);
    if (hasFocus()) {
        p.setPen(QPen(pal.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), r - 1, r - 1);
    }
    // Disabled wins over checked, so a selected chip that is disabled still gets the muted ink.
    const QColor ink = !isEnabled() ? pal.textMuted : on ? pal.primaryStrong : pal.text;
    int x = kPadding;
    const QString glyph = leadingGlyph();
    if (!glyph.isEmpty()) {
        p.setFont(iconFont(kIconSize));
        p.setPen(ink);
        p.drawText(QRect(x, (height() - kIconSize) / 2, kIconSize, kIconSize), Qt::AlignCenter,
                   glyph);
        x += kIconSize + kGap;
    }
    p.setFont(font());
    p.setPen(ink);
    p.drawText(QRect(x, 0, width() - x - kPadding, height()), Qt::AlignVCenter | Qt::AlignLeft,
               text());
}

ChipGroup::ChipGroup(ChipMode mode, QWidget* parent)
    : QWidget(parent), m_mode(mode), m_layout(new WrapLayout(this, 8, 8))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int ChipGroup::addChip(const QString& text, const QString& iconName)
{
    auto* chip = new Chip(text, m_mode, this);
    if (!iconName.isEmpty())
        chip->setIconName(iconName);
    // Taken before the append, so it equals the chip's place in m_chips; the click handler
    // captures it and relies on chips keeping their places.
    const int index = static_cast<int>(m_chips.size());
    m_chips.append(chip);
    m_layout->addWidget(chip);
    connect(chip, &Chip::clicked, this, [this, index] { tapped(index); });
    // A selection may name an index before its chip exists; the chip is then checked as soon as it
    // is added.
    sync();
    return index;
}

void ChipGroup::setSelection(QList<int> selection)
{
    std::sort(selection.begin(), selection.end());
    m_selected = std::move(selection);
    sync();
}

void ChipGroup::tapped(int index)
{
    // The button has already flipped its own check when `clicked` arrives. For a choice chip that
    // must stay on, sync puts the check back.
    m_selected = toggleChipSelection(m_mode, m_selected, index, m_allowNone);
    sync();
    // Sent last, so receivers find the chips already matching the list. It is sent even if the tap
    // left the selection as it was.
    emit selectionChanged(m_selected);
}

void ChipGroup::sync()
{
    // setChecked does not emit `clicked`, so this cannot lead back into tapped.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setChecked(m_selected.contains(i));
}

} // namespace tavora
