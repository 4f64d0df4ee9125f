/*
 * Serves table and function requests under /rest/v1/ by turning each into SQL that runs in one
 * transaction under the caller's own role. The constructor and loadRelations read the tables,
 * keys, links and functions of the public schema into maps, and request handling looks table,
 * column and function names up there before they go into SQL text, while values travel as
 * parameters. Reads go straight to answerRows; inserts, updates and deletes build their statements
 * and hand them to write, which sends them directly or through answerRows. Both ways end in runAs,
 * which sets the role and turns database errors into HTTP ones. restErrorResponse then gives
 * errors their JSON shape.
 */
#include "rest_api.h"

#include "auth_api.h"
#include "database.h"
#include "database_pool.h"
#include "router.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>

namespace tavora::backend {

namespace {

const QString kRestPrefix = QStringLiteral("/rest/v1/");
const QString kRpcPrefix = QStringLiteral("rpc/");

// Several preferences come comma-separated in one header.
QStringList preferences(const HttpRequest& request)
{
    // A request without the header yields one empty token, which does no harm because callers look
    // for whole tokens such as "count=exact". Trimming lets "return=representation, count=exact"
    // split into two tokens that match exactly.
    QStringList tokens;
    for (const QByteArray& part : request.header("prefer").split(',')) {
        tokens.append(QString::fromUtf8(part.trimmed()));
    }
    return tokens;
}

// The search is for a substring, so the media type also counts when parameters or other accepted
// types stand around it.
bool wantsObject(const HttpRequest& request)
{
    return request.header("accept").contains("application/vnd.pgrst.object+json");
}

RestQuery parsedQuery(const HttpRequest& request)
{
    // A '+' in a query is a space, as form encoding (and so every stock client) writes it; a
    // plus itself comes as %2B.
    QString encoded = request.query.query(QUrl::FullyEncoded);
    // This has to happen while the query is still encoded: once decoded, a space written as '+'
    // and a real plus look the same. For example "a+b%2Bc" becomes "a%20b%2Bc" here and "a b+c"
    // after decoding.
    encoded.replace(QLatin1Char('+'), QStringLiteral("%20"));
    return parseRestQuery(QUrlQuery(encoded).queryItems(QUrl::FullyDecoded));
}

// Takes a body that is already JSON text and sends it unchanged, so what the database spelled is
// not parsed and written again. An empty body is passed for answers such as 204.
HttpResponse jsonText(int status, const QByteArray& body)
{
    HttpResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    response.body = body;
    return response;
}

// What a client may see of a database error: its message, detail and hint, without the parts
// that tell where inside the server it failed (context, statement text and position).
HttpError clientError(int status, const DatabaseError& error)
{
    static const QRegularExpression kLabel(QStringLiteral("^(?:[A-Z][A-Z ]*:  |LINE \\d+: )"));
    QString message;
    QString details;
    QString hint;
    // The part a line belongs to; the first line starts with the severity ("ERROR:  ").
    const auto partOf = [&](qsizetype line, QStringView label) -> QString* {
        if (line == 0) {
            return &message;
        }
        if (label == u"DETAIL:  ") {
            return &details;
        }
        return label == u"HINT:  " ? &hint : nullptr;
    };
    QString* part = nullptr;
    const QStringList lines = QString::fromStdString(error.what()).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch label = kLabel.match(lines[i]);
        // "ERROR:  duplicate key", "DETAIL:  Key (id)=(1) exists." and "CONTEXT:  somewhere" end
        // as message "duplicate key" and details "Key (id)=(1) exists."; the context is dropped.
        // If the first line has no label, the captured length is 0 and the whole line is kept.
        if (i == 0 || label.hasMatch()) {
            part = partOf(i, label.capturedView());
            if (part != nullptr) {
                *part = lines[i].mid(label.capturedLength());
            }
        } else if (part != nullptr) {
            *part += QLatin1Char('\n') + lines[i];
        }
    }
    return HttpError(status, QString::fromLatin1(error.sqlState()), message.trimmed(),
                     details.trimmed(), hint.trimmed());
}

// What the caller did wrong, told apart from what went wrong here (left to the router).
[[noreturn]] void rethrowForCaller(const DatabaseError& error)
{
    // Insufficient privilege (42501) becomes 403. The other states tested below cover bad data,
    // broken constraints, exceeded limits, unknown columns or functions, and errors that database
    // functions raise themselves (P0001). What matches none of them is thrown on as a
    // DatabaseError.
    const QByteArray& state = error.sqlState();
    if (state == "42501") {
        throw clientError(403, error);
    }
    // Unique (23505) and foreign key (23503) violations are conflicts with stored rows. They must
    // be tested before the class check below, whose "23" would turn them into 400 like the other
    // constraint errors.
    if (state == "23505" || state == "23503") {
        throw clientError(409, error);
    }
    // Class 21: a batch that changes one row twice.
    if (state.startsWith("21") || state.startsWith("22") || state.startsWith("23") ||
        state.startsWith("54") || state == "42883" || state == "42804" || state == "42P18" ||
        state == "42703" || state == "42P10" || state == "P0001") {
        throw clientError(400, error);
    }
    throw error;
}

// The count comes as text because a caller may know only a lower bound: with a cap of 1000,
// refuseOverCap passes "more than 1000 match", while insert passes the exact number of rows.
HttpError tooManyRows(const QString& count, int cap, const QString& hint)
{
    return HttpError(
        413, QStringLiteral("54000"),
        QStringLiteral("Too many rows in one write: %1 (at most %2)").arg(count).arg(cap), {},
        hint);
}

// Gives the rows to insert as an array of objects. A single object becomes an array of one, so
// insert has one case to handle; an empty array is let through and insert answers it without a
// statement.
QJsonArray bodyRows(const HttpRequest& request)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw HttpError(400, QStringLiteral("PGRST102"),
                        QStringLiteral("Could not parse request body as JSON: ") +
                            parseError.errorString());
    }
    if (document.isObject()) {
        return QJsonArray{document.object()};
    }
    if (!document.isArray()) {
        throw HttpError(400, QStringLiteral("PGRST102"),
                        QStringLiteral("The body must be an object or an array of objects"));
    }
    const QJsonArray rows = document.array();
    // The row builders call toObject() on each element, which would turn a number or a string into
    // an empty object and so into a row of defaults. Such elements are refused here instead.
    for (const QJsonValue& row : rows) {
        if (!row.isObject()) {
            throw HttpError(400, QStringLiteral("PGRST102"),
                            QStringLiteral("Every element of the body must be an object"));
        }
    }
    return rows;
}

