#pragma once

#include <QByteArray>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/features/notes/canvas/chart_painter.h"
#include "src/features/notes/canvas/simple_block_views.h"
#include "src/shared/widgets/dialogs.h"

class QAbstractButton;
class QComboBox;
class QLabel;

namespace tavora::notes::canvas {

class ChartArea;
class ChartLegend;

// A chart of the block's inline data, a table of the page or an imported CSV file, with an
// editor panel under it while the block is selected. Edits change the content in place and
// are reported with an empty text.
class ChartBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    // The page's table blocks, in page order, asked for at each refresh.
    using TableBlocks = std::function<std::vector<const BlockNode*>()>;
    // A CSV file's bytes; none when the user cancels.
    using CsvPicker = std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* parent)>;

    ChartBlockView(ChartContent* content, Inputs inputs, TableBlocks tableBlocks,
                   QWidget* parent = nullptr);

    ChartContent& content() const { return *m_content; }
    const chart::ChartData& resolved() const { return m_data; }
    chart::ChartOptions options() const;

    QLabel* titleLabel() const { return m_titleLabel; }
    ChartArea* chartArea() const { return m_area; }
    ChartLegend* legend() const { return m_legend; }
    QWidget* editorPanel() const { return m_editor; }
    // bar, line, pie, scatter, histogram, box.
    const QList<QAbstractButton*>& kindChips() const { return m_kindChips; }
    QLineEdit* titleField() const { return m_titleField; }
    QAbstractButton* inlineChip() const { return m_inlineChip; }
    QAbstractButton* linkChip() const { return m_linkChip; }
    QComboBox* tablePicker() const { return m_tablePicker; }
    QWidget* grid() const { return m_grid; }
    QAbstractButton* addSeriesButton() const { return m_addSeries; }
    QAbstractButton* addRowButton() const { return m_addRow; }
    QAbstractButton* deleteRowButton(int row) const { return m_deleteRows.value(row); }
    QAbstractButton* meanChip() const { return m_meanChip; }
    QAbstractButton* medianChip() const { return m_medianChip; }
    QWidget* binsRow() const { return m_binsRow; }
    QAbstractButton* binsMinus() const { return m_binsMinus; }
    QAbstractButton* binsPlus() const { return m_binsPlus; }
    QLabel* binsLabel() const { return m_binsLabel; }
    // A grid field by its key: "sname<s>_<g>", "cat<r>_<g>", "v<r>_<s>_<g>".
    QLineEdit* field(const QString& key) const { return m_fields.value(key); }
    int gridGeneration() const { return m_gridGeneration; }

    void setCsvPicker(CsvPicker picker) { m_pickCsv = std::move(picker); }
    // The "Chart data source" dialog; it answers through applyDataSource.
    void chooseDataSource();
    tavora::DialogCard* dataSourceDialog() const { return m_dialog; }
    // "__csv__" imports a file, "link:<block id>" links that table, anything else does nothing.
    void applyDataSource(const QVariant& result);
    QCoro::Task<> importCsv();
    // False when the bytes hold no chart (fewer than two rows or header fields).
    bool importCsvBytes(const QByteArray& bytes);

    void setReadOnly(bool readOnly) override;
    void syncFromContent() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged() override;

private:
    void buildEditor();
    void commit();
    void structuralCommit();
    void refresh();
    void rebuildGrid();
    bool gridMatchesContent() const;
    QLineEdit* makeGridField(const QString& key, const QString& text, QWidget* parent);

    ChartContent* m_content;
    TableBlocks m_tableBlocks;
    CsvPicker m_pickCsv;
    chart::ChartData m_data;
    int m_gridGeneration = 0;
    int m_builtGeneration = -1;

    QLabel* m_titleLabel = nullptr;
    ChartArea* m_area = nullptr;
    ChartLegend* m_legend = nullptr;
    QWidget* m_editor = nullptr;
    QList<QAbstractButton*> m_kindChips;
    QLineEdit* m_titleField = nullptr;
    QAbstractButton* m_inlineChip = nullptr;
    QAbstractButton* m_linkChip = nullptr;
    QComboBox* m_tablePicker = nullptr;
    QWidget* m_gridHolder = nullptr;
    QWidget* m_grid = nullptr;
    QAbstractButton* m_addSeries = nullptr;
    QAbstractButton* m_addRow = nullptr;
    QList<QAbstractButton*> m_deleteRows;
    QAbstractButton* m_meanChip = nullptr;
    QAbstractButton* m_medianChip = nullptr;
    QWidget* m_binsRow = nullptr;
    QAbstractButton* m_binsMinus = nullptr;
    QAbstractButton* m_binsPlus = nullptr;
    QLabel* m_binsLabel = nullptr;
    QHash<QString, QPointer<QLineEdit>> m_fields;
    QPointer<tavora::DialogCard> m_dialog;
    std::optional<QString> m_dialogChoice;
};

// The chart itself, painted by the chart painter at the content's height.
class ChartArea : public QWidget {
    Q_OBJECT
public:
    explicit ChartArea(ChartBlockView* block);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartBlockView* m_block;
};

class ChartLegend : public QWidget {
    Q_OBJECT
public:
    explicit ChartLegend(ChartBlockView* block);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartBlockView* m_block;
};

} // namespace tavora::notes::canvas
