/*
 * Turns the decoded key and value pairs of a REST request into a RestQuery, and a RestQuery into
 * PostgreSQL text with numbered parameters. Parsing checks only the form of the items and throws
 * RestQueryError on the first bad one; whether tables, columns and relations exist is decided
 * later against a RestSchema, while the SQL is built. Request values reach the SQL through
 * RestParams::add, which stores the value and returns its placeholder, so the text and the
 * RestParams it was built with belong together. Names are written into the text itself, looked up
 * in the schema or quoted by quotedName. Embedded resources are parsed recursively and addressed
 * by dotted paths such as "cards.owner", which tie their filters, order and limits to the matching
 * subquery.
 */
#include "rest_query.h"

#include <QSet>

namespace tavora::backend {

namespace {

// Letters and digits are judged by Unicode, so accented names pass, and a leading digit is
// accepted. Dots, quotes, spaces and other punctuation fail, which keeps a name from being
// confused with the separators of the query syntax.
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

// Returns the trimmed name, so "id, name" works in lists. An empty item, as left by a trailing
// comma, throws; the where text serves only the message.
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
    // For example a,"b,c",d(e,f) gives three parts: a, then "b,c" with its quotes, then d(e,f).
    // Empty text gives one empty part, not an empty list, so callers that allow an empty list must
    // test for it first.
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // An escaped character is copied together with its backslash, so \" inside quotes does not
        // end them. Removing the backslash is left to unquoted.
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
            // Checked at each closing parenthesis because a total alone would accept ")(", where
            // the depth returns to 0 at the end.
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

// Text without a quote at both ends comes back unchanged. Otherwise the outer quotes go and each
// backslash yields the character after it, so "a\"b" becomes a"b.
QString unquoted(const QString& item)
{
    if (item.size() < 2 || !item.startsWith(QLatin1Char('"')) || !item.endsWith(QLatin1Char('"'))) {
        return item;
    }
    QString value;
    for (qsizetype i = 1; i + 1 < item.size(); ++i) {
        // The bound keeps an escape from reaching the closing quote: a backslash directly before
        // that quote stays as an ordinary character.
        if (item[i] == QLatin1Char('\\') && i + 2 < item.size()) {
            ++i;
        }
        value += item[i];
    }
    return value;
}

// Conversion also fails on empty text and on numbers beyond 64 bits, so those throw just like a
// negative value. The key is passed along so that the message can show the full item name, such as
// "cards.limit".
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

// Reads column, then an optional direction, then an optional place for nulls: "due.desc.nullslast"
// sets descending and nullsFirst to false. nullsFirst has three states, and testing it with ! asks
// whether it is still unset, not whether it is false. A direction after the nulls part, or a
// second one of either, therefore ends in the throw.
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

// Reads "(a.eq.1,b.is.null)" into two filters, which conditions later joins with or. The first dot
// ends the column name and the remainder goes to parseRestFilter, so "a.not.eq.1" works as an item
// too. Empty parentheses give one empty item, which has no dot and throws.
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

// Deeper nesting than any request needs would only cost stack.
constexpr int kMaxEmbedDepth = 8;

// Common result for the top level and for each embed; the callers move it into a RestQuery or a
// RestEmbed.
struct SelectList {
    bool allColumns = true;
    QStringList columns;
    std::vector<RestEmbed> embeds;
};

// Declared ahead because parseSelectList and parseEmbed call each other, once per nesting level.
RestEmbed parseEmbed(const QString& item, int depth);

SelectList parseSelectList(const QString& text, int depth)
{
    SelectList list;
    bool all = false;
    for (const QString& part : splitTopLevel(text, QStringLiteral("select"))) {
        const QString item = part.trimmed();
        if (item == QLatin1String("*")) {
            all = true;
        } else if (item.contains(QLatin1Char('('))) {
            // Only this call raises the depth. The top level counts as 0, so embeds may sit up to
            // eight levels deep and the ninth throws.
            RestEmbed embed = parseEmbed(item, depth + 1);
            // The embed's name becomes both its key in the JSON row and its step in the filter
            // path, so two equal names on one level would be impossible to tell apart.
            // "a:users(id),b:users(id)" passes because the aliases differ.
            for (const RestEmbed& other : list.embeds) {
                if (other.name == embed.name) {
                    throw RestQueryError(
                        QStringLiteral("\"%1\" is embedded twice; give one an alias")
                            .arg(embed.name));
                }
            }
            list.embeds.push_back(std::move(embed));
        } else {
            list.columns.append(checkedName(item, QStringLiteral("select")));
        }
    }
    // Only embeds named: the rows hold only those.
    list.allColumns = all || (list.columns.isEmpty() && list.embeds.empty());
    // The star already delivers the named columns; keeping them would select them a second time.
    if (all) {
        list.columns.clear();
    }
    return list;
}

// Reads name:relation!hint!inner(list). For "author:users!author_id!inner(id,name)" the name is
// author, the relation users, the hint author_id, inner is true and the columns are id and name.
// Words after an exclamation mark may come in either order, but "inner" and "left" are taken as
// join words first and so cannot serve as hints.
RestEmbed parseEmbed(const QString& item, int depth)
{
    if (depth > kMaxEmbedDepth) {
        throw RestQueryError(QStringLiteral("select nests embedded resources too deeply"));
    }
    const qsizetype open = item.indexOf(QLatin1Char('('));
    if (!item.endsWith(QLatin1Char(')'))) {
        throw RestQueryError(
            QStringLiteral("\"%1\" in select must end with its closing parenthesis").arg(item));
    }
    RestEmbed embed;
    QString head = item.left(open).trimmed();
    const qsizetype colon = head.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        embed.name = checkedName(head.left(colon), QStringLiteral("select"));
        head = head.mid(colon + 1);
    }
    const QStringList parts = head.split(QLatin1Char('!'));
    embed.relation = checkedName(parts.first(), QStringLiteral("select"));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        if (part == QLatin1String("inner")) {
            embed.inner = true;
        } else if (part == QLatin1String("left")) {
            embed.inner = false;
        } else if (embed.hint.isEmpty()) {
            embed.hint = checkedName(part, QStringLiteral("select"));
        } else {
            throw RestQueryError(
                QStringLiteral("\"%1\" in select has more than one hint").arg(item));
        }
    }
    // Without an alias the relation's own name is used, so the name is filled in before the embed
    // is returned on either path.
    if (embed.name.isEmpty()) {
        embed.name = embed.relation;
    }
    // Drops the part up to the opening parenthesis and the final closing one: in "cards(id)" open
    // is 5 and the size 9, so 2 characters are taken. Text such as "a(b)(c)" leaves "b)(c" here,
    // which splitTopLevel rejects.
    const QString inside = item.mid(open + 1, item.size() - open - 2);
    // Empty parentheses ask for no output. Such an embed can still restrict its parent rows when
    // it is marked inner.
    if (inside.trimmed().isEmpty()) {
        embed.hidden = true;
        return embed;
    }
    SelectList list = parseSelectList(inside, depth);
    embed.allColumns = list.allColumns;
    embed.columns = list.columns;
    embed.embeds = std::move(list.embeds);
    return embed;
}

} // namespace

