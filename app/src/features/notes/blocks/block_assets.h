#pragma once

// The pictures and files outside the document that its blocks refer to, as the asset sync, the
// importers and the bundles find and move them.

#include <QList>
#include <QString>
#include <functional>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

// What a reference is to its block.
enum class AssetUse {
    picture,       // shown in the block (an image, a diagram item's picture)
    file,          // attached as a whole
    cardAttachment // a picture or sound on one of the block's cards
};

// Called with each reference in block order; it may rewrite the text. Returning false lets the
// block drop the reference: a list loses the entry, a single reference becomes empty.
class AssetVisitor {
public:
    using Visit = std::function<bool(QString& reference, AssetUse use)>;
    explicit AssetVisitor(Visit visit) : m_visit(std::move(visit)) {}
    bool operator()(QString& reference, AssetUse use) const { return m_visit(reference, use); }

private:
    Visit m_visit;
};

// Visits the reference `reference(entry)` of each entry and removes the entries the visit lets go.
template <typename Entry, typename Reference>
void visitAssetList(QList<Entry>& entries, AssetUse use, const AssetVisitor& visit,
                    Reference reference)
{
    for (qsizetype i = 0; i < entries.size();) {
        if (visit(reference(entries[i]), use))
            ++i;
        else
            entries.removeAt(i);
    }
}

// Every reference of every block of `pages`, through the blocks' kinds.
void visitDocumentAssets(DocumentPages& pages, const AssetVisitor& visit);

} // namespace tavora::notes
