#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "src/features/notes/blocks/image/image_block_view.h"
#include "src/features/notes/canvas/simple_block_views.h"
#include "src/features/notes/canvas/smartart_editing.h"
#include "src/features/notes/canvas/smartart_painter.h"
#include "src/features/notes/model/smartart/smartart_layout.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;
class QNetworkAccessManager;
class QScrollArea;
class QTextEdit;
class QVBoxLayout;

namespace tavora::notes {
class ImageStore;
} // namespace tavora::notes

namespace tavora::notes::canvas {

class SmartArtCanvas;

// A SmartArt diagram; while selected a toolbar picks its layout and theme and opens an editor
// of its items, as element rows or as outline text. Edits change the content in place and are
// reported with the outline text.
class SmartArtBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    // One image file the user picked; bytes or a path to copy in (or both).
    struct PickedImage {
        QString name; // the file's name, for its extension
        QString path;
        std::optional<QByteArray> bytes;
    };
    struct Services {
        ImageStore* store = nullptr;
        QNetworkAccessManager* network = nullptr;
        // Tests stand in their own; empty: the system's dialog. None when cancelled.
        std::function<QCoro::Task<std::optional<PickedImage>>(QWidget*)> pickImage;
    };
    // Where a node's picture goes over the painted diagram.
    struct ImageSlot {
        QRectF rect;
        int nodeIndex = 0;
        smartart::SaShapeKind shape = smartart::SaShapeKind::roundedRect;
        QColor textColor;
        QColor fill;
    };
    // Element rows' widgets, by top-level node.
    struct ElementRow {
        QPointer<QWidget> box;
        QPointer<QLineEdit> title;
        QPointer<QLineEdit> note;
        QPointer<QAbstractButton> up;
        QPointer<QAbstractButton> down;
        QPointer<QAbstractButton> remove;
    };

    // The outline field grows with its text up to this many lines, then scrolls.
    static constexpr int kOutlineMaxLines = 24;
    // Element rows shown at most; the outline text edits every node. Widgets made by the
    // thousand without a turn of the event loop cost Qt quadratic time.
    static constexpr int kMaxElementRows = 200;

    SmartArtBlockView(SmartArtContent* content, Inputs inputs, Services services,
                      QWidget* parent = nullptr);
    ~SmartArtBlockView() override;

    SmartArtEditor& editor() { return m_editor; }
    const smartart::SaLayoutResult& result() const { return m_result; }
    double renderWidth() const { return m_renderWidth; }
    QList<ImageSlot> imageSlots() const;

    QWidget* toolbar() const { return m_toolbar; }
    QAbstractButton* layoutPill() const { return m_layoutPill; }
    QAbstractButton* themePill() const { return m_themePill; }
    QMenu* layoutMenu() const { return m_layoutMenu; }
    QMenu* themeMenu() const { return m_themeMenu; }
    QAbstractButton* editButton() const { return m_editButton; }
    QWidget* editorPanel() const { return m_panel; }
    QAbstractButton* modeButton() const { return m_modeButton; }
    QLabel* outlineHint() const { return m_outlineHint; }
    QTextEdit* outlineField() const { return m_outlineField; }
    const QList<ElementRow>& elementRows() const { return m_rows; }
    // "+N more elements — edit them in Advanced text" past kMaxElementRows.
    QLabel* moreRowsLabel() const { return m_moreRows; }
    QAbstractButton* addElementButton() const { return m_addElement; }
    QScrollArea* scrollArea() const { return m_scroll; }
    SmartArtCanvas* canvas() const { return m_canvas; }
    ImageCache& imageCache() { return m_cache; }

    // A tap on a node's picture slot: picks its picture while selected, else selects.
    void tapImageSlot(int nodeIndex);
    QCoro::Task<> pickImageFor(int nodeIndex);

    void setReadOnly(bool readOnly) override;
    void syncFromContent() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void selectionChanged() override;

private:
    void buildToolbar();
    void buildPanel();
    void rebuild();
    void rebuildDiagram();
    void syncChrome();
    void syncRows();
    void syncOutlineField();
    void fitOutlineField();
    ElementRow makeRow(int i);
    double availableWidth() const;

    SmartArtContent* m_content;
    Services m_services;
    SmartArtEditor m_editor;
    ImageCache m_cache;
    smartart::SaLayoutResult m_result;
    double m_renderWidth = 0;
    double m_builtFor = -1;
    bool m_syncing = false;

    QWidget* m_toolbar = nullptr;
    QAbstractButton* m_layoutPill = nullptr;
    QAbstractButton* m_themePill = nullptr;
    QMenu* m_layoutMenu = nullptr;
    QMenu* m_themeMenu = nullptr;
    QAbstractButton* m_editButton = nullptr;
    QWidget* m_panel = nullptr;
    QAbstractButton* m_modeButton = nullptr;
    QLabel* m_outlineHint = nullptr;
    QTextEdit* m_outlineField = nullptr;
    QWidget* m_rowsHolder = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<ElementRow> m_rows;
    QLabel* m_moreRows = nullptr;
    QIcon m_upIcon, m_downIcon, m_removeIcon;
    QAbstractButton* m_addElement = nullptr;
    QScrollArea* m_scroll = nullptr;
    SmartArtCanvas* m_canvas = nullptr;
};

// The painted diagram with the pictures of its nodes over it.
class SmartArtCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SmartArtCanvas(SmartArtBlockView* block, QWidget* parent);

    // The block rebuilt its diagram: the painter of the old one goes, and the canvas repaints.
    void resultChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SmartArtBlockView* m_block;
    // Kept across paint events of one result, with the texts it has fitted.
    std::optional<SmartArtPainter> m_painter;
};

} // namespace tavora::notes::canvas
