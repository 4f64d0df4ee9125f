/*
 * Supplies the colours and the widget styles of the tour as free functions that keep no state.
 * Some shades are written twice, as a QColor and as text in a style sheet, and have to be changed
 * together: ring(), accent(), styleNext and styleStrip all use 3F51B5, which the faded button
 * spells as 63,81,181.
 */
#include "mindmap_tutorial_look.h"

#include <QLabel>
#include <QPushButton>

namespace tavora::mindmaps::tutoriallook {

QColor ring()
{
    // Indigo rather than white: the canvas is light, where a white ring would not show.
    return QColor(0x3F, 0x51, 0xB5);
}
QColor accent()
{
    return QColor(0x3F, 0x51, 0xB5);
}
QColor onAccent()
{
    return QColor(255, 255, 255);
}
QColor bubble()
{
    return QColor(255, 255, 255);
}
QColor bubbleShadow()
{
    // An alpha of 28 out of 255 is about 11 percent, a faint shadow.
    return QColor(0, 0, 0, 28);
}
QColor keyCap()
{
    return QColor(0xF5, 0xF5, 0xF7);
}
QColor keyCapEdge()
{
    return QColor(0xC7, 0xC7, 0xCC);
}
QColor keyCapShadow()
{
    return QColor(0x9E, 0x9E, 0xA3);
}
QColor ink()
{
    return QColor(0x1C, 0x1C, 0x1E);
}
QColor quietInk()
{
    return QColor(0x6E, 0x6E, 0x73);
}

void styleBubbleTitle(QLabel* label)
{
    label->setStyleSheet(QStringLiteral("color: #1C1C1E; font-weight: bold; font-size: 15px;"));
}

void styleBubbleBody(QLabel* label)
{
    label->setStyleSheet(QStringLiteral("color: #3A3A3C; font-size: 13px;"));
}

void styleChip(QWidget* chip)
{
    chip->setStyleSheet(QStringLiteral("background: rgba(28,28,30,200); color: white; "
                                       "border-radius: 14px; padding: 4px 12px;"));
}

// The faded variant differs only in its alpha, 140 of 255 or about 55 percent. Padding and radius
// are the same in both, so switching does not change the button's size.
void styleNext(QPushButton* button, bool faded)
{
    button->setStyleSheet(faded ? QStringLiteral("background: rgba(63,81,181,140); color: white; "
                                                 "border-radius: 10px; padding: 6px 14px;")
                                : QStringLiteral("background: #3F51B5; color: white; "
                                                 "border-radius: 10px; padding: 6px 14px;"));
}

void styleStrip(QWidget* strip)
{
    strip->setStyleSheet(QStringLiteral("background: #3F51B5;"));
}

void styleHandle(QWidget* handle)
{
    handle->setStyleSheet(QStringLiteral("background: #C7C7CC; border-radius: 2px;"));
}

} // namespace tavora::mindmaps::tutoriallook
