#include "src/features/auth/login_button.h"

#include "src/shared/widgets/icon_font.h"

namespace tavora::auth {

LoginButton::LoginButton(const QString& icon, const QString& label, Look look, QWidget* parent)
    : QPushButton(label, parent)
{
    const bool primary = look == Look::Primary;
    const QColor content = primary ? QColor(0x0B, 0x16, 0x3A) : QColor(Qt::white);
    setIcon(makeIcon(icon, content, 20));
    setIconSize(QSize(20, 20));
    setMinimumHeight(48);
    setCursor(Qt::PointingHandCursor);
    QString background = QStringLiteral("rgba(255,255,255,28)");
    QString border = QStringLiteral("none");
    if (primary)
        background = QStringLiteral("white");
    if (look == Look::Outlined) {
        background = QStringLiteral("transparent");
        border = QStringLiteral("1px solid rgba(255,255,255,120)");
    }
    setStyleSheet(QStringLiteral("QPushButton { background: %1; border: %2; border-radius: 16px;"
                                 " color: %3; font-size: 15px; font-weight: 600; }"
                                 "QPushButton:disabled { color: rgba(%4,110); }")
                      .arg(background, border, content.name(),
                           primary ? QStringLiteral("11,22,58") : QStringLiteral("255,255,255")));
}

} // namespace tavora::auth