// Reads [not.]operator.value and leaves the column unchecked; the callers in this code pass it
// through checkedName first. Only the first dot after the optional "not." separates, so "eq.1.5"
// keeps the value 1.5. Values stay text here and get their type from the column when condition
// builds the SQL.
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
    // An operator needs an entry here and a case in condition, where sql would otherwise stay
    // empty.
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
        // splitTopLevel would turn an empty list into one empty string. With this test "in.()"
        // leaves values empty, which condition turns into a match on nothing.
        if (!inner.isEmpty()) {
            for (const QString& item : splitTopLevel(inner, QStringLiteral("in"))) {
                filter.values.append(unquoted(item));
            }
        }
        break;
    }
    case FilterOp::Is:
        // Restricted to these three words because condition writes them as SQL keywords, not as
        // parameters, and treats whatever is neither null nor true as false.
        if (value != QLatin1String("null") && value != QLatin1String("true") &&
            value != QLatin1String("false")) {
            throw RestQueryError(QStringLiteral("is on %1 takes null, true or false, not \"%2\"")
                                     .arg(column, value));
        }
        filter.values.append(value);
        break;
    case FilterOp::Like:
    case FilterOp::Ilike:
        // The request may write * as its wildcard, so "like.ab*" becomes the pattern ab%. A %
        // already in the value stays and works as a wildcard as well.
        filter.values.append(QString(value).replace(QLatin1Char('*'), QLatin1Char('%')));
        break;
    default:
        filter.values.append(value);
    }
    return filter;
}

