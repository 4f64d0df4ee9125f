/*
 * Walks the routes in the order they were added and runs the handler of the first one that fits
 * the request. Both dispatch methods share find(), which also prepares the 404 or 405 answer, and
 * failure(), which turns a thrown exception into a response in the route's shape. The asynchronous
 * path runs the route's own coroutine, a job on the pool, or, with no pool set, the plain
 * dispatch. Routes are passed on as pointers into the vector, so adding has to be finished before
 * requests are under way.
 */
#include "router.h"

#include "database.h"
#include "database_pool.h"

#include <QDebug>

namespace tavora::backend {

namespace {

// A null shape is the default: the error then answers with its own response().
HttpResponse shaped(ErrorShape shape, const HttpError& error)
{
    return shape ? shape(error) : error.response();
}

HttpResponse failure(const HttpRequest& request, ErrorShape shape, const std::exception_ptr& thrown)
{
    // Rethrowing gives the stored exception its type back. The first matching clause wins, so the
    // specific types stand before std::exception.
    try {
        std::rethrow_exception(thrown);
    } catch (const HttpError& error) {
        return shaped(shape, error);
    } catch (const DatabaseError& error) {
        if (error.isCancelled()) {
            // Said as the database says it, in the route's shape.
            return shaped(shape, HttpError(500, QString::fromLatin1(error.sqlState()),
                                           QStringLiteral("canceling statement due to "
                                                          "statement timeout")));
        }
        // The statement text may hold request values; the state code is enough to find it.
        qWarning().noquote() << "database error" << error.sqlState() << "on" << request.method
                             << request.path;
        return shaped(shape, HttpError(500, QStringLiteral("unexpected_failure"),
                                       QStringLiteral("Database error")));
    } catch (const std::exception& error) {
        qWarning().noquote() << "request failed on" << request.method << request.path << ":"
                             << error.what();
        return shaped(shape, HttpError(500, QStringLiteral("unexpected_failure"),
                                       QStringLiteral("Internal error")));
    }
}

} // namespace

void Router::add(const QByteArray& method, const QString& path, Handler handler, ErrorShape shape)
{
    const bool prefix = path.endsWith(QLatin1String("/*"));
    // The method is put in upper case here, once, because find() compares it exactly with the
    // request's.
    m_routes.push_back(
        {method.toUpper(), prefix ? path.chopped(1) : path, prefix, std::move(handler), {}, shape});
}

void Router::addAsync(const QByteArray& method, const QString& path, AsyncHandler handler,
                      ErrorShape shape)
{
    // The route goes in with an empty handler and back() is that same route; dispatchAsync() tells
    // the two kinds apart by whether asyncHandler is set.
    add(method, path, {}, shape);
    m_routes.back().asyncHandler = std::move(handler);
}

const Router::Route* Router::find(const HttpRequest& request, HttpResponse* missing) const
{
    // The first route whose path fits, whatever its method. It separates 405 from 404 and lends
    // the 405 its shape.
    const Route* known = nullptr;
    // Order decides: an exact path covered by an earlier prefix route of the same method would not
    // be reached.
    for (const Route& route : m_routes) {
        const bool matches =
            route.prefix ? request.path.startsWith(route.path) : request.path == route.path;
        if (!matches) {
            continue;
        }
        if (known == nullptr) {
            known = &route;
        }
        // A HEAD is the GET without its body, which the connection leaves out.
        if (route.method == request.method || (request.method == "HEAD" && route.method == "GET")) {
            return &route;
        }
    }
    if (known != nullptr) {
        *missing = shaped(known->shape,
                          HttpError(405, QStringLiteral("method_not_allowed"),
                                    QStringLiteral("Method %1 is not allowed on %2")
                                        .arg(QString::fromLatin1(request.method), request.path)));
    } else {
        *missing = HttpResponse::error(404, QStringLiteral("not_found"),
                                       QStringLiteral("No such endpoint: %1").arg(request.path));
    }
    return nullptr;
}

HttpResponse Router::dispatch(const HttpRequest& request) const
{
    HttpResponse missing;
    const Route* route = find(request, &missing);
    if (route == nullptr) {
        return missing;
    }
    try {
        return route->handler(request);
    } catch (...) {
        return failure(request, route->shape, std::current_exception());
    }
}

// The request is taken by value so that the coroutine owns it across its suspensions, when the
// caller's object may be gone.
QCoro::Task<HttpResponse> Router::dispatchAsync(HttpRequest request) const
{
    HttpResponse missing;
    const Route* route = find(request, &missing);
    if (route == nullptr) {
        co_return missing;
    }
    if (!route->asyncHandler) {
        if (m_pool == nullptr) {
            co_return dispatch(request);
        }
        // Without a lane function the requests all wait in the one anonymous lane.
        const WorkLane lane = m_laneOf ? m_laneOf(request) : WorkLane::anonymous();
        // The job copies the request and catches on the worker itself, so a handler's exception
        // comes back as a finished response.
        QCoro::Task<HttpResponse> running =
            m_pool->call<HttpResponse>(lane, [route, request]() -> HttpResponse {
                try {
                    return route->handler(request);
                } catch (...) {
                    return failure(request, route->shape, std::current_exception());
                }
            });
        HttpResponse response = co_await running;
        co_return response;
    }
    std::exception_ptr thrown;
    // Covers both a handler that throws when called and an exception that surfaces while its task
    // is awaited.
    try {
        // Named: GCC 12 mishandles temporaries inside co_await expressions.
        QCoro::Task<HttpResponse> handling = route->asyncHandler(request);
        HttpResponse response = co_await handling;
        co_return response;
    } catch (...) {
        thrown = std::current_exception();
    }
    co_return failure(request, route->shape, thrown);
}

} // namespace tavora::backend
