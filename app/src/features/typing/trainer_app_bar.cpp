/*
 * A top bar whose title shortens with an ellipsis as the window narrows, and a maker of labels in
 * one look. The bar keeps the whole title and watches its label's resize events; each one cuts the
 * shown text afresh from the whole title, so widening brings the words back.
 */
#include "trainer_app_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "src/shared/widgets/icon_button.h"

namespace tavora::typing {

TrainerAppBar::TrainerAppBar(const QString& leadingIcon, const QString& leadingTip,
                             const QString& title, std::function<void()> onLeading,
                             QWidget* parent)
    : QWidget(parent), m_fullTitle(title)
{
    setObjectName(QStringLiteral("typingAppBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(56);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(8, 0, 12, 0);
    m_row->setSpacing(8);
    m_leading = new IconButton(leadingIcon, leadingTip, this);
    m_leading->setObjectName(QStringLiteral("typingBack"));
    m_leading->setFocusPolicy(Qt::NoFocus);
    connect(m_leading, &IconButton::clicked, this, [onLeading] {
        if (onLeading)
            onLeading();
    });
    m_row->addWidget(m_leading);
    m_title = trainerLabel(title, 18, QFont::Bold, this);
    m_title->setMinimumWidth(0);
    // A right-to-left lesson title stays next to the back button.
    m_title->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
    // Ignored drops the text's own width from the layout's sums, so a long title can't force the
    // bar wider; the label takes the space left.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_row->addWidget(m_title, 1);
    // In a narrow window the title gives way to the bar's buttons with an ellipsis.
    m_title->setToolTip(title);
    m_title->installEventFilter(this);
}

bool TrainerAppBar::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only looks on: the event still goes to the base class, so the label handles its
    // resize as usual.
    if (watched == m_title && event->type() == QEvent::Resize) {
        const QString shown =
            m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, m_title->width());
        if (shown != m_title->text())
            m_title->setText(shown);
    }
    return QWidget::eventFilter(watched, event);
}

QLabel* trainerLabel(const QString& text, int pixelSize, int weight, QWidget* parent,
                     const char* role)
{
    auto* l = new QLabel(text, parent);
    // A title may hold characters such as < or &, which automatic detection could take for markup.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    l->setFont(f);
    if (role)
        l->setProperty("typingRole", QString::fromLatin1(role));
    return l;
}

} // namespace tavora::typing
