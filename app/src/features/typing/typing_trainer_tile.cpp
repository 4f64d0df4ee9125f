/*
 * Draws the tile that shows the user's typing speed and opens the typing trainer. The rounded
 * frame is painted by hand in one of four styles, while the text, speed pill and button are child
 * widgets in an inner column whose margins follow the style. rebuild() is the hub: it runs at
 * construction and on relevant home state changes, restyles at once with the last known speed,
 * then starts a coroutine that fetches a new one. Clicks on the button and on the frame both end
 * in open(), which may wait for the trainer before pushing a page. Both coroutines can outlive the
 * tile, so they check a guard after each wait before touching members.
 */
#include "typing_trainer_tile.h"

#include "typing_look.h"
#include "typing_observer.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "src/core/async.h"
#include "src/providers/home_state.h"
#include "src/routing/placeholder_page.h"
#include "src/shared/widgets/frosted_panel.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/theme.h"

namespace tavora::typing {

namespace {

const QString kTitle = QStringLiteral("Typing Trainer");
const QString kDescription = QStringLiteral(
    "Faster typing = faster studying. Most students lose focus switching between thinking "
    "and finding keys.");
const QString kStartLabel = QStringLiteral("Start training");

// Glass frame.
constexpr int kGlassPadding = 22;
constexpr int kGlassRadius = 32;
// The back sheet is inset by this much at the left, right and top, and half of it (9) is the strip
// that shows below the front sheet.
constexpr int kGlassBackOffset = 18;
constexpr int kGlassBlur = 28;
// Plain frame.
constexpr int kPlainPadding = 22;
constexpr int kPlainRadius = 3;
// Papyrus frame.
constexpr int kPapyrusRadius = 12;
constexpr int kRollerHeight = 18;
constexpr int kRollerCornerRadius = 12;
constexpr int kPapyrusPadH = 16;
constexpr int kPapyrusPadV = 12;
constexpr int kPapyrusShadowDown = 6;
// Used in fractions: a third (6) narrows the shadow at each side and half (9) is the blur passed
// to blurImage.
constexpr int kPapyrusShadowBlur = 18;
constexpr int kPapyrusShadowRoom = 12; // below the card, for its shadow

constexpr int kBadgeSize = 46;

// The colour's own alpha and the opacity multiply: a colour with alpha 128 at opacity 0.5 comes
// out at about 0.25. Passing the opacity alone would discard the alpha stored in the constant.
QColor argb(QRgb rgb, double opacity = 1.0)
{
    return withAlpha(QColor::fromRgba(rgb), opacity * qAlpha(rgb) / 255.0);
}

// The search starts at the parent, so the widget itself is not considered. The result is null for
// a null widget or when no ancestor is a PageStack.
PageStack* nearestNavigator(QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<PageStack*>(w))
            return stack;
    }
    return nullptr;
}

// A rounded rectangle whose top corners (or bottom ones) only are rounded.
QPainterPath roundedAtOneEdge(const QRectF& r, double radius, bool top)
{
    QPainterPath path;
    if (top) {
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + radius);
        // Qt measures arc angles counterclockwise from three o'clock, so starting at 180 and
        // sweeping -90 runs clockwise from the left side to the top. The box is twice the radius
        // wide because arcTo takes the whole ellipse's bounds.
        path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
        path.lineTo(r.right() - radius, r.top());
        path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
        path.lineTo(r.right(), r.bottom());
    } else {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right(), r.top());
        path.lineTo(r.right(), r.bottom() - radius);
        // From three o'clock (0) down to six o'clock, which continues the clockwise outline; the
        // next arc goes on from 270 to the left side.
        path.arcTo(QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius),
                   0, -90);
        path.lineTo(r.left() + radius, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 270, -90);
    }
    path.closeSubpath();
    return path;
}

