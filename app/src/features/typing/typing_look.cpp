#include "typing_look.h"

#include <QWidget>

#include "src/shared/widgets/theme.h"

namespace tavora::typing::typinglook {

namespace {

QString typingCssColor(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}

} // namespace

void styleBadge(QWidget* badge, const QColor& accent)
{
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2;"
                                        " border-radius: 14px; }")
                             .arg(typingCssColor(withAlpha(accent, 0.12)), typingCssColor(accent)));
}

void styleSpeedPill(QWidget* pill, const QColor& accent)
{
    pill->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2;"
                                       " border-radius: 13px; padding: 5px 12px; }")
                            .arg(typingCssColor(withAlpha(accent, 0.12)), typingCssColor(accent)));
}

void styleStartButton(QWidget* button, const QColor& accent)
{
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                       " border-radius: 12px; padding: 10px 18px; font-weight: 600; }"
                       "QPushButton:hover { background: %2; }")
            .arg(typingCssColor(accent), typingCssColor(accent.darker(112))));
}

} // namespace tavora::typing::typinglook
