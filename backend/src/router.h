#pragma once

#include "http.h"

#include <functional>
#include <vector>

namespace tavora::backend {

// Maps method and path to a handler. Paths match exactly; a path ending in "/*" matches
// everything below it. Handlers may throw HttpError; any other exception becomes a 500.
class Router {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    void add(const QByteArray& method, const QString& path, Handler handler);
    HttpResponse dispatch(const HttpRequest& request) const;

private:
    struct Route {
        QByteArray method;
        QString path;
        bool prefix;
        Handler handler;
    };
    std::vector<Route> m_routes;
};

} // namespace tavora::backend
