#pragma once

#include <QColor>
#include <QRgb>
#include <optional>

class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;

// The assistant's fixed colours and style sheets; what follows the design comes from the theme.
namespace tavora::assistant {

// Mirel's colour, used wherever no set lends its own.
inline constexpr QRgb kMirelAccent = 0xFF6366F1;
inline constexpr QRgb kMirelFabDark = 0xFF3D4A8A;

QColor mirelAccent(std::optional<QRgb> setColour);

void styleMirelDivider(QFrame* line);
// The conversation lies on the sheet itself.
void styleMirelMessages(QScrollArea* scroll);
// A compact rounded button in the accent colour with an expand mark.
void styleMirelMenuButton(QToolButton* button, const QColor& accent);
void styleMirelUserBubble(QFrame* bubble, QLabel* text, const QColor& accent);
void styleMirelAssistantBubble(QFrame* bubble, const QColor& fill);
void styleMirelAttachmentChip(QFrame* chip);
void styleMirelSendButton(QToolButton* button, const QColor& accent, bool enabled);
void styleMirelSparkle(QLabel* sparkle, const QColor& accent);

} // namespace tavora::assistant
