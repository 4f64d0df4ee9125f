/*
 * Builds the fixed-height title row of a page as one horizontal layout. The back button comes
 * first, alone or behind the navigation toggle in a leading area, and its click is passed on as
 * the bar's own back() signal. The title takes the remaining width, so widgets later appended
 * through row() end up at the right edge.
 */
#include "page_bar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "src/shared/widgets/icon_button.h"
#include "src/shell/adaptive_navigation.h"

namespace tavora::cards {

namespace {

constexpr int kNavLeadingWidth = 120;

} // namespace

PageBar::PageBar(const QString& title, QWidget* parent, Leading leading) : QWidget(parent)
{
    setFixedHeight(56);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(8, 0, 16, 0);
    auto* back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), this);
    back->setObjectName(QStringLiteral("pageBack"));
    connect(back, &QAbstractButton::clicked, this, &PageBar::back);
    m_back = back;
    // Only this branch sets m_navToggle; with backOnly it stays null, so users of navToggle() must
    // check it.
    if (leading == Leading::navigationAndBack) {
        auto* area = new QWidget(this);
        area->setObjectName(QStringLiteral("pageLeading"));
        area->setFixedWidth(kNavLeadingWidth);
        auto* areaRow = new QHBoxLayout(area);
        areaRow->setContentsMargins(0, 0, 0, 0);
        areaRow->setSpacing(0);
        // An invalid colour follows the theme's text: dark on light, white on dark.
        m_navToggle = new AdaptiveNavToggleButton(QColor(), area);
        areaRow->addWidget(m_navToggle);
        back->setParent(area);
        areaRow->addWidget(back);
        areaRow->addStretch();
        m_row->addWidget(area);
    } else {
        m_row->addWidget(back);
    }
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("pageTitle"));
    // Plain text keeps a title containing markup, such as <b>, from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(20);
    font.setBold(true);
    label->setFont(font);
    m_row->addWidget(label, 1);
}

} // namespace tavora::cards
