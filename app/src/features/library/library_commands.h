#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "folders_view.h"
#include "src/shell/screen_request.h"

namespace tavora {
class Clock;
class HomeState;
class Sheet;
} // namespace tavora

namespace tavora::library {

class SubjectIconCatalog;

// The library tab's commands in one window: the editors, the organizer, the move dialogs
// with their toast, opening folders and sets, and deletions through the HomeState.
class LibraryCommands : public QObject {
    Q_OBJECT
public:
    // Opens a screen; answers the page it pushed, if any.
    using ScreenOpener = std::function<QWidget*(ScreenRequest request)>;

    // `anchor`: the widget dialogs and sheets open over; it owns the commands.
    LibraryCommands(QWidget* anchor, HomeState& home, SubjectIconCatalog& icons, Clock& clock,
                    ScreenOpener openScreen);

    // Dialogs open over `anchor`, which then owns the commands.
    void setAnchor(QWidget* anchor);
    LibraryCallbacks callbacks();

    QCoro::Task<> showFolderMoveDialog(QWidget* context, QString folderId);
    QCoro::Task<> showSetMoveDialog(QWidget* context, QString setId);
    // "Moved to <name>", for a moment, over the window of `context`.
    void showMoveCelebration(QWidget* context, const QString& name);
    Sheet* openOrganizer();

private:
    void showMessage(QWidget* context, const QString& text);

    QPointer<QWidget> m_anchor;
    QPointer<HomeState> m_home;
    SubjectIconCatalog& m_icons;
    Clock& m_clock;
    ScreenOpener m_openScreen;
};

} // namespace tavora::library
