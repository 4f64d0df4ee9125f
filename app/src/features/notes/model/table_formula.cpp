#include "src/features/notes/model/table_formula.h"

#include "src/features/notes/model/expression_parser.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

namespace tavora::notes::TableFormula {

namespace {

constexpr int kAggregateRounds = 64;
// Reference chains deeper than this are evaluated from their far end first (see evalRoot),
// so that a long chain never exhausts the stack: a level takes under a kilobyte of it, and
// this stays well inside the smallest thread stacks in use.
constexpr int kMaxReferenceDepth = 250;
// Formula evaluations per call, beyond what a table without cycles needs (each cell once, and
// once more when a long chain is settled from its far end): tangled cycles through ranges can
// otherwise take exponential time, since their values depend on the path and are never
// memoised.
constexpr qint64 kBudgetPerCell = 3;
constexpr qint64 kBudgetBase = 10'000;
constexpr int kMaxColumnLetters = 4;
constexpr qint64 kMaxRowNumber = 1'000'000;

const QRegularExpression& aggregatePattern()
{
    static const QRegularExpression re(
        QStringLiteral("(SUM|AVERAGE|AVG|MIN|MAX|COUNT|PRODUCT)\\s*\\(([^()]*)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& referencePattern()
{
    static const QRegularExpression re(
        QStringLiteral("(?<![A-Za-z0-9])([A-Za-z]+)([0-9]+)(?![A-Za-z0-9])"));
    return re;
}

const QRegularExpression& singlePattern()
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z]+)([0-9]+)\\s*$"));
    return re;
}

const QRegularExpression& rangePattern()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z]+)([0-9]+)\\s*:\\s*([A-Za-z]+)([0-9]+)\\s*$"));
    return re;
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// A plain decimal number ("-1.5", ".5", "2e3"); no "NaN", "inf" or hexadecimal.
std::optional<double> readNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    const qsizetype mantissa = i;
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isAsciiDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        qsizetype exponent = 0;
        while (i < n && isAsciiDigit(text[i])) {
            ++i;
            ++exponent;
        }
        if (exponent == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    // from_chars takes no leading "+".
    std::string ascii = text.mid(mantissa).toLatin1().toStdString();
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    if (text[0] == QLatin1Char('-'))
        value = -value;
    return value;
}

// A1 is column 0; more than four letters is no column at all.
std::optional<int> columnIndex(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > kMaxColumnLetters)
        return std::nullopt;
    int index = 0;
    for (QChar c : letters)
        index = index * 26 + (c.toUpper().unicode() - 'A' + 1);
    return index - 1;
}

// Row numbers count from 1; absurd ones are refused before they can overflow.
std::optional<int> rowIndex(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 7)
        return std::nullopt;
    const qint64 number = digits.toLongLong();
    if (number > kMaxRowNumber)
        return std::nullopt;
    return int(number) - 1;
}

