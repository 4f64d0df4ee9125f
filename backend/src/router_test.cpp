/*
 * Checks the router's synchronous dispatch and the header and body parsing of HttpRequest without
 * a server or a database: requests are put together by hand and the handlers are small lambdas
 * that answer or throw. Most checks run over tables of cases, so a new rule usually means a new
 * row. The error tests look at both sides, what the client is told and what must stay out of the
 * body.
 */
#include "database.h"
#include "router.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace tavora::backend {
namespace {

HttpRequest request(const QByteArray& method, const QString& path)
{
    HttpRequest r;
    r.method = method;
    r.path = path;
    return r;
}

QJsonObject jsonOf(const HttpResponse& response)
{
    // A body that is no JSON object gives an empty object here, so a wrong answer shows up as a
    // failed comparison of values.
    return QJsonDocument::fromJson(response.body).object();
}

// A request and what it is answered with: the status and one value of the JSON body.
struct RouteCase {
    QByteArray method;
    QString path;
    int status;
    // Left empty where a case checks the status alone.
    QString value;
};

TEST(RouterTest, DispatchesByMethodAndPath)
{
    Router router;
    router.add("GET", QStringLiteral("/a"), [](const HttpRequest&) {
        return HttpResponse::json(200, {{QStringLiteral("route"), QStringLiteral("get a")}});
    });
    // Added in lower case on purpose: the "POST" request below finds it because add() changes the
    // method to upper case.
    router.add("post", QStringLiteral("/a"), [](const HttpRequest&) {
        return HttpResponse::json(201, {{QStringLiteral("route"), QStringLiteral("post a")}});
    });
    // Echoes the path, which shows that the handler gets the whole of it and not just the part
    // below the prefix.
    router.add("GET", QStringLiteral("/files/*"), [](const HttpRequest& r) {
        return HttpResponse::json(200, {{QStringLiteral("route"), r.path}});
    });

    // PUT on "/a" is a 405 because the path is known under other methods. "/a/" and "/ab" fail the
    // exact comparison, and "/files" lacks the slash that the stored prefix "/files/" ends in, so
    // these are 404.
    const RouteCase cases[] = {
        {"GET", QStringLiteral("/a"), 200, QStringLiteral("get a")},
        {"POST", QStringLiteral("/a"), 201, QStringLiteral("post a")},
        {"PUT", QStringLiteral("/a"), 405, {}},
        {"GET", QStringLiteral("/a/"), 404, {}},
        {"GET", QStringLiteral("/ab"), 404, {}},
        {"GET", QStringLiteral("/files/x/y.png"), 200, QStringLiteral("/files/x/y.png")},
        {"GET", QStringLiteral("/files"), 404, {}},
    };
    for (const RouteCase& c : cases) {
        const HttpResponse response = router.dispatch(request(c.method, c.path));
        EXPECT_EQ(response.status, c.status) << c.method.constData() << ' ' << c.path.toStdString();
        if (!c.value.isEmpty()) {
            EXPECT_EQ(jsonOf(response).value(QStringLiteral("route")), c.value);
        }
    }
}

TEST(RouterTest, FailuresBecomeJsonErrorsWithoutInternals)
{
    Router router;
    router.add("GET", QStringLiteral("/http"), [](const HttpRequest&) -> HttpResponse {
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Not yours"));
    });
    // The message plays the part of statement text holding a request's values, which must not
    // reach the client.
    router.add("GET", QStringLiteral("/db"), [](const HttpRequest&) -> HttpResponse {
        throw DatabaseError(QStringLiteral("syntax error near 'secret value'"), "42601");
    });
    router.add("GET", QStringLiteral("/other"), [](const HttpRequest&) -> HttpResponse {
        throw std::runtime_error("internal detail");
    });

    const HttpResponse http = router.dispatch(request("GET", QStringLiteral("/http")));
    EXPECT_EQ(http.status, 403);
    // The default shape says the same thing under two sets of keys: error_code and msg, and again
    // error and error_description. The number in "code" repeats the HTTP status.
    const QJsonObject body = jsonOf(http);
    EXPECT_EQ(body.value(QStringLiteral("code")).toInt(), 403);
    EXPECT_EQ(body.value(QStringLiteral("error_code")), QStringLiteral("forbidden"));
    EXPECT_EQ(body.value(QStringLiteral("msg")), QStringLiteral("Not yours"));
    EXPECT_EQ(body.value(QStringLiteral("error")), QStringLiteral("forbidden"));
    EXPECT_EQ(body.value(QStringLiteral("error_description")), QStringLiteral("Not yours"));

    for (const QString& path : {QStringLiteral("/db"), QStringLiteral("/other")}) {
        const HttpResponse response = router.dispatch(request("GET", path));
        EXPECT_EQ(response.status, 500);
        EXPECT_FALSE(response.body.contains("secret value"));
        EXPECT_FALSE(response.body.contains("internal detail"));
    }
}

// Uses keys the default shape does not have, so finding "shaped" in a body proves that the route's
// own shape was applied.
HttpResponse shapedError(const HttpError& error)
{
    return HttpResponse::json(error.status(), {{QStringLiteral("shaped"), error.errorCode()},
                                               {QStringLiteral("text"), error.message()}});
}

TEST(RouterTest, ErrorsOfARouteTakeItsShape)
{
    Router router;
    // One handler fails in three ways, chosen by the end of the path, so that the different
    // branches of failure() are seen through the same shape.
    router.add(
        "GET", QStringLiteral("/api/*"),
        [](const HttpRequest& r) -> HttpResponse {
            if (r.path.endsWith(u"db")) {
                throw DatabaseError(QStringLiteral("secret value"), "42601");
            }
            if (r.path.endsWith(u"other")) {
                throw std::runtime_error("internal detail");
            }
            throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Not yours"));
        },
        shapedError);

    // The PUT case never reaches the handler: find() builds its 405 and takes the shape from the
    // route whose path matched.
    const RouteCase cases[] = {
        {"GET", QStringLiteral("/api/http"), 403, QStringLiteral("forbidden")},
        {"GET", QStringLiteral("/api/db"), 500, QStringLiteral("unexpected_failure")},
        {"GET", QStringLiteral("/api/other"), 500, QStringLiteral("unexpected_failure")},
        {"PUT", QStringLiteral("/api/x"), 405, QStringLiteral("method_not_allowed")},
    };
    for (const RouteCase& c : cases) {
        const HttpResponse response = router.dispatch(request(c.method, c.path));
        EXPECT_EQ(response.status, c.status) << c.path.toStdString();
        EXPECT_EQ(jsonOf(response).value(QStringLiteral("shaped")), c.value)
            << c.path.toStdString();
        EXPECT_FALSE(response.body.contains("secret value") ||
                     response.body.contains("internal detail"));
    }
    // Paths no route knows keep the accounts API's shape.
    EXPECT_EQ(jsonOf(router.dispatch(request("GET", QStringLiteral("/elsewhere"))))
                  .value(QStringLiteral("error_code")),
              QStringLiteral("not_found"));
}

TEST(HttpRequestTest, BearerToken)
{
    struct Case {
        QByteArray header;
        QByteArray token;
    };
    // The scheme is matched in any case and spaces around the token are dropped, but a space has
    // to separate the two: "Bearerabc" gives no token, and neither does another scheme.
    const Case cases[] = {
        {"Bearer abc.def", "abc.def"},
        {"bearer abc", "abc"},
        {"BEARER  abc ", "abc"},
        {"Basic abc", {}},
        {"Bearer", {}},
        {"Bearer ", {}},
        {{}, {}},
        {"Bearerabc", {}},
    };
    for (const Case& c : cases) {
        HttpRequest r;
        // A null header stands for a request that sends none, as opposed to one with an empty
        // token.
        if (!c.header.isNull()) {
            r.headers.insert("authorization", c.header);
        }
        // Qt compares a null and an empty byte array as equal, so the cases without a token accept
        // either.
        EXPECT_EQ(r.bearerToken(), c.token) << c.header.constData();
    }
}

TEST(HttpRequestTest, JsonBody)
{
    HttpRequest r;
    // No body at all reads as an empty object and is not an error.
    EXPECT_TRUE(r.jsonBody().isEmpty());
    r.body = R"({"a":1})";
    EXPECT_EQ(r.jsonBody().value(QStringLiteral("a")).toInt(), 1);
    // The first is broken JSON; the other two are valid JSON whose top level is not an object.
    // They must all end in a 400.
    for (const QByteArray& bad : {QByteArray("{"), QByteArray("[1]"), QByteArray("\"text\"")}) {
        r.body = bad;
        try {
            r.jsonBody();
            // Reached only when jsonBody() did not throw.
            ADD_FAILURE() << bad.constData();
        } catch (const HttpError& error) {
            EXPECT_EQ(error.status(), 400) << bad.constData();
        }
    }
}

} // namespace
} // namespace tavora::backend