// insert is the handler that uses `columns`; read, update and remove call this so that a client
// learns that the parameter has no effect there, rather than having it ignored.
void refuseBodyColumns(const RestQuery& query)
{
    if (query.bodyColumns) {
        throw HttpError(400, QStringLiteral("PGRST100"),
                        QStringLiteral("columns applies to inserts only"));
    }
}

// True for codes that clients of the table API can already read: those starting with PGRST, and
// anything shaped like an SQLSTATE, five digits or capital letters. "42P01" passes, "bad_json"
// does not.
bool isRestCode(const QString& code)
{
    return code.startsWith(QLatin1String("PGRST")) ||
           (code.size() == 5 && std::all_of(code.begin(), code.end(), [](QChar c) {
                return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
            }));
}

// Errors raised before the table API's own checks (the caller's key and token, the router)
// carry names of the accounts API.
QString restCode(const HttpError& error)
{
    // A code that already fits goes out unchanged. Otherwise "bad_json" is translated by name and
    // the rest by status: 401 gives PGRST301, 405 gives PGRST117, 500 and above PGRSTX00, and
    // other statuses PGRST100.
    if (isRestCode(error.errorCode())) {
        return error.errorCode();
    }
    if (error.errorCode() == QLatin1String("bad_json")) {
        return QStringLiteral("PGRST102");
    }
    switch (error.status()) {
    case 401:
        return QStringLiteral("PGRST301");
    case 405:
        return QStringLiteral("PGRST117");
    default:
        return error.status() >= 500 ? QStringLiteral("PGRSTX00") : QStringLiteral("PGRST100");
    }
}

// Makes an empty detail or hint appear as a JSON null instead of an empty string.
QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// A value in its JSON spelling, as the database reads it.
QString jsonSpelling(const QJsonValue& value)
{
    // QJsonDocument writes only arrays and objects at the top level, so the value is wrapped in an
    // array and the two brackets are cut off again: 5 is written as "[5]" and comes back as "5",
    // and a string keeps its quotes.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// Looks through nested arrays and objects, keys included, since a U+0000 at any depth makes the
// database refuse the value.
bool holdsNul(const QJsonValue& value)
{
    if (value.isString()) {
        return value.toString().contains(QChar(u'\0'));
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::any_of(array.begin(), array.end(),
                           [](const QJsonValue& item) { return holdsNul(item); });
    }
    // Numbers, booleans and null also arrive here; toObject() gives an empty object for them, so
    // the loop does not run and the answer is false.
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().contains(QChar(u'\0')) || holdsNul(it.value())) {
            return true;
        }
    }
    return false;
}

// A json column keeps a \u0000 as sent, but the database's JSON functions refuse to decode one.
// Its values therefore reach the statement as JSON strings of their JSON text: decoding gives
// back that text, which is cast to json as it was.
bool sentAsText(const RestColumn& column)
{
    // The comparison is exact, so jsonb does not count: its values are sent as ordinary JSON, and
    // a U+0000 in one is refused through refuseNul.
    return column.type == QLatin1String("json");
}

[[noreturn]] void refuseNul(const RestTable& table, const RestColumn& column)
{
    throw HttpError(400, QStringLiteral("22P05"),
                    QStringLiteral("Column %1 of public.%2 is %3, which cannot hold the "
                                   "character U+0000 (\\u0000); only json columns can")
                        .arg(column.name, table.name, column.type));
}

// A row of the body as the statement takes it. Names must have been checked.
QJsonObject statementRow(const RestTable& table, const QJsonObject& row)
{
    // Serves update, which sends one record. The column pointer is dereferenced without a test,
    // hence the need for checkColumns beforehand; statementRowsText relies on the same.
    QJsonObject result;
    for (auto it = row.begin(); it != row.end(); ++it) {
        const RestColumn& column = *table.column(it.key());
        // A null is left as null so that the column becomes SQL null. Spelled as text it would
        // become the JSON value null stored in the column, which is something else.
        if (sentAsText(column) && !it.value().isNull()) {
            result.insert(it.key(), jsonSpelling(it.value()));
            continue;
        }
        if (holdsNul(it.value())) {
            refuseNul(table, column);
        }
        result.insert(it.key(), it.value());
    }
    return result;
}

