#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "canvas_types.h"

class QLineEdit;
class QPropertyAnimation;
class QTimer;
class QScrollArea;
class QVBoxLayout;
class QAbstractButton;
class QNetworkAccessManager;

namespace tavora::notes {
class ImageStore;
} // namespace tavora::notes

namespace tavora {
class FlashRepository;
}
namespace tavora::notes::math {
class MathTypesetter;
}

namespace tavora::notes::canvas {

class BlockChrome;
class InkGestures;
class InkInput;
class InkSurface;
class CanvasChip;
class SheetWidget;
class TextBlockView;

// The host's scroll requests: every assignment asks again, also for the same id.
class CanvasController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::optional<QString> targetBlockId() const { return m_target; }
    void setTargetBlockId(std::optional<QString> id)
    {
        m_target = std::move(id);
        emit targetChanged();
    }

signals:
    void targetChanged();

private:
    std::optional<QString> m_target;
};

// The editing surface of one page: the page as a sheet of paper with its title row and its
// blocks in flow or free layout. Only the shown page is built, and of a page in flow layout
// first only the views in and near the view: the others stand as gaps of their estimated
// height and are built after the first paint, a few per turn of the event loop, or at once when
// scrolled to or asked for. The canvas changes nothing of the page itself: it reports through
// the callbacks, and the host changes the page and calls refresh().
class CanvasArea : public QWidget {
    Q_OBJECT
public:
    CanvasArea(CanvasController* controller, CanvasCallbacks callbacks, QWidget* parent = nullptr);
    ~CanvasArea() override;

    void setCallbacks(CanvasCallbacks callbacks) { m_callbacks = std::move(callbacks); }
    // Where picture and file blocks read from; set before the first refresh.
    void setImageStore(ImageStore* store) { m_imageStore = store; }
    QNetworkAccessManager* network();
    // Handed to block views made from now on (flashcard blocks linked to a set).
    void setFlashRepository(FlashRepository* repository) { m_flashRepository = repository; }
    // The window's typesetter, handed to math and table views made from now on.
    void setMathTypesetter(const math::MathTypesetter* typesetter)
    {
        m_mathTypesetter = typesetter;
    }
    // Brings the widgets in line with the page and the flags. Views of unchanged blocks are
    // kept (with their caret and focus).
    void refresh(const CanvasState& state);
    // Only these blocks of the page changed: their views follow, the others are left alone.
    // A block whose view must be made anew refreshes the whole page.
    void refreshBlocks(const QStringList& blockIds);

    // Caret at the end of the block's text (a text block's, or the field a code, quote or
    // math block types into), focus in it; false without such a view.
    bool focusBlock(const QString& blockId);
    // The selection put back into a text block, focus in it unless told not to; false
    // without such a view.
    bool restoreSelection(const QString& blockId, const DocumentSelection& selection,
                          bool takeFocus = true);
    // The style of text typed next at the caret of a text block.
    void setTypingStyle(const QString& blockId, const std::vector<Attribution>& attributions);
    // A PNG of the block's view at half size, or nothing when it has no view on screen.
    std::optional<QByteArray> captureBlock(const QString& blockId);

    // For tests and the page. The block's chrome, built now if it was still waiting.
    BlockChrome* chromeFor(const QString& blockId);
    TextBlockView* textViewFor(const QString& blockId);
    // The chromes built so far, in page order.
    QList<BlockChrome*> chromes() const;
    bool isBuilt(const QString& blockId) const;
    // Some blocks of the page still wait for their views.
    bool buildingPending() const;
    QLineEdit* titleField() const { return m_title; }
    QAbstractButton* handlesChip() const;
    QAbstractButton* readingChip() const;
    QWidget* trailingZone() const { return m_trailing; }
    QScrollArea* scrollArea() const { return m_scroll; }
    bool isCompact() const { return m_compact; }
    // Layout passes so far and whether one is queued; an idle canvas queues none.
    int relayoutCount() const { return m_relayouts; }
    bool relayoutPending() const { return m_relayoutPending; }
    InkInput* inkInput() const { return m_inkInput; }
    InkSurface* inkSurface() const { return m_inkSurface; }
    const InkGestures& inkGestures() const { return *m_ink; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshNow(const CanvasState& state);
    void rebuildBlocks();
    BlockChrome* makeChrome(BlockNode& block, int index);
    // Selection, handles, list number and reading mode from the state.
    void applyState(BlockChrome* chrome, int index);
    // Builds the waiting block at `index` into its place in the column.
    BlockChrome* buildAt(int index);
    BlockChrome* ensureBuilt(const QString& blockId);
    // The scrolled area's rows (in the blocks' coordinates) worth building now; `ahead` adds
    // some on each side.
    std::pair<int, int> wantedRows(bool ahead) const;
    QRect slotRect(int index) const;
    void buildSlice();
    void buildNearView();
    // Lays out after views were built, keeping what is at the top of the view where it was.
    void settleBuilt(std::optional<std::pair<int, int>> anchor);
    std::optional<std::pair<int, int>> viewAnchor() const;
    void relayout();
    // Gives the blocks still waiting the heights their text takes at `width`.
    void estimateGaps(int width);
    void layoutFree();
    void scrollToTarget();
    int indexOf(const QString& blockId) const;
    void handleReleased(const QString& blockId, int globalY);
    QString styleKey(const BlockNode& block) const;
    void dropChrome(BlockChrome* chrome);
    void syncInk();
    void scrollByDrag(double deltaY);

    CanvasController* m_controller;
    CanvasCallbacks m_callbacks;
    ImageStore* m_imageStore = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    FlashRepository* m_flashRepository = nullptr;
    const math::MathTypesetter* m_mathTypesetter = nullptr;
    CanvasState m_state;
    bool m_refreshing = false;
    std::optional<CanvasState> m_pendingRefresh;
    QString m_pageId;
    QString m_lastTitle;
    std::optional<bool> m_lastFreeLayout;
    bool m_compact = false;
    bool m_relayoutPending = false;
    int m_relayouts = 0;
    // The column width the waiting blocks' heights were estimated at.
    int m_gapWidth = 0;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_host = nullptr; // the scrolled background
    SheetWidget* m_sheet = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_titleRow = nullptr;
    QAbstractButton* m_back = nullptr;
    QLineEdit* m_title = nullptr;
    CanvasChip* m_readingChip = nullptr;
    CanvasChip* m_handlesChip = nullptr;
    QWidget* m_blocks = nullptr; // flow: a column; free: placed by hand
    QVBoxLayout* m_flow = nullptr;
    QWidget* m_trailing = nullptr;
    QList<BlockChrome*> m_chromes; // in page order; null while a block waits for its view
    QTimer* m_buildTimer = nullptr;
    bool m_settling = false;
    bool m_inRelayout = false;
    QPointer<QPropertyAnimation> m_scrollAnimation;
    QHash<BlockChrome*, QString> m_styleKeys;
    std::unique_ptr<InkGestures> m_ink;
    InkSurface* m_inkSurface = nullptr; // over the blocks
    InkInput* m_inkInput = nullptr;
};

} // namespace tavora::notes::canvas
