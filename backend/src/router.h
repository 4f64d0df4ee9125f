#pragma once

#include "fair_queue.h"
#include "http.h"

#include <functional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace tavora::backend {

class DatabasePool;

// Maps method and path to a handler. Paths match exactly; a path ending in "/*" matches
// everything below it. Handlers may throw HttpError; any other exception becomes a 500. Errors
// of a route, its 405 included, take the route's shape (the accounts API's unless given).
class Router {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // For handlers that wait for work done elsewhere (password hashing) while the server
    // goes on answering other requests.
    using AsyncHandler = std::function<QCoro::Task<HttpResponse>(HttpRequest)>;

    void add(const QByteArray& method, const QString& path, Handler handler,
             ErrorShape shape = nullptr);
    // Whose turn a request waits for on the workers; called on the event loop, so it must be
    // quick (a token's signature, not a database look-up).
    using LaneOf = std::function<WorkLane(const HttpRequest&)>;
    // From now on handlers added with add() run on the pool's workers, each request on one
    // connection of its own in its lane's turn, while the event loop goes on.
    void runOn(DatabasePool& pool, LaneOf laneOf = {})
    {
        m_pool = &pool;
        m_laneOf = std::move(laneOf);
    }
    void addAsync(const QByteArray& method, const QString& path, AsyncHandler handler,
                  ErrorShape shape = nullptr);
    // Only for routes added with add().
    HttpResponse dispatch(const HttpRequest& request) const;
    // Any route; never throws.
    QCoro::Task<HttpResponse> dispatchAsync(HttpRequest request) const;

private:
    struct Route {
        QByteArray method;
        QString path;
        bool prefix;
        Handler handler;
        AsyncHandler asyncHandler;
        ErrorShape shape;
    };
    // The route for the request, or the 404/405 answer when there is none.
    const Route* find(const HttpRequest& request, HttpResponse* missing) const;

    std::vector<Route> m_routes;
    DatabasePool* m_pool = nullptr;
    LaneOf m_laneOf;
};

} // namespace tavora::backend
