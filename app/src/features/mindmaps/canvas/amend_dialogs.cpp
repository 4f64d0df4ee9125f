/*
 * Opens the dialogs of amend mode and turns the chosen button into a call on CanvasCommands. Each
 * button carries a value that comes back through the finished signal, where a handler compares it
 * with the known names. Cancel carries an empty QVariant, which matches none of them and so does
 * nothing. Choosing Paste for a node leads on to a second dialog instead of pasting at once.
 */
#include "amend_dialogs.h"

#include <QPointer>
#include <QPushButton>

#include "canvas_commands.h"
#include "src/shared/widgets/dialogs.h"

namespace tavora::mindmaps {

namespace {

constexpr int kAmendMessageMs = 2000;

QString shownLabel(const QString& label)
{
    return labelWithoutBraces(mindmap::plainLabelOf(label));
}

} // namespace

DialogCard* openAmendNodeDialog(QWidget* anchor, CanvasCommands& commands,
                                const CanvasOperations& ops, const QString& id)
{
    // An unknown id opens nothing and returns null. The node pointer serves only to build the
    // text; the handler below keeps the id, so it does not depend on the node still being there.
    const mindmap::MindMapNode* node = ops.service().getNode(id);
    if (!node)
        return nullptr;
    auto* dialog = new DialogCard(anchor, QStringLiteral("Amend Node"),
                                  QStringLiteral("Node: \"") + shownLabel(node->label) +
                                      QStringLiteral("\nWhat would you like to do?"));
    dialog->addButton(QStringLiteral("Copy Node"), QStringLiteral("copy"), false);
    dialog->addButton(QStringLiteral("Copy Style"), QStringLiteral("copyStyle"), false);
    QPushButton* paste = dialog->addButton(QStringLiteral("Paste"), QStringLiteral("paste"), false);
    // Either a copied style or copied nodes is enough. This is decided once, when the dialog is
    // built.
    paste->setEnabled(commands.copiedStyle() || commands.clipboardClip());
    QPushButton* remove =
        dialog->addButton(QStringLiteral("Delete"), QStringLiteral("delete"), true, true);
    // The root stays: the entry is there but cannot be chosen.
    remove->setEnabled(id != mindmap::kRootId);
    dialog->addButton(QStringLiteral("Cancel"), QVariant(), false);
    // The commands outlive the dialog: they belong to the canvas that opened it.
    QPointer<QWidget> where(anchor);
    // With the anchor as context, the connection ends when the anchor is destroyed. The id is
    // copied, while commands and ops are held by reference and must still exist when the dialog
    // finishes.
    QObject::connect(dialog, &ModalOverlay::finished, anchor,
                     [&commands, &ops, id, where](const QVariant& result) {
                         const QString choice = result.toString();
                         if (choice == QStringLiteral("copy")) {
                             // The selection is read when the choice is made. Two or more selected
                             // nodes are copied together, even if the tapped one is not among
                             // them; with one or none selected, only the tapped node is copied.
                             const QStringList selected = ops.state().selectedNodeIds.items();
                             commands.copyNodes(
                                 selected.size() >= 2 ? selected : QStringList{id},
                                 QStringLiteral("Node copied. Click where to paste it"),
                                 kAmendMessageMs);
                         } else if (choice == QStringLiteral("copyStyle")) {
                             commands.copyStyleOf(id, QStringLiteral("Node style copied"));
                         } else if (choice == QStringLiteral("paste") && where) {
                             // Opens the second dialog on the same anchor, where the style can be
                             // applied to this node.
                             openPasteOptionsDialog(where, commands, id);
                         } else if (choice == QStringLiteral("delete")) {
                             commands.deleteNode(id);
                         }
                     });
    dialog->open();
    return dialog;
}

DialogCard* openPasteOptionsDialog(QWidget* anchor, CanvasCommands& commands, const QString& id)
{
    auto* dialog = new DialogCard(
        anchor, QStringLiteral("Paste Options"),
        QStringLiteral("Paste on this node to apply style, or click empty space to paste node"));
    // If only nodes were copied, there is no paste button here: Cancel stands alone, and the text
    // above sends the user to empty space instead.
    if (commands.copiedStyle())
        dialog->addButton(QStringLiteral("Paste Style"), QStringLiteral("pasteStyle"), true);
    dialog->addButton(QStringLiteral("Cancel"), QVariant(), false);
    QObject::connect(dialog, &ModalOverlay::finished, anchor,
                     [&commands, id](const QVariant& result) {
                         if (result.toString() == QStringLiteral("pasteStyle"))
                             commands.pasteStyleOnto(id, QStringLiteral("Style pasted"));
                     });
    dialog->open();
    return dialog;
}

DialogCard* handleAmendEmptySpace(QWidget* anchor, CanvasCommands& commands)
{
    const std::optional<NodeClip> clip = commands.clipboardClip();
    // Several top-level nodes are pasted without asking, so the null result here means the work is
    // done, not that it failed.
    if (clip && clip->topCount() > 1) {
        commands.pasteAtLastTap();
        return nullptr;
    }
    // One question names one node, taken from the clip's first entry, so a clip must hold at least
    // one node. Without a clip the dialog only reports that nothing was copied.
    const QString text = clip ? QStringLiteral("Paste \"") + shownLabel(clip->nodes[0].label) +
                                    QStringLiteral("\" as a new node?")
                              : QStringLiteral("No node copied yet");
    auto* dialog = new DialogCard(anchor, QStringLiteral("Paste Node"), text);
    // The paste button appears only with a clip, so the dialog without one can only be cancelled.
    if (clip)
        dialog->addButton(QStringLiteral("Paste Node"), QStringLiteral("paste"), true);
    dialog->addButton(QStringLiteral("Cancel"), QVariant(), false);
    QObject::connect(dialog, &ModalOverlay::finished, anchor, [&commands](const QVariant& result) {
        // No position is passed: the commands object supplies the place of the last tap itself.
        if (result.toString() == QStringLiteral("paste"))
            commands.pasteAtLastTap();
    });
    dialog->open();
    return dialog;
}

} // namespace tavora::mindmaps
