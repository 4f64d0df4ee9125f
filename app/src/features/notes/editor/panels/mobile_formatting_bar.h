#pragma once

#include <QHash>
#include <QWidget>
#include <functional>

#include "src/shared/models/rich_text.h"

class QAbstractButton;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QToolButton;

namespace tavora::notes {

struct MobileFormattingActions {
    std::function<void()> onToggleBold;
    std::function<void()> onToggleItalic;
    std::function<void()> onToggleUnderline;
    std::function<void()> onHeading1;
    std::function<void()> onHeading2;
    std::function<void()> onBodyText;
    std::function<void()> onBulletList;
    std::function<void()> onNumberedList;
    std::function<void(Argb)> onTextColor;
    std::function<void(Argb)> onHighlight;
    std::function<void()> onInsertBlock;
};

// The compact formatting strip under the page on narrow windows. While not shown it slides
// down out of sight and fades (180 ms), keeps its place in the layout and takes no taps.
class MobileFormattingBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;
    static constexpr int kAnimationMs = 180;

    explicit MobileFormattingBar(MobileFormattingActions actions, QWidget* parent = nullptr);

    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    void setStyles(bool bold, bool italic, bool underline);

    // For tests: "bold", "italic", "underline", "h1", "h2", "body", "bullets", "numbers",
    // "text0".."text2", "highlight0".."highlight1", "insert".
    QAbstractButton* button(const QString& name) const { return m_buttons.value(name); }
    // The sliding row and its opacity (1 shown, 0 hidden once the animation is over).
    QWidget* row() const { return m_row; }
    double rowOpacity() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* barButton(const QString& name, const QString& icon, const QString& label,
                           std::function<void()> onTap);
    void place();

    MobileFormattingActions m_actions;
    QHash<QString, QAbstractButton*> m_buttons;
    QWidget* m_row = nullptr;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QPropertyAnimation* m_slide = nullptr;
    QPropertyAnimation* m_fade = nullptr;
    bool m_shown = true;
};

} // namespace tavora::notes