namespace {

// Works on one level, either the query itself or an entry of its embedded map. Repeated filters
// and or groups add up, and conditions joins them with and; a repeated limit or offset replaces
// the earlier one. A field that is none of the four words is taken as a column name.
void addModifier(RestModifiers& modifiers, const QString& field, const QString& value,
                 const QString& key)
{
    if (field == QLatin1String("order")) {
        for (const QString& term : value.split(QLatin1Char(','))) {
            modifiers.order.append(parseOrderTerm(term));
        }
    } else if (field == QLatin1String("limit")) {
        modifiers.limit = nonNegative(key, value);
    } else if (field == QLatin1String("offset")) {
        modifiers.offset = nonNegative(key, value);
    } else if (field == QLatin1String("or")) {
        modifiers.anyOf.append(parseAnyOf(value));
    } else {
        modifiers.filters.append(
            parseRestFilter(checkedName(field, QStringLiteral("a filter")), value));
    }
}

} // namespace

// The order of items matters only among repeats: a later select or columns replaces the earlier
// one, while on_conflict adds to its list. A blank select is skipped and leaves the defaults in
// place.
RestQuery parseRestQuery(const QList<QPair<QString, QString>>& items)
{
    RestQuery query;
    for (const auto& [key, value] : items) {
        if (key == QLatin1String("select")) {
            if (value.trimmed().isEmpty()) {
                continue;
            }
            SelectList list = parseSelectList(value, 0);
            query.allColumns = list.allColumns;
            query.columns = list.columns;
            query.embeds = std::move(list.embeds);
        } else if (key == QLatin1String("columns")) {
            // Names are checked against the table by the caller, to answer as for a body key.
            QStringList names;
            for (const QString& item : splitTopLevel(value, QStringLiteral("columns"))) {
                const QString name = unquoted(item.trimmed());
                if (name.isEmpty()) {
                    throw RestQueryError(QStringLiteral("columns names an empty column"));
                }
                names.append(name);
            }
            names.removeDuplicates();
            query.bodyColumns = names;
        } else if (key == QLatin1String("on_conflict")) {
            for (const QString& column : value.split(QLatin1Char(','))) {
                query.onConflict.append(checkedName(column, QStringLiteral("on_conflict")));
            }
        } else if (const qsizetype dot = key.lastIndexOf(QLatin1Char('.')); dot >= 0) {
            // "cards.deleted=eq.false": a level below the top, named by its embeds' names.
            QStringList path;
            for (const QString& name : key.left(dot).split(QLatin1Char('.'))) {
                path.append(checkedName(name, QStringLiteral("a filter")));
            }
            addModifier(query.embedded[path.join(QLatin1Char('.'))], key.mid(dot + 1), value, key);
        } else {
            addModifier(query, key, value, key);
        }
    }
    return query;
}

