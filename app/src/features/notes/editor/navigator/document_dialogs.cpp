/*
 * Builds the rename and delete dialogs and the two-entry menu for a document. Both dialogs return
 * at once, and the answer comes later through DialogCard::finished, whose QVariant decides whether
 * the caller's callback runs. Nothing here changes a document; that is left to the callbacks,
 * which must guard whatever they capture, as a dialog may still be open when its caller is gone.
 */
#include "document_dialogs.h"

#include <QLineEdit>
#include <QPointer>

#include "navigator_model.h"
#include "src/shared/widgets/dialogs.h"

namespace tavora::notes {

PromptDialog* askDocumentName(QWidget* anchor, const DocumentMeta& document,
                              std::function<void(const QString& name)> onName)
{
    PromptOptions options;
    options.title = QStringLiteral("Rename document");
    options.initialText = document.name;
    options.placeholder = QStringLiteral("Document name");
    options.confirmLabel = QStringLiteral("Rename");
    options.cancelLabel = QStringLiteral("Cancel");
    options.allowEmpty = true;
    auto* dialog = new PromptDialog(anchor, std::move(options));
    // The dialog is also the context object, so the connection and the stored callback end with
    // it.
    QObject::connect(dialog, &DialogCard::finished, dialog,
                     [onName = std::move(onName)](const QVariant& result) {
                         // Validity is tested, not the text: an empty string is a valid result and
                         // is passed on, while an invalid one means no answer.
                         if (result.isValid() && onName)
                             onName(result.toString());
                     });
    dialog->open();
    // Focus goes to the field after the dialog is open, so the user can type right away.
    dialog->field()->setFocus();
    return dialog;
}

DialogCard* askDeleteDocument(QWidget* anchor, const DocumentMeta& document, QChar opening,
                              std::function<void()> onDelete)
{
    ConfirmOptions options;
    options.title = QStringLiteral("Delete document?");
    options.message = deleteDocumentMessage(document.name, opening);
    options.confirmLabel = QStringLiteral("Delete");
    options.cancelLabel = QStringLiteral("Cancel");
    options.destructive = true;
    DialogCard* dialog = openConfirm(anchor, options);
    QObject::connect(dialog, &DialogCard::finished, dialog,
                     [onDelete = std::move(onDelete)](const QVariant& result) {
                         // An invalid QVariant turns into false, so a dialog closed without a
                         // result deletes nothing.
                         if (result.toBool() && onDelete)
                             onDelete();
                     });
    return dialog;
}

QList<MenuItem> documentMenuItems(std::function<void()> onRename, std::function<void()> onDelete)
{
    // An empty callback is passed on as it is; the callers give both.
    return {
        MenuItem{.text = QStringLiteral("Rename"),
                 .iconName = QStringLiteral("edit"),
                 .action = std::move(onRename)},
        MenuItem{.text = QStringLiteral("Delete"),
                 .iconName = QStringLiteral("delete"),
                 .destructive = true,
                 .action = std::move(onDelete)},
    };
}

} // namespace tavora::notes