// Appends `text` as a quoted JSON string. It works on the UTF-8 bytes and copies unescaped runs in
// one piece; bytes of multi-byte characters are 0x80 or higher, so they are not mistaken for a
// quote, a backslash or a control character.
void appendJsonString(QByteArray& out, QStringView text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    // Start of the run not yet copied. For a"b the quote at index 1 first flushes "a", then moves
    // `plain` to 2 and writes the escape; the append after the loop adds the "b".
    qsizetype plain = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.append(utf8.constData() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    out.append(utf8.constData() + plain, utf8.size() - plain);
    out += '"';
}

// A number spelled as Qt's JSON writer spells it, so that it reaches the database as before.
bool appendNumber(QByteArray& out, const QJsonValue& value)
{
    // Going through CBOR tells integers from doubles, so a large integer is written digit by digit
    // and not rounded through a double. The false result also serves as a type test:
    // statementRowsText hands over arrays and objects too and writes them another way when this
    // declines.
    const QCborValue number = QCborValue::fromJsonValue(value);
    if (number.isInteger()) {
        out += QByteArray::number(number.toInteger());
        return true;
    }
    if (number.isDouble() && qIsFinite(number.toDouble())) {
        out += QByteArray::number(number.toDouble(), 'g', QLocale::FloatingPointShortest);
        return true;
    }
    return false;
}

// The rows of the body as the statement takes them, written as one JSON text: the same values as
// statementRow's, without building them again (a large write has thousands). Names must have
// been checked.
QByteArray statementRowsText(const RestTable& table, const QJsonArray& rows)
{
    // Each value takes one of several branches: text of a json column, string, null, boolean,
    // number, or a nested value. A refused U+0000 throws out of the middle, and the partly built
    // text is dropped.
    QByteArray out;
    out += '[';
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonObject row = rows.at(r).toObject();
        out += r == 0 ? "{" : ",{";
        for (auto it = row.begin(); it != row.end(); ++it) {
            const QString key = it.key();
            const RestColumn& column = *table.column(key);
            if (it != row.begin()) {
                out += ',';
            }
            appendJsonString(out, key);
            out += ':';
            const QJsonValue value = it.value();
            if (sentAsText(column) && !value.isNull()) {
                // Empty arrays and objects are written directly, with the same result that
                // jsonSpelling and appendJsonString would give but without building a document.
                const bool empty = (value.isArray() && value.toArray().isEmpty()) ||
                                   (value.isObject() && value.toObject().isEmpty());
                if (empty) {
                    out += value.isArray() ? "\"[]\"" : "\"{}\"";
                } else {
                    appendJsonString(out, jsonSpelling(value));
                }
            } else if (value.isString()) {
                const QString text = value.toString();
                if (text.contains(QChar(u'\0'))) {
                    refuseNul(table, column);
                }
                appendJsonString(out, text);
            } else if (value.isNull()) {
                out += "null";
            } else if (value.isBool()) {
                // What appendNumber declines here is in practice an array or object, for a jsonb
                // or array column for instance. It is searched for U+0000 as a whole and then
                // written by Qt.
                out += value.toBool() ? "true" : "false";
            } else if (!appendNumber(out, value)) {
                if (holdsNul(value)) {
                    refuseNul(table, column);
                }
                out += jsonSpelling(value).toUtf8();
            }
        }
        out += '}';
    }
    out += ']';
    return out;
}

// The column's value in the record `alias` made from statement rows.
QString recordValue(const RestColumn& column, const QString& alias)
{
    // `#>> '{}'` takes the root of a JSON value as text, which for a string is its content without
    // quotes. The value [1], sent as the string "[1]", so comes back as the text [1] and is cast
    // to json; an SQL null stays null.
    const QString value = alias + QLatin1Char('.') + quotedName(column.name);
    return sentAsText(column) ? QStringLiteral("(%1 #>> '{}')::json").arg(value) : value;
}

// Columns in the order the client asked for them, or the whole row when it named none. Names go
// through quotedName, and callers have checked that they exist.
QString selectList(const QStringList& columns, const QString& alias)
{
    if (columns.isEmpty()) {
        return alias + QStringLiteral(".*");
    }
    QStringList items;
    for (const QString& name : columns) {
        items.append(alias + QLatin1Char('.') + quotedName(name));
    }
    return items.join(u", ");
}

} // namespace

// Registered with each route as its error writer, so clients find the same four fields whatever
// failed. Details and hint are null when there is nothing to say.
HttpResponse restErrorResponse(const HttpError& error)
{
    return HttpResponse::json(error.status(),
                              {{QStringLiteral("code"), restCode(error)},
                               {QStringLiteral("details"), textOrNull(error.details())},
                               {QStringLiteral("hint"), textOrNull(error.hint())},
                               {QStringLiteral("message"), error.message()}});
}

RestApi::RestApi(DatabasePool& pool, AuthApi& auth, int maxRowsPerWrite)
    : m_pool(pool), m_auth(auth), m_maxRowsPerWrite(maxRowsPerWrite)
{
    // The schema is read while the object is built, and requests work from these maps, so a table
    // or column added later is not known to them. information_schema.columns lists only what the
    // connecting role has some right to. Leaving schema_migrations out makes requests for it end
    // in a 404.
    const SqlResult columns = m_pool.connection().exec(QStringLiteral(
        "select c.table_name, c.column_name, format_type(a.atttypid, a.atttypmod) as type "
        "from information_schema.columns c "
        "join pg_attribute a on a.attrelid = format('public.%I', c.table_name)::regclass "
        "and a.attname = c.column_name "
        "where c.table_schema = 'public' and c.table_name <> 'schema_migrations' "
        "order by c.table_name, c.ordinal_position"));
    for (int row = 0; row < columns.rowCount(); ++row) {
        RestTable& table = m_tables[columns.text(row, u"table_name")];
        table.name = columns.text(row, u"table_name");
        table.columns.append({columns.text(row, u"column_name"), columns.text(row, u"type")});
    }
    const SqlResult keys = m_pool.connection().exec(QStringLiteral(
        "select k.table_name, k.column_name from information_schema.table_constraints t "
        "join information_schema.key_column_usage k on k.constraint_schema = t.constraint_schema "
        "and k.constraint_name = t.constraint_name "
        "where t.table_schema = 'public' and t.constraint_type = 'PRIMARY KEY' "
        "order by k.table_name, k.ordinal_position"));
    // Key columns are appended in key order; insert uses them as the conflict target when the
    // client names none.
    for (int row = 0; row < keys.rowCount(); ++row) {
        // A lookup with find and not with [], since a key can belong to a table left out above,
        // and [] would create an empty entry that requests could then reach.
        const auto found = m_tables.find(keys.text(row, u"table_name"));
        if (found != m_tables.end()) {
            found->primaryKey.append(keys.text(row, u"column_name"));
        }
    }
    // Only plain functions with named input arguments can be called by name; overloads would
    // make the choice depend on the JSON types, so they are left out.
    const SqlResult functions = m_pool.connection().exec(QStringLiteral(
        "select p.proname as name, p.proretset as returns_set, "
        "format_type(p.prorettype, null) as return_type, "
        "coalesce(array_to_json(p.proargnames), '[]')::text as argument_names, "
        "(select coalesce(json_agg(format_type(u.t, null) order by u.i), '[]')::text "
        " from unnest(p.proargtypes::oid[]) with ordinality as u(t, i)) as argument_types "
        "from pg_proc p where p.pronamespace = 'public'::regnamespace and p.prokind = 'f' "
        "and p.proargmodes is null and p.proname in (select proname from pg_proc "
        "where pronamespace = 'public'::regnamespace group by proname having count(*) = 1)"));
    for (int row = 0; row < functions.rowCount(); ++row) {
        Function function;
        function.name = functions.text(row, u"name");
        function.returnType = functions.text(row, u"return_type");
        function.returnsSet = functions.boolean(row, u"returns_set");
        const QJsonArray names =
            QJsonDocument::fromJson(functions.text(row, u"argument_names").toUtf8()).array();
        const QJsonArray types =
            QJsonDocument::fromJson(functions.text(row, u"argument_types").toUtf8()).array();
        // A function whose arguments have no names gives an empty name list against a filled type
        // list and is skipped here. One without arguments has two empty lists and is kept.
        if (names.size() != types.size()) {
            continue;
        }
        bool named = true;
        // Names and types are filled side by side, so callFunction can use one index for both. A
        // single unnamed argument disqualifies the function, since arguments are passed by name.
        for (qsizetype i = 0; i < names.size(); ++i) {
            named = named && !names[i].toString().isEmpty();
            function.argumentNames.append(names[i].toString());
            function.argumentTypes.append(types[i].toString());
        }
        if (named) {
            m_functions.insert(function.name, function);
        }
    }
    // Has to come after m_tables is filled: links are recorded only between tables found there.
    loadRelations();
}

