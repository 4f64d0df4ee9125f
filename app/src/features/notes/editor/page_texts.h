#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

// The open document's pages as encoded text, kept from one save to the next: a save or an
// undo step encodes only the pages marked changed since, and shares the other texts.
//
// Marking is the editor's duty; a page it forgets keeps its old text. So that the views'
// own edits are never missed, the editor marks the page it shows after every change.
class PageTexts {
public:
    // Forgets every text: the next texts() encodes all pages.
    void clear();
    // Takes texts as read with the pages (each what encodePage() gives for its page).
    void adopt(const DocumentPages& pages, const QList<QByteArray>& texts);
    void markChanged(const QString& pageId) { m_changed.insert(pageId); }
    void markAllChanged() { clear(); }
    // Every page's text in page order, encoding the changed and the new ones.
    QList<QByteArray> texts(const DocumentPages& pages);
    // Pages encoded by the last texts().
    int lastEncoded() const { return m_lastEncoded; }

private:
    void keep(const DocumentPages& pages, QList<QByteArray> texts);
    bool sameOrder(const DocumentPages& pages) const;

    // The texts of the last texts() or adopt(), with their pages' ids in page order. A save
    // of pages in that order (typing) only re-encodes the changed ones, without hashing
    // every page's id.
    QList<QString> m_ids;
    QList<QByteArray> m_texts;
    bool m_idsUnique = false;
    QSet<QString> m_changed;
    int m_lastEncoded = 0;
};

} // namespace tavora::notes
