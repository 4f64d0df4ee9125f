#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "folder_page_rules.h"
#include "src/shell/screen_request.h"

class QWidget;

namespace tavora {
class HomeState;
class Sheet;
} // namespace tavora

namespace tavora::library {

// The one place a learner starts something new, and the flows behind its rows. Screens of
// other features (the composer, the notes and mind-map editors, the unit-folder importer)
// open by screen id.
class CreateFlows {
public:
    // Opens a screen; answers the page it pushed, if any.
    using ScreenOpener = std::function<QWidget*(ScreenRequest request)>;

    CreateFlows(HomeState& home, QStringList subjectIcons, ScreenOpener openScreen);

    // Shows the sheet over `anchor` and runs the chosen row's flow.
    QCoro::Task<> showCreateSheet(QWidget* anchor);
    // The sheet itself, resolving with the chosen option; for the flow and tests.
    static Sheet* openSheet(QWidget* anchor, bool hasSets);
    QCoro::Task<> run(QWidget* anchor, CreateOption option);

    // Picks a set when none is given, then opens the composer for it.
    QCoro::Task<> createCardFlow(QWidget* anchor, std::optional<QString> presetSetId);
    QCoro::Task<> createNotesDocFlow(QWidget* anchor, std::optional<QString> folderId);
    QCoro::Task<> createMindmapDocFlow(QWidget* anchor, std::optional<QString> folderId);
    QCoro::Task<std::optional<QString>> pickFolder(QWidget* anchor);
    QCoro::Task<std::optional<QString>> pickSet(QWidget* anchor);

private:
    std::optional<QString> makeFirstFolder();

    QPointer<HomeState> m_home;
    QStringList m_subjectIcons;
    ScreenOpener m_openScreen;
};

} // namespace tavora::library
