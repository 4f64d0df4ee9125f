#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace tavora::backend {

// A query string that cannot be understood; the message is meant for the caller.
class RestQueryError : public std::runtime_error {
public:
    explicit RestQueryError(const QString& message) : std::runtime_error(message.toStdString()) {}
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

// Names are not checked here: the caller holds the catalogue.
struct RestQuery {
    QStringList columns; // empty: all
    QList<RestFilter> filters;
    QList<QList<RestFilter>> anyOf; // each group holds when one of its filters does
    QList<RestOrder> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    QStringList onConflict;
};

// Decoded name/value pairs of the query string. Throws RestQueryError.
RestQuery parseRestQuery(const QList<QPair<QString, QString>>& items);
// "op.value" or "not.op.value" for `column`. Throws RestQueryError.
RestFilter parseRestFilter(const QString& column, const QString& expression);

} // namespace tavora::backend
