#pragma once

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "canvas_types.h"

namespace tavora::notes::canvas {

// What the ink layer does with pointers on one page: draws pen and highlighter strokes,
// erases, selects strokes with a lasso and moves them. The page's strokes are changed in
// place; every finished change is reported once through `inkChanged`.
class InkGestures {
public:
    struct Hooks {
        std::function<void()> repaint;
        std::function<void()> inkChanged;
        // Scrolls the page by a vertical drag delta; may stay empty (nothing to scroll).
        std::function<void(double deltaY)> scrollByDrag;
    };

    explicit InkGestures(Hooks hooks) : m_hooks(std::move(hooks)) {}

    // Another page drops the lasso and the selection.
    void setPage(DocumentPageData* page);
    // Switching the lasso off drops the lasso and the selection.
    void setTools(const InkTools& tools);
    DocumentPageData* page() const { return m_page; }
    const InkTools& tools() const { return m_tools; }

    bool isActive() const;
    // On a handwritten page written on without pen or lasso, blocks keep their pointers.
    bool sharesPointersWithBlocks() const;
    double effectiveWidth() const;
    double eraserRadius() const { return m_tools.penWidth + 10; }

    void pointerDown();
    void pointerUp(); // also for a cancelled pointer
    void panStart(Point at);
    void panUpdate(Point at, Point delta);
    void panEnd();
    void eraseAt(Point at);

    const std::optional<std::vector<Point>>& currentStroke() const { return m_currentStroke; }
    const std::optional<std::vector<Point>>& lassoPoints() const { return m_lassoPoints; }
    const std::set<int>& selectedStrokes() const { return m_selectedStrokes; }
    const std::optional<std::vector<int>>& draggedStrokes() const { return m_draggedStrokes; }
    bool multiTouch() const { return m_multiTouch; }
    int activePointers() const { return m_activePointers; }

private:
    void clearLasso();
    void repaint() const
    {
        if (m_hooks.repaint)
            m_hooks.repaint();
    }
    void changed() const
    {
        if (m_hooks.inkChanged)
            m_hooks.inkChanged();
    }

    Hooks m_hooks;
    DocumentPageData* m_page = nullptr;
    InkTools m_tools;
    std::optional<std::vector<Point>> m_currentStroke;
    int m_activePointers = 0;
    bool m_multiTouch = false;
    std::optional<std::vector<Point>> m_lassoPoints;
    std::set<int> m_selectedStrokes;
    std::optional<std::vector<int>> m_draggedStrokes;
};

} // namespace tavora::notes::canvas
