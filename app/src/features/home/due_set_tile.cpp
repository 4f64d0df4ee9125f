/*
 * Builds the row for one set with cards due: its emoji on a tint of the set's colour, its name
 * above the due line, and the count in a pill. The constructor lays everything out from the plan
 * entry, and setDueCount() later rewrites just the labels that show the number.
 */
#include "due_set_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "home_look.h"
#include "src/shared/models/models.h"
#include "src/shared/widgets/theme.h"

namespace tavora::home {

SrsDueSetTile::SrsDueSetTile(const SrsPlanEntry& entry, const DashboardLook& look, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("srsDueSetTile"));
    look.styleBox(this, 18, 78);
    // Comes after styleBox(), so that the warm style goes on top of the general one.
    if (look.warm())
        homelook::styleWarmBox(this, 18);
    const QColor color = QColor::fromRgba(entry.color);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);

    auto* emoji = new QLabel(entry.emoji, this);
    // Set names and emoji are data; by default a label would render text that looks like HTML as
    // markup.
    emoji->setTextFormat(Qt::PlainText);
    emoji->setFixedSize(40, 40);
    emoji->setAlignment(Qt::AlignCenter);
    QFont emojiFont = emoji->font();
    emojiFont.setPixelSize(20);
    emoji->setFont(emojiFont);
    homelook::styleDueEmoji(emoji, QColor::fromRgba(scaleAlpha(entry.color, 0.15)));
    row->addWidget(emoji);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const Theme& theme = Theme::of(this);
    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("dueSetName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(theme.font(TextRole::Body, QFont::DemiBold));
    name->setText(fontMetrics().elidedText(entry.name, Qt::ElideRight, 260));
    // Keeps the whole name within reach when the label shows it cut to 260 pixels.
    name->setToolTip(entry.name);
    texts->addWidget(name);
    m_due = new QLabel(dueTodayText(entry.dueCount), this);
    m_due->setObjectName(QStringLiteral("dueSetCount"));
    m_due->setFont(theme.font(TextRole::Caption));
    setTextTone(m_due, TextTone::Muted);
    texts->addWidget(m_due);
    row->addLayout(texts, 1);

    m_pill = new QLabel(QString::number(entry.dueCount), this);
    QFont pillFont = m_pill->font();
    pillFont.setPixelSize(13);
    pillFont.setWeight(QFont::Bold);
    m_pill->setFont(pillFont);
    homelook::styleDuePill(m_pill, color, QColor::fromRgba(scaleAlpha(entry.color, 0.12)));
    row->addWidget(m_pill);
}

void SrsDueSetTile::setDueCount(int count)
{
    // Both labels show the same count, so they change together.
    m_due->setText(dueTodayText(count));
    m_pill->setText(QString::number(count));
}

} // namespace tavora::home