// The papyrus roller bar across the top or bottom edge of a card.
void paintRoller(QPainter& painter, const QRectF& bar, bool top)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(argb(typinglook::kRollerBar));
    painter.drawPath(roundedAtOneEdge(bar, kRollerCornerRadius, top));
    painter.setBrush(argb(typinglook::kRollerKnob));
    // The knobs are as wide as the bar is high, so each circle fills the bar's height exactly at
    // its end.
    const double d = kRollerHeight;
    painter.drawEllipse(QRectF(bar.left(), bar.top(), d, d));
    painter.drawEllipse(QRectF(bar.right() - d, bar.top(), d, d));
}

// Text of at most `maxLines` lines, the last one cut with an ellipsis when it does not fit.
class ClampedText : public QWidget {
public:
    ClampedText(QString text, int maxLines, QWidget* parent)
        : QWidget(parent), m_text(std::move(text)), m_maxLines(maxLines)
    {
        // The text is painted by hand, so assistive tools get it through the accessible name,
        // which holds the full wording even when the drawn text is cut.
        setAccessibleName(m_text);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Layouts consult heightForWidth() only when the size policy carries this flag.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    const QString& text() const { return m_text; }
    // A layout may give less room than asked for: the lines that fit are shown, the last cut.
    QStringList visibleLines() const
    {
        // Integer division drops a line that fits only partly: with a line spacing of 16 and a
        // height of 28, 28 / 16 gives 1. The inner max avoids dividing by zero, and the outer one
        // keeps one line even in a lower widget.
        const int fitting = std::max(1, height() / std::max(1, fontMetrics().lineSpacing()));
        return linesFor(width(), std::min(m_maxLines, fitting));
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // Counts the lines the text really needs at this width, up to the limit, so a wide tile
        // asks for less height. A width of zero or less yields no lines and height 0.
        return static_cast<int>(linesFor(w, m_maxLines).size()) * fontMetrics().lineSpacing();
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    // One line is enough as a minimum, which lets a tight layout squeeze the text; visibleLines()
    // then cuts it to the height that is left.
    QSize minimumSizeHint() const override { return {40, fontMetrics().lineSpacing()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        int y = 0;
        for (const QString& line : visibleLines()) {
            painter.drawText(QRect(0, y, width(), fontMetrics().lineSpacing()),
                             Qt::AlignLeft | Qt::AlignVCenter, line);
            y += fontMetrics().lineSpacing();
        }
    }

private:
    // Wraps the text with QTextLayout until it runs out or the limit is reached. With a limit of
    // 3, the first two lines come from the layout as broken, and the third takes everything after
    // them, shortened with an ellipsis if it is too wide.
    QStringList linesFor(int w, int maxLines) const
    {
        if (w <= 0)
            return {};
        QTextLayout layout(m_text, font());
        layout.beginLayout();
        QStringList lines;
        while (true) {
            QTextLine line = layout.createLine();
            // An invalid line means the text is used up, which is how a text shorter than the
            // limit ends the loop.
            if (!line.isValid())
                break;
            // The width decides where the line breaks, so it must be set before textLength() is
            // read below.
            line.setLineWidth(w);
            if (lines.size() == maxLines - 1) {
                // The last line allowed takes the rest, cut to fit.
                const QString rest = m_text.mid(line.textStart()).simplified();
                // elidedText returns the string unchanged when it fits, so an ellipsis appears
                // only when words are really lost.
                lines << fontMetrics().elidedText(rest, Qt::ElideRight, w);
                break;
            }
            lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    }

    QString m_text;
    int m_maxLines;
};

} // namespace

// The ids are compared exactly, including case. An id that matches none of the three, an empty one
// included, gets the glass frame.
TypingTileStyle typingTileStyleFor(const QString& backdropId)
{
    if (backdropId == QLatin1String("mirel_pure"))
        return TypingTileStyle::Papyrus;
    if (backdropId == QLatin1String("mirel_minimal"))
        return TypingTileStyle::PlainLight;
    if (backdropId == QLatin1String("mirel_monochrome"))
        return TypingTileStyle::PlainDark;
    return TypingTileStyle::Glass;
}

QString typingTileSpeedText(std::optional<double> wordsPerMinute)
{
    // NaN and infinity are turned away here because std::llround has no defined result for them.
    if (!wordsPerMinute || !std::isfinite(*wordsPerMinute))
        return QStringLiteral("avg — wpm");
    // Halves away from zero: 41.5 reads 42.
    return QStringLiteral("avg %1 wpm").arg(std::llround(*wordsPerMinute));
}

// The tile's inner column: badge and speed pill, title, pitch and the start button.
class TypingTrainerTile::TileContent : public QWidget {
public:
    TileContent(std::function<void()> onOpen, QWidget* parent) : QWidget(parent)
    {
        const Theme& theme = Theme::of(parent);
        const QColor accent = argb(kAccent);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(theme.spacing.m);

        auto* row = new QHBoxLayout;
        row->setSpacing(theme.spacing.s);
        auto* badge = new QLabel(this);
        badge->setObjectName(QStringLiteral("typingTileBadge"));
        badge->setFixedSize(kBadgeSize, kBadgeSize);
        badge->setAlignment(Qt::AlignCenter);
        ensureIconFont();
        badge->setFont(iconFont(26));
        badge->setText(iconText(u"keyboard"));
        typinglook::styleBadge(badge, accent);
        row->addWidget(badge, 0, Qt::AlignVCenter);
        row->addStretch(1);
        // Starts with the dash; the tile fills in the speed through setSpeed() when it is known.
        m_pill = new QLabel(typingTileSpeedText(std::nullopt), this);
        m_pill->setObjectName(QStringLiteral("typingTileSpeed"));
        m_pill->setFont(theme.font(TextRole::Label, QFont::DemiBold));
        typinglook::styleSpeedPill(m_pill, accent);
        row->addWidget(m_pill, 0, Qt::AlignVCenter);
        column->addLayout(row);

        auto* title = new QLabel(kTitle, this);
        title->setObjectName(QStringLiteral("typingTileTitle"));
        title->setFont(theme.font(TextRole::Headline, QFont::Bold));
        column->addWidget(title);

        auto* description = new ClampedText(kDescription, 3, this);
        description->setObjectName(QStringLiteral("typingTileDescription"));
        description->setFont(theme.font(TextRole::Body));
        QPalette muted = description->palette();
        muted.setColor(QPalette::WindowText, theme.palette.textMuted);
        description->setPalette(muted);
        column->addWidget(description);
        // The stretch absorbs spare height, which keeps the button at the bottom and the text at
        // the top.
        column->addStretch(1);

        auto* start = new QPushButton(kStartLabel, this);
        start->setObjectName(QStringLiteral("typingTileStart"));
        start->setCursor(Qt::PointingHandCursor);
        typinglook::styleStartButton(start, accent);
        // The button consumes its own mouse events, so a click on it does not also reach the
        // tile's handlers and the trainer opens once. Labels let clicks through to the tile.
        connect(start, &QPushButton::clicked, this, [onOpen] { onOpen(); });
        column->addWidget(start);
    }

    // Changes the label alone; the value itself is kept in the tile's m_wpm.
    void setSpeed(std::optional<double> wpm) { m_pill->setText(typingTileSpeedText(wpm)); }

private:
    QLabel* m_pill;
};

TypingTrainerTile::TypingTrainerTile(HomeState& home, TypingTrainerLinks links, QWidget* parent)
    : QWidget(parent), m_home(&home), m_links(std::move(links))
{
    setObjectName(QStringLiteral("typingTrainerTile"));
    setAccessibleName(kTitle);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* layout = new QVBoxLayout(this);
    // The layout and the content must both exist before rebuild() below, since buildShell() uses
    // them without checking. The callback may hold the tile's pointer because the content is the
    // tile's child and goes with it.
    m_content = new TileContent([this] { openDetached(); }, this);
    layout->addWidget(m_content);
    // The frame follows the design; the speed is asked again when the whole library changed
    // (a load, a sign-in).
    connect(&home, &HomeState::changed, this, [this](const HomeChange& change) {
        // A change to part of the library does not rebuild the tile; a new backdrop or a change of
        // the whole library does.
        if (change.has(HomeChange::backdrop) ||
            (change.has(HomeChange::library) && change.libraryChange.isEverything()))
            rebuild();
    });
    rebuild();
}

TypingTrainerTile::~TypingTrainerTile() = default;

QSize TypingTrainerTile::sizeHint() const
{
    return QWidget::sizeHint().expandedTo(QSize(280, kMinHeight));
}

// Sets a floor for the height alone; the minimum width stays what the layout computes.
QSize TypingTrainerTile::minimumSizeHint() const
{
    return QWidget::minimumSizeHint().expandedTo(QSize(0, kMinHeight));
}

// The restyling is finished when this returns, but the speed arrives later, announced by
// speedShown(). If the home state has been destroyed, m_home is null and the empty id selects the
// glass frame.
void TypingTrainerTile::rebuild()
{
    const QString backdropId = m_home ? m_home->backdrop().id : QString();
    buildShell(m_wpm, typingTileStyleFor(backdropId));
    detach(askSpeed(), QStringLiteral("typing tile speed"));
}

// Sets the margins that keep the content inside the painted frame, and stores the style that
// paintEvent() and frameShape() read. These margins must match the geometry used there.
void TypingTrainerTile::buildShell(std::optional<double> wpm, TypingTileStyle style)
{
    m_style = style;
    m_content->setSpeed(wpm);
    switch (style) {
    case TypingTileStyle::Glass:
        // The front sheet ends 9 above the tile's bottom edge, so the bottom margin is 22 + 9 = 31
        // to leave an even 22 inside it.
        layout()->setContentsMargins(kGlassPadding, kGlassPadding, kGlassPadding,
                                     kGlassPadding + kGlassBackOffset / 2);
        break;
    case TypingTileStyle::PlainLight:
    case TypingTileStyle::PlainDark:
        layout()->setContentsMargins(kPlainPadding, kPlainPadding, kPlainPadding, kPlainPadding);
        break;
    case TypingTileStyle::Papyrus:
        // The rollers and the shadow need room too: 18 + 12 = 30 at the top, and 12 + 18 + 12 = 42
        // at the bottom.
        layout()->setContentsMargins(kPapyrusPadH, kRollerHeight + kPapyrusPadV, kPapyrusPadH,
                                     kPapyrusPadV + kRollerHeight + kPapyrusShadowRoom);
        break;
    }
    // Switching between the two plain styles leaves the margins equal, so the repaint is requested
    // explicitly.
    update();
}

QCoro::Task<> TypingTrainerTile::askSpeed()
{
    // Only the newest answer counts; until it comes the last known speed stays.
    const int request = ++m_speedRequest;
    // Without a source the speed is cleared at once. The counter has already gone up, so an answer
    // still on its way is dropped as well.
    if (!m_links.observedWpm) {
        m_wpm.reset();
        m_content->setSpeed(m_wpm);
        emit speedShown();
        co_return;
    }
    // Taken before the wait, because afterwards the tile may be gone and its members unreadable.
    const ObjectGuard alive(this);
    // A copy: the source must outlive its task even when the tile goes first.
    const auto observedWpm = m_links.observedWpm;
    auto pending = observedWpm();
    const std::optional<double> wpm = co_await std::move(pending);
    // The guard is tested first, since m_speedRequest belongs to the tile. If two rebuilds make
    // requests 1 and 2 and the first answers last, 1 differs from 2 and its result is ignored.
    if (!alive || request != m_speedRequest)
        co_return;
    // An answer without a speed replaces the old value too, and the pill returns to the dash.
    m_wpm = wpm;
    m_content->setSpeed(m_wpm);
    emit speedShown();
}

QCoro::Task<> TypingTrainerTile::open()
{
    const ObjectGuard alive(this);
    if (m_links.loadTrainer) {
        // Copied into the coroutine so that the callable stays alive during the wait even if the
        // tile and its links are destroyed.
        const auto loadTrainer = m_links.loadTrainer;
        auto loading = loadTrainer();
        co_await std::move(loading);
    }
    if (!alive)
        co_return;
    // Looked up after the wait, so the tile's place in the widget tree at that moment decides
    // which navigator gets the page.
    PageStack* navigator = nearestNavigator(this);
    if (!navigator)
        co_return;
    // The page keeps the back callback for as long as it likes, so the callback holds a guarded
    // pointer and does nothing once the navigator is gone.
    QPointer<PageStack> guardedNavigator(navigator);
    auto onBack = [guardedNavigator] {
        if (guardedNavigator)
            guardedNavigator->pop();
    };
    QWidget* page = m_links.makeTrainerPage ? m_links.makeTrainerPage(true, onBack)
                                            : makePlaceholderPage(kTitle, onBack);
    navigator->push(page);
}

// Lets the button callback and the mouse handler, which are not coroutines, start open() without
// waiting for it.
void TypingTrainerTile::openDetached()
{
    detach(open(), QStringLiteral("typing trainer"));
}

// Serves both the hover and press shading and the hit test on release, so its rectangles must stay
// in step with those in paintEvent(). The strip below the glass front and the shadow room under
// the papyrus card lie outside it.
QPainterPath TypingTrainerTile::frameShape() const
{
    QPainterPath path;
    const QRectF r = QRectF(rect());
    switch (m_style) {
    case TypingTileStyle::Glass:
        path.addRoundedRect(r.adjusted(0, 0, 0, -kGlassBackOffset / 2.0), kGlassRadius,
                            kGlassRadius);
        break;
    case TypingTileStyle::PlainLight:
    case TypingTileStyle::PlainDark:
        path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kPlainRadius, kPlainRadius);
        break;
    case TypingTileStyle::Papyrus:
        path.addRoundedRect(r.adjusted(0, 0, 0, -kPapyrusShadowRoom), kPapyrusRadius,
                            kPapyrusRadius);
        break;
    }
    return path;
}

void TypingTrainerTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    switch (m_style) {
    case TypingTileStyle::Glass: {
        const QRectF front = r.adjusted(0, 0, 0, -kGlassBackOffset / 2.0);
        // For a tile of 380 by 260 the front covers y 0 to 251 and the back x 18 to 362 and y 18
        // to 260, which leaves a strip 9 high showing below.
        const QRectF back = r.adjusted(kGlassBackOffset, kGlassBackOffset, -kGlassBackOffset, 0);
        // The back sheet gets its own image because it is drawn twice, once sharp and once
        // blurred.
        QImage backLayer(size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it is cleared before anything is drawn on it.
        backLayer.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is read.
            QPainter b(&backLayer);
            b.setRenderHint(QPainter::Antialiasing);
            QLinearGradient backFill(back.topLeft(), back.bottomRight());
            backFill.setColorAt(0, argb(typinglook::kGlassBackFrom));
            backFill.setColorAt(1, argb(typinglook::kGlassBackTo));
            b.setPen(Qt::NoPen);
            b.setBrush(backFill);
            b.drawRoundedRect(back, kGlassRadius, kGlassRadius);
        }
        QPainterPath frontShape;
        frontShape.addRoundedRect(front, kGlassRadius, kGlassRadius);
        QPainterPath outside;
        outside.addRect(r);
        // Where the back layer peeks out below the front it is sharp; behind the front it
        // shows through the frosted glass, blurred.
        painter.save();
        painter.setClipPath(outside.subtracted(frontShape));
        painter.drawImage(0, 0, backLayer);
        painter.setClipPath(frontShape);
        painter.drawImage(0, 0, blurImage(backLayer, kGlassBlur));
        painter.restore();
        QLinearGradient frontFill(front.topLeft(), front.bottomRight());
        // The front is slightly translucent, more so towards the bottom right, so the blurred
        // sheet behind it shows through.
        frontFill.setColorAt(0, argb(typinglook::kGlassFront, 0.95));
        frontFill.setColorAt(1, argb(typinglook::kGlassFront, 0.78));
        painter.setBrush(frontFill);
        painter.setPen(QPen(argb(typinglook::kGlassFront), 1));
        // Half a pixel of inset centres the one pixel pen on whole pixels and keeps the outline
        // inside the sheet.
        painter.drawRoundedRect(front.adjusted(0.5, 0.5, -0.5, -0.5), kGlassRadius, kGlassRadius);
        break;
    }
    case TypingTileStyle::PlainLight:
    case TypingTileStyle::PlainDark:
        painter.setBrush(argb(typinglook::kPlainFill));
        painter.setPen(QPen(m_style == TypingTileStyle::PlainDark
                                ? argb(typinglook::kPlainEdgeDark)
                                : argb(typinglook::kPlainEdgeLight),
                            1));
        painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kPlainRadius, kPlainRadius);
        break;
    case TypingTileStyle::Papyrus:
        paintPapyrusTile(painter);
        break;
    }
    // The ink response, inside the frame's corners.
    if (m_pressed || m_hovered) {
        painter.setPen(Qt::NoPen);
        // A press outranks hovering, so the stronger shade shows while both are set.
        painter.setBrush(withAlpha(argb(kAccent), m_pressed ? 0.10 : 0.04));
        painter.drawPath(frameShape());
    }
}

