#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

struct BlockNode;

class TableContent final : public BlockContent {
public:
    // Rows and columns are clamped to 0..kMaxRows / 0..kMaxColumns.
    static constexpr int kMaxRows = 500;
    static constexpr int kMaxColumns = 100;

    TableContent(QString id, int rows, int columns);
    const char* typeName() const override { return "TableContent"; }
    const BlockKind* kind() const override;

    int rows() const { return int(cells.size()); }
    int columns() const { return m_columns; }
    // Keep the invariant: every row holds columns() cells.
    void insertRow(int at);
    void removeRow(int at);
    void insertColumn(int at);
    void removeColumn(int at);

    std::vector<std::vector<QString>> cells; // cells[row][column]
    QString title;
    double widthFraction = 0.9;
    double height = 200;
    std::optional<Argb> background;

private:
    int m_columns = 0;

public:
    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const TableContent* of(const BlockContent* content);
    static TableContent* of(BlockContent* content);
    // The block's content when it is of this kind, else null.
    static TableContent* of(const BlockNode& block);
};

} // namespace tavora::notes
