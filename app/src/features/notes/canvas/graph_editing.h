#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "graph_painter.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {
class CompiledFunction;
}

namespace tavora::notes::canvas {

// A symbol key's text put into an expression: the new text and where the caret goes.
struct GraphSymbolInsertion {
    QString text;
    int caret = 0;
};
// Replaces [start, end) of `text` by `symbol`; a negative bound counts as the end of the text.
// The caret lands between "()" when the symbol has them, else after the symbol.
GraphSymbolInsertion insertGraphSymbol(const QString& text, int start, int end,
                                       const QString& symbol);

// Whether a zero the solvers found at `x` is one: false for a sign change through a pole or a
// jump, where the value beside `x` (a sample step away) is no larger than at it.
bool isGraphZero(const std::function<std::optional<double>(double)>& f, double x, double step);

// The palette colour after `colour` (blue for a colour outside the palette).
Argb nextGraphColour(Argb colour);

// Widget-free state and edits of a function graph, changing its content in place. Every edit
// method that returns true changed the content; the caller rebuilds and reports the edit.
//
// Compiled expressions are cached by text and angle unit; the analysis (roots,
// intersections, tangent, integral, fits) is computed by `resolved()` only when the content it
// depends on changed, never for a hover or a repaint.
class GraphEditor {
public:
    // Microseconds since the epoch, for the ids of new functions and data sets.
    using Clock = std::function<std::int64_t()>;

    // Entries of the compile cache kept at most; beyond it the cache starts again.
    static constexpr int kMaxCachedExpressions = 256;
    // Slider range of a parameter.
    static constexpr double kParameterMin = -10;
    static constexpr double kParameterMax = 10;

    GraphEditor(GraphContent& content, QString blockId, Clock now = {});
    ~GraphEditor();
    GraphEditor(const GraphEditor&) = delete;
    GraphEditor& operator=(const GraphEditor&) = delete;

    GraphContent& content() const { return *m_content; }

    // The build step: parameters follow the expressions' free names (without reporting an
    // edit), and every function's compiled form has the parameters bound.
    void refresh();
    // The compiled form of a function (after `refresh`); null when it has none yet.
    const CompiledFunction* compiled(const QString& functionId) const;
    // "Invalid expression": not blank and not compiled.
    bool isInvalid(const PlotFunction& function) const;
    // The graph ready to paint, recomputed only when what it depends on changed.
    const ResolvedGraph& resolved();

    // How often the analysis ran, and how many function values its solvers asked for.
    int analysisRuns() const { return m_analysisRuns; }
    std::int64_t analysisEvaluations() const { return m_analysisEvaluations; }
    int cachedExpressions() const { return int(m_cache.size()); }
    // Changes whenever `resolved()` computed a new graph: a picture of it stays good until then.
    std::uint64_t resolvedRevision() const { return m_resolvedRevision; }

    // ---- Window
    void zoom(double factor);
    void pan(QPointF delta, QSizeF size);
    bool fitY();
    void resetView();

    // ---- Functions
    PlotFunction& addFunction();
    bool deleteFunction(const QString& id);
    bool setExpression(const QString& id, const QString& expression);
    bool toggleVisible(const QString& id);
    bool cycleFunctionColour(const QString& id);
    // Stores a slider value, kept within the slider's range.
    bool setParameter(const QString& name, double value);

    // ---- Settings and analysis
    void toggleGrid();
    void toggleDegrees();
    void toggleRoots();
    void toggleIntersections();
    void toggleTangent();
    void toggleArea();
    // A number field's text; false (nothing changed) when it is not a finite number.
    bool setTangentX(const QString& text);
    bool setAreaFrom(const QString& text);
    bool setAreaTo(const QString& text);

    // ---- Data sets
    GraphSeries& addDataSeries();
    bool deleteDataSeries(const QString& id);
    bool cycleSeriesColour(const QString& id);
    bool setSeriesName(const QString& id, const QString& name);
    bool setSeriesPoints(const QString& id, const QString& text);
    bool toggleSeriesDots(const QString& id);
    bool toggleSeriesLine(const QString& id);
    bool toggleSeriesFit(const QString& id);

    PlotFunction* function(const QString& id) const;
    GraphSeries* series(const QString& id) const;

private:
    struct AnalysisKey {
        std::vector<PlotFunction> functions;
        QMap<QString, double> parameters;
        GraphWindow window;
        bool degrees = false;
        bool showGrid = true;
        bool showRoots = false;
        bool showIntersections = false;
        std::optional<double> tangentX, areaFrom, areaTo;
        std::vector<GraphSeries> series;
        std::uint64_t cacheGeneration = 0;
        bool operator==(const AnalysisKey&) const = default;
    };

    std::shared_ptr<CompiledFunction> compile(const QString& expression);
    AnalysisKey currentKey() const;
    void resolve();
    QString newId(const char* kind) const;

    GraphContent* m_content;
    QString m_blockId;
    Clock m_now;
    std::map<QString, std::shared_ptr<CompiledFunction>> m_cache;
    std::uint64_t m_cacheGeneration = 0;
    std::map<QString, std::shared_ptr<CompiledFunction>> m_byFunction;
    std::optional<AnalysisKey> m_resolvedKey;
    ResolvedGraph m_resolved;
    int m_analysisRuns = 0;
    std::uint64_t m_resolvedRevision = 0;
    std::int64_t m_analysisEvaluations = 0;
};

} // namespace tavora::notes::canvas
