#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <optional>

#include "src/features/notes/canvas/graph_editing.h"
#include "src/features/notes/canvas/simple_block_views.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QVBoxLayout;

namespace tavora::notes::canvas {

class GraphPlot;

// A function graph: the plot with zoom buttons, and while selected an editor of the
// functions, parameters, settings, analysis and data sets. Edits change the content in place
// and are reported with an empty text.
class GraphBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    // The symbol keys' captions and the texts they insert, in order.
    static const QList<std::pair<QString, QString>>& symbolKeys();

    GraphBlockView(GraphContent* content, Inputs inputs, QWidget* parent = nullptr);

    GraphEditor& editor() { return m_editor; }
    GraphPlot* plot() const { return m_plot; }
    QWidget* editorPanel() const { return m_panel; }
    // "Zoom in", "Zoom out", "Fit y to graph", "Reset view".
    const QList<QAbstractButton*>& viewButtons() const { return m_viewButtons; }
    QAbstractButton* addFunctionButton() const { return m_addFunction; }
    QAbstractButton* addDataSetButton() const { return m_addSeries; }
    // By caption: "Grid", "Deg"/"Rad" (as "angle"), "Roots", "Intersections", "Tangent", "Area".
    QAbstractButton* chip(const QString& name) const { return m_chips.value(name); }
    QLineEdit* expressionField(const QString& functionId) const;
    QLabel* errorLabel(const QString& functionId) const;
    QAbstractButton* functionButton(const QString& functionId, const QString& tooltip) const;
    QSlider* parameterSlider(const QString& name) const;
    QLabel* parameterLabel(const QString& name) const;
    QStringList parameterOrder() const;
    // "tanx", "areaA", "areaB".
    QLineEdit* numberField(const QString& key) const;
    QLineEdit* seriesNameField(const QString& seriesId) const;
    QPlainTextEdit* seriesPointsField(const QString& seriesId) const;
    QAbstractButton* seriesButton(const QString& seriesId, const QString& name) const;
    QList<QAbstractButton*> symbolButtons() const { return m_symbolButtons; }
    const std::optional<QString>& activeFunctionId() const { return m_activeFunctionId; }

    void setReadOnly(bool readOnly) override;
    void syncFromContent() override;

    // Edits from the plot.
    void tapPlot();
    void panBy(QPointF delta);
    void insertSymbol(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void selectionChanged() override;

private:
    struct FunctionRow {
        QPointer<QWidget> row;
        QPointer<QAbstractButton> dot, eye, bin;
        QPointer<QLineEdit> field;
        QPointer<QLabel> error;
    };
    struct ParameterRow {
        QPointer<QWidget> row;
        QPointer<QLabel> label;
        QPointer<QSlider> slider;
    };
    struct SeriesCard {
        QPointer<QWidget> card;
        QPointer<QAbstractButton> dot, dots, line, fit, close;
        QPointer<QLineEdit> name;
        QPointer<QPlainTextEdit> points;
    };

    void commit();
    void sync();
    void syncFunctions();
    void syncParameters();
    void syncAnalysis();
    void syncSeries();
    FunctionRow makeFunctionRow(const QString& id);
    ParameterRow makeParameterRow(const QString& name);
    SeriesCard makeSeriesCard(const QString& id);
    QLineEdit* makeNumberField(const QString& key, const QString& label, QWidget* parent,
                               bool (GraphEditor::*setter)(const QString&),
                               std::optional<double> GraphContent::*value);
    void dropNumberFields(std::initializer_list<const char*> keys);

    GraphContent* m_content;
    GraphEditor m_editor;
    GraphPlot* m_plot = nullptr;
    QWidget* m_buttonColumn = nullptr;
    QList<QAbstractButton*> m_viewButtons;
    QWidget* m_panel = nullptr;
    QVBoxLayout* m_functionsLayout = nullptr;
    QVBoxLayout* m_parametersLayout = nullptr;
    QVBoxLayout* m_seriesLayout = nullptr;
    QWidget* m_analysisRow = nullptr;
    QAbstractButton* m_addFunction = nullptr;
    QAbstractButton* m_addSeries = nullptr;
    QHash<QString, QAbstractButton*> m_chips;
    QList<QAbstractButton*> m_symbolButtons;
    QHash<QString, FunctionRow> m_functionRows;
    QHash<QString, ParameterRow> m_parameterRows;
    QStringList m_parameterNames;
    QHash<QString, QPointer<QLineEdit>> m_numberFields;
    QHash<QString, QPointer<QWidget>> m_numberBoxes;
    QHash<QString, SeriesCard> m_seriesCards;
    std::optional<QString> m_activeFunctionId;
    bool m_syncing = false;
};

// The plot: paints the resolved graph, follows the pointer for the readout, pans on drags.
class GraphPlot : public QWidget {
    Q_OBJECT
public:
    GraphPlot(GraphBlockView* block, QWidget* parent);
    const std::optional<double>& hoverX() const { return m_hoverX; }
    // How often the plot under the hover trace was painted anew.
    int layerPaints() const { return m_layerPaints; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    GraphBlockView* m_block;
    std::optional<double> m_hoverX;
    std::optional<QPointF> m_dragFrom;
    QImage m_layer;
    std::uint64_t m_layerRevision = 0;
    int m_layerPaints = 0;
};

} // namespace tavora::notes::canvas
