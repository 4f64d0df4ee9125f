/*
 * Covers its parent with a translucent white veil that fades in with a trophy, a title and the
 * score. The constructor builds everything hidden; showScore sets the text, shows the veil on top
 * and starts the fade. Nothing here sets the overlay's size, so its owner has to.
 */
#include "completion_overlay.h"
#include "learn_look.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "l10n/app_localizations.h"

namespace tavora::learn {

CompletionOverlay::CompletionOverlay(const AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_score(new QLabel(this)), m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("completionOverlay"));
    auto* column = new QVBoxLayout(this);
    column->addStretch();
    auto* trophy = new QLabel(QStringLiteral("🏆"), this);
    styleLearn(trophy, LearnStyle::trophy);
    auto* title = new QLabel(texts.sessionComplete(), this);
    title->setObjectName(QStringLiteral("completionTitle"));
    styleLearn(title, LearnStyle::completionTitle);
    m_score->setObjectName(QStringLiteral("completionScore"));
    styleLearn(m_score, LearnStyle::completionScore);
    for (QLabel* label : {trophy, title, m_score}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    column->addStretch();
    // The effect applies to the whole overlay, so veil and labels fade together. It starts at 0 so
    // that the first frame after show() does not flash at full strength.
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    m_fade->setDuration(350);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [effect](const QVariant& value) { effect->setOpacity(value.toDouble()); });
    hide();
}

void CompletionOverlay::showScore(const QString& scoreLine)
{
    m_score->setText(scoreLine);
    show();
    raise();
    m_fade->start();
}

// The label itself is the store of the score; no second copy is kept.
QString CompletionOverlay::scoreLine() const
{
    return m_score->text();
}

void CompletionOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // An alpha of 209 out of 255 is about 82 percent white, so the page below still shines
    // through.
    painter.fillRect(rect(), QColor(255, 255, 255, 209));
}

} // namespace tavora::learn
