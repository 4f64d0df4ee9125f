#include "trainer_app_bar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "src/shared/widgets/icon_button.h"

namespace tavora::typing {

TrainerAppBar::TrainerAppBar(const QString& leadingIcon, const QString& leadingTip,
                             const QString& title, std::function<void()> onLeading,
                             QWidget* parent)
    : QWidget(parent)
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
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_row->addWidget(m_title, 1);
}

QLabel* trainerLabel(const QString& text, int pixelSize, int weight, QWidget* parent,
                     const char* role)
{
    auto* l = new QLabel(text, parent);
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
