#include "rest_query.h"

namespace tavora::backend {

namespace {

bool isName(const QString& name)
{
    if (name.isEmpty()) {
        return false;
    }
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_'))) {
            return false;
        }
    }
    return true;
}

QString checkedName(const QString& name, const QString& where)
{
    const QString trimmed = name.trimmed();
    if (!isName(trimmed)) {
        throw RestQueryError(QStringLiteral("\"%1\" in %2 is not a column name").arg(name, where));
    }
    return trimmed;
}

// Splits at commas outside double quotes and parentheses; quotes stay in the parts.
QStringList splitTopLevel(const QString& text, const QString& where)
{
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted && c == QLatin1Char('\\') && i + 1 < text.size()) {
            current += c;
            current += text[++i];
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('(')) {
            ++depth;
        } else if (!quoted && c == QLatin1Char(')')) {
            if (--depth < 0) {
                throw RestQueryError(QStringLiteral("unbalanced parentheses in ") + where);
            }
        } else if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            parts.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (quoted || depth != 0) {
        throw RestQueryError(QStringLiteral("unbalanced quotes or parentheses in ") + where);
    }
    parts.append(current);
    return parts;
}

QString unquoted(const QString& item)
{
    if (item.size() < 2 || !item.startsWith(QLatin1Char('"')) || !item.endsWith(QLatin1Char('"'))) {
        return item;
    }
    QString value;
    for (qsizetype i = 1; i + 1 < item.size(); ++i) {
        if (item[i] == QLatin1Char('\\') && i + 2 < item.size()) {
            ++i;
        }
        value += item[i];
    }
    return value;
}

qint64 nonNegative(const QString& key, const QString& value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok || number < 0) {
        throw RestQueryError(
            QStringLiteral("%1 must be a whole number of at least 0, not \"%2\"").arg(key, value));
    }
    return number;
}

RestOrder parseOrderTerm(const QString& term)
{
    const QStringList parts = term.split(QLatin1Char('.'));
    RestOrder order;
    order.column = checkedName(parts.first(), QStringLiteral("order"));
    bool directionSeen = false;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (!directionSeen && !order.nullsFirst &&
            (part == QLatin1String("asc") || part == QLatin1String("desc"))) {
            order.descending = part == QLatin1String("desc");
            directionSeen = true;
        } else if (!order.nullsFirst && part == QLatin1String("nullsfirst")) {
            order.nullsFirst = true;
        } else if (!order.nullsFirst && part == QLatin1String("nullslast")) {
            order.nullsFirst = false;
        } else {
            throw RestQueryError(QStringLiteral("\"%1\" in order is not asc, desc, nullsfirst "
                                                "or nullslast")
                                     .arg(part));
        }
    }
    return order;
}

QList<RestFilter> parseAnyOf(const QString& value)
{
    if (!value.startsWith(QLatin1Char('(')) || !value.endsWith(QLatin1Char(')'))) {
        throw RestQueryError(QStringLiteral("or must be a list in parentheses"));
    }
    QList<RestFilter> filters;
    for (const QString& item :
         splitTopLevel(value.mid(1, value.size() - 2), QStringLiteral("or"))) {
        const qsizetype dot = item.indexOf(QLatin1Char('.'));
        if (dot <= 0) {
            throw RestQueryError(
                QStringLiteral("\"%1\" in or is not column.operator.value").arg(item));
        }
        filters.append(
            parseRestFilter(checkedName(item.left(dot), QStringLiteral("or")), item.mid(dot + 1)));
    }
    return filters;
}

} // namespace

RestFilter parseRestFilter(const QString& column, const QString& expression)
{
    RestFilter filter;
    filter.column = column;
    QString rest = expression;
    if (rest.startsWith(QLatin1String("not."))) {
        filter.negated = true;
        rest = rest.mid(4);
    }
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        throw RestQueryError(QStringLiteral("filter on %1 must be operator.value, not \"%2\"")
                                 .arg(column, expression));
    }
    const QString op = rest.left(dot);
    const QString value = rest.mid(dot + 1);
    static constexpr struct {
        const char* name;
        FilterOp op;
    } kOps[] = {{"eq", FilterOp::Eq},      {"neq", FilterOp::Neq}, {"gt", FilterOp::Gt},
                {"gte", FilterOp::Gte},    {"lt", FilterOp::Lt},   {"lte", FilterOp::Lte},
                {"in", FilterOp::In},      {"is", FilterOp::Is},   {"like", FilterOp::Like},
                {"ilike", FilterOp::Ilike}};
    bool known = false;
    for (const auto& entry : kOps) {
        if (op == QLatin1String(entry.name)) {
            filter.op = entry.op;
            known = true;
        }
    }
    if (!known) {
        throw RestQueryError(
            QStringLiteral("unknown filter operator \"%1\" on %2").arg(op, column));
    }
    switch (filter.op) {
    case FilterOp::In: {
        if (!value.startsWith(QLatin1Char('(')) || !value.endsWith(QLatin1Char(')'))) {
            throw RestQueryError(
                QStringLiteral("in on %1 needs a list in parentheses").arg(column));
        }
        const QString inner = value.mid(1, value.size() - 2);
        if (!inner.isEmpty()) {
            for (const QString& item : splitTopLevel(inner, QStringLiteral("in"))) {
                filter.values.append(unquoted(item));
            }
        }
        break;
    }
    case FilterOp::Is:
        if (value != QLatin1String("null") && value != QLatin1String("true") &&
            value != QLatin1String("false")) {
            throw RestQueryError(QStringLiteral("is on %1 takes null, true or false, not \"%2\"")
                                     .arg(column, value));
        }
        filter.values.append(value);
        break;
    case FilterOp::Like:
    case FilterOp::Ilike:
        filter.values.append(QString(value).replace(QLatin1Char('*'), QLatin1Char('%')));
        break;
    default:
        filter.values.append(value);
    }
    return filter;
}

RestQuery parseRestQuery(const QList<QPair<QString, QString>>& items)
{
    RestQuery query;
    for (const auto& [key, value] : items) {
        if (key == QLatin1String("select")) {
            if (value.trimmed().isEmpty()) {
                continue;
            }
            bool all = false;
            QStringList columns;
            for (const QString& item : splitTopLevel(value, QStringLiteral("select"))) {
                if (item.trimmed() == QLatin1String("*")) {
                    all = true;
                } else {
                    columns.append(checkedName(item, QStringLiteral("select")));
                }
            }
            if (!all) {
                query.columns = columns;
            }
        } else if (key == QLatin1String("order")) {
            for (const QString& term : value.split(QLatin1Char(','))) {
                query.order.append(parseOrderTerm(term));
            }
        } else if (key == QLatin1String("limit")) {
            query.limit = nonNegative(key, value);
        } else if (key == QLatin1String("offset")) {
            query.offset = nonNegative(key, value);
        } else if (key == QLatin1String("on_conflict")) {
            for (const QString& column : value.split(QLatin1Char(','))) {
                query.onConflict.append(checkedName(column, QStringLiteral("on_conflict")));
            }
        } else if (key == QLatin1String("or")) {
            query.anyOf.append(parseAnyOf(value));
        } else {
            query.filters.append(
                parseRestFilter(checkedName(key, QStringLiteral("a filter")), value));
        }
    }
    return query;
}

} // namespace tavora::backend
