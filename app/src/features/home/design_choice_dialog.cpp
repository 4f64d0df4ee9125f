/*
 * Builds the modal list of home designs and runs the check-in around it. A coroutine asks the
 * preference service for a due stage, opens the dialog and waits for its result. A click or key on
 * a tile runs the tile's callback, which ends the dialog with that design's id; the coroutine then
 * hands the id to the home state and records it together with the stage. The page and the home
 * state are held by guarded pointers and checked again after the wait for the stage and the wait
 * for the answer, since either can be gone by then.
 */
#include "design_choice_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "home_look.h"
#include "src/shared/services/design_preference_service.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::home {

namespace {

constexpr int kMargin = 24;

using SwatchLook = homelook::DesignSwatch;

// The design's colours in a small rounded square.
class Swatch final : public QWidget {
public:
    Swatch(SwatchLook look, QWidget* parent) : QWidget(parent), m_look(std::move(look))
    {
        setFixedSize(DesignOptionTile::kSwatchSize, DesignOptionTile::kSwatchSize);
        // Mouse events go to the tile below, so the swatch counts as part of the clickable row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
        gradient.setColorAt(0, m_look.from);
        gradient.setColorAt(1, m_look.to);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        p.setFont(iconFont(24));
        p.setPen(m_look.iconColor);
        p.drawText(rect(), Qt::AlignCenter, iconText(m_look.icon));
    }

private:
    SwatchLook m_look;
};

// The icon is a glyph of the icon font set as the label's text, so `size` is a font size and the
// label's own size follows from it.
QLabel* iconLabel(const QString& name, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(iconText(name), parent);
    label->setFont(iconFont(size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // The theme's style sheet colours labels by tone; the icon keeps its own colour.
    homelook::styleIconInk(label, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The tinted box with the hint below the tiles.
class HintBox final : public QWidget {
public:
    explicit HintBox(QWidget* parent) : QWidget(parent)
    {
        const auto& theme = Theme::of(parent);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(theme.spacing.m, theme.spacing.m, theme.spacing.m, theme.spacing.m);
        row->setSpacing(theme.spacing.s + 2);
        row->addWidget(iconLabel(QStringLiteral("person"), 20, theme.palette.primary, this), 0,
                       Qt::AlignTop);
        auto* text = new QLabel(QString::fromLatin1(DesignChoiceDialog::kHint), this);
        text->setObjectName(QStringLiteral("designHint"));
        text->setFont(theme.font(TextRole::Label, QFont::Bold));
        text->setWordWrap(true);
        row->addWidget(text, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& theme = Theme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(theme.palette.primary, 0.18), 1));
        p.setBrush(withAlpha(theme.palette.primary, 0.08));
        // Half a pixel in on each side, so that the 1-pixel outline lies wholly inside the widget;
        // on the bare rect its outer half would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

// ---- DesignOptionTile

DesignOptionTile::DesignOptionTile(const HomeBackdropOption& option, bool selected,
                                   std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_id(option.id), m_selected(selected), m_onTap(std::move(onTap))
{
    // The id is part of the object name, so a tile can be looked up by its design: "mirel_pure"
    // gives "designOption_mirel_pure".
    setObjectName(QStringLiteral("designOption_") + option.id);
    setAccessibleName(option.title);
    setCursor(Qt::PointingHandCursor);
    // Tab and clicks both give the tile focus; without it keyPressEvent() would get no keys and
    // the focus ring would not be drawn.
    setFocusPolicy(Qt::StrongFocus);
    const auto& theme = Theme::of(parent);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.spacing.m, theme.spacing.m, theme.spacing.m + 2, theme.spacing.m);
    row->setSpacing(theme.spacing.m + 2);
    row->addWidget(new Swatch(homelook::designSwatch(option.id), this), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(option.title, this);
    title->setObjectName(QStringLiteral("designOptionTitle"));
    title->setFont(theme.font(TextRole::Body, QFont::Bold));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* description = new QLabel(option.description, this);
    description->setObjectName(QStringLiteral("designOptionDescription"));
    description->setFont(theme.font(TextRole::Caption));
    description->setWordWrap(true);
    description->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextTone(description, TextTone::Muted);
    texts->addWidget(title);
    texts->addWidget(description);
    // The stretch gives the texts all the spare width, which keeps the trailing icon at the right
    // edge and leaves the description room to wrap.
    row->addLayout(texts, 1);

    // Chosen once, like m_selected: a tile has no way to change its state later, so showing
    // another selection takes new tiles.
    QLabel* trailing =
        selected
            ? iconLabel(QStringLiteral("check_circle"), 22, theme.palette.primary, this)
            : iconLabel(QStringLiteral("arrow_forward_ios"), 15, theme.palette.textMuted, this);
    trailing->setObjectName(selected ? QStringLiteral("designOptionCheck")
                                     : QStringLiteral("designOptionChevron"));
    row->addWidget(trailing, 0, Qt::AlignVCenter);
}

void DesignOptionTile::paintEvent(QPaintEvent*)
{
    const auto& theme = Theme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double border = m_selected ? 1.5 : 1.0;
    // Moves the box in by half the pen's width so that the outline is not clipped: 0.75 on each
    // side for the selected tile's 1.5 border, 0.5 for the others.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    if (m_selected) {
        // The tint over the dialog's surface, so that it reads the same on any backdrop.
        p.setPen(Qt::NoPen);
        p.setBrush(theme.palette.surface);
        p.drawRoundedRect(box, kRadius, kRadius);
        p.setBrush(withAlpha(theme.palette.primary, 0.10));
        p.setPen(QPen(theme.palette.primary, border));
    } else {
        p.setBrush(theme.palette.surface);
        p.setPen(QPen(theme.palette.outline, border));
    }
    // Shared by both branches: it draws the outline together with the tint when selected, or with
    // the plain surface when not.
    p.drawRoundedRect(box, kRadius, kRadius);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(theme.palette.primary, 0.5), 2, Qt::DotLine));
        // The ring lies 3 pixels inside the box and its radius shrinks by the same amount, from 16
        // to 13, so that its corners run parallel to the border.
        p.drawRoundedRect(box.adjusted(3, 3, -3, -3), kRadius - 3, kRadius - 3);
    }
}

// Answers on release, and only with the pointer still over the tile, so a press can be taken back
// by dragging away before letting go.
void DesignOptionTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        // In the dialog this callback ends the dialog that holds the tile, so the event is
        // accepted before it and the tile is not used after it.
        if (m_onTap)
            m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DesignOptionTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        event->accept();
        if (m_onTap)
            m_onTap();
        return;
    }
    // QWidget ignores the key, which passes it on to the parent.
    QWidget::keyPressEvent(event);
}

// ---- DesignChoiceDialog

DesignChoiceDialog::DesignChoiceDialog(QWidget* anchor, int stage,
                                       const QList<HomeBackdropOption>& options,
                                       const QString& selectedId)
    : ModalOverlay(anchor), m_card(new DialogSurface(this)), m_scroll(new QScrollArea(m_card))
{
    setObjectName(QStringLiteral("designChoiceDialog"));
    // Leaves the scrim and Escape without effect. A dismiss() from code still closes the dialog,
    // without a choice.
    setDismissible(false);
    const auto& theme = Theme::of(anchor);

    auto* layout = new QVBoxLayout(m_card);
    // No side margins here: the title and the content bring their own kMargin, so the scroll area
    // and its bar reach the card's edges.
    layout->setContentsMargins(0, kMargin, 0, kMargin);
    layout->setSpacing(theme.spacing.l);

    auto* icon = iconLabel(QStringLiteral("palette"), 32, theme.palette.primary, m_card);
    icon->setObjectName(QStringLiteral("designChoiceIcon"));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto* title = new QLabel(DesignPreferenceService::stageTitle(stage), m_card);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(theme.font(TextRole::Headline, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setContentsMargins(kMargin, 0, kMargin, 0);
    layout->addWidget(title);

    // Parented before it moves into the scroll area, so that the tiles find the theme.
    auto* content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("designChoiceContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kMargin, 0, kMargin, 0);
    column->setSpacing(kTileGap);
    auto* text = new QLabel(DesignPreferenceService::stageText(stage), content);
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setWordWrap(true);
    setTextTone(text, TextTone::Muted);
    column->addWidget(text);
    // The column puts kTileGap between the text and the first tile anyway; taking it off here
    // makes the whole gap exactly twice the small spacing.
    column->addSpacing(theme.spacing.s - kTileGap + theme.spacing.s);
    for (const HomeBackdropOption& option : options) {
        // The callback keeps its own copy of the id, since `option` refers into the caller's list,
        // which the dialog does not hold on to.
        const QString id = option.id;
        auto* tile = new DesignOptionTile(
            option, option.id == selectedId, [this, id] { done(id); }, content);
        m_tiles.append(tile);
        column->addWidget(tile);
    }
    column->addSpacing(theme.spacing.s);
    auto* hint = new HintBox(content);
    column->addWidget(hint);
    // Takes up the height left over when the viewport is taller than the content, so that the
    // tiles are not pulled apart.
    column->addStretch(1);

    m_scroll->setObjectName(QStringLiteral("designChoiceScroll"));
    m_scroll->setWidget(content);
    // Ties the content to the viewport's width, so that long texts wrap; with the horizontal bar
    // off, anything wider could not be reached.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the fill on; with it the content would paint over
    // the card's surface.
    content->setAutoFillBackground(false);
    // Must stay the card's last item, because layoutContent() counts everything before it as the
    // heading. The stretch lets the scroll area give way in a low window while the icon and the
    // title keep their height.
    layout->addWidget(m_scroll, 1);
}

QRect DesignChoiceDialog::contentRect() const
{
    return m_card->geometry();
}

void DesignChoiceDialog::layoutContent()
{
    // Keeps 24 pixels free on each side: an overlay 400 wide gives a card of 352, one 900 wide the
    // full 500. Below 48 the width stops at 0 instead of going negative.
    const int w = std::max(0, std::min(kMaxWidth, width() - 48));
    // The card's natural height: the heading plus all of the content at this width; the
    // content scrolls when the window is lower than that.
    QWidget* content = m_scroll->widget();
    // Wrapped texts grow taller as the card gets narrower, so the height is asked for at this very
    // width; sizeHint() knows nothing of w.
    const int contentHeight = content->layout()->hasHeightForWidth()
                                  ? content->layout()->heightForWidth(w)
                                  : content->sizeHint().height();
    auto* layout = m_card->layout();
    int heading = 0;
    // Stops before the scroll area. Each item adds the spacing below it, so the gap above the
    // scroll area is counted too. The items must be widgets: widget() is null for a spacer or a
    // nested layout.
    for (int i = 0; i < layout->count() - 1; ++i) {
        QWidget* item = layout->itemAt(i)->widget();
        heading += item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
        heading += layout->spacing();
    }
    const int natural = kMargin * 2 + heading + contentHeight;
    // With a natural height of 600, an overlay 720 high allows 672 and the card keeps its 600; one
    // 420 high cuts it to 372 and the content scrolls.
    const int h = std::max(0, std::min(natural, height() - 48));
    m_card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

// ---- offering the check-in

namespace {

// The guarded pointers are taken by value, so they live in the coroutine's frame across the waits
// and turn null when their object is destroyed.
QCoro::Task<> offer(QPointer<QWidget> context, QPointer<HomeState> home,
                    DesignPreferenceService* preferences)
{
    if (!preferences)
        co_return;
    auto asking = preferences->promptStageDue();
    const std::optional<int> stage = co_await std::move(asking);
    if (!stage || !context || !home)
        co_return;

    auto* dialog =
        new DesignChoiceDialog(context, *stage, home->backdropOptions(), home->backdrop().id);
    dialog->open();
    auto answering = dialog->result();
    const QVariant result = co_await std::move(answering);
    // An invalid result means the dialog closed without a choice. Leaving before both calls below
    // keeps the design as it was and the stage due.
    if (!result.isValid() || !context || !home)
        co_return;

    const QString id = result.toString();
    home->selectBackdrop(id);
    auto recording = preferences->recordPromptChoice(id, *stage);
    // Waited for, so that the caller's task ends only once the recording has.
    co_await std::move(recording);
}

} // namespace

QCoro::Task<> offerDesignChoiceIfDue(QWidget* context, HomeState& home,
                                     DesignPreferenceService& preferences)
{
    return offer(QPointer<QWidget>(context), QPointer<HomeState>(&home), &preferences);
}

} // namespace tavora::home