void RestApi::loadRelations()
{
    const auto names = [](const QString& json) {
        QStringList list;
        for (const QJsonValue& name : QJsonDocument::fromJson(json.toUtf8()).array()) {
            list.append(name.toString());
        }
        return list;
    };
    // Both column lists are sorted by their position in the constraint, so the first source column
    // belongs to the first target column and so on. unique_key is true when a primary key or
    // unique constraint covers exactly the same columns in any order: for a foreign key on (a, b)
    // one on (b, a) counts, one on (a) alone does not.
    const SqlResult keys = m_pool.connection().exec(QStringLiteral(
        "select c.conname as name, src.relname as source, dst.relname as target, "
        "(select json_agg(a.attname order by k.i) from unnest(c.conkey) with ordinality "
        " as k(n, i) join pg_attribute a on a.attrelid = c.conrelid and a.attnum = k.n)::text "
        " as columns, "
        "(select json_agg(a.attname order by k.i) from unnest(c.confkey) with ordinality "
        " as k(n, i) join pg_attribute a on a.attrelid = c.confrelid and a.attnum = k.n)::text "
        " as target_columns, "
        "exists (select 1 from pg_constraint u where u.conrelid = c.conrelid "
        " and u.contype in ('p', 'u') and u.conkey @> c.conkey and u.conkey <@ c.conkey) "
        " as unique_key "
        "from pg_constraint c join pg_class src on src.oid = c.conrelid "
        "join pg_class dst on dst.oid = c.confrelid "
        "where c.contype = 'f' and src.relnamespace = 'public'::regnamespace "
        "and dst.relnamespace = 'public'::regnamespace order by src.relname, c.conname"));
    for (int row = 0; row < keys.rowCount(); ++row) {
        const QString source = keys.text(row, u"source");
        const QString target = keys.text(row, u"target");
        if (!m_tables.contains(source) || !m_tables.contains(target)) {
            continue;
        }
        addForeignKey(m_tables, keys.text(row, u"name"), source, names(keys.text(row, u"columns")),
                      target, names(keys.text(row, u"target_columns")),
                      keys.boolean(row, u"unique_key"));
    }
    // Functions taking a row of one table and giving rows of another, for links that a foreign
    // key cannot carry.
    const SqlResult functions = m_pool.connection().exec(QStringLiteral(
        "select p.proname as name, src.relname as source, dst.relname as target, "
        "p.proretset as returns_set from pg_proc p "
        "join pg_type arg on arg.oid = p.proargtypes[0] "
        "join pg_class src on src.oid = arg.typrelid "
        "join pg_type ret on ret.oid = p.prorettype "
        "join pg_class dst on dst.oid = ret.typrelid "
        "where p.pronamespace = 'public'::regnamespace and p.prokind = 'f' and p.pronargs = 1 "
        "and src.relnamespace = 'public'::regnamespace "
        "and dst.relnamespace = 'public'::regnamespace order by p.proname"));
    // The joins through typrelid drop functions whose argument or result is not a table row,
    // because plain types such as text have no relation behind them. What is left links the
    // argument's table to the result's table under the function's name.
    for (int row = 0; row < functions.rowCount(); ++row) {
        const QString source = functions.text(row, u"source");
        const QString target = functions.text(row, u"target");
        if (!m_tables.contains(source) || !m_tables.contains(target)) {
            continue;
        }
        RestRelation relation;
        relation.target = target;
        relation.name = functions.text(row, u"name");
        relation.viaFunction = true;
        // A function that does not return a set gives at most one row, so the link leads to a
        // single object rather than a list.
        relation.toOne = !functions.boolean(row, u"returns_set");
        m_tables[source].relations.append(relation);
    }
}

