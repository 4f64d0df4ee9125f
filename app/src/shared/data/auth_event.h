#pragma once

#include <QMetaType>

namespace tavora {

// A change of the backend session, as the backend client announces it.
enum class AuthEvent {
    initialSession,
    signedIn,
    signedOut,
    tokenRefreshed,
    userUpdated,
    userDeleted,
    passwordRecovery,
};

} // namespace tavora

Q_DECLARE_METATYPE(tavora::AuthEvent)
