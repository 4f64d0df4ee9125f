#pragma once

// How the designer's own surfaces look: the panel, the preview card and the app-bar buttons.

class QAbstractButton;
class QWidget;

namespace tavora::sites {

enum class DesignerButtonKind { tonal, outlined, filled };

// The side panel's background.
void lookDesignerPanel(QWidget* panel);
// A scroll area inside a dialog, showing the dialog's surface; it needs its object name first.
void lookDesignerClearScroll(QWidget* scroll);
// The white card around the preview: rounded, a light border and a soft shadow.
void lookDesignerPreviewCard(QWidget* card, int radius);
// The area behind the preview card.
void lookDesignerPreviewArea(QWidget* area);
void lookDesignerButton(QAbstractButton* button, DesignerButtonKind kind);
// A flat entry of a sheet or dialog list, its text at the start.
void lookDesignerMenuEntry(QAbstractButton* entry);
// One entry of the interactions list.
void lookDesignerTile(QWidget* tile);

} // namespace tavora::sites