QString shortestText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> aggregateOf(const QString& name, const std::vector<double>& values)
{
    if (name == QLatin1String("COUNT"))
        return double(values.size());
    if (values.empty()) {
        if (name == QLatin1String("SUM") || name == QLatin1String("PRODUCT"))
            return 0.0;
        return std::nullopt;
    }
    double result = 0;
    if (name == QLatin1String("SUM") || name == QLatin1String("AVERAGE") ||
        name == QLatin1String("AVG")) {
        for (double v : values)
            result += v;
        if (name != QLatin1String("SUM"))
            result /= double(values.size());
    } else if (name == QLatin1String("PRODUCT")) {
        result = 1;
        for (double v : values)
            result *= v;
    } else if (name == QLatin1String("MIN")) {
        result = *std::min_element(values.begin(), values.end());
    } else {
        result = *std::max_element(values.begin(), values.end());
    }
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

// One pass over a table. A cell's value is memoised unless it depended on a cell still under
// evaluation (other than itself): such values belong to the path they were reached by, so that
// cycles through ranges keep the values a fresh evaluation gives them.
class FormulaEvaluator {
public:
    explicit FormulaEvaluator(const TableGrid& cells) : m_cells(cells)
    {
        qint64 count = 0;
        for (const auto& row : cells)
            count += qint64(row.size());
        m_budget = kBudgetBase + kBudgetPerCell * count;
    }

    // The value of a cell evaluated with no other cell under evaluation.
    std::optional<double> evalRoot(int row, int column)
    {
        if (!inTable(row, column))
            return lookup(row, column, -1, -1).value;
        slot(row, column).rooting = true;
        const auto value = settle(row, column);
        slot(row, column).rooting = false;
        return value;
    }

private:
    enum class State : std::uint8_t { fresh, evaluating, done };
    struct Slot {
        State state = State::fresh;
        // Being settled by evalRoot: a chain that leads back here is a cycle, not progress.
        bool rooting = false;
        std::optional<double> value;
    };
    struct Result {
        std::optional<double> value;
        // Depended on a cell under evaluation, the depth limit or the budget.
        bool dependent = false;
        // Stopped by the depth limit.
        bool cut = false;
    };

    std::optional<double> settle(int row, int column)
    {
        for (;;) {
            m_deferred.clear();
            const Result result = lookup(row, column, -1, -1);
            if (!result.cut)
                return result.value;
            // The chain went deeper than the stack allows: settle its far cells first, then
            // try again with their values memoised.
            const std::vector<std::pair<int, int>> frontier = m_deferred;
            bool progress = false;
            for (const auto& [r, c] : frontier) {
                if (slot(r, c).state == State::done || slot(r, c).rooting)
                    continue;
                evalRoot(r, c);
                progress = progress || slot(r, c).state == State::done;
            }
            if (!progress)
                return result.value;
        }
    }

    // Only the cells a call reaches get a slot, so that one display() stays cheap in a big table.
    // References to slots stay valid while the map grows.
    Slot& slot(int row, int column)
    {
        return m_slots[(quint64(quint32(row)) << 32) | quint32(column)];
    }

    bool inTable(int row, int column) const
    {
        return row >= 0 && std::size_t(row) < m_cells.size() && column >= 0 &&
               std::size_t(column) < m_cells[std::size_t(row)].size();
    }

    // The value of a cell as read by the formula of cell (selfRow, selfColumn).
    Result lookup(int row, int column, int selfRow, int selfColumn)
    {
        if (!inTable(row, column))
            return {0.0};
        Slot& s = slot(row, column);
        if (s.state == State::done)
            return {s.value};
        if (s.state == State::evaluating) {
            // A cell reading itself (a total inside its own range) is a cycle wherever it is
            // reached from; any other cycle depends on the path.
            return {std::nullopt, row != selfRow || column != selfColumn};
        }
        const QString text = m_cells[std::size_t(row)][std::size_t(column)].trimmed();
        if (text.isEmpty())
            return remember(s, {0.0});
        if (!isFormula(text)) {
            QString digits = text;
            digits.remove(QLatin1Char(','));
            return remember(s, {readNumber(digits)});
        }
        if (m_depth >= kMaxReferenceDepth) {
            m_deferred.emplace_back(row, column);
            return {std::nullopt, true, true};
        }
        if (m_budget <= 0)
            return {std::nullopt, true};
        --m_budget;
        s.state = State::evaluating;
        ++m_depth;
        const Result result =
            evalExpression(text.mid(text.indexOf(QLatin1Char('=')) + 1), row, column);
        --m_depth;
        s.state = State::fresh;
        if (!result.dependent)
            return remember(s, result);
        return result;
    }

    static Result remember(Slot& s, Result result)
    {
        s.state = State::done;
        s.value = result.value;
        return result;
    }

    Result evalExpression(QString expression, int row, int column)
    {
        Result out;
        const auto noValue = [&out]() {
            out.value = std::nullopt;
            return out;
        };

        for (int round = 0; round < kAggregateRounds; ++round) {
            auto it = aggregatePattern().globalMatch(expression);
            if (!it.hasNext())
                break;
            QString next;
            qsizetype copied = 0;
            while (it.hasNext()) {
                const auto m = it.next();
                const auto values = collectArguments(m.captured(2), row, column, out);
                const auto value =
                    values ? aggregateOf(m.captured(1).toUpper(), *values) : std::nullopt;
                // No value makes the whole formula fail, wherever it is in the text.
                if (!value)
                    return noValue();
                next += QStringView(expression).mid(copied, m.capturedStart() - copied);
                next += QLatin1Char('(') + shortestText(*value) + QLatin1Char(')');
                copied = m.capturedEnd();
            }
            next += QStringView(expression).mid(copied);
            expression = next;
        }

        QString substituted;
        qsizetype copied = 0;
        auto it = referencePattern().globalMatch(expression);
        while (it.hasNext()) {
            const auto m = it.next();
            const auto r = rowIndex(m.capturedView(2));
            const auto c = columnIndex(m.capturedView(1));
            if (!r || !c)
                return noValue();
            const Result cell = lookup(*r, *c, row, column);
            out.dependent = out.dependent || cell.dependent;
            out.cut = out.cut || cell.cut;
            if (!cell.value)
                return noValue();
            substituted += QStringView(expression).mid(copied, m.capturedStart() - copied);
            substituted += QLatin1Char('(') + shortestText(*cell.value) + QLatin1Char(')');
            copied = m.capturedEnd();
        }
        substituted += QStringView(expression).mid(copied);

        const auto program = ExpressionProgram::parse(substituted, {});
        if (!program)
            return noValue();
        const double value = program->evaluate({});
        if (!std::isfinite(value))
            return noValue();
        out.value = value;
        return out;
    }

    // The values an aggregate's argument list names; none when it names an absurd cell.
    std::optional<std::vector<double>> collectArguments(const QString& arguments, int row,
                                                        int column, Result& out)
    {
        std::vector<double> values;
        const auto add = [&](const Result& cell) {
            out.dependent = out.dependent || cell.dependent;
            out.cut = out.cut || cell.cut;
            if (cell.value)
                values.push_back(*cell.value);
        };
        for (const QString& part : arguments.split(QLatin1Char(','))) {
            if (const auto range = rangePattern().match(part); range.hasMatch()) {
                const auto c1 = columnIndex(range.capturedView(1));
                const auto r1 = rowIndex(range.capturedView(2));
                const auto c2 = columnIndex(range.capturedView(3));
                const auto r2 = rowIndex(range.capturedView(4));
                if (!c1 || !r1 || !c2 || !r2)
                    return std::nullopt;
                // Cells outside the table are empty and would be skipped: clamp instead.
                const int top = std::max(std::min(*r1, *r2), 0);
                const int bottom = std::min(std::max(*r1, *r2), int(m_cells.size()) - 1);
                for (int r = top; r <= bottom; ++r) {
                    const auto& cells = m_cells[std::size_t(r)];
                    const int left = std::max(std::min(*c1, *c2), 0);
                    const int right = std::min(std::max(*c1, *c2), int(cells.size()) - 1);
                    for (int c = left; c <= right; ++c) {
                        if (cells[std::size_t(c)].trimmed().isEmpty())
                            continue;
                        add(lookup(r, c, row, column));
                    }
                }
            } else if (const auto single = singlePattern().match(part); single.hasMatch()) {
                const auto c = columnIndex(single.capturedView(1));
                const auto r = rowIndex(single.capturedView(2));
                if (!c || !r)
                    return std::nullopt;
                add(lookup(*r, *c, row, column));
            } else if (const auto number = readNumber(part.trimmed())) {
                values.push_back(*number);
            }
        }
        return values;
    }

    const TableGrid& m_cells;
    std::unordered_map<quint64, Slot> m_slots;
    std::vector<std::pair<int, int>> m_deferred;
    int m_depth = 0;
    qint64 m_budget = 0;
};

QString cellText(const TableGrid& cells, int row, int column)
{
    if (row < 0 || std::size_t(row) >= cells.size())
        return {};
    const auto& r = cells[std::size_t(row)];
    if (column < 0 || std::size_t(column) >= r.size())
        return {};
    return r[std::size_t(column)];
}

QString shownText(FormulaEvaluator& evaluator, const QString& text, int row, int column)
{
    if (!isFormula(text))
        return text;
    const auto value = evaluator.evalRoot(row, column);
    return value ? formatNumber(*value) : QStringLiteral("#ERR");
}

} // namespace

