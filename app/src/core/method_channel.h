#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <qcoro/qcorotask.h>

namespace tavora {

// The channels between the runner and the App.
namespace channel_names {
inline constexpr char kLinks[] = "tavora/links"; // links handed to the program (sign-in callbacks)
inline constexpr char kWindow[] = "tavora/window"; // new windows
} // namespace channel_names

// One call on a named channel. Arguments use the standard codec's value kinds:
// QVariantMap with string keys, QVariantList, QString, bool, qint64, double and null
// (an invalid QVariant). Values are copied across, so each side owns its own.
struct MethodCall {
    QString method;
    QVariant arguments;
};

struct MethodResult {
    enum class Kind {
        Success,
        Error,
        NotImplemented, // a handler exists but does not know the method
        MissingHandler, // nothing answers on this channel: the caller treats it as unsupported
    };

    Kind kind = Kind::Success;
    QVariant value;   // success value
    QString code;     // error code
    QString message;  // error message
    QVariant details; // error details

    static MethodResult success(QVariant value = {}) { return {Kind::Success, std::move(value)}; }
    static MethodResult error(QString code, QString message, QVariant details = {})
    {
        return {Kind::Error, {}, std::move(code), std::move(message), std::move(details)};
    }
    static MethodResult notImplemented() { return {Kind::NotImplemented}; }
    static MethodResult missingHandler() { return {Kind::MissingHandler}; }

    bool isSuccess() const { return kind == Kind::Success; }
};

// Handed to a handler; call it exactly once, now or later. Later calls are ignored.
using MethodReply = std::function<void(MethodResult)>;
using MethodHandler = std::function<void(const MethodCall&, MethodReply)>;

// The per-engine registry of method channels: channel name -> handler.
class MethodChannels : public QObject {
    Q_OBJECT
public:
    explicit MethodChannels(QObject* parent = nullptr);
    ~MethodChannels() override;

    // Replaces any earlier handler of the channel; an empty handler removes it.
    void setHandler(const QString& channel, MethodHandler handler);
    void removeHandler(const QString& channel);
    bool hasHandler(const QString& channel) const;

    // Calls the channel's handler. Without a handler the result is MissingHandler. A
    // handler that throws answers as an error with code "error" and the exception's text.
    QCoro::Task<MethodResult> invoke(QString channel, QString method, QVariant arguments = {});

private:
    QHash<QString, MethodHandler> m_handlers;
};

} // namespace tavora
