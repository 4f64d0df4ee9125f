#pragma once

#include <QWidget>
#include <functional>

#include "text_block_view.h"

namespace tavora::notes::canvas {

// The round check mark in front of a reminder. One tap or one double tap is one toggle.
class ReminderCheckMark : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDiameter = 18;
    static constexpr int kTopOffset = 2;

    explicit ReminderCheckMark(QWidget* parent = nullptr);

    std::function<bool()> isDone;
    std::function<void()> onToggle;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    // The release that ends a double click belongs to the tap already reported.
    bool m_swallowRelease = false;
};

// A reminder: a check mark and one paragraph of rich text, edited like a text block. The
// mark's taps and Enter are only reported; the host marks it done, removes it or adds the
// next one.
class ReminderBlockView : public TextBlockView {
    Q_OBJECT
public:
    ReminderBlockView(Inputs inputs, std::function<void(InlineCommand)> onInlineCommand,
                      QWidget* parent = nullptr);

    ReminderCheckMark* checkMark() const { return m_mark; }
    bool isDone() const;
    // The done state lives in the content; the mark is drawn again from it.
    void syncFromContent();

private:
    std::function<void(InlineCommand)> m_onInlineCommand;
    ReminderCheckMark* m_mark = nullptr;
};

} // namespace tavora::notes::canvas
