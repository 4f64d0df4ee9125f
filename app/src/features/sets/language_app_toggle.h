#pragma once

#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora {
class FlashRepository;
}

namespace tavora::sets {

// Offers a set to the companion language app, or takes it back. Turning it on asks first.
class LanguageAppToggle {
public:
    // `email`: the signed-in user's address, if any. Never throws; an anchor gone meanwhile
    // only skips the message.
    static QCoro::Task<> toggle(QPointer<QWidget> anchor, FlashRepository& repository,
                                QString setId, std::optional<QString> email);
};

} // namespace tavora::sets