// Compares names exactly, including case, and returns nullptr if none fits. The pointer leads into
// the table's own list and is valid only while that list stays unchanged.
const RestColumn* RestTable::column(const QString& name) const
{
    for (const RestColumn& candidate : columns) {
        if (candidate.name == name) {
            return &candidate;
        }
    }
    return nullptr;
}

// Records one foreign key from both sides. For posts.author_id pointing at users.id, posts gets a
// to-one relation to users, and users gets one to posts that is to-many unless uniqueKey is set.
// Both column lists must have the same length and order, since the join pairs them by index.
void addForeignKey(RestSchema& schema, const QString& name, const QString& source,
                   const QStringList& columns, const QString& target,
                   const QStringList& targetColumns, bool uniqueKey)
{
    RestRelation forward;
    forward.target = target;
    forward.name = name;
    forward.columns = columns;
    forward.targetColumns = targetColumns;
    forward.keyColumns = columns;
    forward.toOne = true;
    // Copying keeps keyColumns on the source's columns in both directions, so the hint "author_id"
    // finds the relation from posts as well as from users.
    RestRelation backward = forward;
    backward.target = source;
    backward.columns = targetColumns;
    backward.targetColumns = columns;
    backward.toOne = uniqueKey;
    schema[source].relations.append(forward);
    schema[target].relations.append(backward);
}

// Returns the placeholder with a cast: the third value added as int4 gives $3::int4. Numbers start
// at 1 and follow the order of the calls, so values must be neither removed nor reordered
// afterwards. The type goes into the SQL as plain text and must therefore come from the schema or
// a literal, not from the request. A value that is null skips the check and is stored as it is.
QString RestParams::add(const SqlParam& value, const QString& type)
{
    // Parameters travel as C strings: the value would silently end at the character.
    if (value && value->contains(QChar(u'\0'))) {
        throw RestQueryError(QStringLiteral("A value of type %1 in the request contains the NUL "
                                            "character U+0000, which the database cannot hold")
                                 .arg(type),
                             400, QStringLiteral("22P05"));
    }
    m_values.append(value);
    return QStringLiteral("$%1::%2").arg(m_values.size()).arg(type);
}

// Doubles inner quotes, so a"b becomes "a""b" and the name cannot end its own quoting. Quoting
// also keeps the case of the name, which PostgreSQL would otherwise fold to lower case.
QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString tableRef(const QString& name)
{
    return QStringLiteral("public.") + quotedName(name);
}

