#pragma once

#include <QColor>

class QWidget;

namespace tavora::onboarding {

// The tutorial's look: a white bubble with a blue-to-violet strip, over a dimmed window.
namespace onboardinglook {

QColor blue();   // the spotlight ring, the arrow and the bubble's accent
QColor violet(); // where the bubble's strip ends
QColor bubble();
QColor bubbleShadow();
QColor quiet();   // "Skip" and the plus between key caps
QColor dim();     // the window behind a spotlight
QColor softDim(); // the window behind a step without one
QColor onBlue();

// The key caps of a shortcut.
QColor keyCapShadow();
QColor keyCap();
QColor keyCapEdge();
QColor keyCapInk();

// The notes editor's tour.
QColor editorDim();  // the screen around its spotlight
QColor editorRing(); // the pulsing ring around its target

enum class Sheet {
    counter,
    skip,
    title,
    body,
    next,
    handle,
    // The notes editor's bubble.
    editorCard,
    editorHeader,
    editorHeaderText,
    editorClose,
    editorBody,
    editorHint,
    editorDivider,
    editorTextButton,
    editorNext,
};
void style(QWidget* widget, Sheet sheet);

} // namespace onboardinglook

} // namespace tavora::onboarding
