#include "src/features/cards/page_bar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "src/shared/widgets/icon_button.h"

namespace tavora::cards {

PageBar::PageBar(const QString& title, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(56);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(8, 0, 16, 0);
    auto* back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), this);
    connect(back, &QAbstractButton::clicked, this, &PageBar::back);
    m_row->addWidget(back);
    m_back = back;
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("pageTitle"));
    QFont font = label->font();
    font.setPixelSize(20);
    font.setBold(true);
    label->setFont(font);
    m_row->addWidget(label, 1);
}

} // namespace tavora::cards
