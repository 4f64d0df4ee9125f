#pragma once

#include <QByteArray>
#include <QString>

#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

// A block of a kind this build does not know (a newer build's, or another device's): kept as
// it was read so that saving the page never drops it.
class UnknownContent final : public BlockContent {
public:
    UnknownContent(QString id, QByteArray json, QString storedType)
        : BlockContent(std::move(id)), m_json(std::move(json)), m_storedType(std::move(storedType))
    {
    }
    const char* typeName() const override { return "UnknownContent"; }
    const BlockKind* kind() const override;

    // The content object exactly as read, written back as it is.
    const QByteArray& json() const { return m_json; }
    // The block's stored "type", which this build has no name for.
    const QString& storedType() const { return m_storedType; }
    void setStoredType(QString type) { m_storedType = std::move(type); }

    // `content` as this class when its kind holds it; null for none or another kind's.
    static const UnknownContent* of(const BlockContent* content);
    static UnknownContent* of(BlockContent* content);

private:
    QByteArray m_json;
    QString m_storedType;
};

} // namespace tavora::notes