// Paints from back to front: shadow, card, then the two rollers, which cover the card's top and
// bottom edges.
void TypingTrainerTile::paintPapyrusTile(QPainter& painter)
{
    const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -kPapyrusShadowRoom);
    // The soft shadow: the card's shape blurred, a little lower.
    {
        QImage shadow(size(), QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        QPainter s(&shadow);
        s.setRenderHint(QPainter::Antialiasing);
        s.setPen(Qt::NoPen);
        s.setBrush(argb(typinglook::kPapyrusShadow, 0.18));
        // Narrowed by 6 at each side and drawn 6 lower, the shadow shows mainly below the card. In
        // a tile 260 high the card ends at 248 and the shifted shape at 254, which leaves 6 for
        // the blur to fade.
        s.drawRoundedRect(card.adjusted(kPapyrusShadowBlur / 3.0, 0, -kPapyrusShadowBlur / 3.0, 0),
                          kPapyrusRadius, kPapyrusRadius);
        // The painter is still in scope when the image is read below, so it is ended by hand.
        s.end();
        painter.drawImage(QPointF(0, kPapyrusShadowDown),
                          blurImage(shadow, kPapyrusShadowBlur / 2));
    }
    painter.setPen(QPen(argb(typinglook::kPapyrusEdge, 0.35), 1));
    painter.setBrush(argb(typinglook::kPapyrus));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kPapyrusRadius, kPapyrusRadius);
    paintRoller(painter, QRectF(card.left(), card.top(), card.width(), kRollerHeight), true);
    paintRoller(painter,
                QRectF(card.left(), card.bottom() - kRollerHeight, card.width(), kRollerHeight),
                false);
}

// Accepting the press makes the tile receive the matching release, even if the pointer has moved
// off it. Other buttons go to the base class.
void TypingTrainerTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// The trainer opens on release, and only if the pointer is still within the painted frame, so
// dragging off cancels the click. A release without an earlier press here is passed on.
void TypingTrainerTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        update();
        if (frameShape().contains(event->position()))
            openDetached();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TypingTrainerTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

// Leaves m_pressed alone; the left button's release is what clears it.
void TypingTrainerTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

TypingTrainerLinks typingTrainerLinks(TypingObserver& observer)
{
    TypingTrainerLinks links;
    // Captures the observer by reference, so it must live as long as these links can be called.
    // The other two links stay empty: open() then skips the wait and shows the placeholder page.
    links.observedWpm = [&observer] { return observer.observedWpm(); };
    return links;
}

} // namespace tavora::typing
