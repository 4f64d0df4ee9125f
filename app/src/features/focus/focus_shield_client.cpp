/*
 * Sends the focus shield's requests over one method channel and turns the untyped replies into a
 * bool, an authorisation or three counts. The public coroutines are thin: the two authorisation
 * calls share authorization(), the two selection calls share selection(), and both pass successful
 * replies to the free parsing functions. Failed calls and null replies become default answers,
 * while a success of the wrong type throws FocusShieldReplyError, which surfaces where the task is
 * awaited. Nothing is remembered between calls.
 */
#include "focus_shield_client.h"

#include <cmath>

#include "src/core/clock.h"
#include "src/core/method_channel.h"

namespace tavora::focus {

namespace {

const QString kShieldChannel = QString::fromLatin1(kFocusShieldChannel);
constexpr std::int64_t kExpiryMillis = 10800LL * 1000;

bool shieldReplyIsNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// Only a success carries an answer; a missing handler, an unknown method and an error reply
// all fall back to the caller's value.
bool shieldAnswered(const MethodResult& result)
{
    return result.kind == MethodResult::Kind::Success;
}

int shieldCountOf(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    if (shieldReplyIsNull(value))
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Clamped before the cast because a 64-bit count may not fit an int: 5000000000 becomes
        // 2147483647 instead of a wrapped number.
        return int(std::clamp<qint64>(value.toLongLong(), INT_MIN, INT_MAX));
    case QMetaType::Double: {
        const double number = value.toDouble();
        // NaN and infinity count as 0. Other doubles drop their fraction towards zero, so 3.9
        // gives 3, and are clamped first because casting an out-of-range double to int is
        // undefined.
        if (!std::isfinite(number))
            return 0;
        return int(std::clamp(std::trunc(number), double(INT_MIN), double(INT_MAX)));
    }
    // A bool or a text such as "3" lands here too: the switch goes by the stored type and attempts
    // no conversion.
    default:
        throw FocusShieldReplyError("focus shield: a count that is not a number");
    }
}

} // namespace

FocusShieldSelection focusShieldSelectionFromReply(const QVariant& reply)
{
    if (shieldReplyIsNull(reply))
        return {};
    if (reply.typeId() != QMetaType::QVariantMap)
        throw FocusShieldReplyError("focus shield: a selection that is not a map");
    const QVariantMap map = reply.toMap();
    return {shieldCountOf(map, "appCount"), shieldCountOf(map, "categoryCount"),
            shieldCountOf(map, "webDomainCount")};
}

FocusShieldAuthorization focusShieldAuthorizationFromReply(const QVariant& reply)
{
    if (shieldReplyIsNull(reply))
        return FocusShieldAuthorization::notDetermined;
    if (reply.typeId() != QMetaType::QString)
        throw FocusShieldReplyError("focus shield: an authorisation that is not a text");
    const QString name = reply.toString();
    if (name == u"denied")
        return FocusShieldAuthorization::denied;
    if (name == u"authorized")
        return FocusShieldAuthorization::authorized;
    if (name == u"unsupported")
        return FocusShieldAuthorization::unsupported;
    return FocusShieldAuthorization::notDetermined;
}

ChannelFocusShield::ChannelFocusShield(MethodChannels& channels, Clock& clock)
    : m_channels(channels), m_clock(clock)
{
}

QCoro::Task<bool> ChannelFocusShield::isSupported()
{
    auto call = m_channels.invoke(kShieldChannel, QStringLiteral("isSupported"));
    const MethodResult result = co_await std::move(call);
    // A failed call and a null success both mean "not supported"; only a success holding some
    // other type is treated as a broken reply.
    if (!shieldAnswered(result) || shieldReplyIsNull(result.value))
        co_return false;
    if (result.value.typeId() != QMetaType::Bool)
        throw FocusShieldReplyError("focus shield: a support answer that is not a bool");
    co_return result.value.toBool();
}

// Taken by value, both parameters live in the coroutine's own frame and do not depend on the
// wrapper that passed them, which returns the task without awaiting it.
QCoro::Task<FocusShieldAuthorization> ChannelFocusShield::authorization(QString method,
                                                                        QVariant arguments)
{
    auto call = m_channels.invoke(kShieldChannel, std::move(method), std::move(arguments));
    const MethodResult result = co_await std::move(call);
    // No handler means the platform has no shield at all, whereas an error reply below means it
    // has one that refused. Only a success reaches the parser, where null gives notDetermined.
    if (result.kind == MethodResult::Kind::MissingHandler ||
        result.kind == MethodResult::Kind::NotImplemented)
        co_return FocusShieldAuthorization::unsupported;
    if (result.kind == MethodResult::Kind::Error)
        co_return FocusShieldAuthorization::denied;
    co_return focusShieldAuthorizationFromReply(result.value);
}

QCoro::Task<FocusShieldAuthorization> ChannelFocusShield::authorizationStatus()
{
    return authorization(QStringLiteral("authorizationStatus"), {});
}

QCoro::Task<FocusShieldAuthorization> ChannelFocusShield::requestIndividualAuthorization()
{
    return authorization(QStringLiteral("requestAuthorization"),
                         QVariantMap{{QStringLiteral("member"), QStringLiteral("individual")}});
}

QCoro::Task<FocusShieldSelection> ChannelFocusShield::selection(QString method)
{
    auto call = m_channels.invoke(kShieldChannel, std::move(method));
    const MethodResult result = co_await std::move(call);
    if (!shieldAnswered(result))
        co_return FocusShieldSelection{};
    co_return focusShieldSelectionFromReply(result.value);
}

QCoro::Task<FocusShieldSelection> ChannelFocusShield::presentPicker()
{
    return selection(QStringLiteral("presentPicker"));
}

QCoro::Task<FocusShieldSelection> ChannelFocusShield::currentSelection()
{
    return selection(QStringLiteral("currentSelection"));
}

QCoro::Task<> ChannelFocusShield::start()
{
    // The deadline is an absolute time in milliseconds since the epoch, not a duration. The clock
    // gives microseconds, hence the division: 1700000000000000 becomes 1700000000000, and adding
    // 10800000 gives 1700010800000.
    const qint64 expires =
        m_clock.nowUtc().microsecondsSinceEpoch() / 1000 + kExpiryMillis;
    auto call = m_channels.invoke(kShieldChannel, QStringLiteral("start"),
                                  QVariantMap{{QStringLiteral("expiresAtMillis"), expires}});
    // The result is dropped, so a missing handler or an error reply ends start() just like a
    // success; stop() does the same.
    co_await std::move(call);
}

QCoro::Task<> ChannelFocusShield::stop()
{
    auto call = m_channels.invoke(kShieldChannel, QStringLiteral("stop"));
    co_await std::move(call);
}

} // namespace tavora::focus
