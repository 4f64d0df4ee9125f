#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "src/shared/models/folder_node.h"
#include "src/shared/models/models.h"

class QListWidget;
class QPushButton;

namespace tavora::library {

// Puts the library's folders and top-level sets into an order, by dragging rows or sorting
// by name, on copies of the lists: nothing changes unless "Apply changes" is pressed.
class OrganizerSheet : public QWidget {
    Q_OBJECT
public:
    using ApplyHandler =
        std::function<void(const QList<library::FolderNode>&, const QList<SetSummary>&)>;

    OrganizerSheet(QList<library::FolderNode> folders, QList<SetSummary> sets, ApplyHandler onApply,
                   QWidget* parent = nullptr);

    const QList<library::FolderNode>& folders() const { return m_folders; }
    const QList<SetSummary>& sets() const { return m_sets; }
    // A row dropped from `from` onto `to` (counted before the removal).
    void moveFolder(int from, int to);
    void moveSet(int from, int to);
    void sortFolders();
    void sortSets();
    void apply();

    QListWidget* folderList() const { return m_folderList; }
    QListWidget* setList() const { return m_setList; }
    QPushButton* folderSortButton() const { return m_sortFolders; }
    QPushButton* setSortButton() const { return m_sortSets; }

signals:
    // The sheet should close (closed, cancelled or applied).
    void closeRequested();

private:
    void fillLists();
    void takeOrderFromLists();

    QList<library::FolderNode> m_folders;
    QList<SetSummary> m_sets;
    ApplyHandler m_onApply;
    QListWidget* m_folderList = nullptr;
    QListWidget* m_setList = nullptr;
    QPushButton* m_sortFolders = nullptr;
    QPushButton* m_sortSets = nullptr;
};

} // namespace tavora::library
