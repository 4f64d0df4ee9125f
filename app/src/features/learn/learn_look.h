#pragma once

#include <QColor>
#include <QString>

class QPainter;
class QRect;

namespace tavora::learn {

// The three looks of the learning screens, chosen by the window's backdrop.
enum class CardLook { scroll, minimal, glass };

inline constexpr char kScrollBackdrop[] = "mirel_pure";
inline constexpr char kMinimalBackdrop[] = "mirel_minimal";

CardLook cardLookFor(const QString& backdropId);

// The parchment, minimal or frosted page behind the card, drawn here.
void paintLearnBackground(QPainter& painter, const QRect& rect, CardLook look, bool dark);

} // namespace tavora::learn
