#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "src/core/timestamp.h"
#include "src/features/notes/library/document_meta.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace tavora {
class DialogCard;
class PromptDialog;
struct MenuItem;
} // namespace tavora

namespace tavora::notes {

struct DocumentGalleryActions {
    std::function<void(const QString& documentId)> onOpenDocument;
    std::function<void()> onCreateDocument;
    std::function<void(const QString& documentId, const QString& name)> onRename;
    std::function<void(const QString& documentId)> onDelete;
    // None: no import card or button.
    std::function<void()> onImportDocument;
    // None: no help button.
    std::function<void()> onOpenTutorial;
};

struct DocumentGalleryView {
    QList<DocumentMeta> documents;
    std::optional<QString> currentDocumentId;
    Timestamp now; // for "12 min ago"
};

// The home view of the notes editor: a card per document of the folder, with cards to make
// and to import one. Narrow (below 600) it is a grid of two columns, wide a flow of 210 by 170
// cards. It keeps no state: every action goes to its callback.
class DocumentGallery : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 600;
    static constexpr QSize kCardSize{210, 170};

    explicit DocumentGallery(DocumentGalleryActions actions, QWidget* parent = nullptr);

    void setView(const DocumentGalleryView& view);
    bool isNarrow() const { return width() < kNarrowBelow; }

    // The header's controls by name: "import", "newDocument", "help"; null when not shown.
    QWidget* headerControl(const QString& name);
    // The cards: "new", "import", then document ids; null when not shown.
    QFrame* card(const QString& key) const { return m_cards.value(key); }
    QLabel* emptyLabel() const { return m_empty; }
    QString dateTextOf(const QString& documentId) const;
    QList<MenuItem> documentMenu(const QString& documentId);
    PromptDialog* promptRename(const QString& documentId);
    DialogCard* confirmDelete(const QString& documentId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The header and cards, made at the first view or show.
    void ensureBuilt();
    void rebuildCards();
    void rebuildHeader();
    void placeCards();
    QFrame* makeDocumentCard(const DocumentMeta& meta);
    QFrame* makeActionCard(const QString& key, const QString& icon, const QString& label,
                           const QString& detail, std::function<void()> onTap);
    std::optional<DocumentMeta> documentById(const QString& id) const;

    DocumentGalleryActions m_actions;
    DocumentGalleryView m_view;
    bool m_built = false;
    bool m_narrowShown = false;
    QWidget* m_header = nullptr;
    QHash<QString, QWidget*> m_headerControls;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_board = nullptr;
    QLabel* m_empty = nullptr;
    QList<QString> m_order;
    QHash<QString, QFrame*> m_cards;
};

} // namespace tavora::notes