void RestApi::addRoutes(Router& router)
{
    const QString path = QStringLiteral("/rest/v1/*");
    // The caller is known before anything else is looked at, so a bad token is always a 401.
    router.add(
        "GET", path, [this](const HttpRequest& r) { return read(r, m_auth.requestUser(r)); },
        restErrorResponse);
    router.add(
        "POST", path,
        [this](const HttpRequest& r) {
            // Function calls share the POST route with inserts: "/rest/v1/rpc/sum" leaves
            // "rpc/sum" and then the function name "sum", while "/rest/v1/notes" goes to insert.
            const QString rest = r.path.mid(kRestPrefix.size());
            if (rest.startsWith(kRpcPrefix)) {
                return callFunction(r, m_auth.requestUser(r), rest.mid(kRpcPrefix.size()));
            }
            return insert(r, m_auth.requestUser(r));
        },
        restErrorResponse);
    router.add(
        "PATCH", path, [this](const HttpRequest& r) { return update(r, m_auth.requestUser(r)); },
        restErrorResponse);
    router.add(
        "DELETE", path, [this](const HttpRequest& r) { return remove(r, m_auth.requestUser(r)); },
        restErrorResponse);
}

// Finds the table named by the path behind the prefix. The returned reference points into
// m_tables, which the request handlers do not change. Since the name must match an entry, what
// later goes into the SQL text is a name that came from the database.
const RestTable& RestApi::table(const HttpRequest& request) const
{
    const QString name = request.path.mid(kRestPrefix.size());
    const auto found = m_tables.find(name);
    if (found == m_tables.end()) {
        throw HttpError(404, QStringLiteral("PGRST205"),
                        QStringLiteral("Table public.%1 does not exist").arg(name));
    }
    return *found;
}

// Throws at the first unknown name, with the code the caller chooses. Beyond the clear message it
// is the precondition for the code that dereferences table.column(), such as statementRow,
// statementRowsText and recordValue.
void RestApi::checkColumns(const RestTable& table, const QStringList& names,
                           const QString& code) const
{
    for (const QString& name : names) {
        if (table.column(name) == nullptr) {
            throw HttpError(400, code,
                            QStringLiteral("Column %1 does not exist in table public.%2")
                                .arg(name, table.name));
        }
    }
}

// Runs `sql` in the caller's name. The settings are made with set_config's third argument true, so
// they last until the transaction ends and do not stay on the pooled connection. The role changes
// before `sql` runs, so grants and row-level security are those of `authenticated` or `anon`. With
// `commit` false the caller has to commit after looking at the result.
SqlResult RestApi::runAs(Transaction& transaction, const User& user, const QString& sql,
                         const RestParams& params, bool commit)
{
    // The caller's claims and role go with the statement: one round trip for the request.
    const SqlStatement identity{
        QStringLiteral("select set_config('request.jwt.claim.sub', $1, true), "
                       "set_config('request.jwt.claim.role', $2, true), "
                       "set_config('role', $2, true)"),
        {user.value_or(QString()),
         user ? QStringLiteral("authenticated") : QStringLiteral("anon")}};
    try {
        // The results come in the order of the statements, so the last one belongs to `sql` and
        // that of the identity statement is dropped.
        return transaction.run({identity, {sql, params.values()}}, commit).last();
    } catch (const DatabaseError& error) {
        rethrowForCaller(error);
    }
}

// Wraps `rows` in an outer select that gives one row: the JSON array of the rows as `body`, their
// number as `n`, the count for a read as `total`, and the rows a capped write matched as
// `matched`. Parts that do not apply are typed nulls. The texts are put in by one arg() call, so a
// percent sign inside one of them is not taken for a placeholder.
HttpResponse RestApi::answerRows(const HttpRequest& request, const User& user, const QString& with,
                                 const QString& rows, const RestParams& params, int status,
                                 bool withBody, const ReadRange* range, const RowCap* cap)
{
    const bool single = wantsObject(request);
    Transaction transaction(m_pool.connection(), true);
    // Only an answer of one object, or of a capped write, has to be looked at before the
    // commit.
    const SqlResult result = runAs(
        transaction, user,
        QStringLiteral("%1 select %2 as body, count(*) as n, %3 as total, %4 as matched "
                       "from (%5) as _s")
            .arg(with,
                 withBody ? QStringLiteral("coalesce(json_agg(_s), '[]')::text")
                          : QStringLiteral("null::text"),
                 range && !range->countSql.isEmpty()
                     ? QStringLiteral("(select count(*) from (%1) as _c)").arg(range->countSql)
                     : QStringLiteral("null::bigint"),
                 cap ? cap->matched() : QStringLiteral("null::bigint"), rows),
        params, !single && !cap);
    // Both checks throw before commit() is reached. The cap goes first, so a write of too many
    // rows is reported as such even when the client also asked for a single object.
    if (cap) {
        refuseOverCap(result);
    }
    // No row and several rows are both refused. For a write this means that a client asking for
    // one object changes exactly one row or none.
    if (single && result.integer(0, u"n") != 1) {
        throw HttpError(406, QStringLiteral("PGRST116"),
                        QStringLiteral("Cannot coerce the result to a single JSON object"),
                        QStringLiteral("The result contains %1 rows").arg(result.integer(0, u"n")));
    }
    // In the other cases runAs has already committed together with the statement.
    if (single || cap) {
        transaction.commit();
    }
    // A successful write without a body turns 200 into 204, while the 201 of an insert stays.
    if (!withBody) {
        return jsonText(status == 200 ? 204 : status, {});
    }
    const QByteArray body = result.utf8(0, u"body");
    if (range) {
        // "first-last/total" as the stock clients read a count; "*" for a total not counted.
        const qint64 count = result.integer(0, u"n");
        const QByteArray total =
            range->countSql.isEmpty() ? QByteArray("*") : result.text(0, u"total").toLatin1();
        const QByteArray span = count == 0 ? QByteArray("*")
                                           : QByteArray::number(range->offset) + '-' +
                                                 QByteArray::number(range->offset + count - 1);
        HttpResponse response = jsonText(status, single ? body.mid(1, body.size() - 2) : body);
        response.headers.append({"Content-Range", span + '/' + total});
        return response;
    }
    if (single) {
        // The aggregate of one row is "[row]". The row is cut out rather than taken with the
        // database's JSON functions, which would refuse a \u0000 in it.
        return jsonText(status, body.mid(1, body.size() - 2));
    }
    return jsonText(status, body);
}

