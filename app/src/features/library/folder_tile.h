#pragma once

#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

#include "src/features/library/library_rules.h"
#include "src/shared/models/entities.h"

namespace tavora {
class IconButton;
}

namespace tavora::library {

// What a folder tile's taps and menu entries do; the creator binds the folder's id.
struct FolderTileActions {
    std::function<void()> open;
    std::function<void()> addSet;
    std::function<void()> organize;
    std::function<void()> editStyle;
    std::function<void()> move;
    std::function<void()> remove; // after the user confirmed
};

// The card of one folder: symbol, name, subtitle and its set, mind-map and notes counts, in
// the look of the window's design, with the folder actions menu.
class FolderTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 212;

    FolderTile(QString folderId, entities::FolderNode model, TileLook look,
               FolderTileActions actions, QWidget* parent = nullptr);

    const QString& folderId() const { return m_folderId; }
    const entities::FolderNode& model() const { return m_model; }
    TileLook look() const { return m_look; }
    IconButton* menuButton() const { return m_menuButton; }
    // The menu's labels, in order.
    static QStringList menuLabels();
    // Runs the menu entry at `index`; "Delete folder" asks first.
    void chooseMenuEntry(int index);
    QCoro::Task<> confirmDelete();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> openMenu();

    QString m_folderId;
    entities::FolderNode m_model;
    TileLook m_look;
    FolderTileActions m_actions;
    IconButton* m_menuButton;
};

} // namespace tavora::library
