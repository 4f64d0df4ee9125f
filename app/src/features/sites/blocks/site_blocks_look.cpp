#include "site_blocks_look.h"

#include <QColor>
#include <QWidget>

namespace tavora::sites {
namespace {

QString siteLookColor(std::uint32_t argb)
{
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

} // namespace

void setSiteTextColor(QWidget* widget, std::uint32_t color)
{
    widget->setStyleSheet(QStringLiteral("color: %1;").arg(siteLookColor(color)));
}

void styleSitePanel(QWidget* panel, std::uint32_t fill, std::optional<std::uint32_t> border,
                    int radius)
{
    const QString line = border ? QStringLiteral("1px solid %1").arg(siteLookColor(*border))
                                : QStringLiteral("none");
    panel->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border: %3; border-radius: %4px; }")
            .arg(panel->objectName(), siteLookColor(fill), line)
            .arg(radius));
}

void styleSiteHighlightedText(QWidget* label, std::uint32_t text, std::uint32_t background,
                              std::uint32_t accent)
{
    label->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 16px; "
                       "border-left: 5px solid %3; padding: 8px;")
            .arg(siteLookColor(text), siteLookColor(background), siteLookColor(accent)));
}

void styleSitePictureTile(QWidget* tile, std::uint32_t background, std::uint32_t foreground)
{
    tile->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                            .arg(siteLookColor(background), siteLookColor(foreground)));
}

void styleSiteOverflowTile(QWidget* tile)
{
    tile->setStyleSheet(
        QStringLiteral("background: rgba(0,0,0,77); color: white; font-size: 32px;"));
}

void styleSiteRule(QWidget* line, std::uint32_t color)
{
    line->setStyleSheet(QStringLiteral("background: %1;").arg(siteLookColor(color)));
}

void styleSiteQuizOption(QWidget* button, QuizCheck::Look look)
{
    switch (look) {
    case QuizCheck::Look::right:
        button->setStyleSheet(QStringLiteral("background: #1f9d55; color: white;"));
        break;
    case QuizCheck::Look::wrong:
        button->setStyleSheet(QStringLiteral("background: #d64545; color: white;"));
        break;
    case QuizCheck::Look::unanswered:
        button->setStyleSheet(QString());
        break;
    }
}

} // namespace tavora::sites