HttpResponse RestApi::read(const HttpRequest& request, const User& user)
{
    const RestTable& target = table(request);
    const RestQuery query = parsedQuery(request);
    refuseBodyColumns(query);
    RestParams params;
    // This query and the count query below add to the same `params`, since both end up in one
    // statement with one list of parameters. The second call therefore continues the numbering of
    // the first.
    const QString rows = restReadSql(m_tables, target, query, params);
    ReadRange range;
    range.offset = query.offset.value_or(0);
    // The total covers the rows the filters match, not the page, so limit and offset are taken out
    // of the copy; order makes no difference to a count. Being part of the same statement, the
    // count sees the same data as the rows.
    if (preferences(request).contains(QStringLiteral("count=exact"))) {
        RestQuery all = query;
        all.limit.reset();
        all.offset.reset();
        all.order.clear();
        range.countSql = restReadSql(m_tables, target, all, params);
    }
    return answerRows(request, user, {}, rows, params, 200, true, &range);
}

QString RestApi::RowCap::matched() const
{
    // The step _n exists only when there is a filter to count by; write adds it under the same
    // condition. Without it the constant 0 keeps the statement valid and passes the first check of
    // refuseOverCap.
    return matching.isEmpty() ? QStringLiteral("0::bigint") : QStringLiteral("(select n from _n)");
}

void RestApi::refuseOverCap(const SqlResult& result) const
{
    const QString hint = QStringLiteral("Narrow the filter and send several requests");
    // The count stops one past the cap, so the exact number is not known: with a cap of 1000, 1001
    // stands for anything above it. The write itself has then touched no row, because its
    // condition on _n was false.
    if (result.integer(0, u"matched") > m_maxRowsPerWrite) {
        throw tooManyRows(QStringLiteral("more than %1 match").arg(m_maxRowsPerWrite),
                          m_maxRowsPerWrite, hint);
    }
    // Without a filter, or where row-level security lets a write reach rows that its count did
    // not see, the rows written decide.
    if (result.integer(0, u"n") > m_maxRowsPerWrite) {
        throw tooManyRows(QString::number(result.integer(0, u"n")), m_maxRowsPerWrite, hint);
    }
}

// Appends the filter to `sql` and returns the matching select that write counts beforehand. Both
// use the same clause with the same placeholders, which is why the filter's values are added to
// `params` once and the table is called _t in both.
RestApi::RowCap RestApi::rowCap(const RestTable& table, const RestQuery& query, RestParams& params,
                                QString& sql) const
{
    const QString where = restWhereClause(table, query, params);
    if (where.isEmpty()) {
        sql += where;
        return {};
    }
    // The added condition makes the write do nothing when too many rows match, so a refused
    // request does not first change them and then roll back. arg() applies to this literal alone,
    // so the filter text is not searched for placeholders.
    sql += where + QStringLiteral(" and (select n from _n) <= %1").arg(m_maxRowsPerWrite);
    return {QStringLiteral("select 1 from %1 as _t%2").arg(tableRef(table.name), where)};
}

// Runs the statements as steps of one WITH query; PostgreSQL carries out data-changing steps
// completely whether or not their rows are read. A delete with a filter and a cap of 1000 becomes:
// with _n as (count of matches, limit 1001), _w0 as (delete ... and (select n from _n) <= 1000
// returning 1) select the two counts. insert passes no cap, having counted its rows itself.
HttpResponse RestApi::write(const HttpRequest& request, const User& user, const RestQuery& query,
                            const QStringList& statements, const RestParams& params, int status,
                            const RowCap* cap)
{
    if (query.limit || query.offset || !query.order.isEmpty()) {
        throw HttpError(400, QStringLiteral("PGRST100"),
                        QStringLiteral("limit, offset and order apply to reads only"));
    }
    if (!query.embeds.empty() || !query.embedded.isEmpty()) {
        throw HttpError(400, QStringLiteral("PGRST100"),
                        QStringLiteral("Embedded resources apply to reads only"));
    }
    const bool representation =
        preferences(request).contains(QStringLiteral("return=representation"));
    QStringList steps;
    // The addition is done in 64 bits, so even the largest int as cap does not overflow.
    if (cap && !cap->matching.isEmpty()) {
        // One past the cap is enough to refuse.
        steps.append(QStringLiteral("_n as (select count(*) as n from (%1 limit %2) as _m)")
                         .arg(cap->matching)
                         .arg(qint64(m_maxRowsPerWrite) + 1));
    }
    // A request for a single object takes the longer way below even without return=representation,
    // because answerRows has to count the rows to tell whether there is exactly one.
    if (!representation && !wantsObject(request)) {
        // Nothing is read back, so no row goes through the database's JSON functions, and the
        // caller needs no right to read what he wrote.
        for (qsizetype i = 0; i < statements.size(); ++i) {
            // The number goes in first and the statement after it, so a percent sign inside the
            // statement is not read as a placeholder by a later arg(). The steps are then named
            // _w0, _w1 and so on.
            steps.append(QStringLiteral("_w%1 as (%2%3)")
                             .arg(i)
                             .arg(statements[i], cap ? QStringLiteral(" returning 1") : QString()));
        }
        Transaction transaction(m_pool.connection(), true);
        // Without a cap nothing has to be checked, so the statement commits in the same call. The
        // empty select list is valid in PostgreSQL and returns no columns.
        if (!cap) {
            runAs(transaction, user, QStringLiteral("with %1 select").arg(steps.join(u", ")),
                  params, true);
            return jsonText(status == 200 ? 204 : status, {});
        }
        // Only _w0 is counted, which is enough because the callers that pass a cap, update and
        // remove, send a single statement. The commit waits until refuseOverCap has let both
        // counts pass.
        refuseOverCap(runAs(transaction, user,
                            QStringLiteral("with %1 select %2 as matched, "
                                           "(select count(*) from _w0) as n")
                                .arg(steps.join(u", "), cap->matched()),
                            params, false));
        transaction.commit();
        return jsonText(status == 200 ? 204 : status, {});
    }
    QStringList results;
    // Every statement names its table _t; an update's other source must not join the answer.
    for (qsizetype i = 0; i < statements.size(); ++i) {
        steps.append(QStringLiteral("_w%1 as (%2 returning _t.*)").arg(i).arg(statements[i]));
        results.append(QStringLiteral("select * from _w%1").arg(i));
    }
    // The rows of all steps are put together with union all, which works because each returns the
    // full row of the same table. The client's choice of columns is applied outside, over the
    // joined result.
    return answerRows(
        request, user, QStringLiteral("with ") + steps.join(u", "),
        QStringLiteral("select %1 from (%2) as _w")
            .arg(selectList(query.columns, QStringLiteral("_w")), results.join(u" union all ")),
        params, status, representation, nullptr, cap);
}

