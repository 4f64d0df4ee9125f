/*
 * Turns pointer and pan events into ink edits on the current page. Depending on the tools, a pan
 * start begins a lasso, a drag of the selected strokes, an erase or a new stroke; updates carry it
 * on and the end completes it. Selection and drag hold indexes into the page's stroke list, so
 * removing strokes makes them stale. A second pointer turns pans into scrolling, so pointerDown
 * has to come before the pans it affects.
 */
#include "ink_gestures.h"

#include <cmath>

#include "src/features/notes/model/ink_selection.h"

namespace tavora::notes::canvas {

namespace {
constexpr double kSelectionGrab = 16;
}

void InkGestures::setPage(DocumentPageData* page)
{
    // Setting the same page again must not cut off a stroke or lasso in progress.
    if (page == m_page)
        return;
    m_page = page;
    m_currentStroke.reset();
    clearLasso();
}

void InkGestures::setTools(const InkTools& tools)
{
    const bool lassoOff = m_tools.lassoMode && !tools.lassoMode;
    m_tools = tools;
    if (lassoOff)
        clearLasso();
    // Without this a half-drawn stroke would linger, since panEnd returns early once the layer is
    // inactive.
    if (!isActive())
        m_currentStroke.reset();
}

void InkGestures::clearLasso()
{
    m_lassoPoints.reset();
    m_selectedStrokes.clear();
    m_draggedStrokes.reset();
}

bool InkGestures::isActive() const
{
    return m_page && m_tools.enabled
           && (m_tools.drawingMode || m_page->handwritten || m_tools.lassoMode);
}

bool InkGestures::sharesPointersWithBlocks() const
{
    return isActive() && !m_tools.drawingMode && !m_tools.lassoMode;
}

double InkGestures::effectiveWidth() const
{
    return m_tools.highlighter ? m_tools.penWidth * 4 : m_tools.penWidth;
}

void InkGestures::pointerDown()
{
    ++m_activePointers;
    if (m_activePointers >= 2 && !m_multiTouch) {
        m_multiTouch = true;
        m_currentStroke.reset();
        m_lassoPoints.reset();
        repaint();
    }
}

void InkGestures::pointerUp()
{
    if (m_activePointers > 0)
        --m_activePointers;
    // The finger left after a two-finger scroll does not resume the pen stroke: that was dropped,
    // and only panStart begins another.
    if (m_activePointers < 2)
        m_multiTouch = false;
}

void InkGestures::panStart(Point at)
{
    if (m_multiTouch || !isActive())
        return;
    if (m_tools.lassoMode) {
        if (!m_selectedStrokes.empty()) {
            // A press up to 16 units outside the selection still grabs it: with bounds from 100 to
            // 200, x from 84 to 216 counts. Farther out a new lasso starts.
            const auto bounds = InkSelection::boundsOf(m_page->inkStrokes, m_selectedStrokes);
            if (bounds && at.x >= bounds->left - kSelectionGrab
                && at.x <= bounds->right + kSelectionGrab && at.y >= bounds->top - kSelectionGrab
                && at.y <= bounds->bottom + kSelectionGrab) {
                m_draggedStrokes = std::vector<int>(m_selectedStrokes.begin(),
                                                    m_selectedStrokes.end());
                return;
            }
        }
        m_draggedStrokes.reset();
        m_selectedStrokes.clear();
        m_lassoPoints = std::vector<Point>{at};
        repaint();
        return;
    }
    if (m_tools.eraser) {
        // Erasing at the press lets a tap without movement erase too.
        eraseAt(at);
        return;
    }
    m_currentStroke = std::vector<Point>{at};
    repaint();
}

void InkGestures::panUpdate(Point at, Point delta)
{
    if (!isActive())
        return;
    if (m_multiTouch) {
        if (m_hooks.scrollByDrag)
            m_hooks.scrollByDrag(delta.y);
        return;
    }
    if (m_tools.lassoMode) {
        if (m_draggedStrokes) {
            for (int index : *m_draggedStrokes) {
                // Skipping such an index keeps the drag within bounds if the stroke list has
                // become shorter since it began.
                if (index < 0 || std::size_t(index) >= m_page->inkStrokes.size())
                    continue;
                for (Point& p : m_page->inkStrokes[std::size_t(index)].points) {
                    p.x += delta.x;
                    p.y += delta.y;
                }
            }
            repaint();
        } else if (m_lassoPoints) {
            m_lassoPoints->push_back(at);
            repaint();
        }
        return;
    }
    if (m_tools.eraser) {
        eraseAt(at);
        return;
    }
    if (m_currentStroke) {
        m_currentStroke->push_back(at);
        repaint();
    }
}

void InkGestures::panEnd()
{
    if (m_multiTouch || !isActive())
        return;
    if (m_tools.lassoMode) {
        if (m_draggedStrokes) {
            m_draggedStrokes.reset();
            changed();
        } else if (m_lassoPoints) {
            const std::vector<int> caught
                = InkSelection::strokesInLasso(m_page->inkStrokes, *m_lassoPoints);
            m_selectedStrokes = std::set<int>(caught.begin(), caught.end());
            m_lassoPoints.reset();
            // A selection changes no ink, so it is repainted but not reported.
            repaint();
        }
        return;
    }
    if (m_tools.eraser)
        return;
    if (m_currentStroke && !m_currentStroke->empty()) {
        // Appending keeps the indexes of a selection valid. A press without movement is stored as
        // a one-point stroke.
        m_page->inkStrokes.push_back(
            InkStroke{*m_currentStroke, m_tools.penColor, effectiveWidth(), m_tools.highlighter});
        m_currentStroke.reset();
        repaint();
        changed();
        return;
    }
    m_currentStroke.reset();
}

void InkGestures::eraseAt(Point at)
{
    if (!m_page)
        return;
    const double radius = eraserRadius();
    std::vector<InkStroke>& strokes = m_page->inkStrokes;
    const std::size_t before = strokes.size();
    // One point closer than the radius removes the whole stroke: with pen width 3 the radius is
    // 13, and a point exactly 13 away does not count.
    std::erase_if(strokes, [&](const InkStroke& stroke) {
        for (const Point& p : stroke.points)
            if (std::hypot(p.x - at.x, p.y - at.y) < radius)
                return true;
        return false;
    });
    if (strokes.size() == before)
        return;
    // Indexes of a selection no longer name the same strokes.
    m_selectedStrokes.clear();
    m_draggedStrokes.reset();
    repaint();
    changed();
}

} // namespace tavora::notes::canvas
