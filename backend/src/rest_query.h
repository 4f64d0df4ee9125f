#pragma once

#include "database.h"
#include "http.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavora::backend {

// A query that cannot be served; the message is meant for the caller. The status is 400 unless
// the request names something ambiguously (300); the code is PostgREST's "PGRST..." code for the
// request's fault or the SQLSTATE the database would have given.
class RestQueryError : public HttpError {
public:
    explicit RestQueryError(const QString& message, int status = 400,
                            QString code = QStringLiteral("PGRST100"))
        : HttpError(status, std::move(code), message)
    {
    }
};

enum class FilterOp { Eq, Neq, Gt, Gte, Lt, Lte, In, Is, Like, Ilike };

struct RestFilter {
    QString column;
    FilterOp op = FilterOp::Eq;
    bool negated = false;
    // One value, except for In (any number). For Is: "null", "true" or "false". Patterns
    // already use SQL wildcards.
    QStringList values;

    bool operator==(const RestFilter&) const = default;
};

struct RestOrder {
    QString column;
    bool descending = false;
    std::optional<bool> nullsFirst; // unset: the database's default for the direction

    bool operator==(const RestOrder&) const = default;
};

// Which rows of one level of an answer are given, and in which order.
struct RestModifiers {
    QList<RestFilter> filters;
    QList<QList<RestFilter>> anyOf; // each group holds when one of its filters does
    QList<RestOrder> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;

    bool operator==(const RestModifiers&) const = default;
};

// `alias:relation!hint!inner(columns, embeds...)` in a select.
struct RestEmbed {
    QString name;           // key of the embedded value in each row: the alias, else the relation
    QString relation;       // a table, or a function taking a row of the parent
    QString hint;           // foreign key name or column that picks one of several relationships
    bool inner = false;     // parent rows without a match are left out
    bool hidden = false;    // "relation()": only filters, adds nothing to the rows
    bool allColumns = true; // "*", or nothing but embeds named
    QStringList columns;    // the columns named, when not all
    std::vector<RestEmbed> embeds;

    bool operator==(const RestEmbed&) const = default;
};

// Names are not checked here: the caller holds the catalogue.
struct RestQuery : RestModifiers {
    // Empty: all, unless the select names only embedded resources (then `allColumns` is false).
    QStringList columns;
    bool allColumns = true;
    std::vector<RestEmbed> embeds;
    QStringList onConflict;
    // `columns=a,"b"`: the only keys of an insert's objects that are written; unset, every key.
    std::optional<QStringList> bodyColumns;
    // Modifiers of embedded levels, keyed by their names from the top ("cards",
    // "cards.card_attachments").
    QMap<QString, RestModifiers> embedded;
};

// Decoded name/value pairs of the query string. Throws RestQueryError.
RestQuery parseRestQuery(const QList<QPair<QString, QString>>& items);
// "op.value" or "not.op.value" for `column`. Throws RestQueryError.
RestFilter parseRestFilter(const QString& column, const QString& expression);

// The public schema as read from the catalogue when the server starts.
struct RestColumn {
    QString name;
    QString type; // as the catalogue spells it, e.g. "text[]"
};

// A way from the rows of one table to rows of another.
struct RestRelation {
    QString target;
    // The foreign key's name, or the function's for a relationship given by a function
    // `public.name(row of this table)` that returns the target's rows.
    QString name;
    bool viaFunction = false;
    // Foreign keys: this table's columns equal the target's, pair by pair.
    QStringList columns;
    QStringList targetColumns;
    // The foreign key's own columns, on whichever side they are; a hint may name them.
    QStringList keyColumns;
    bool toOne = false; // an object (or null) rather than an array
};

struct RestTable {
    QString name;
    QList<RestColumn> columns;
    QStringList primaryKey;
    QList<RestRelation> relations;

    const RestColumn* column(const QString& name) const;
};

using RestSchema = QHash<QString, RestTable>;

// Records a foreign key of `source` in both directions; `uniqueKey` when its columns are also
// unique in `source`, which makes the way back lead to one row too.
void addForeignKey(RestSchema& schema, const QString& name, const QString& source,
                   const QStringList& columns, const QString& target,
                   const QStringList& targetColumns, bool uniqueKey);

// The values of one statement, numbered in the order they are added.
class RestParams {
public:
    // The placeholder of the value, cast to `type`. Throws RestQueryError for a value holding
    // U+0000, which the database cannot take as a parameter.
    QString add(const SqlParam& value, const QString& type);
    const QList<SqlParam>& values() const { return m_values; }

private:
    QList<SqlParam> m_values;
};

// Names reach SQL only after the catalogue knew them; quoting keeps odd ones literal anyway.
QString quotedName(const QString& name);
// A table of the public schema, quoted.
QString tableRef(const QString& name);

// Every statement builder below checks each name against the schema and throws RestQueryError.

// " where ..." over the table aliased `_t`, or an empty text without conditions.
QString restWhereClause(const RestTable& table, const RestModifiers& modifiers, RestParams& params);
// The rows of a read, one column per selected column or embedded resource. Embedded rows come
// from correlated subqueries, so every table read is subject to its own row-level security.
QString restReadSql(const RestSchema& schema, const RestTable& table, const RestQuery& query,
                    RestParams& params);

} // namespace tavora::backend