HttpResponse RestApi::insert(const HttpRequest& request, const User& user)
{
    const RestTable& target = table(request);
    const RestQuery query = parsedQuery(request);
    checkColumns(target, query.columns, QStringLiteral("42703"));
    checkColumns(target, query.onConflict);
    if (!query.filters.isEmpty() || !query.anyOf.isEmpty()) {
        throw HttpError(400, QStringLiteral("PGRST100"),
                        QStringLiteral("An insert takes no filters"));
    }
    const QStringList prefer = preferences(request);
    const std::optional<QStringList>& only = query.bodyColumns;
    if (only) {
        checkColumns(target, *only);
    }
    // A column that a row leaves out takes its default, unless `columns` lists it without
    // missing=default: then it is null. For defaults rows are inserted in groups with the same
    // keys, each group naming only its own columns.
    const bool defaults = !only || prefer.contains(QStringLiteral("missing=default"));
    const QJsonArray rows = bodyRows(request);
    // Counting the parsed rows before a statement is built is what lets insert call write without
    // a cap.
    if (rows.size() > m_maxRowsPerWrite) {
        throw tooManyRows(QString::number(rows.size()), m_maxRowsPerWrite,
                          QStringLiteral("Send the rows in several requests"));
    }
    // If a check is set, it gets the rows as parsed, before keys outside `columns` are dropped and
    // before unknown keys are refused, so it has to cope with names the table does not have.
    if (m_writeCheck) {
        m_writeCheck(target.name, rows, user);
    }
    // Rows with the same set of keys share a group: {a,b}, {a}, {b,a} give one group of two rows
    // and one of one. Key order in the body does not matter, because QJsonObject lists its keys
    // sorted.
    QList<QPair<QStringList, QJsonArray>> groups;
    for (const QJsonValue& value : rows) {
        QJsonObject row = value.toObject();
        if (only) {
            // row.keys() is a separate list, so removing from the row does not disturb the loop.
            // Keys outside `columns` are dropped without an error, even when the table has no such
            // column.
            for (const QString& key : row.keys()) {
                if (!only->contains(key)) {
                    row.remove(key);
                }
            }
        } else {
            checkColumns(target, row.keys());
        }
        // Without defaults each row is filed under the full `columns` list, which gives one group;
        // a key that a row leaves out is then filled with null by json_populate_recordset.
        const QStringList names = defaults ? row.keys() : *only;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&names](const auto& g) { return g.first == names; });
        // A row without keys gets a group of its own, because "default values" inserts exactly one
        // row: two empty objects need two statements. The iterator is taken anew after the append,
        // which can move the list's memory.
        if (group == groups.end() || names.isEmpty()) {
            groups.append({names, {}});
            group = std::prev(groups.end());
        }
        group->second.append(row);
    }
    const bool merge = prefer.contains(QStringLiteral("resolution=merge-duplicates"));
    const bool ignore = prefer.contains(QStringLiteral("resolution=ignore-duplicates"));
    // An empty array is a success that touches nothing: there is no step to put into the WITH
    // query, so the answer is given here.
    if (rows.isEmpty()) {
        return jsonText(201, prefer.contains(QStringLiteral("return=representation"))
                                 ? QByteArray("[]")
                                 : QByteArray());
    }
    const QStringList conflict = query.onConflict.isEmpty() ? target.primaryKey : query.onConflict;
    // PostgreSQL demands a conflict target for "do update" but not for "do nothing", so ignoring
    // duplicates works without a key and then covers conflicts on whichever unique constraint the
    // table has.
    if (merge && conflict.isEmpty()) {
        throw HttpError(400, QStringLiteral("PGRST100"),
                        QStringLiteral("Merging needs on_conflict on a table without a "
                                       "primary key"));
    }
    QStringList conflictColumns;
    for (const QString& name : conflict) {
        conflictColumns.append(quotedName(name));
    }
    const QString arbiter =
        conflict.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(conflictColumns.join(u", "));

    RestParams params;
    QStringList statements;
    // A group becomes: insert into T as _t (a, b) select _r.a, _r.b from
    // json_populate_recordset(null::T, $1) as _r. Its rows travel as one JSON parameter, so the
    // number of parameters grows with the groups and not with the values.
    for (const auto& [names, groupRows] : groups) {
        QString sql;
        if (names.isEmpty()) {
            sql = QStringLiteral("insert into %1 as _t default values").arg(tableRef(target.name));
        } else {
            QStringList columns;
            QStringList values;
            for (const QString& name : names) {
                columns.append(quotedName(name));
                values.append(recordValue(*target.column(name), QStringLiteral("_r")));
            }
            const QByteArray sent = statementRowsText(target, groupRows);
            sql = QStringLiteral("insert into %1 as _t (%2) select %3 from "
                                 "json_populate_recordset(null::%1, %4) as _r")
                      .arg(tableRef(target.name), columns.join(u", "), values.join(u", "),
                           params.add(QString::fromUtf8(sent), QStringLiteral("json")));
        }
        if (merge || ignore) {
            // Only the columns written change; the rest of an existing row stays as it was.
            QStringList assignments;
            for (const QString& name : names) {
                if (!conflict.contains(name)) {
                    assignments.append(QStringLiteral("%1 = excluded.%1").arg(quotedName(name)));
                }
            }
            // Ignoring wins when both preferences are sent. With merging there may be nothing left
            // to assign, as when only key columns were written; an empty "set" would be invalid,
            // so the existing row is left alone. Rows skipped by "do nothing" do not appear in a
            // returned representation.
            if (ignore || assignments.isEmpty()) {
                sql += QStringLiteral(" on conflict%1 do nothing").arg(arbiter);
            } else {
                sql += QStringLiteral(" on conflict%1 do update set %2")
                           .arg(arbiter, assignments.join(u", "));
            }
        }
        statements.append(sql);
    }
    return write(request, user, query, statements, params, 201);
}

