/*
 * Edits a function graph's content in place and turns it lazily into a graph ready to paint.
 * resolved() compares a snapshot of the content with the one behind its last result; on a
 * difference it runs refresh(), which syncs the parameters and ties a compiled expression to each
 * function id, and then resolve(), which adds fits, tangent, area, roots and intersections. Apart
 * from fitY(), the edits compile nothing, so compiled() and isInvalid() answer for the state of
 * the last refresh(). Compiled expressions are shared by the text-keyed cache, the per-function
 * map and the curves of the resolved graph.
 */
#include "graph_editing.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "graph_look.h"
#include "src/features/notes/model/expression_eval.h"

namespace tavora::notes::canvas {

GraphSymbolInsertion insertGraphSymbol(const QString& text, int start, int end,
                                       const QString& symbol)
{
    const int length = int(text.size());
    int from = start < 0 ? length : std::min(start, length);
    int to = end < 0 ? length : std::min(end, length);
    // A selection dragged backwards arrives with its bounds reversed; without the swap, the text
    // between them would be duplicated instead of replaced.
    if (from > to)
        std::swap(from, to);
    GraphSymbolInsertion out;
    out.text = text.left(from) + symbol + text.mid(to);
    const qsizetype parens = symbol.indexOf(QStringLiteral("()"));
    // The caret is counted from the start of the inserted text: "sqrt()" at 0 has its parentheses
    // at index 4, so the caret goes to 5, while "pi" put at 4 leaves it at 6.
    out.caret = from + (parens >= 0 ? int(parens) + 1 : int(symbol.size()));
    return out;
}

Argb nextGraphColour(Argb colour)
{
    const auto it = std::find(kGraphPalette.begin(), kGraphPalette.end(), colour);
    // An unknown colour gets -1, so the shared formula below yields (-1 + 1) = 0, the first entry,
    // and the last entry wraps round to 0 as well.
    const int index = it == kGraphPalette.end() ? -1 : int(it - kGraphPalette.begin());
    return kGraphPalette[std::size_t((index + 1) % int(kGraphPalette.size()))];
}

bool isGraphZero(const std::function<std::optional<double>(double)>& f, double x, double step)
{
    const std::optional<double> y = f(x);
    if (!y)
        return false;
    // An exact zero counts without looking at its neighbours, so a jump function that really takes
    // the value 0 at x still has a root there.
    if (*y == 0)
        return true;
    // Bisection also closes in on a sign change through a pole (tan x at pi/2) or a jump: there
    // the value beside the point is no larger than at it.
    for (const double beside : {x - step, x + step}) {
        const std::optional<double> b = f(beside);
        // The comparison is strict and negated, so an equal neighbour rejects the point: a step
        // from -1 to 1 has magnitude 1 on both sides. A neighbour where f is undefined is ignored,
        // which keeps a zero at the edge of the domain.
        if (b && !(std::abs(*y) < std::abs(*b)))
            return false;
    }
    return true;
}

// Only a pointer to the content is kept, so the content must outlive the editor.
GraphEditor::GraphEditor(GraphContent& content, QString blockId, Clock now)
    : m_content(&content), m_blockId(std::move(blockId)), m_now(std::move(now))
{
    // Calling an empty std::function throws, so a missing clock is replaced here. The millisecond
    // clock is scaled to microseconds; ids made within one millisecond therefore start from the
    // same number, and newId() tells them apart.
    if (!m_now)
        m_now = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
}

GraphEditor::~GraphEditor() = default;

std::shared_ptr<CompiledFunction> GraphEditor::compile(const QString& expression)
{
    // The angle unit is part of the key because the same text compiles to different values in
    // degrees and in radians.
    const QString key =
        expression + (m_content->degrees ? QStringLiteral("|true") : QStringLiteral("|false"));
    if (auto it = m_cache.find(key); it != m_cache.end())
        return it->second;
    // Every keystroke adds an entry; a long session must not keep them all.
    if (int(m_cache.size()) >= kMaxCachedExpressions) {
        // Objects still in use survive the clear, since the per-function map and the resolved
        // graph hold their own shared pointers. The new generation makes the analysis key differ,
        // so the graph is resolved again with the recompiled objects.
        m_cache.clear();
        ++m_cacheGeneration;
    }
    auto compiled = std::make_shared<CompiledFunction>(expression, m_content->degrees);
    m_cache.emplace(key, compiled);
    return compiled;
}

void GraphEditor::refresh()
{
    GraphContent& c = *m_content;
    // Parameters: the free names of every non-blank expression, hidden ones included.
    QSet<QString> names;
    for (const PlotFunction& f : c.functions) {
        if (f.expression.trimmed().isEmpty())
            continue;
        for (const QString& name : freeVariables(f.expression, c.degrees))
            names.insert(name);
    }
    // A new name starts at 1; names already present keep the value the user set.
    for (const QString& name : names)
        if (!c.parameters.contains(name))
            c.parameters.insert(name, 1.0);
    // erase() returns the next iterator, so the loop advances only when it keeps an entry. A
    // removed name loses its value and starts at 1 again if it comes back.
    for (auto it = c.parameters.begin(); it != c.parameters.end();) {
        if (names.contains(it.key()))
            ++it;
        else
            it = c.parameters.erase(it);
    }
    m_byFunction.clear();
    for (const PlotFunction& f : c.functions) {
        std::shared_ptr<CompiledFunction> compiled = compile(f.expression);
        // Functions with equal text share one compiled object. That works because they all get the
        // same parameter map, which must be complete by now; hence the parameter sync above comes
        // first.
        compiled->setParams(c.parameters);
        m_byFunction[f.id] = std::move(compiled);
    }
}

const CompiledFunction* GraphEditor::compiled(const QString& functionId) const
{
    const auto it = m_byFunction.find(functionId);
    // The pointer is borrowed: the next refresh() or the deletion of the function can end its
    // life.
    return it == m_byFunction.end() ? nullptr : it->second.get();
}

bool GraphEditor::isInvalid(const PlotFunction& function) const
{
    if (function.expression.trimmed().isEmpty())
        return false;
    const CompiledFunction* f = compiled(function.id);
    // A function not compiled yet is not reported as invalid, so a newly added one shows no error
    // before the next refresh().
    return f && !f->isValid();
}

GraphEditor::AnalysisKey GraphEditor::currentKey() const
{
    const GraphContent& c = *m_content;
    AnalysisKey key;
    key.functions = c.functions;
    key.parameters = c.parameters;
    // The corrected window is compared, not the stored one: a NaN bound never equals itself and
    // would force a new analysis on each call.
    key.window = usableWindow(windowOf(c));
    key.degrees = c.degrees;
    key.showGrid = c.showGrid;
    key.showRoots = c.showRoots;
    key.showIntersections = c.showIntersections;
    key.tangentX = c.tangentX;
    key.areaFrom = c.areaFrom;
    key.areaTo = c.areaTo;
    key.series = c.dataSeries;
    key.cacheGeneration = m_cacheGeneration;
    return key;
}

const ResolvedGraph& GraphEditor::resolved()
{
    AnalysisKey key = currentKey();
    if (!m_resolvedKey || !(*m_resolvedKey == key)) {
        refresh();
        // The refresh may have changed the parameters or the cache.
        key = currentKey();
        resolve();
        m_resolvedKey = std::move(key);
    }
    return m_resolved;
}

void GraphEditor::resolve()
{
    ++m_analysisRuns;
    ++m_resolvedRevision;
    const GraphContent& c = *m_content;
    ResolvedGraph g;
    g.window = usableWindow(windowOf(c));
    g.showGrid = c.showGrid;
    // Filled in step with g.functions, so index i means the same function in both; the root
    // colours below rely on that.
    std::vector<std::shared_ptr<CompiledFunction>> plottable;
    for (const PlotFunction& f : c.functions) {
        const auto it = m_byFunction.find(f.id);
        if (!f.visible || it == m_byFunction.end() || !it->second->isValid())
            continue;
        std::shared_ptr<CompiledFunction> compiled = it->second;
        plottable.push_back(compiled);
        // The closure holds a shared pointer, so the curve can still be evaluated after the cache
        // or the per-function map has dropped the expression.
        g.functions.push_back(ResolvedGraphFunction{
            f.id, f.color, [compiled](double x) { return compiled->evalAt(x); }});
    }
    for (const GraphSeries& s : c.dataSeries) {
        ResolvedGraphSeries out{s.color, s.points, s.showLine, s.showDots, std::nullopt};
        // A line needs two points; with fewer, the series is still drawn but has no fit.
        if (s.fit && s.points.size() >= 2) {
            const LinearFit fit = linearFit(s.points);
            out.fit = ResolvedGraphFit{fit.slope, fit.intercept, fit.r2};
        }
        g.series.push_back(std::move(out));
    }
    if (!plottable.empty()) {
        // Tangent and area belong to the first visible, valid function, so hiding that one moves
        // them to the next in the list.
        const CompiledFunction& first = *plottable.front();
        // Both bounds are needed, but not in order: with from = 4 and to = 0 they go to
        // integrate() as they are, and the result is signed.
        if (c.areaFrom && c.areaTo)
            g.area =
                ResolvedGraphArea{*c.areaFrom, *c.areaTo, integrate(first, *c.areaFrom, *c.areaTo)};
        if (c.tangentX) {
            const std::optional<double> y = first.evalAt(*c.tangentX);
            const std::optional<double> slope = derivativeAt(first, *c.tangentX);
            // Outside the domain, such as sqrt(x) at -1, there is no value to touch, so the
            // tangent is left out while its x stays stored.
            if (y && slope)
                g.tangent = ResolvedGraphTangent{*c.tangentX, *y, *slope};
        }
        const double a = g.window.xMin;
        const double b = g.window.xMax;
        // The solvers' sample step.
        const double step = (b - a) / 600;
        if (c.showRoots) {
            for (std::size_t i = 0; i < plottable.size(); ++i) {
                const CompiledFunction& f = *plottable[i];
                // Counts the calls made by the solver and by the isGraphZero() check alike.
                const auto counted = [&](double x) {
                    ++m_analysisEvaluations;
                    return f.evalAt(x);
                };
                for (double root : solveZeros(counted, a, b))
                    if (isGraphZero(counted, root, step))
                        g.roots.push_back(ResolvedGraphRoot{root, g.functions[i].color});
            }
        }
        if (c.showIntersections) {
            for (std::size_t i = 0; i < plottable.size(); ++i) {
                // Starting at i + 1 takes each pair once and never compares a function with
                // itself: three functions give the pairs 0-1, 0-2 and 1-2.
                for (std::size_t j = i + 1; j < plottable.size(); ++j) {
                    const CompiledFunction& f = *plottable[i];
                    const CompiledFunction& h = *plottable[j];
                    // A crossing is a zero of f - h. Where either function is undefined the
                    // difference is too, so no crossing is found there.
                    const auto difference = [&](double x) -> std::optional<double> {
                        m_analysisEvaluations += 2;
                        const std::optional<double> fx = f.evalAt(x);
                        const std::optional<double> hx = h.evalAt(x);
                        if (!fx || !hx)
                            return std::nullopt;
                        return *fx - *hx;
                    };
                    for (double x : solveZeros(difference, a, b)) {
                        if (!isGraphZero(difference, x, step))
                            continue;
                        if (const std::optional<double> y = f.evalAt(x))
                            g.intersections.push_back(Point{x, *y});
                    }
                }
            }
        }
    }
    // The graph is built aside and moved in at the end. References returned by resolved() stay
    // valid but show the new graph from here on.
    m_resolved = std::move(g);
}

QString GraphEditor::newId(const char* kind) const
{
    std::int64_t micros = m_now();
    const auto taken = [this](const QString& id) {
        return std::any_of(m_content->functions.begin(), m_content->functions.end(),
                           [&](const PlotFunction& f) { return f.id == id; }) ||
               std::any_of(m_content->dataSeries.begin(), m_content->dataSeries.end(),
                           [&](const GraphSeries& s) { return s.id == id; });
    };
    const QString prefix = m_blockId + QLatin1String(kind);
    QString id = prefix + QString::number(micros);
    // Counts up from the clock value until the id is free, so two functions added at 5000000 end
    // in 5000000 and 5000001.
    while (taken(id))
        id = prefix + QString::number(++micros);
    return id;
}

// ---- Window

void GraphEditor::zoom(double factor)
{
    // Nothing is recomputed here; the changed window makes the next resolved() call run the
    // analysis.
    storeWindow(*m_content, zoomedWindow(windowOf(*m_content), factor));
}

void GraphEditor::pan(QPointF delta, QSizeF size)
{
    storeWindow(*m_content, pannedWindow(windowOf(*m_content), delta, size));
}

bool GraphEditor::fitY()
{
    // Edits may have left the compiled forms behind the expressions, and the range must come from
    // the current ones.
    refresh();
    std::vector<std::function<std::optional<double>(double)>> visible;
    for (const PlotFunction& f : m_content->functions) {
        const auto it = m_byFunction.find(f.id);
        if (!f.visible || it == m_byFunction.end() || !it->second->isValid())
            continue;
        std::shared_ptr<CompiledFunction> compiled = it->second;
        visible.emplace_back([compiled](double x) { return compiled->evalAt(x); });
    }
    const auto range = fittedYRange(windowOf(*m_content), visible);
    // With no usable range, as when only constant functions are visible, the window stays
    // untouched and no edit is reported.
    if (!range)
        return false;
    // A broken x axis is shown as the default one; keep what is shown.
    GraphWindow w = usableWindow(windowOf(*m_content));
    w.yMin = range->first;
    w.yMax = range->second;
    storeWindow(*m_content, w);
    return true;
}

void GraphEditor::resetView()
{
    storeWindow(*m_content, kDefaultGraphWindow);
}

// ---- Functions

PlotFunction* GraphEditor::function(const QString& id) const
{
    // The returned pointer refers into the vector, so adding or deleting a function can invalidate
    // it.
    for (PlotFunction& f : m_content->functions)
        if (f.id == id)
            return &f;
    return nullptr;
}

GraphSeries* GraphEditor::series(const QString& id) const
{
    for (GraphSeries& s : m_content->dataSeries)
        if (s.id == id)
            return &s;
    return nullptr;
}

PlotFunction& GraphEditor::addFunction()
{
    std::vector<PlotFunction>& list = m_content->functions;
    PlotFunction f;
    f.id = newId("-fn-");
    // Only the first function of an empty graph gets a sample expression; later ones start blank.
    f.expression = list.empty() ? QStringLiteral("x^2") : QString();
    f.color = kGraphPalette[list.size() % kGraphPalette.size()];
    f.visible = true;
    list.push_back(std::move(f));
    // The reference holds only until the list changes again; callers that add more should keep the
    // id instead.
    return list.back();
}

bool GraphEditor::deleteFunction(const QString& id)
{
    const auto removed =
        std::erase_if(m_content->functions, [&](const PlotFunction& f) { return f.id == id; });
    m_byFunction.erase(id);
    return removed > 0;
}

bool GraphEditor::setExpression(const QString& id, const QString& expression)
{
    PlotFunction* f = function(id);
    if (!f || f->expression == expression)
        return false;
    // Only the text changes here. The compiled form and the parameters follow at the next
    // refresh().
    f->expression = expression;
    return true;
}

bool GraphEditor::toggleVisible(const QString& id)
{
    PlotFunction* f = function(id);
    if (!f)
        return false;
    f->visible = !f->visible;
    return true;
}

bool GraphEditor::cycleFunctionColour(const QString& id)
{
    PlotFunction* f = function(id);
    if (!f)
        return false;
    f->color = nextGraphColour(f->color);
    return true;
}

bool GraphEditor::setParameter(const QString& name, double value)
{
    // NaN must be turned away before the clamp, which would pass it through. Unknown names are
    // refused too, so a parameter can be set only after a refresh() has found it in an expression.
    if (!std::isfinite(value) || !m_content->parameters.contains(name))
        return false;
    m_content->parameters.insert(name, std::clamp(value, kParameterMin, kParameterMax));
    return true;
}

// ---- Settings and analysis

void GraphEditor::toggleGrid()
{
    m_content->showGrid = !m_content->showGrid;
}

void GraphEditor::toggleDegrees()
{
    m_content->degrees = !m_content->degrees;
    m_cache.clear();
    ++m_cacheGeneration;
}

void GraphEditor::toggleRoots()
{
    m_content->showRoots = !m_content->showRoots;
}

void GraphEditor::toggleIntersections()
{
    m_content->showIntersections = !m_content->showIntersections;
}

void GraphEditor::toggleTangent()
{
    if (m_content->tangentX) {
        m_content->tangentX.reset();
    } else {
        // Starts the tangent at the middle of the window as shown, so for -10 to 10 it begins at
        // 0.
        const GraphWindow w = usableWindow(windowOf(*m_content));
        m_content->tangentX = (w.xMin + w.xMax) / 2;
    }
}

void GraphEditor::toggleArea()
{
    // The lower bound alone decides whether the area counts as on; both bounds are set or cleared
    // together.
    if (m_content->areaFrom) {
        m_content->areaFrom.reset();
        m_content->areaTo.reset();
    } else {
        m_content->areaFrom = 1.0;
        m_content->areaTo = 3.0;
    }
}

namespace {

bool setFromText(std::optional<double>& target, const QString& text)
{
    // The target is written only after parsing succeeds, so a half-typed number leaves the last
    // good value in place.
    const std::optional<double> value = parseGraphNumber(text);
    if (!value)
        return false;
    target = *value;
    return true;
}

} // namespace

bool GraphEditor::setTangentX(const QString& text)
{
    return setFromText(m_content->tangentX, text);
}

bool GraphEditor::setAreaFrom(const QString& text)
{
    return setFromText(m_content->areaFrom, text);
}

bool GraphEditor::setAreaTo(const QString& text)
{
    return setFromText(m_content->areaTo, text);
}

// ---- Data sets

GraphSeries& GraphEditor::addDataSeries()
{
    std::vector<GraphSeries>& list = m_content->dataSeries;
    const std::size_t n = list.size();
    GraphSeries s;
    s.id = newId("-ds-");
    s.name = QStringLiteral("Data ") + QString::number(n + 1);
    // Offset by one from the functions' colours, so the first data set does not look like the
    // first function.
    s.color = kGraphPalette[(n + 1) % kGraphPalette.size()];
    // These points lie on y = 1.5x + 0.5, so the fit switched on below is exact at the start.
    s.points = {{1, 2}, {2, 3.5}, {3, 5}};
    s.showLine = false;
    s.showDots = true;
    s.fit = true;
    list.push_back(std::move(s));
    return list.back();
}

bool GraphEditor::deleteDataSeries(const QString& id)
{
    return std::erase_if(m_content->dataSeries, [&](const GraphSeries& s) { return s.id == id; }) >
           0;
}

bool GraphEditor::cycleSeriesColour(const QString& id)
{
    GraphSeries* s = series(id);
    if (!s)
        return false;
    s->color = nextGraphColour(s->color);
    return true;
}

bool GraphEditor::setSeriesName(const QString& id, const QString& name)
{
    GraphSeries* s = series(id);
    if (!s || s->name == name)
        return false;
    s->name = name;
    return true;
}

bool GraphEditor::setSeriesPoints(const QString& id, const QString& text)
{
    GraphSeries* s = series(id);
    if (!s)
        return false;
    std::vector<Point> points = parseGraphPoints(text);
    // Compares the parsed points, not the text, so a change in spacing alone is not reported as an
    // edit.
    if (s->points == points)
        return false;
    s->points = std::move(points);
    return true;
}

namespace {

// Takes a pointer to member so the three series toggles share one null check and one way of
// reporting an unknown id.
bool flip(GraphSeries* s, bool GraphSeries::*flag)
{
    if (!s)
        return false;
    s->*flag = !(s->*flag);
    return true;
}

} // namespace

bool GraphEditor::toggleSeriesDots(const QString& id)
{
    return flip(series(id), &GraphSeries::showDots);
}

bool GraphEditor::toggleSeriesLine(const QString& id)
{
    return flip(series(id), &GraphSeries::showLine);
}

bool GraphEditor::toggleSeriesFit(const QString& id)
{
    return flip(series(id), &GraphSeries::fit);
}

} // namespace tavora::notes::canvas
