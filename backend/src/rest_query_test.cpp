#include "rest_query.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace tavora::backend {
namespace {

RestQuery parse(const QString& queryString)
{
    return parseRestQuery(QUrlQuery(queryString).queryItems(QUrl::FullyDecoded));
}

RestFilter filter(const QString& column, FilterOp op, QStringList values, bool negated = false)
{
    return RestFilter{column, op, negated, std::move(values)};
}

TEST(RestQueryTest, ParsesFilters)
{
    struct Case {
        QString query;
        RestFilter expected;
    };
    const QString id = QStringLiteral("id");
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
        ASSERT_EQ(query.filters.size(), 1) << c.query.toStdString();
        EXPECT_EQ(query.filters.first(), c.expected) << c.query.toStdString();
    }
}

TEST(RestQueryTest, ParsesAlternatives)
{
    const RestQuery query = parse(QStringLiteral("or=(a.eq.1,b.is.null,c.in.(x,y),d.not.eq.z)"));
    ASSERT_EQ(query.anyOf.size(), 1);
    const QList<RestFilter> expected{
        filter(QStringLiteral("a"), FilterOp::Eq, {QStringLiteral("1")}),
        filter(QStringLiteral("b"), FilterOp::Is, {QStringLiteral("null")}),
        filter(QStringLiteral("c"), FilterOp::In, {QStringLiteral("x"), QStringLiteral("y")}),
        filter(QStringLiteral("d"), FilterOp::Eq, {QStringLiteral("z")}, true),
    };
    EXPECT_EQ(query.anyOf.first(), expected);
}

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
        EXPECT_TRUE(query.filters.isEmpty()) << c.query.toStdString();
    }
}

TEST(RestQueryTest, RefusesMalformedInput)
{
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
        EXPECT_THROW(parse(c), RestQueryError) << c.toStdString();
    }
}

} // namespace
} // namespace tavora::backend
