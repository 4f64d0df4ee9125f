#include "mobile_formatting_bar.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QToolButton>

#include "panels_look.h"

namespace tavora::notes {

namespace {

// A colour swatch: a dot for text colours, a rounded square for highlights.
class Swatch : public QAbstractButton {
public:
    Swatch(Argb color, bool highlight, QWidget* parent)
        : QAbstractButton(parent), m_color(color), m_highlight(highlight)
    {
        setFixedSize(44, 44);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (!isEnabled())
            painter.setOpacity(0.4);
        paintBarSwatch(painter, rect(), QColor::fromRgba(m_color), m_highlight);
    }

private:
    Argb m_color;
    bool m_highlight;
};

} // namespace

MobileFormattingBar::MobileFormattingBar(MobileFormattingActions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setFixedHeight(kHeight);
    m_row = new QWidget(this);
    styleFormattingBar(m_row);
    auto* outer = new QHBoxLayout(m_row);
    outer->setContentsMargins(8, 0, 8, 0);
    auto* scroll = new QScrollArea(m_row);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* strip = new QWidget(scroll);
    strip->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(0);
    scroll->setWidget(strip);

    auto call = [](const std::function<void()>& f) {
        return [f] {
            if (f)
                f();
        };
    };
    auto divider = [strip, row] {
        row->addSpacing(6);
        auto* line = new QFrame(strip);
        styleBarDivider(line);
        row->addWidget(line);
        row->addSpacing(6);
    };
    auto add = [&](QAbstractButton* button) { row->addWidget(button); };
    add(barButton(QStringLiteral("bold"), QStringLiteral("format_bold"), {},
                  call(m_actions.onToggleBold)));
    add(barButton(QStringLiteral("italic"), QStringLiteral("format_italic"), {},
                  call(m_actions.onToggleItalic)));
    add(barButton(QStringLiteral("underline"), QStringLiteral("format_underlined"), {},
                  call(m_actions.onToggleUnderline)));
    divider();
    add(barButton(QStringLiteral("h1"), {}, QStringLiteral("H1"), call(m_actions.onHeading1)));
    add(barButton(QStringLiteral("h2"), {}, QStringLiteral("H2"), call(m_actions.onHeading2)));
    add(barButton(QStringLiteral("body"), QStringLiteral("notes"), {}, call(m_actions.onBodyText)));
    divider();
    add(barButton(QStringLiteral("bullets"), QStringLiteral("format_list_bulleted"), {},
                  call(m_actions.onBulletList)));
    add(barButton(QStringLiteral("numbers"), QStringLiteral("format_list_numbered"), {},
                  call(m_actions.onNumberedList)));
    divider();
    for (int i = 0; i < int(kBarTextColors.size()); ++i) {
        const Argb color = kBarTextColors[size_t(i)];
        auto* swatch = new Swatch(color, false, strip);
        swatch->setObjectName(QStringLiteral("formattingBar.text%1").arg(i));
        swatch->setToolTip(QStringLiteral("Text colour"));
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            if (m_actions.onTextColor)
                m_actions.onTextColor(color);
        });
        m_buttons.insert(QStringLiteral("text%1").arg(i), swatch);
        add(swatch);
    }
    divider();
    for (int i = 0; i < int(kBarHighlights.size()); ++i) {
        const Argb color = kBarHighlights[size_t(i)];
        auto* swatch = new Swatch(color, true, strip);
        swatch->setObjectName(QStringLiteral("formattingBar.highlight%1").arg(i));
        swatch->setToolTip(QStringLiteral("Highlight"));
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            if (m_actions.onHighlight)
                m_actions.onHighlight(color);
        });
        m_buttons.insert(QStringLiteral("highlight%1").arg(i), swatch);
        add(swatch);
    }
    divider();
    add(barButton(QStringLiteral("insert"), QStringLiteral("add_box"), {},
                  call(m_actions.onInsertBlock)));
    row->addStretch(1);

    m_opacity = new QGraphicsOpacityEffect(m_row);
    m_opacity->setOpacity(1.0);
    m_row->setGraphicsEffect(m_opacity);
    m_slide = new QPropertyAnimation(m_row, "pos", this);
    m_slide->setDuration(kAnimationMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(kAnimationMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    place();
}

QToolButton* MobileFormattingBar::barButton(const QString& name, const QString& icon,
                                            const QString& label, std::function<void()> onTap)
{
    auto* button = new QToolButton(m_row);
    button->setObjectName(QStringLiteral("formattingBar.%1").arg(name));
    button->setFixedSize(44, 44);
    button->setFocusPolicy(Qt::NoFocus); // the text block keeps the keyboard
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("iconName", icon);
    button->setIconSize(QSize(22, 22));
    if (!label.isEmpty())
        button->setText(label);
    button->setToolTip(label.isEmpty() ? name : label);
    connect(button, &QToolButton::clicked, this, std::move(onTap));
    styleBarButton(button, false);
    m_buttons.insert(name, button);
    return button;
}

void MobileFormattingBar::setStyles(bool bold, bool italic, bool underline)
{
    const std::array<std::pair<const char*, bool>, 3> states = {
        {{"bold", bold}, {"italic", italic}, {"underline", underline}}};
    for (const auto& [name, on] : states) {
        auto* button = static_cast<QToolButton*>(m_buttons.value(QString::fromLatin1(name)));
        if (button->property("active").toBool() != on || !button->property("styled").toBool()) {
            button->setProperty("active", on);
            button->setProperty("styled", true);
            styleBarButton(button, on);
        }
    }
}

void MobileFormattingBar::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_row->setEnabled(shown);
    m_slide->stop();
    m_fade->stop();
    m_slide->setStartValue(m_row->pos());
    m_slide->setEndValue(QPoint(0, shown ? 0 : height()));
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    m_slide->start();
    m_fade->start();
}

double MobileFormattingBar::rowOpacity() const
{
    return m_opacity->opacity();
}

void MobileFormattingBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void MobileFormattingBar::place()
{
    m_row->resize(width(), height());
    if (m_slide->state() != QAbstractAnimation::Running)
        m_row->move(0, m_shown ? 0 : height());
}

} // namespace tavora::notes
