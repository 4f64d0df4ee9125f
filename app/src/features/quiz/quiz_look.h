#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace tavora::quiz {

inline const QColor kAccent{0x4B, 0x6F, 0xE4};
inline const QColor kRight{0x27, 0xA9, 0x6C};
inline const QColor kWrong{0xE8, 0x4B, 0x6F};
inline const QColor kAmber{0xE8, 0xA0, 0x00};

// The four choice colours, by position modulo 4.
QColor choiceColor(int position);
// Green above 0.4 of the time, amber above 0.2, red below.
QColor timerColor(double fraction);

// The page's background and its cards, fields, buttons and texts (by object name).
void styleQuizPage(QWidget* page, bool dark);
// A scroll area that shows the page's background through it.
void styleQuizScroll(QScrollArea* scroll);
void styleTimerBadge(QLabel* badge, double fraction);
void styleChoiceTile(QPushButton* tile, int position);
// A small chip of an answer, green or red.
void styleAnswerChip(QLabel* chip, bool correct);
void styleGradeButton(QPushButton* button, bool right, bool selected);
// A choice's bar: the tint of its colour, filled to the fraction.
void styleChoiceBar(QWidget* bar, const QColor& color, double fraction);
void styleResultMark(QLabel* label, bool correct);
void styleOwnRankRow(QWidget* row);

} // namespace tavora::quiz