HttpResponse RestApi::update(const HttpRequest& request, const User& user)
{
    const RestTable& target = table(request);
    const RestQuery query = parsedQuery(request);
    refuseBodyColumns(query);
    checkColumns(target, query.columns, QStringLiteral("42703"));
    const QJsonObject body = request.jsonBody();
    // An update needs at least one assignment, since "set" without any is not valid SQL.
    if (body.isEmpty()) {
        throw HttpError(400, QStringLiteral("PGRST102"), QStringLiteral("Nothing to update"));
    }
    // Comes before the assignments and statementRow are built, as both dereference the columns
    // they look up.
    checkColumns(target, body.keys());
    if (m_writeCheck) {
        m_writeCheck(target.name, QJsonArray{body}, user);
    }
    RestParams params;
    QStringList assignments;
    for (const QString& name : body.keys()) {
        assignments.append(QStringLiteral("%1 = %2").arg(
            quotedName(name), recordValue(*target.column(name), QStringLiteral("_r"))));
    }
    // The body goes as sent where it can, so that its numbers keep every digit.
    const QJsonObject sent = statementRow(target, body);
    // The two are equal when no json column had to be turned into text. Then the raw body is sent,
    // and a numeric with more digits than a double holds is not rounded by Qt's parser; otherwise
    // the converted record is written out.
    const QString record =
        sent == body ? QString::fromUtf8(request.body)
                     : QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact));
    QString sql = QStringLiteral("update %1 as _t set %2 from json_populate_record(null::%1, %3) "
                                 "as _r")
                      .arg(tableRef(target.name), assignments.join(u", "),
                           params.add(record, QStringLiteral("json")));
    // Called after the record has been added and the "set ... from" part is complete, because it
    // appends the where clause to `sql` and its values to `params`. The result is a local that
    // write uses by pointer until it returns.
    const RowCap cap = rowCap(target, query, params, sql);
    return write(request, user, query, {sql}, params, 200, &cap);
}

HttpResponse RestApi::remove(const HttpRequest& request, const User& user)
{
    const RestTable& target = table(request);
    const RestQuery query = parsedQuery(request);
    refuseBodyColumns(query);
    checkColumns(target, query.columns, QStringLiteral("42703"));
    RestParams params;
    // Without a filter this stays a delete of the whole table, and the number of rows deleted is
    // then checked against the cap before the commit.
    QString sql = QStringLiteral("delete from %1 as _t").arg(tableRef(target.name));
    const RowCap cap = rowCap(target, query, params, sql);
    return write(request, user, query, {sql}, params, 200, &cap);
}

// Calls a function with named arguments, so the order of the keys in the body does not matter and
// arguments left out take their defaults. If one without a default is left out, PostgreSQL finds
// no matching function (42883), which runAs turns into a 400.
HttpResponse RestApi::callFunction(const HttpRequest& request, const User& user,
                                   const QString& name)
{
    const auto found = m_functions.find(name);
    if (found == m_functions.end()) {
        throw HttpError(404, QStringLiteral("PGRST202"),
                        QStringLiteral("Function public.%1 does not exist").arg(name));
    }
    const Function& function = *found;
    const QJsonObject arguments = request.jsonBody();
    RestParams params;
    QStringList passed;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        const qsizetype index = function.argumentNames.indexOf(it.key());
        if (index < 0) {
            throw HttpError(
                400, QStringLiteral("PGRST202"),
                QStringLiteral("Function public.%1 has no argument %2").arg(name, it.key()));
        }
        const QJsonValue value = it.value();
        SqlParam text;
        // A string is passed as its bare content, without JSON quotes, since the database reads
        // the parameter as text of the argument's type: "abc" goes as abc, 5 as 5, [1,2] as [1,2].
        if (value.isString()) {
            text = value.toString();
        } else if (!value.isNull()) {
            // Numbers, booleans, objects and arrays in their JSON spelling.
            text = jsonSpelling(value);
        }
        passed.append(
            QStringLiteral("%1 => %2")
                .arg(quotedName(it.key()), params.add(text, function.argumentTypes[index])));
    }
    const QString call =
        QStringLiteral("public.%1(%2)").arg(quotedName(function.name), passed.join(u", "));
    // Functions returning a set are answered like a read, as a JSON array, and may be asked for as
    // a single object. They pass no range, so no Content-Range header is sent.
    if (function.returnsSet) {
        return answerRows(request, user, {}, QStringLiteral("select * from %1 as _f").arg(call),
                          params, 200, true);
    }
    // A void function has no value worth reading, so it is called plainly and answered with 204.
    // Other results are turned into JSON by the database itself and sent as they come.
    const bool isVoid = function.returnType == QLatin1String("void");
    Transaction transaction(m_pool.connection(), true);
    const SqlResult result =
        runAs(transaction, user,
              isVoid ? QStringLiteral("select %1").arg(call)
                     : QStringLiteral("select to_json(%1)::text as body").arg(call),
              params, true);
    if (isVoid) {
        return jsonText(204, {});
    }
    // Null comes as an empty text, which no JSON value is.
    const QByteArray body = result.utf8(0, u"body");
    return jsonText(200, body.isEmpty() ? QByteArray("null") : body);
}

} // namespace tavora::backend
