#include "src/features/learn/learn_look.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace tavora::learn {

CardLook cardLookFor(const QString& backdropId)
{
    if (backdropId == QLatin1String(kScrollBackdrop))
        return CardLook::scroll;
    if (backdropId == QLatin1String(kMinimalBackdrop))
        return CardLook::minimal;
    return CardLook::glass;
}

void paintLearnBackground(QPainter& painter, const QRect& rect, CardLook look, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (look) {
    case CardLook::scroll: {
        // A reading alcove in lamp light: warm wall, shelves and a glow, under a dark veil.
        QLinearGradient wall(rect.topLeft(), rect.bottomLeft());
        wall.setColorAt(0, QColor(0xFF4A2E17));
        wall.setColorAt(1, QColor(0xFF1E1209));
        painter.fillRect(rect, wall);
        const int shelf = qMax(60, rect.height() / 6);
        for (int y = rect.top() + shelf; y < rect.bottom(); y += shelf) {
            painter.fillRect(QRect(rect.left(), y, rect.width(), 8), QColor(0xFF2A180B));
            for (int x = rect.left() + 6, i = 0; x < rect.right(); ++i) {
                const int w = 10 + (i * 7) % 13;
                const int h = shelf - 18 - (i * 5) % 14;
                static constexpr QRgb kSpines[] = {0xFF7A3B22, 0xFF35502F, 0xFF8C6D35, 0xFF4B2E4F,
                                                   0xFF6E2A1E};
                painter.fillRect(QRect(x, y - h, w, h), QColor(kSpines[i % 5]).darker(130));
                x += w + 2;
            }
        }
        QRadialGradient lamp(rect.center().x(), rect.top() + rect.height() * 0.3,
                             rect.width() * 0.6);
        lamp.setColorAt(0, QColor(255, 196, 110, 110));
        lamp.setColorAt(1, QColor(255, 196, 110, 0));
        painter.fillRect(rect, lamp);
        painter.fillRect(rect, QColor(6, 2, 0, 90));
        break;
    }
    case CardLook::minimal:
        painter.fillRect(rect, dark ? QColor(0xFF141311) : QColor(0xFFF4F2EE));
        break;
    case CardLook::glass: {
        QLinearGradient sky(rect.topLeft(), rect.bottomRight());
        sky.setColorAt(0, dark ? QColor(0xFF0B1230) : QColor(0xFFDDE3FF));
        sky.setColorAt(0.55, dark ? QColor(0xFF1B2457) : QColor(0xFFEDE4FF));
        sky.setColorAt(1, dark ? QColor(0xFF2B1C4F) : QColor(0xFFD8F3EC));
        painter.fillRect(rect, sky);
        QRadialGradient glow(rect.width() * 0.8, rect.height() * 0.2, rect.width() * 0.5);
        glow.setColorAt(0, QColor(143, 111, 224, 90));
        glow.setColorAt(1, QColor(143, 111, 224, 0));
        painter.fillRect(rect, glow);
        break;
    }
    }
    painter.restore();
}

} // namespace tavora::learn
