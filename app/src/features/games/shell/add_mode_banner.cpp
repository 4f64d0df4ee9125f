/*
 * Builds a one-row frame with an icon and a message, held in the centre by equal stretches on both
 * sides.
 */
#include "add_mode_banner.h"

#include <QHBoxLayout>
#include <QLabel>

#include "games_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::games {

AddModeBanner::AddModeBanner(const QString& message, QWidget* parent)
    : QFrame(parent), m_message(new QLabel(message))
{
    setObjectName(QStringLiteral("addModeBanner"));
    gameslook::style(this, gameslook::Sheet::banner, AppPalette::of(parent));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addStretch(1);
    auto* icon = new QLabel(iconText(u"touch_app"));
    icon->setFont(iconFont(18));
    layout->addWidget(icon);
    // The message is shown as written, so characters such as < are not taken for markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    layout->addStretch(1);
}

} // namespace tavora::games
