#pragma once

#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

#include "library_rules.h"
#include "src/shared/models/entities.h"
#include "src/shared/widgets/menu.h"

class QPainter;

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
    static QList<MenuItem> menuItems();
    // Runs the menu entry at `index`; "Delete folder" asks first.
    void chooseMenuEntry(int index);
    static void runMenuEntry(int index, const QString& name, const FolderTileActions& actions,
                             QWidget* anchor);
    QCoro::Task<> confirmDelete();
    static QCoro::Task<> confirmDelete(QWidget* anchor, QString name, std::function<void()> remove);

    // The tile's face without its button, over `tile` (the shadow takes its last 10 px); the
    // tile widget and the library tab's painted grid both draw it.
    static void paintFace(QPainter& painter, const QRectF& tile, const QFont& font,
                          const entities::FolderNode& node, TileLook look);
    static QRect menuButtonRect(const QSize& tile, TileLook look);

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
