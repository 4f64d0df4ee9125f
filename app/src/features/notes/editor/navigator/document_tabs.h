#pragma once

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>

#include "src/features/notes/library/document_meta.h"

class QFrame;
class QHBoxLayout;
class QScrollArea;

namespace tavora::notes {

struct DocumentTabActions {
    std::function<void(const QString& documentId)> onSwitchDocument;
    std::function<void(const QString& documentId)> onCloseTab;
    std::function<void()> onShowDocuments;
};

// The strip of tabs of the documents open in one editor, with a "+" that shows the gallery.
class DocumentTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kMaxTabWidth = 200;

    explicit DocumentTabBar(DocumentTabActions actions, QWidget* parent = nullptr);

    // `documents` in tab order.
    void setView(const QList<DocumentMeta>& documents, const QString& currentDocumentId);

    // A tab by document id and its close button; null when not shown.
    QFrame* tab(const QString& documentId) const { return m_tabs.value(documentId); }
    QWidget* closeButton(const QString& documentId) const;
    QStringList labels() const;

private:
    DocumentTabActions m_actions;
    QList<DocumentMeta> m_documents;
    QString m_current;
    bool m_hasView = false;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_strip = nullptr;
    QHash<QString, QFrame*> m_tabs;
    QList<QString> m_order;
};

} // namespace tavora::notes
