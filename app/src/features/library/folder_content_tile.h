#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QPainter;

namespace tavora {
class IconButton;
}

namespace tavora::library {

enum class FolderContentKind { note, mindmap };

struct FolderContentTileActions {
    std::function<void()> onRename;
    std::function<void()> onChangeIcon;
    std::function<void()> onExport;
    std::function<void()> onTogglePublish;
    std::function<void()> onDelete;
    // Moving to another folder. The menu shows only the rows that have an action.
    std::function<void()> onMove;
    bool isPublished = false;
    bool isPublishing = false;
};

// The card of a notes document or a mind map: a cover (its icon, or a preview), a footer with
// title and subtitle and an optional menu, over a tinted sheet peeking out below. Also the
// width rule of the library's tile grids.
class FolderContentTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 212;

    // The width of every tile in a grid `available` wide, tiles 20 apart.
    static double widthFor(double available);

    FolderContentTile(FolderContentKind kind, QString title, std::optional<QString> subtitle,
                      std::optional<QString> preview, std::optional<QString> icon,
                      std::function<void()> onTap, std::optional<FolderContentTileActions> actions,
                      QWidget* parent = nullptr);

    // "Untitled" for a blank title.
    QString shownTitle() const;
    // The cover's text for a note without icon: its preview, or "Empty document".
    QString coverText() const;
    // The menu rows, in order, with the value each one runs.
    QStringList menuLabels() const;
    QStringList shownMenuValues() const;
    // Every value a menu may hold.
    static QStringList menuValues();
    bool hasMenu() const { return m_actions.has_value(); }
    // A painted cover, shown when the item has no icon.
    void setCover(std::function<void(QPainter&, const QRectF&)> cover);
    bool hasCover() const { return bool(m_cover); }
    IconButton* menuButton() const { return m_menuButton; }
    // Runs the action of a menu value ("icon", "rename", "move", "export", "publish",
    // "delete");
    // "publish" does nothing while the publication is changing.
    void chooseMenuValue(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> openMenu();

    FolderContentKind m_kind;
    QString m_title;
    std::optional<QString> m_subtitle;
    std::optional<QString> m_preview;
    std::optional<QString> m_icon;
    std::function<void()> m_onTap;
    std::function<void(QPainter&, const QRectF&)> m_cover;
    std::optional<FolderContentTileActions> m_actions;
    IconButton* m_menuButton = nullptr;
};

} // namespace tavora::library
