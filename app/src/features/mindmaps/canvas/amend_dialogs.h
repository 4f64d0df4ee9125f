#pragma once

// Amend mode's dialogs: what to do with a tapped node, how to paste onto it, and whether to
// paste on empty canvas.

class QWidget;

#include <QString>

namespace tavora {
class DialogCard;
}

namespace tavora::mindmaps {

class CanvasCommands;
class CanvasOperations;

// "Amend Node": Copy Node, Copy Style, Paste, Delete (never for the root) and Cancel.
DialogCard* openAmendNodeDialog(QWidget* anchor, CanvasCommands& commands,
                                const CanvasOperations& ops, const QString& id);
// "Paste Options" for a tapped node: the copied style onto it (or onto the selection).
DialogCard* openPasteOptionsDialog(QWidget* anchor, CanvasCommands& commands, const QString& id);
// A tap on empty canvas: several copied nodes paste at once, one asks first. Null when no
// dialog was needed.
DialogCard* handleAmendEmptySpace(QWidget* anchor, CanvasCommands& commands);

} // namespace tavora::mindmaps
