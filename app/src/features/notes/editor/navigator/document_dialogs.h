#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <functional>

#include "src/features/notes/library/document_meta.h"
#include "src/shared/widgets/menu.h"

class QWidget;

namespace tavora {
class DialogCard;
class PromptDialog;
} // namespace tavora

namespace tavora::notes {

// "Rename document": answers the typed text, even an empty one; Cancel answers nothing.
PromptDialog* askDocumentName(QWidget* anchor, const DocumentMeta& document,
                              std::function<void(const QString& name)> onName);
// "Delete document?": only the red "Delete" calls `onDelete`. `opening` is the quotation mark
// before the name.
DialogCard* askDeleteDocument(QWidget* anchor, const DocumentMeta& document, QChar opening,
                              std::function<void()> onDelete);
// A document row's or card's menu: "Rename" and "Delete", each calling its action.
QList<MenuItem> documentMenuItems(std::function<void()> onRename, std::function<void()> onDelete);

} // namespace tavora::notes
