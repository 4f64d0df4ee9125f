/*
 * Collects the colours and style sheets of both tours. Painting code takes the QColor functions,
 * while widgets get their look through style, which picks a sheet by its enum value. The sheets
 * repeat several of these colours as text, so a colour change has to be made in both places.
 */
#include "onboarding_look.h"

#include <QWidget>

#include "src/shared/widgets/theme.h"

namespace tavora::onboarding::onboardinglook {

// The counter and next sheets write this value again as #3A6DFF and rgba(58,109,255,26).
QColor blue()
{
    return QColor(0x3A, 0x6D, 0xFF);
}

QColor violet()
{
    return QColor(0x8B, 0x5C, 0xF6);
}

QColor bubble()
{
    return Qt::white;
}

QColor bubbleShadow()
{
    // Alpha runs from 0 to 255, so 10 is about 4 %.
    return QColor(0, 0, 0, 10);
}

QColor quiet()
{
    return QColor(0x94, 0xA3, 0xB8);
}

QColor dim()
{
    // 204 of 255 is 80 %, against about 50 % for softDim.
    return QColor(0, 0, 0, 204);
}

QColor softDim()
{
    return QColor(0, 0, 0, 128);
}

QColor onBlue()
{
    return Qt::white;
}

QColor keyCapShadow()
{
    return QColor(0, 0, 0, 31);
}

QColor keyCap()
{
    return QColor(0xF1, 0xF4, 0xF9);
}

QColor keyCapEdge()
{
    return QColor(0xCB, 0xD5, 0xE1);
}

QColor keyCapInk()
{
    return QColor(0x1E, 0x27, 0x42);
}

QColor editorDim()
{
    return QColor(0, 0, 0, 148); // 58 %
}

QColor editorRing()
{
    return QColor(0x6D, 0x5B, 0xD0);
}

namespace {

QString primary()
{
    // Reads the light theme whatever theme is active, which suits the editor card's fixed white
    // background. name() gives the #RRGGBB form that a style sheet accepts.
    return Theme::light().palette.primary.name();
}

QString onboardingSheet(Sheet sheet)
{
    switch (sheet) {
    case Sheet::counter:
        return QStringLiteral("color: #3A6DFF; background: rgba(58,109,255,26);"
                              " border-radius: 9px; padding: 2px 8px;"
                              " font-size: 11px; font-weight: 600;");
    case Sheet::skip:
        return QStringLiteral("QPushButton { color: #94A3B8; border: none;"
                              " background: transparent; font-size: 12px; }");
    case Sheet::title:
        return QStringLiteral("color: #1E2742; font-size: 16px; font-weight: 700;");
    case Sheet::body:
        return QStringLiteral("color: #64748B; font-size: 13px;");
    case Sheet::next:
        return QStringLiteral("QPushButton { background: #3A6DFF; color: white;"
                              " border: none; border-radius: 10px; font-size: 14px;"
                              " font-weight: 600; }");
    case Sheet::handle:
        return QStringLiteral("background: #CBD5E1; border-radius: 1px;");
    case Sheet::editorCard:
        // The selector matches an object name, so the card's widget must be named appTutorialCard.
        // It also keeps the background and the corners away from the child widgets.
        return QStringLiteral("#appTutorialCard { background: white; border-radius: 16px; }");
    case Sheet::editorHeader:
        // The upper corners repeat the card's radius of 16, otherwise the coloured header would
        // stick out of the rounded card.
        return QStringLiteral("#appTutorialHeader { background: %1; border-top-left-radius: 16px;"
                              " border-top-right-radius: 16px; }")
            .arg(primary());
    case Sheet::editorHeaderText:
        return QStringLiteral("color: white; font-weight: 700; font-size: 14px;");
    case Sheet::editorClose:
        return QStringLiteral("QToolButton { color: white; border: none; background: transparent;"
                              " font-size: 18px; }");
    case Sheet::editorBody:
        return QStringLiteral("color: #1E2742; font-size: 14px;");
    case Sheet::editorHint:
        return QStringLiteral("background: #EEF0F4; color: #1E2742; border-radius: 8px;"
                              " padding: 6px 10px; font-family: monospace; font-weight: 700;");
    case Sheet::editorDivider:
        return QStringLiteral("background: #E2E8F0;");
    case Sheet::editorTextButton:
        return QStringLiteral("QPushButton { color: %1; border: none; background: transparent;"
                              " font-size: 13px; font-weight: 600; padding: 6px 10px; }")
            .arg(primary());
    case Sheet::editorNext:
        return QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                              " border-radius: 10px; font-size: 13px; font-weight: 600;"
                              " padding: 8px 18px; }")
            .arg(primary());
    }
    // The switch has no default, so a compiler can warn when a new Sheet value lacks a case.
    return {};
}

} // namespace

void style(QWidget* widget, Sheet sheet)
{
    // Replaces any sheet set on the widget before, so two Sheet values cannot be combined. Sheets
    // without a selector also reach the widget's children.
    widget->setStyleSheet(onboardingSheet(sheet));
}

} // namespace tavora::onboarding::onboardinglook
