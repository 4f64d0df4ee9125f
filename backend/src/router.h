#pragma once

#include "http.h"

#include <functional>
#include <vector>

namespace tavora::backend {

// Maps method and path to a handler. Paths match exactly; a path ending in "/*" matches
// everything below it. Handlers may throw HttpError; any other exception becomes a 500. Errors
// of a route, its 405 included, take the route's shape (the accounts API's unless given).
class Router {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    void add(const QByteArray& method, const QString& path, Handler handler,
             ErrorShape shape = nullptr);
    HttpResponse dispatch(const HttpRequest& request) const;

private:
    struct Route {
        QByteArray method;
        QString path;
        bool prefix;
        Handler handler;
        ErrorShape shape;
    };
    std::vector<Route> m_routes;
};

} // namespace tavora::backend
