/*
 * Drives MethodChannels through its public calls: answers given during the call, a thrown
 * exception, an unknown method, an unknown channel, and a reply that comes later. The first test
 * blocks on each result with test::await, while the second has to watch the caller while it is
 * still suspended.
 */
#include "src/core/method_channel.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "src/core/async.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

using Kind = MethodResult::Kind;

TEST(MethodChannelsTest, AnswersByHandlerAndReportsMissingHandlers)
{
    MethodChannels channels;
    channels.setHandler("echo", [](const MethodCall& call, MethodReply reply) {
        if (call.method == u"echo")
            reply(MethodResult::success(call.arguments));
        else if (call.method == u"fail")
            reply(MethodResult::error("bad_args", "Missing arguments"));
        else if (call.method == u"throw")
            throw std::runtime_error("handler broke");
        else
            reply(MethodResult::notImplemented());
    });

    const QVariantMap args{{"n", 3}, {"list", QVariantList{1, "two"}}};
    const MethodResult echoed = test::await(channels.invoke("echo", "echo", args));
    EXPECT_EQ(echoed.kind, Kind::Success);
    EXPECT_EQ(echoed.value.toMap(), args);

    const MethodResult failed = test::await(channels.invoke("echo", "fail"));
    EXPECT_EQ(failed.kind, Kind::Error);
    EXPECT_EQ(failed.code, "bad_args");
    EXPECT_EQ(failed.message, "Missing arguments");

    const MethodResult thrown = test::await(channels.invoke("echo", "throw"));
    EXPECT_EQ(thrown.kind, Kind::Error);
    EXPECT_EQ(thrown.message, "handler broke");

    // The two failures stay distinct: here a handler answers but does not know the method, while
    // on the next line no handler is registered.
    EXPECT_EQ(test::await(channels.invoke("echo", "other")).kind, Kind::NotImplemented);
    EXPECT_EQ(test::await(channels.invoke("nobody", "echo")).kind, Kind::MissingHandler);

    channels.removeHandler("echo");
    EXPECT_EQ(test::await(channels.invoke("echo", "echo")).kind, Kind::MissingHandler);
}

TEST(MethodChannelsTest, LaterReplyResumesTheCallerAndSecondReplyIsIgnored)
{
    MethodChannels channels;
    MethodReply pending;
    // Stores the reply without calling it, which leaves the caller suspended.
    channels.setHandler("slow", [&](const MethodCall&, MethodReply reply) { pending = reply; });

    std::optional<MethodResult> result;
    // The references are parameters, not captures: this lambda object is gone after the statement,
    // but parameters live on in the coroutine's frame.
    auto caller = [](MethodChannels& c, std::optional<MethodResult>& out) -> QCoro::Task<> {
        out = co_await c.invoke("slow", "go");
    }(channels, result);
    EXPECT_FALSE(result.has_value());
    pending(MethodResult::success(true));
    // Must not turn the stored true into false. No event loop runs here, so the caller has to
    // resume within these calls.
    pending(MethodResult::success(false));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->value, QVariant(true));
}

} // namespace
} // namespace tavora
