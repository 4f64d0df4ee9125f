#include "router.h"

#include "database.h"

#include <QDebug>

namespace tavora::backend {

void Router::add(const QByteArray& method, const QString& path, Handler handler)
{
    const bool prefix = path.endsWith(QLatin1String("/*"));
    m_routes.push_back(
        {method.toUpper(), prefix ? path.chopped(1) : path, prefix, std::move(handler)});
}

HttpResponse Router::dispatch(const HttpRequest& request) const
{
    bool pathKnown = false;
    for (const Route& route : m_routes) {
        const bool matches =
            route.prefix ? request.path.startsWith(route.path) : request.path == route.path;
        if (!matches) {
            continue;
        }
        pathKnown = true;
        if (route.method != request.method) {
            continue;
        }
        try {
            return route.handler(request);
        } catch (const HttpError& error) {
            return error.response();
        } catch (const DatabaseError& error) {
            // The statement text may hold request values; the state code is enough to find it.
            qWarning().noquote() << "database error" << error.sqlState() << "on" << request.method
                                 << request.path;
            return HttpResponse::error(500, QStringLiteral("unexpected_failure"),
                                       QStringLiteral("Database error"));
        } catch (const std::exception& error) {
            qWarning().noquote() << "request failed on" << request.method << request.path << ":"
                                 << error.what();
            return HttpResponse::error(500, QStringLiteral("unexpected_failure"),
                                       QStringLiteral("Internal error"));
        }
    }
    if (pathKnown) {
        return HttpResponse::error(405, QStringLiteral("method_not_allowed"),
                                   QStringLiteral("Method %1 is not allowed on %2")
                                       .arg(QString::fromLatin1(request.method), request.path));
    }
    return HttpResponse::error(404, QStringLiteral("not_found"),
                               QStringLiteral("No such endpoint: %1").arg(request.path));
}

} // namespace tavora::backend