namespace {

// Returns the schema's entry, so its type can be used for casts, and throws with status 400 when
// the table has no such column.
const RestColumn& checkedColumn(const RestTable& table, const QString& name)
{
    const RestColumn* column = table.column(name);
    if (column == nullptr) {
        throw RestQueryError(
            QStringLiteral("Column %1 does not exist in table public.%2").arg(name, table.name),
            400, QStringLiteral("42703"));
    }
    return *column;
}

// Builds one comparison and adds its values to params as it goes. With alias _t, an integer column
// id typed int4 and the filter "gt.5", the result is _t."id" > $1::int4 if params was empty.
QString condition(const RestTable& table, const QString& alias, const RestFilter& filter,
                  RestParams& params)
{
    const RestColumn& column = checkedColumn(table, filter.column);
    const QString target = alias + QLatin1Char('.') + quotedName(column.name);
    const auto compare = [&](const char* op) {
        return QStringLiteral("%1 %2 %3")
            .arg(target, QLatin1String(op), params.add(filter.values.value(0), column.type));
    };
    QString sql;
    switch (filter.op) {
    case FilterOp::Eq:
        sql = compare("=");
        break;
    case FilterOp::Neq:
        sql = compare("<>");
        break;
    case FilterOp::Gt:
        sql = compare(">");
        break;
    case FilterOp::Gte:
        sql = compare(">=");
        break;
    case FilterOp::Lt:
        sql = compare("<");
        break;
    case FilterOp::Lte:
        sql = compare("<=");
        break;
    case FilterOp::In: {
        QStringList items;
        for (const QString& value : filter.values) {
            items.append(params.add(value, column.type));
        }
        // PostgreSQL does not accept an empty "in ()", so the constant stands for it. Negated, it
        // becomes not (false) and matches every row.
        sql = items.isEmpty() ? QStringLiteral("false")
                              : QStringLiteral("%1 in (%2)").arg(target, items.join(u", "));
        break;
    }
    case FilterOp::Is:
        sql = target + (filter.values.value(0) == QLatin1String("null") ? QStringLiteral(" is null")
                        : filter.values.value(0) == QLatin1String("true")
                            ? QStringLiteral(" is true")
                            : QStringLiteral(" is false"));
        break;
    case FilterOp::Like:
        // The cast to text lets patterns work on columns of other types, such as numbers, which
        // have no like operator of their own.
        sql = QStringLiteral("%1::text like %2")
                  .arg(target, params.add(filter.values.value(0), QStringLiteral("text")));
        break;
    case FilterOp::Ilike:
        sql = QStringLiteral("%1::text ilike %2")
                  .arg(target, params.add(filter.values.value(0), QStringLiteral("text")));
        break;
    }
    // The parentheses make not cover the whole comparison. A comparison with null stays null under
    // not, so "not.eq.5" leaves out rows whose column is null.
    return filter.negated ? QStringLiteral("not (%1)").arg(sql) : sql;
}

// Returns a list to be joined with and. Each or group is put in parentheses because and binds
// tighter: without them, a and b or c would let rows through on c alone.
QStringList conditions(const RestTable& table, const QString& alias, const RestModifiers& modifiers,
                       RestParams& params)
{
    QStringList result;
    for (const RestFilter& filter : modifiers.filters) {
        result.append(condition(table, alias, filter, params));
    }
    for (const QList<RestFilter>& group : modifiers.anyOf) {
        QStringList alternatives;
        for (const RestFilter& filter : group) {
            alternatives.append(condition(table, alias, filter, params));
        }
        result.append(alternatives.isEmpty()
                          ? QStringLiteral("false")
                          : QStringLiteral("(%1)").arg(alternatives.join(u" or ")));
    }
    return result;
}

// Gives a form that can be put into select again: a key relation as table!name, where the name is
// accepted as a hint, and a function by its name alone.
QString relationLabel(const RestRelation& relation)
{
    return relation.viaFunction ? relation.name
                                : relation.target + QLatin1Char('!') + relation.name;
}

// Builds a read level by level; embedded levels become correlated subqueries of their parent.
class ReadBuilder {
public:
    // Keeps references only, so schema, query and params must outlive the builder. The alias
    // counter and the seen paths carry over between calls, so each read gets a new builder.
    ReadBuilder(const RestSchema& schema, const RestQuery& query, RestParams& params)
        : m_schema(schema), m_query(query), m_params(params)
    {
    }

    QString top(const RestTable& table)
    {
        Level level{table,           QStringLiteral("_t"), m_query.allColumns,
                    m_query.columns, m_query.embeds,       m_query,
                    QString()};
        const QString sql =
            build(level, tableRef(table.name) + QStringLiteral(" as _t"), QStringList());
        // Must follow build, which fills m_paths. A filter such as "cards.done" without cards in
        // select throws here instead of being ignored.
        for (auto it = m_query.embedded.begin(); it != m_query.embedded.end(); ++it) {
            if (!m_paths.contains(it.key())) {
                throw RestQueryError(
                    QStringLiteral("\"%1\" is not an embedded resource of this request")
                        .arg(it.key()));
            }
        }
        return sql;
    }

private:
    // Holds references to data owned elsewhere, so a Level must not outlive the query, table or
    // modifiers it was made from.
    struct Level {
        const RestTable& table;
        QString alias;
        bool allColumns;
        const QStringList& columns;
        const std::vector<RestEmbed>& embeds;
        const RestModifiers& modifiers;
        QString path;
    };

