/*
 * Lets a glass panel act as a button while it has a tap handler: a left release inside the card,
 * or Return, Enter or Space, runs it, and other input goes on to GlassPanel.
 */
#include "glass_card.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "games_look.h"

namespace tavora::games {

GlassCard::GlassCard(int padding, qreal radius, QWidget* parent)
    : GlassPanel(gameslook::glassCard(AppPalette::of(parent).dark, radius), parent),
      m_layout(new QVBoxLayout(this))
{
    // The extra 5 evens out glassCard's insets of 6 below and 1 elsewhere: padding 16 leaves 15 on
    // each side.
    m_layout->setContentsMargins(padding, padding, padding, padding + 5);
    m_layout->setSpacing(10);
}

void GlassCard::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_onTap ? Qt::StrongFocus : Qt::NoFocus);
}

void GlassCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onTap && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        // Calls a copy, because the handler may replace m_onTap or delete the card, which would
        // destroy the function while it runs.
        const auto onTap = m_onTap;
        onTap();
        return;
    }
    GlassPanel::mouseReleaseEvent(event);
}

void GlassCard::keyPressEvent(QKeyEvent* event)
{
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                    event->key() == Qt::Key_Space)) {
        const auto onTap = m_onTap;
        onTap();
        return;
    }
    GlassPanel::keyPressEvent(event);
}

} // namespace tavora::games
