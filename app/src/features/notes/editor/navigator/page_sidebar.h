#pragma once

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

#include "navigator_model.h"

class QScrollArea;
class QVBoxLayout;

namespace tavora {
class DialogCard;
class PromptDialog;
class IconButton;
struct MenuItem;
} // namespace tavora

namespace tavora::notes {

class ThumbnailCache;

// What the navigator's controls lead to. Fixed for the life of the panel: the docked form gets
// the document actions, the floating one none of them.
struct PageSidebarActions {
    std::function<void(int pageIndex, const QString& blockId)> onJumpToBlock;
    std::function<void(int pageIndex)> onSelectPage;
    std::function<void()> onAddPage;
    std::function<void()> onClose;
    std::function<void()> onToggleDock;
    // None: no documents section at all.
    std::function<void(const QString& documentId)> onSwitchDocument;
    // None: the new-document button is disabled.
    std::function<void()> onCreateDocument;
    // None: no import button.
    std::function<void()> onImportDocument;
    std::function<void(const QString& documentId, const QString& name)> onRename;
    std::function<void(const QString& documentId)> onDelete;
};

// What the navigator shows; handed over again after every change of the editor.
struct PageSidebarView {
    const DocumentPages* pages = nullptr;
    int currentIndex = -1;
    bool docked = false;
    QList<DocumentMeta> documents;
    std::optional<QString> currentDocumentId;
};

// A block's cached picture in an outline line, else its kind icon. Keeps the last picture
// while a newer one is being taken, so that it does not flicker.
class OutlineThumbnail : public QLabel {
    Q_OBJECT
public:
    static constexpr QSize kSize{34, 24};
    OutlineThumbnail(ThumbnailCache& cache, QString blockId, QString icon, QColor color,
                     QWidget* parent = nullptr);
    bool showsPicture() const { return !m_picture.isNull(); }

private:
    void refresh();

    ThumbnailCache& m_cache;
    QString m_blockId;
    QString m_icon;
    QColor m_color;
    QPixmap m_picture;
};

// The navigator of the notes editor: the folder's documents, the open document's pages as a
// tree, and under each page an outline of its blocks. It changes nothing itself.
class PageSidebar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kDockedWidth = 240;
    static constexpr int kFloatingWidth = 260;
    static constexpr int kDocumentListMaxHeight = 168;
    static constexpr int kPageIndent = 12;
    static constexpr int kOutlineIndent = 16;

    PageSidebar(ThumbnailCache& cache, PageSidebarActions actions, QWidget* parent = nullptr);

    void setView(const PageSidebarView& view);
    // Forgets which outlines are open, as a panel shown afresh does.
    void resetViewState();

    bool hasDocumentsSection() const { return bool(m_actions.onSwitchDocument); }
    const QSet<QString>& expandedPages() const { return m_expanded; }
    void toggleOutline(const QString& pageId);
    // The rows the page list shows, in order; the first builtRowCount() have widgets.
    const QList<PageRowModel>& rows() const { return m_rows; }
    int builtRowCount() const { return m_built; }
    // The widget of a page row, of an outline line and of a document row; null when not built.
    QFrame* pageRowWidget(const QString& pageId) const;
    QFrame* outlineLineWidget(const QString& blockId) const;
    QFrame* documentRowWidget(const QString& documentId) const;
    QWidget*
    headerButton(const QString& name) const; // "dock", "close", "addPage", "import", "newDocument"
    // The entries of a document's menu, and its dialogs.
    QList<MenuItem> documentMenu(const QString& documentId);
    PromptDialog* promptRename(const QString& documentId);
    DialogCard* confirmDelete(const QString& documentId);

private:
    void buildHeader(QVBoxLayout* column);
    void buildDocumentsSection(QVBoxLayout* column);
    void refreshDocuments();
    void refreshPages(bool force);
    void buildMoreRows();
    static bool sameShape(const QList<PageRowModel>& before, const QList<PageRowModel>& after);
    // Puts the new texts into the rows already made.
    void retext(const QList<PageRowModel>& rows);
    QFrame* makePageRow(const PageRowModel& row);
    QFrame* makeOutlineLine(const PageRowModel& row, const OutlineItem& item);
    void autoExpandSelected();
    std::optional<DocumentMeta> documentById(const QString& id) const;

    ThumbnailCache& m_cache;
    PageSidebarActions m_actions;
    PageSidebarView m_view;
    QSet<QString> m_expanded;
    QList<PageRowModel> m_rows;
    int m_built = 0;
    int m_builtHeight = 0; // estimated
    int m_lastIndex = -2;
    bool m_hasView = false;
    QHash<QString, QWidget*> m_headerButtons;
    IconButton* m_dock = nullptr;
    QWidget* m_documentList = nullptr;
    QScrollArea* m_documentScroll = nullptr;
    QList<DocumentMeta> m_shownDocuments;
    std::optional<QString> m_shownCurrentDocument;
    QScrollArea* m_pageScroll = nullptr;
    QWidget* m_pageList = nullptr;
    QHash<QString, QFrame*> m_pageRows;
    QHash<QString, QFrame*> m_outlineLines;
    QHash<QString, QFrame*> m_documentRows;
};

} // namespace tavora::notes
