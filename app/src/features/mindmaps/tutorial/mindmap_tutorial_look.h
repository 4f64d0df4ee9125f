#pragma once

#include <QColor>

class QLabel;
class QPushButton;
class QWidget;

namespace tavora::mindmaps::tutoriallook {

// The tour over the mind-map editor: a white bubble, a white ring, indigo accents.
QColor ring();
QColor accent();
QColor onAccent();
QColor bubble();
QColor bubbleShadow();
QColor keyCap();
QColor keyCapEdge();
QColor keyCapShadow();
QColor ink();
QColor quietInk();

void styleBubbleTitle(QLabel* label);
void styleBubbleBody(QLabel* label);
void styleChip(QWidget* chip); // the step counter and Skip
void styleNext(QPushButton* button, bool faded);
void styleStrip(QWidget* strip);
void styleHandle(QWidget* handle);

} // namespace tavora::mindmaps::tutoriallook
