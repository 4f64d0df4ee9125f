/*
 * Checks the table API's query language from text to SQL: query strings go in, and parsed structs,
 * statements or errors come out, without a database connection. The parsing tests compare filters
 * and orders through their defaulted equality, so a difference in one field is enough to fail a
 * case. The SQL tests hand the parsed query to restReadSql with a small schema built by hand, and
 * compare the statement character by character along with the values collected in RestParams. A
 * change in spacing, alias numbering or the order of adding values therefore fails here even if
 * the statement means the same. Malformed syntax has to fail in the parser alone, while unknown
 * names and ambiguous relationships need the schema to be noticed.
 */
#include "rest_query.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace tavora::backend {
namespace {

// Takes the query string without its leading question mark.
RestQuery parse(const QString& queryString)
{
    // FullyDecoded resolves percent escapes before the parser runs, so %22 in a case reaches it as
    // a quote, %3B as a semicolon and %20 as a space. The pairs keep the order they have in the
    // text.
    return parseRestQuery(QUrlQuery(queryString).queryItems(QUrl::FullyDecoded));
}

// Negation comes last here, unlike in RestFilter, so that the common case can leave it out. The
// braces around the values matter: {QString()} is a list of one empty text, {} a list without
// entries.
RestFilter filter(const QString& column, FilterOp op, QStringList values, bool negated = false)
{
    return RestFilter{column, op, negated, std::move(values)};
}

// Each query holds one parameter, so exactly one filter must come out.
TEST(RestQueryTest, ParsesFilters)
{
    struct Case {
        QString query;
        RestFilter expected;
    };
    const QString id = QStringLiteral("id");
    // Two pairs of cases mark the edges. "eq." carries one empty value, while "in.()" carries none
    // at all. In the quoted list, a,b,"c,d" gives three values and not four, because a comma
    // inside quotes does not separate, and a backslash before a quote keeps that quote in the
    // value. For the two pattern operators the star arrives as a percent sign, which is why the
    // expected texts differ from the queries.
    const Case cases[] = {
        {QStringLiteral("id=eq.a"), filter(id, FilterOp::Eq, {QStringLiteral("a")})},
        {QStringLiteral("id=neq.a"), filter(id, FilterOp::Neq, {QStringLiteral("a")})},
        {QStringLiteral("id=gt.3"), filter(id, FilterOp::Gt, {QStringLiteral("3")})},
        {QStringLiteral("id=gte.3"), filter(id, FilterOp::Gte, {QStringLiteral("3")})},
        {QStringLiteral("id=lt.3"), filter(id, FilterOp::Lt, {QStringLiteral("3")})},
        {QStringLiteral("id=lte.3"), filter(id, FilterOp::Lte, {QStringLiteral("3")})},
        // Dots after the operator belong to the value.
        {QStringLiteral("id=eq.1.5"), filter(id, FilterOp::Eq, {QStringLiteral("1.5")})},
        {QStringLiteral("id=eq."), filter(id, FilterOp::Eq, {QString()})},
        {QStringLiteral("id=in.(a,b,%22c,d%22)"),
         filter(id, FilterOp::In,
                {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c,d")})},
        {QStringLiteral("id=in.(%22say%20%5C%22hi%5C%22%22)"),
         filter(id, FilterOp::In, {QStringLiteral("say \"hi\"")})},
        {QStringLiteral("id=in.()"), filter(id, FilterOp::In, {})},
        {QStringLiteral("id=is.null"), filter(id, FilterOp::Is, {QStringLiteral("null")})},
        {QStringLiteral("id=is.true"), filter(id, FilterOp::Is, {QStringLiteral("true")})},
        {QStringLiteral("id=is.false"), filter(id, FilterOp::Is, {QStringLiteral("false")})},
        {QStringLiteral("id=ilike.*Pat*"), filter(id, FilterOp::Ilike, {QStringLiteral("%Pat%")})},
        {QStringLiteral("id=like.a*"), filter(id, FilterOp::Like, {QStringLiteral("a%")})},
        {QStringLiteral("id=not.eq.a"), filter(id, FilterOp::Eq, {QStringLiteral("a")}, true)},
        {QStringLiteral("id=not.is.null"),
         filter(id, FilterOp::Is, {QStringLiteral("null")}, true)},
        // A value is data, whatever it looks like.
        {QStringLiteral("id=eq.x'%3B%20drop%20table%20decks%3B--"),
         filter(id, FilterOp::Eq, {QStringLiteral("x'; drop table decks;--")})},
    };
    for (const Case& c : cases) {
        const RestQuery query = parse(c.query);
        // An assertion rather than an expectation, because first() must not be called on an empty
        // list. A wrong count ends the whole test, so later cases are not reported until it is
        // mended.
        ASSERT_EQ(query.filters.size(), 1) << c.query.toStdString();
        EXPECT_EQ(query.filters.first(), c.expected) << c.query.toStdString();
    }
}

// Items in the group put the column before the operator, separated by a dot, where a plain filter
// has the equals sign. A negation stands between the two, as in d.not.eq.z.
TEST(RestQueryTest, ParsesAlternatives)
{
    // The group holds four commas but only three of them separate filters: the one in c.in.(x,y)
    // lies inside nested parentheses. Splitting at each comma would give five pieces, two of them
    // broken.
    const RestQuery query = parse(QStringLiteral("or=(a.eq.1,b.is.null,c.in.(x,y),d.not.eq.z)"));
    // One "or" parameter makes one group, whatever the number of filters in it.
    ASSERT_EQ(query.anyOf.size(), 1);
    const QList<RestFilter> expected{
        filter(QStringLiteral("a"), FilterOp::Eq, {QStringLiteral("1")}),
        filter(QStringLiteral("b"), FilterOp::Is, {QStringLiteral("null")}),
        filter(QStringLiteral("c"), FilterOp::In, {QStringLiteral("x"), QStringLiteral("y")}),
        filter(QStringLiteral("d"), FilterOp::Eq, {QStringLiteral("z")}, true),
    };
    // The list comparison also fixes the order of the filters, which must be that of the text.
    EXPECT_EQ(query.anyOf.first(), expected);
}

// Covers the parameters with reserved names. Each case states all five results, so a parameter
// that spills into a neighbouring field fails as well.
TEST(RestQueryTest, ParsesSelectOrderPagingAndConflictTarget)
{
    struct Case {
        QString query;
        QStringList columns;
        QList<RestOrder> order;
        std::optional<qint64> limit;
        std::optional<qint64> offset;
        QStringList onConflict;
    };
    // Empty braces mean an unset optional or an empty list. That keeps limit=0, which asks for no
    // rows, apart from a missing limit. It also gives nullsFirst three states: "b.asc.nullslast"
    // expects false, "c.nullsfirst" true, and "a.desc" nothing. In "id,*" the star already covers
    // id, so no column is listed by name.
    const Case cases[] = {
        {QStringLiteral("select=*"), {}, {}, {}, {}, {}},
        {QStringLiteral("select=id,name"),
         {QStringLiteral("id"), QStringLiteral("name")},
         {},
         {},
         {},
         {}},
        {QStringLiteral("select=id,*"), {}, {}, {}, {}, {}},
        {QStringLiteral("order=name"), {}, {{QStringLiteral("name"), false, {}}}, {}, {}, {}},
        {QStringLiteral("order=a.desc,b.asc.nullslast,c.nullsfirst"),
         {},
         {{QStringLiteral("a"), true, {}},
          {QStringLiteral("b"), false, false},
          {QStringLiteral("c"), false, true}},
         {},
         {},
         {}},
        {QStringLiteral("limit=10&offset=20"), {}, {}, 10, 20, {}},
        {QStringLiteral("limit=0"), {}, {}, 0, {}, {}},
        {QStringLiteral("on_conflict=user_id,card_id"),
         {},
         {},
         {},
         {},
         {QStringLiteral("user_id"), QStringLiteral("card_id")}},
    };
    for (const Case& c : cases) {
        const RestQuery query = parse(c.query);
        EXPECT_EQ(query.columns, c.columns) << c.query.toStdString();
        EXPECT_EQ(query.order, c.order) << c.query.toStdString();
        EXPECT_EQ(query.limit, c.limit) << c.query.toStdString();
        EXPECT_EQ(query.offset, c.offset) << c.query.toStdString();
        EXPECT_EQ(query.onConflict, c.onConflict) << c.query.toStdString();
        // Other keys are read as column names, so this makes sure that select, order, limit,
        // offset and on_conflict are not taken for filters too.
        EXPECT_TRUE(query.filters.isEmpty()) << c.query.toStdString();
    }
}

// One query mixes three embeds with modifiers for three levels, to show that each modifier lands
// on its own level and on no other.
TEST(RestQueryTest, ParsesEmbeddedResourcesAndTheirModifiers)
{
    // The dotted prefix of a key chooses the level: "cards.limit" sets the limit of cards,
    // "cards.card_attachments.side" filters the level below, and plain "id" filters the top.
    // Prefixed keys can also carry reserved words, so cards.order and cards.or are an order and a
    // group, not columns.
    const RestQuery query = parse(QStringLiteral(
        "select=id,name,deck:decks!deck_id!inner(name,*),cards(id,card_attachments(side)),"
        "flags()&cards.deleted=eq.false&cards.order=sort_order.desc&cards.limit=5"
        "&cards.offset=1&cards.card_attachments.side=eq.front&cards.or=(a.eq.1,b.eq.2)&id=eq.x"));
    EXPECT_EQ(query.columns, (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
    EXPECT_FALSE(query.allColumns);
    // The tests below index into this vector, so a wrong size has to stop here.
    ASSERT_EQ(query.embeds.size(), 3u);
    const RestEmbed& deck = query.embeds[0];
    EXPECT_EQ(deck.name, QStringLiteral("deck"));
    EXPECT_EQ(deck.relation, QStringLiteral("decks"));
    EXPECT_EQ(deck.hint, QStringLiteral("deck_id"));
    EXPECT_TRUE(deck.inner);
    // The select says deck(name,*): as at the top level, the star wins and the named column is
    // dropped from the list.
    EXPECT_TRUE(deck.allColumns);
    EXPECT_TRUE(deck.columns.isEmpty());
    const RestEmbed& cards = query.embeds[1];
    EXPECT_EQ(cards.name, QStringLiteral("cards"));
    EXPECT_FALSE(cards.inner);
    EXPECT_FALSE(cards.allColumns);
    EXPECT_EQ(cards.columns, QStringList{QStringLiteral("id")});
    ASSERT_EQ(cards.embeds.size(), 1u);
    EXPECT_EQ(cards.embeds[0].relation, QStringLiteral("card_attachments"));
    EXPECT_EQ(cards.embeds[0].columns, QStringList{QStringLiteral("side")});
    // flags() has empty parentheses, which differs from naming the star: the embed is kept in the
    // list but marked as hidden.
    EXPECT_TRUE(query.embeds[2].hidden);

    const QList<RestFilter> topFilters{
        filter(QStringLiteral("id"), FilterOp::Eq, {QStringLiteral("x")})};
    EXPECT_EQ(query.filters, topFilters);
    // Two entries although six parameters carry a prefix: the five for cards are gathered under
    // one key, and the one for card_attachments has its own. The unprefixed id filter adds no
    // entry.
    ASSERT_EQ(query.embedded.size(), 2);
    // value() returns a copy, and binding it to a const reference keeps that copy alive to the end
    // of the test. For a missing key it would return empty modifiers, which the checks below would
    // then report.
    const RestModifiers& onCards = query.embedded.value(QStringLiteral("cards"));
    const QList<RestFilter> cardFilters{
        filter(QStringLiteral("deleted"), FilterOp::Eq, {QStringLiteral("false")})};
    EXPECT_EQ(onCards.filters, cardFilters);
    const QList<RestOrder> cardOrder{{QStringLiteral("sort_order"), true, {}}};
    EXPECT_EQ(onCards.order, cardOrder);
    EXPECT_EQ(onCards.limit, 5);
    EXPECT_EQ(onCards.offset, 1);
    EXPECT_EQ(onCards.anyOf.size(), 1);
    const QList<RestFilter> attachmentFilters{
        filter(QStringLiteral("side"), FilterOp::Eq, {QStringLiteral("front")})};
    EXPECT_EQ(query.embedded.value(QStringLiteral("cards.card_attachments")).filters,
              attachmentFilters);
}

// decks <- cards (cards_deck_id_fkey), cards -> card_attachments through a function, and
// deck_shares with two keys to decks.
RestSchema librarySchema()
{
    // Builds a table from "name type" texts. Each text is split at spaces and only the first two
    // parts are used, so a type spelled with a space, such as "double precision", would be cut to
    // "double", and a text without a space would index past the end.
    const auto table = [](const QString& name, const QStringList& columns) {
        RestTable result;
        result.name = name;
        for (const QString& column : columns) {
            const QStringList parts = column.split(QLatin1Char(' '));
            result.columns.append({parts[0], parts[1]});
        }
        // Each table made here has an id column, which the keys below also use as their target.
        result.primaryKey = {QStringLiteral("id")};
        return result;
    };
    RestSchema schema;
    schema.insert(
        QStringLiteral("decks"),
        table(QStringLiteral("decks"), {QStringLiteral("id text"), QStringLiteral("name text"),
                                        QStringLiteral("is_public boolean")}));
    schema.insert(QStringLiteral("cards"),
                  table(QStringLiteral("cards"),
                        {QStringLiteral("id text"), QStringLiteral("deck_id text"),
                         QStringLiteral("prompt text"), QStringLiteral("deleted boolean"),
                         QStringLiteral("sort_order integer")}));
    schema.insert(QStringLiteral("card_attachments"),
                  table(QStringLiteral("card_attachments"),
                        {QStringLiteral("id uuid"), QStringLiteral("card_id text"),
                         QStringLiteral("side text")}));
    schema.insert(QStringLiteral("deck_shares"),
                  table(QStringLiteral("deck_shares"),
                        {QStringLiteral("id uuid"), QStringLiteral("deck_id text"),
                         QStringLiteral("copy_deck_id text")}));
    const QStringList id{QStringLiteral("id")};
    // Keys are added after the tables because each one is recorded on both its tables. The final
    // false says that several cards may share a deck_id, so decks lead to an array of cards while
    // a card leads to one deck.
    addForeignKey(schema, QStringLiteral("cards_deck_id_fkey"), QStringLiteral("cards"),
                  {QStringLiteral("deck_id")}, QStringLiteral("decks"), id, false);
    addForeignKey(schema, QStringLiteral("deck_shares_deck_id_fkey"), QStringLiteral("deck_shares"),
                  {QStringLiteral("deck_id")}, QStringLiteral("decks"), id, false);
    // The second key between the same two tables makes an embed without a hint ambiguous. It is
    // marked unique, so the way back from decks through copy_deck_id gives one object, where
    // deck_id would give an array.
    addForeignKey(schema, QStringLiteral("deck_shares_copy_deck_id_fkey"),
                  QStringLiteral("deck_shares"), {QStringLiteral("copy_deck_id")},
                  QStringLiteral("decks"), id, true);
    // Added by hand, since addForeignKey covers foreign keys only. The column lists stay empty
    // because the function receives the whole card row, as in "card_attachments"(_t1), and toOne
    // stays false, so the rows come as an array.
    RestRelation attachments;
    attachments.target = QStringLiteral("card_attachments");
    attachments.name = QStringLiteral("card_attachments");
    attachments.viaFunction = true;
    // The relation goes on cards alone, which leaves card_attachments with no way back. The
    // subscript would create an empty table for an unknown key, so cards must be inserted before
    // this.
    schema[QStringLiteral("cards")].relations.append(attachments);
    return schema;
}

// Aliases count the depth: _t is the table read, _t1 and _j1 belong to its embeds, _t2 and _j2 to
// embeds inside those. A subquery is tied to its parent by naming the alias one level up.
TEST(RestQueryTest, BuildsEmbeddedReadsAsCorrelatedSubqueries)
{
    struct Case {
        QString table;
        QString query;
        QString sql;
        // Expected values in placeholder order. They are texts even for numbers, and the cast in
        // the statement supplies the type: limit=2 becomes "2" with $2::bigint. A test such as
        // is.true is written into the SQL and adds no value.
        QList<SqlParam> params;
    };
    // json_agg over no rows gives null, so the coalesce is what turns a parent without matches
    // into an empty array. The cases insert this text at %1, which does not clash with
    // placeholders such as $1.
    const QString many = QStringLiteral("coalesce(json_agg(_j1), '[]'::json)");
    // In the case with an inner embed and a filter, the condition on deleted stands twice, once in
    // the selected subquery and once in the exists test. Both use $1, so just one value is
    // expected.
    const Case cases[] = {
        {QStringLiteral("decks"),
         QStringLiteral("id=eq.d1&order=name.desc&limit=2"),
         QStringLiteral("select _t.* from public.\"decks\" as _t where _t.\"id\" = $1::text "
                        "order by _t.\"name\" desc limit $2::bigint"),
         {QStringLiteral("d1"), QStringLiteral("2")}},
        // One-to-many: an array, with its own filters, order and paging.
        {QStringLiteral("decks"),
         QStringLiteral("select=id,cards(id,prompt)&cards.deleted=eq.false"
                        "&cards.order=sort_order.asc.nullslast&cards.limit=5"),
         QStringLiteral("select _t.\"id\", (select %1 from (select _t1.\"id\", _t1.\"prompt\" "
                        "from public.\"cards\" as _t1 where _t1.\"deck_id\" = _t.\"id\" and "
                        "_t1.\"deleted\" = $1::boolean order by _t1.\"sort_order\" asc nulls "
                        "last limit $2::bigint) as _j1) as \"cards\" from public.\"decks\" as _t")
             .arg(many),
         {QStringLiteral("false"), QStringLiteral("5")}},
        // Many-to-one: one object or null, under its alias.
        {QStringLiteral("cards"),
         QStringLiteral("select=*,deck:decks(name)"),
         QStringLiteral("select _t.*, (select row_to_json(_j1) from (select _t1.\"name\" from "
                        "public.\"decks\" as _t1 where _t1.\"id\" = _t.\"deck_id\") as _j1) as "
                        "\"deck\" from public.\"cards\" as _t"),
         {}},
        // Spaces between items, as the App writes them.
        {QStringLiteral("cards"),
         QStringLiteral("select=*,%20decks(*)"),
         QStringLiteral("select _t.*, (select row_to_json(_j1) from (select _t1.* from "
                        "public.\"decks\" as _t1 where _t1.\"id\" = _t.\"deck_id\") as _j1) as "
                        "\"decks\" from public.\"cards\" as _t"),
         {}},
        // !inner keeps only parents with a match, under the embed's own filters.
        {QStringLiteral("decks"),
         QStringLiteral("select=id,cards!inner(id)&cards.deleted=eq.false&is_public=is.true"),
         QStringLiteral("select _t.\"id\", (select %1 from (select _t1.\"id\" from "
                        "public.\"cards\" as _t1 where _t1.\"deck_id\" = _t.\"id\" and "
                        "_t1.\"deleted\" = $1::boolean) as _j1) as \"cards\" from "
                        "public.\"decks\" as _t where _t.\"is_public\" is true and exists "
                        "(select _t1.\"id\" from public.\"cards\" as _t1 where _t1.\"deck_id\" "
                        "= _t.\"id\" and _t1.\"deleted\" = $1::boolean)")
             .arg(many),
         {QStringLiteral("false")}},
        {QStringLiteral("decks"),
         QStringLiteral("select=id,cards!inner()"),
         QStringLiteral("select _t.\"id\" from public.\"decks\" as _t where exists (select "
                        "_t1.* from public.\"cards\" as _t1 where _t1.\"deck_id\" = _t.\"id\")"),
         {}},
        // Nested, through a function of the card row.
        {QStringLiteral("decks"),
         QStringLiteral("select=cards(prompt,card_attachments(side))"
                        "&cards.card_attachments.side=eq.front"),
         QStringLiteral("select (select %1 from (select _t1.\"prompt\", (select "
                        "coalesce(json_agg(_j2), '[]'::json) from (select _t2.\"side\" from "
                        "public.\"card_attachments\"(_t1) as _t2 where _t2.\"side\" = $1::text) "
                        "as _j2) as \"card_attachments\" from public.\"cards\" as _t1 where "
                        "_t1.\"deck_id\" = _t.\"id\") as _j1) as \"cards\" from public.\"decks\" "
                        "as _t")
             .arg(many),
         {QStringLiteral("front")}},
        // A hint picks one of two keys, by name or by column; a unique key gives an object.
        {QStringLiteral("decks"),
         QStringLiteral("select=id,deck_shares!copy_deck_id(id)"),
         QStringLiteral("select _t.\"id\", (select row_to_json(_j1) from (select _t1.\"id\" "
                        "from public.\"deck_shares\" as _t1 where _t1.\"copy_deck_id\" = "
                        "_t.\"id\") as _j1) as \"deck_shares\" from public.\"decks\" as _t"),
         {}},
        {QStringLiteral("deck_shares"),
         QStringLiteral("select=*,decks!deck_shares_deck_id_fkey(*)"),
         QStringLiteral("select _t.*, (select row_to_json(_j1) from (select _t1.* from "
                        "public.\"decks\" as _t1 where _t1.\"id\" = _t.\"deck_id\") as _j1) as "
                        "\"decks\" from public.\"deck_shares\" as _t"),
         {}},
    };
    const RestSchema schema = librarySchema();
    for (const Case& c : cases) {
        // Fresh for each case, so that numbering starts again at $1.
        RestParams params;
        EXPECT_EQ(restReadSql(schema, schema.value(c.table), parse(c.query), params), c.sql)
            << c.query.toStdString();
        // Must follow the call above, which fills the parameters while it builds the statement.
        EXPECT_EQ(params.values(), c.params) << c.query.toStdString();
    }
}

// Checks status and code together, since callers can tell an unknown relationship, an unknown
// column and an ambiguous embed apart only by these.
TEST(RestQueryTest, RefusesEmbedsTheSchemaCannotServe)
{
    struct Case {
        QString table;
        QString query;
        int status;
        QString code;
    };
    const QString unknown = QStringLiteral("PGRST200");
    // The SQLSTATE PostgreSQL itself uses for an undefined column.
    const QString column = QStringLiteral("42703");
    // Expected for modifiers whose prefix matches no embed. In the last case the alias c replaces
    // the relation's name, so "cards.limit" points at nothing although cards is embedded.
    const QString bad = QStringLiteral("PGRST100");
    // The two 300 cases approach the pair of keys between decks and deck_shares from either side:
    // without a hint, both directions have two candidates. The column cases put the unknown name
    // in a select, a filter, an order and an embed two levels down, so each of these places has to
    // be checked against the schema.
    const Case cases[] = {
        {QStringLiteral("decks"), QStringLiteral("select=*,nope(*)"), 400, unknown},
        {QStringLiteral("decks"), QStringLiteral("select=*,cards!nope(*)"), 400, unknown},
        // Functions lead one way only.
        {QStringLiteral("card_attachments"), QStringLiteral("select=*,cards(*)"), 400, unknown},
        {QStringLiteral("decks"), QStringLiteral("select=*,deck_shares(*)"), 300,
         QStringLiteral("PGRST201")},
        {QStringLiteral("deck_shares"), QStringLiteral("select=*,decks(*)"), 300,
         QStringLiteral("PGRST201")},
        {QStringLiteral("decks"), QStringLiteral("select=*,cards(nope)"), 400, column},
        {QStringLiteral("decks"), QStringLiteral("select=*,cards(*)&cards.nope=eq.1"), 400, column},
        {QStringLiteral("decks"), QStringLiteral("select=*,cards(*)&cards.order=nope"), 400,
         column},
        {QStringLiteral("decks"), QStringLiteral("select=*,cards(*,decks(nope))"), 400, column},
        {QStringLiteral("decks"), QStringLiteral("cards.deleted=eq.false"), 400, bad},
        {QStringLiteral("decks"), QStringLiteral("select=*,c:cards(*)&cards.limit=1"), 400, bad},
    };
    const RestSchema schema = librarySchema();
    for (const Case& c : cases) {
        RestParams params;
        try {
            // Parsing and building share the try block, so a refusal from either step counts.
            restReadSql(schema, schema.value(c.table), parse(c.query), params);
            // Reached only when nothing was thrown. Without it, a query served by mistake would
            // pass unnoticed.
            ADD_FAILURE() << "served " << c.query.toStdString();
        } catch (const RestQueryError& error) {
            EXPECT_EQ(error.status(), c.status) << c.query.toStdString() << ": " << error.what();
            EXPECT_EQ(error.errorCode(), c.code) << c.query.toStdString();
        }
    }
}

// No schema takes part, so each text has to be refused for its form alone.
TEST(RestQueryTest, RefusesMalformedInput)
{
    // Several entries sit right beside accepted forms: "id=eq" lacks the dot that makes "id=eq."
    // an empty value, and limit=-1 is refused where limit=0 is not. Two embeds called cards would
    // claim the same key in a row. The escaped quotes and semicolons are decoded first, so the
    // parser meets the real characters within a name and must refuse them there, although the same
    // characters are fine in a filter's value.
    const QString cases[] = {
        QStringLiteral("id=a"),
        QStringLiteral("id=eq"),
        QStringLiteral("id=like"),
        QStringLiteral("id=between.1.2"),
        QStringLiteral("id=not.a"),
        QStringLiteral("id=is.maybe"),
        QStringLiteral("id=in.a,b"),
        QStringLiteral("id=in.(a,%22b)"),
        QStringLiteral("id=in.((a)"),
        QStringLiteral("or=a.eq.1"),
        QStringLiteral("or=(a)"),
        QStringLiteral("or=(.eq.1)"),
        QStringLiteral("or=(a%3Bb.eq.1)"),
        QStringLiteral("order=name.sideways"),
        QStringLiteral("order=name.asc.desc"),
        QStringLiteral("order=name.nullsfirst.nullslast"),
        QStringLiteral("order="),
        QStringLiteral("order=name%3B%20drop%20table%20decks"),
        QStringLiteral("limit=-1"),
        QStringLiteral("limit=ten"),
        QStringLiteral("offset=1.5"),
        QStringLiteral("on_conflict=id)"),
        QStringLiteral("select=id,cards(*"),
        QStringLiteral("select=id,cards(*)x"),
        QStringLiteral("select=id,cards!a!b(*)"),
        QStringLiteral("select=cards(*),cards(id)"),
        QStringLiteral("select=x:cards!(*)"),
        QStringLiteral("select=c%22:cards(*)"),
        QStringLiteral("select=a(b(c(d(e(f(g(h(i(j(*))))))))))"),
        QStringLiteral("cards..id=eq.1"),
        QStringLiteral("cards.limit=many"),
        QStringLiteral("select=na%22me"),
        QStringLiteral("select=id,"),
        QStringLiteral("na%22me=eq.1"),
    };
    for (const QString& c : cases) {
        // Only RestQueryError satisfies this; another exception type fails the case. The loop goes
        // on after a failure, so one run reports every text that was wrongly accepted.
        EXPECT_THROW(parse(c), RestQueryError) << c.toStdString();
    }
}

} // namespace
} // namespace tavora::backend
