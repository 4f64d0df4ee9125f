#pragma once

#include <QVariant>
#include <stdexcept>

#include "focus_session_provider.h"

namespace tavora {
class Clock;
class MethodChannels;
} // namespace tavora

namespace tavora::focus {

inline constexpr char kFocusShieldChannel[] = "co.zendro.app/focus-shield";

// A reply of the wrong shape; it reaches the caller, unlike a missing handler or an error
// reply of the platform.
class FocusShieldReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Three counts from a reply map; absent keys, nulls and a null map give 0. Throws
// FocusShieldReplyError for a value that is not a number, or a reply that is not a map.
FocusShieldSelection focusShieldSelectionFromReply(const QVariant& reply);
// The authorisation a reply names; notDetermined for null or an unknown name. Throws for a
// reply that is not a text.
FocusShieldAuthorization focusShieldAuthorizationFromReply(const QVariant& reply);

// The shield over the engine's method channel. Where the program registers no handler (as
// on this desktop) every call answers "unsupported": nothing supported, nothing picked.
class ChannelFocusShield final : public FocusShieldClient {
public:
    // Both must outlive the client.
    ChannelFocusShield(MethodChannels& channels, Clock& clock);

    QCoro::Task<bool> isSupported() override;
    QCoro::Task<FocusShieldAuthorization> authorizationStatus() override;
    QCoro::Task<FocusShieldAuthorization> requestIndividualAuthorization() override;
    QCoro::Task<FocusShieldSelection> presentPicker() override;
    QCoro::Task<FocusShieldSelection> currentSelection() override;
    // Asks the platform to lift the shield by itself three hours from now.
    QCoro::Task<> start() override;
    QCoro::Task<> stop() override;

private:
    QCoro::Task<FocusShieldAuthorization> authorization(QString method, QVariant arguments);
    QCoro::Task<FocusShieldSelection> selection(QString method);

    MethodChannels& m_channels;
    Clock& m_clock;
};

} // namespace tavora::focus