bool isFormula(QStringView text)
{
    return text.trimmed().startsWith(QLatin1Char('='));
}

QString display(const TableGrid& cells, int row, int column)
{
    FormulaEvaluator evaluator(cells);
    return shownText(evaluator, cellText(cells, row, column), row, column);
}

TableGrid displayAll(const TableGrid& cells)
{
    FormulaEvaluator evaluator(cells);
    TableGrid out(cells.size());
    for (std::size_t r = 0; r < cells.size(); ++r) {
        out[r].reserve(cells[r].size());
        for (std::size_t c = 0; c < cells[r].size(); ++c)
            out[r].push_back(shownText(evaluator, cells[r][c], int(r), int(c)));
    }
    return out;
}

std::optional<double> value(const TableGrid& cells, int row, int column)
{
    if (cellText(cells, row, column).trimmed().isEmpty())
        return std::nullopt;
    FormulaEvaluator evaluator(cells);
    return evaluator.evalRoot(row, column);
}

std::vector<std::vector<std::optional<double>>> valueAll(const TableGrid& cells)
{
    FormulaEvaluator evaluator(cells);
    std::vector<std::vector<std::optional<double>>> out(cells.size());
    for (std::size_t r = 0; r < cells.size(); ++r) {
        out[r].reserve(cells[r].size());
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            if (cells[r][c].trimmed().isEmpty())
                out[r].push_back(std::nullopt);
            else
                out[r].push_back(evaluator.evalRoot(int(r), int(c)));
        }
    }
    return out;
}

QString formatNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#ERR");
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative rounds to zero, which has no sign.
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

std::optional<QString> mathCellBody(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith(QLatin1Char('$')) ||
        !trimmed.endsWith(QLatin1Char('$')))
        return std::nullopt;
    const QStringView inner = trimmed.mid(1, trimmed.size() - 2).trimmed();
    if (inner.isEmpty())
        return std::nullopt;
    return inner.toString();
}

} // namespace tavora::notes::TableFormula
