/*
 * Keeps one handler per channel name and turns its callback-style reply into a coroutine result.
 * invoke looks the handler up, runs it directly, then waits on a Completer that the reply callback
 * fills.
 */
#include "src/core/method_channel.h"

#include "src/core/async.h"

namespace tavora {

MethodChannels::MethodChannels(QObject* parent) : QObject(parent) {}

MethodChannels::~MethodChannels() = default;

void MethodChannels::setHandler(const QString& channel, MethodHandler handler)
{
    if (!handler) {
        m_handlers.remove(channel);
        return;
    }
    m_handlers.insert(channel, std::move(handler));
}

void MethodChannels::removeHandler(const QString& channel)
{
    m_handlers.remove(channel);
}

bool MethodChannels::hasHandler(const QString& channel) const
{
    return m_handlers.contains(channel);
}

QCoro::Task<MethodResult> MethodChannels::invoke(QString channel, QString method,
                                                 QVariant arguments)
{
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.constEnd())
        co_return MethodResult::missingHandler();
    // A copy: the handler may replace or remove itself while it runs.
    const MethodHandler handler = it.value();

    Completer<MethodResult> reply;
    try {
        // The callback holds its own copy of reply, so a handler may store it and answer after
        // this call has returned.
        handler(MethodCall{std::move(method), std::move(arguments)},
                [reply](MethodResult result) mutable { reply.complete(std::move(result)); });
    } catch (const std::exception& e) {
        // If the handler had already replied before throwing, that first answer stands.
        reply.complete(MethodResult::error(QStringLiteral("error"), QString::fromUtf8(e.what())));
    }
    co_return co_await reply.wait();
}

} // namespace tavora