    // Starts with the join conditions in where, adds the level's own filters, then recurses into
    // its embeds. Parameters are numbered in the order this code runs, which need not be their
    // order in the finished text; that is fine because each placeholder carries its number.
    QString build(const Level& level, const QString& from, QStringList where)
    {
        QStringList items;
        if (level.allColumns) {
            items.append(level.alias + QStringLiteral(".*"));
        }
        for (const QString& name : level.columns) {
            items.append(level.alias + QLatin1Char('.') +
                         quotedName(checkedColumn(level.table, name).name));
        }
        where += conditions(level.table, level.alias, level.modifiers, m_params);
        for (const RestEmbed& embed : level.embeds) {
            const RestRelation& relation = resolve(level.table, embed);
            // Dereferenced without a test because resolve skips relations whose target is not in
            // the schema.
            const RestTable& target = *m_schema.constFind(relation.target);
            // One counter serves the whole read, so a nested subquery never hides the alias of an
            // outer level it refers to.
            const QString alias = QStringLiteral("_t%1").arg(++m_aliases);
            const QString path =
                level.path.isEmpty() ? embed.name : level.path + QLatin1Char('.') + embed.name;
            // Recorded before the skip below, so filters on an embed with empty parentheses are
            // accepted even if it adds nothing to the SQL.
            m_paths.insert(path);
            if (embed.hidden && !embed.inner) {
                continue; // neither shown nor filtering
            }
            QString childFrom;
            QStringList correlation;
            // The function receives the parent's whole row as its argument, as in
            // public."owner"(_t) as _t1. That call ties the child to its parent, so no join
            // condition is added.
            if (relation.viaFunction) {
                childFrom = QStringLiteral("public.%1(%2) as %3")
                                .arg(quotedName(relation.name), level.alias, alias);
            } else {
                childFrom = tableRef(target.name) + QStringLiteral(" as ") + alias;
                for (qsizetype i = 0; i < relation.columns.size(); ++i) {
                    correlation.append(QStringLiteral("%1.%2 = %3.%4")
                                           .arg(alias, quotedName(relation.targetColumns[i]),
                                                level.alias, quotedName(relation.columns[i])));
                }
            }
            // The local copy must live until build returns, because child holds only a reference
            // to it. A path without an entry gives default modifiers.
            const RestModifiers modifiers = m_query.embedded.value(path);
            const Level child{target,    alias, embed.allColumns, embed.columns, embed.embeds,
                              modifiers, path};
            const QString rows = build(child, childFrom, correlation);
            if (!embed.hidden) {
                // Takes the number from the alias, so _t3 is wrapped as _j3 and the two names do
                // not collide.
                const QString json = QStringLiteral("_j%1").arg(alias.mid(2));
                // A to-one embed without a matching row becomes null, while a to-many one becomes
                // [] because json_agg over no rows gives null. The three texts go in through one
                // arg call, so a %1 inside a quoted name is not replaced a second time.
                items.append(
                    (relation.toOne
                         ? QStringLiteral("(select row_to_json(%1) from (%2) as %1) as %3")
                         : QStringLiteral("(select coalesce(json_agg(%1), '[]'::json) from (%2) "
                                          "as %1) as %3"))
                        .arg(json, rows, quotedName(embed.name)));
            }
            // Keeps only parents with at least one child row left after the child's own filters.
            // The same rows text may now stand twice in the statement; its placeholders simply
            // refer to the same stored values again.
            if (embed.inner) {
                where.append(QStringLiteral("exists (%1)").arg(rows));
            }
        }
        QString sql = QStringLiteral("select %1 from %2").arg(items.join(u", "), from);
        if (!where.isEmpty()) {
            sql += QStringLiteral(" where ") + where.join(u" and ");
        }
        QStringList order;
        for (const RestOrder& term : level.modifiers.order) {
            QString item = level.alias + QLatin1Char('.') +
                           quotedName(checkedColumn(level.table, term.column).name) +
                           (term.descending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
            if (term.nullsFirst) {
                item += *term.nullsFirst ? QStringLiteral(" nulls first")
                                         : QStringLiteral(" nulls last");
            }
            order.append(item);
        }
        if (!order.isEmpty()) {
            sql += QStringLiteral(" order by ") + order.join(u", ");
        }
        if (level.modifiers.limit) {
            sql += QStringLiteral(" limit ") +
                   m_params.add(QString::number(*level.modifiers.limit), QStringLiteral("bigint"));
        }
        if (level.modifiers.offset) {
            sql += QStringLiteral(" offset ") +
                   m_params.add(QString::number(*level.modifiers.offset), QStringLiteral("bigint"));
        }
        return sql;
    }

    // Gathers relations by function name or by target table, narrows them by the hint and demands
    // exactly one. The returned reference points into the table's relation list. None left throws
    // with status 400, several with 300 and a list of choices.
    const RestRelation& resolve(const RestTable& table, const RestEmbed& embed) const
    {
        QList<const RestRelation*> byFunction;
        QList<const RestRelation*> byKey;
        for (const RestRelation& relation : table.relations) {
            if (!m_schema.contains(relation.target)) {
                continue;
            }
            if (relation.viaFunction && relation.name == embed.relation) {
                byFunction.append(&relation);
            } else if (!relation.viaFunction && relation.target == embed.relation) {
                byKey.append(&relation);
            }
        }
        // A function of the embedded name stands in for the foreign keys.
        QList<const RestRelation*> candidates = byFunction.isEmpty() ? byKey : byFunction;
        if (!embed.hint.isEmpty()) {
            QList<const RestRelation*> hinted;
            for (const RestRelation* relation : candidates) {
                // A hint may be the relation's name or its key column. Keys over several columns
                // never equal a one-item list, so they can be picked by name only.
                if (relation->name == embed.hint ||
                    relation->keyColumns == QStringList{embed.hint}) {
                    hinted.append(relation);
                }
            }
            candidates = hinted;
        }
        if (candidates.isEmpty()) {
            throw RestQueryError(QStringLiteral("Could not find a relationship between %1 and %2%3")
                                     .arg(table.name, embed.relation,
                                          embed.hint.isEmpty()
                                              ? QString()
                                              : QStringLiteral(" using the hint ") + embed.hint),
                                 400, QStringLiteral("PGRST200"));
        }
        if (candidates.size() > 1) {
            QStringList choices;
            for (const RestRelation* relation : candidates) {
                choices.append(relationLabel(*relation));
            }
            throw RestQueryError(
                QStringLiteral("More than one relationship was found for %1 and %2; name one "
                               "of them: %3")
                    .arg(table.name, embed.relation, choices.join(u", ")),
                300, QStringLiteral("PGRST201"));
        }
        return *candidates.first();
    }

    const RestSchema& m_schema;
    const RestQuery& m_query;
    RestParams& m_params;
    int m_aliases = 0;
    QSet<QString> m_paths;
};

} // namespace

// Expects the surrounding statement to call the table _t. The result begins with a space and can
// be appended directly; without conditions it is empty, so the statement then covers every row.
QString restWhereClause(const RestTable& table, const RestModifiers& modifiers, RestParams& params)
{
    const QStringList all = conditions(table, QStringLiteral("_t"), modifiers, params);
    return all.isEmpty() ? QString() : QStringLiteral(" where ") + all.join(u" and ");
}

// Adds to whatever params already holds: with two values present, the first new placeholder is $3.
// If this throws, params may already contain values from the part that was built.
QString restReadSql(const RestSchema& schema, const RestTable& table, const RestQuery& query,
                    RestParams& params)
{
    return ReadBuilder(schema, query, params).top(table);
}

} // namespace tavora::backend
