#include "router.h"

#include "database.h"

#include <QDebug>

namespace tavora::backend {

namespace {

HttpResponse shaped(ErrorShape shape, const HttpError& error)
{
    return shape ? shape(error) : error.response();
}

} // namespace

void Router::add(const QByteArray& method, const QString& path, Handler handler, ErrorShape shape)
{
    const bool prefix = path.endsWith(QLatin1String("/*"));
    m_routes.push_back(
        {method.toUpper(), prefix ? path.chopped(1) : path, prefix, std::move(handler), shape});
}

HttpResponse Router::dispatch(const HttpRequest& request) const
{
    const Route* known = nullptr;
    for (const Route& route : m_routes) {
        const bool matches =
            route.prefix ? request.path.startsWith(route.path) : request.path == route.path;
        if (!matches) {
            continue;
        }
        if (known == nullptr) {
            known = &route;
        }
        if (route.method != request.method) {
            continue;
        }
        try {
            return route.handler(request);
        } catch (const HttpError& error) {
            return shaped(route.shape, error);
        } catch (const DatabaseError& error) {
            // The statement text may hold request values; the state code is enough to find it.
            qWarning().noquote() << "database error" << error.sqlState() << "on" << request.method
                                 << request.path;
            return shaped(route.shape, HttpError(500, QStringLiteral("unexpected_failure"),
                                                 QStringLiteral("Database error")));
        } catch (const std::exception& error) {
            qWarning().noquote() << "request failed on" << request.method << request.path << ":"
                                 << error.what();
            return shaped(route.shape, HttpError(500, QStringLiteral("unexpected_failure"),
                                                 QStringLiteral("Internal error")));
        }
    }
    if (known != nullptr) {
        return shaped(known->shape,
                      HttpError(405, QStringLiteral("method_not_allowed"),
                                QStringLiteral("Method %1 is not allowed on %2")
                                    .arg(QString::fromLatin1(request.method), request.path)));
    }
    return HttpResponse::error(404, QStringLiteral("not_found"),
                               QStringLiteral("No such endpoint: %1").arg(request.path));
}

} // namespace tavora::backend
