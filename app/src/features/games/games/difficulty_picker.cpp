/*
 * Shows one pill per label and reports clicks by index. A click does not move the highlight by
 * itself: it only emits changed(), and the owner confirms the choice through setValue().
 */
#include "difficulty_picker.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "grid_puzzles_look.h"
#include "shell/games_look.h"

namespace tavora::games {

DifficultyPicker::DifficultyPicker(const QStringList& labels, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    for (int i = 0; i < labels.size(); ++i) {
        auto* pill = new QPushButton(labels[i]);
        // "Easy" would give the object name "difficulty_easy".
        pill->setObjectName(QStringLiteral("difficulty_") + labels[i].toLower());
        pill->setCursor(Qt::PointingHandCursor);
        pill->setFocusPolicy(Qt::NoFocus);
        connect(pill, &QPushButton::clicked, this, [this, i] { emit changed(i); });
        row->addWidget(pill);
        m_pills.append(pill);
    }
    row->addStretch(1);
    restyle();
}

// Emits no signal, so it can be called from a changed() handler without looping. An index outside
// the list leaves no pill highlighted.
void DifficultyPicker::setValue(int value)
{
    m_value = value;
    restyle();
}

void DifficultyPicker::restyle()
{
    const AppPalette palette = AppPalette::of(this);
    for (int i = 0; i < m_pills.size(); ++i)
        gridlook::stylePill(m_pills[i], i == m_value, palette);
}

} // namespace tavora::games
