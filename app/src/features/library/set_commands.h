#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora {
class FlashRepository;
class HomeState;
} // namespace tavora

// The set-level commands the set page, the palette and the assistant share. Each looks its
// set up itself, talks to the user over `anchor` and stops when `anchor` is gone after a wait.
namespace tavora::library {

QCoro::Task<> renameSetCommand(QWidget* anchor, HomeState& home, QString setId);
QCoro::Task<> moveSetCommand(QWidget* anchor, HomeState& home, QString setId);
// After the deletion `closeSetPage` runs (the set's own page closes itself; nothing else is
// popped).
QCoro::Task<> deleteSetCommand(QWidget* anchor, HomeState& home, QString setId,
                               std::function<void()> closeSetPage = {});
// Copies the set (own or shared with the user) and opens the copy with `openSet`.
QCoro::Task<> duplicateSetCommand(QWidget* anchor, HomeState& home, FlashRepository& repository,
                                  QString setId, std::function<void(const QString&)> openSet);

// `Duplicated as “name”`.
QString duplicatedText(const QString& copyName);
// `Delete "name"?`, "this set" for a missing set.
QString deleteSetTitle(const QString* setName);

} // namespace tavora::library
