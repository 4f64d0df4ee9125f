#pragma once

#include <QString>
#include <stdexcept>

#include "src/shared/models/rich_text.h"

namespace tavora::notes {

class BlockKind;

// A content class without a kind, or one that cannot be duplicated.
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// The data of one block. Its kind (blocks/<kind>/) is what reads, writes, shows and exports it.
class BlockContent {
public:
    explicit BlockContent(QString id) : m_id(std::move(id)) {}
    virtual ~BlockContent() = default;
    BlockContent(const BlockContent&) = delete;
    BlockContent& operator=(const BlockContent&) = delete;

    const QString& id() const { return m_id; }
    // Releases what the content holds for the editor; the data stays.
    virtual void dispose() {}
    // The class name, for error texts.
    virtual const char* typeName() const = 0;
    // None for a class no kind owns, which the document refuses.
    virtual const BlockKind* kind() const { return nullptr; }

private:
    QString m_id;
};

// `content` as C when `kind`, the kind whose content class C is, holds it; null for none or
// another kind's.
template <class C>
const C* contentOfKind(const BlockContent* content, const BlockKind& kind)
{
    return content && content->kind() == &kind ? static_cast<const C*>(content) : nullptr;
}

template <class C>
C* contentOfKind(BlockContent* content, const BlockKind& kind)
{
    return content && content->kind() == &kind ? static_cast<C*>(content) : nullptr;
}

} // namespace tavora::notes
