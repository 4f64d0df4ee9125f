/*
 * Shows the dialog in which a player enters a join code, and closes with that code. A nearly
 * transparent line edit takes the keys and holds the text, while the painted boxes beneath it show
 * the characters. Each edit is normalised and then dealt out by refresh(), which also enables the
 * join button once the code is complete. Boxes and button run their own short animations, so a
 * change of state fades instead of jumping.
 */
#include "join_session_dialog.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "home_look.h"
#include "join_code.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::home {

namespace {

constexpr int kJoinCardRadius = 28;
constexpr auto kMultiplayerPicture = ":/lib/assets/share_modes/multiplayer.png";

bool isDarkTheme(const QWidget* widget)
{
    // Goes by the surface colour itself: a lightness below one half counts as dark.
    return Theme::of(widget).palette.surface.lightnessF() < 0.5;
}

// Gives `a` at t = 0 and `b` at t = 1. Alpha is mixed as well, since some looks are translucent:
// from 0.4 to 1.0, halfway is 0.7.
QColor blendColour(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The card the dialog's content lies on: white, or dark in a dark theme.
class JoinCard : public QWidget {
public:
    JoinCard(bool dark, QWidget* parent) : QWidget(parent), m_dark(dark) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(homelook::joinCard(m_dark));
        p.drawRoundedRect(QRectF(rect()), kJoinCardRadius, kJoinCardRadius);
    }

private:
    bool m_dark;
};

// The blue-to-cyan band across the top of the card.
class JoinBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath band;
        // Rounded at the top only: the lower corners run square under the body.
        band.addRoundedRect(r.adjusted(0, 0, 0, kJoinCardRadius), kJoinCardRadius, kJoinCardRadius);
        // Cuts off the part of the shape that runs past the widget's lower edge, and the lower
        // rounding with it.
        QPainterPath clip;
        clip.addRect(r);
        QLinearGradient fill(r.topLeft(), r.bottomRight());
        fill.setColorAt(0, homelook::joinBlue());
        fill.setColorAt(1, homelook::joinCyan());
        p.fillPath(band.intersected(clip), fill);
    }
};

QLabel* whiteText(const QString& text, double opacity, int size, QFont::Weight weight,
                  QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(size);
    font.setWeight(weight);
    label->setFont(font);
    homelook::styleJoinBandText(label, opacity);
    return label;
}

} // namespace

// lookOf() reads `m_dark`, so that member has to be declared, and with it initialised, before
// `m_from`.
JoinCodeBox::JoinCodeBox(bool dark, QWidget* parent)
    : QWidget(parent), m_dark(dark), m_from(lookOf(State::empty)),
      m_blend(new QVariantAnimation(this))
{
    setFixedSize(46, 56);
    // The animation carries only the fraction from 0 to 1; the colours and the border width are
    // worked out from it at each paint.
    m_blend->setStartValue(0.0);
    m_blend->setEndValue(1.0);
    m_blend->setDuration(120);
    connect(m_blend, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

JoinCodeBox::Look JoinCodeBox::lookOf(State state) const
{
    switch (state) {
    case State::filled:
        return {withAlpha(homelook::joinBlue(), 0.08), withAlpha(homelook::joinBlue(), 0.4), 1.5};
    case State::active:
        return {homelook::joinBoxFill(m_dark), homelook::joinBlue(), 2.5};
    // Leaves the switch for the return below, which also gives the function a result on every
    // path.
    case State::empty:
        break;
    }
    return {homelook::joinBoxFill(m_dark), homelook::joinBoxEdge(m_dark), 1.5};
}

void JoinCodeBox::setCharacter(const QString& character, State state)
{
    m_text = character;
    if (state != m_state) {
        // From wherever the last change had got to.
        const double t = m_blend->state() == QAbstractAnimation::Running
                             ? m_blend->currentValue().toDouble()
                             : 1.0;
        // `m_state` is still the old state here, so this is the look the box was moving to.
        // Stopped halfway from empty to active, the border is 1.5 + (2.5 - 1.5) * 0.5 = 2 wide,
        // and the next blend starts from there.
        const Look to = lookOf(m_state);
        m_from = {blendColour(m_from.fill, to.fill, t), blendColour(m_from.border, to.border, t),
                  m_from.width + (to.width - m_from.width) * t};
        // Only now, as the starting look above is worked out from the old state.
        m_state = state;
        m_blend->stop();
        m_blend->start();
    }
    // Needed even when the state stays the same, because the character may have changed.
    update();
}

void JoinCodeBox::paintEvent(QPaintEvent*)
{
    // When no blend is running the box is drawn fully in the look of its state.
    const double t =
        m_blend->state() == QAbstractAnimation::Running ? m_blend->currentValue().toDouble() : 1.0;
    const Look to = lookOf(m_state);
    const QColor fill = blendColour(m_from.fill, to.fill, t);
    const QColor border = blendColour(m_from.border, to.border, t);
    const double width = m_from.width + (to.width - m_from.width) * t;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, width));
    p.setBrush(fill);
    // A pen is centred on its outline, so half its width would fall outside the widget: the active
    // border of 2.5 needs an inset of 1.25.
    const double inset = width / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 14, 14);
    if (!m_text.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(24);
        font.setWeight(QFont::ExtraBold);
        p.setFont(font);
        p.setPen(homelook::joinBoxText(m_dark));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }
}

JoinGameButton::JoinGameButton(QWidget* parent)
    : QAbstractButton(parent), m_opacity(1.0), m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("joinGameButton"));
    setText(QStringLiteral("Join game"));
    setCursor(Qt::PointingHandCursor);
    m_fade->setDuration(200);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
}

// Padding, text, gap, arrow and padding. A text 70 wide gives 24 + 70 + 8 + 18 + 24 = 144. Font
// size, weight, gap and arrow width have to match paintEvent(), or the text won't fit as measured.
QSize JoinGameButton::sizeHint() const
{
    QFont font = this->font();
    font.setPixelSize(15);
    font.setWeight(QFont::Bold);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    return {24 + textWidth + 8 + 18 + 24, 14 + std::max(QFontMetrics(font).height(), 18) + 14};
}

void JoinGameButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    const double target = isEnabled() ? 1.0 : 0.4;
    m_fade->stop();
    // A button not yet on screen takes its opacity at once. The dialog's constructor disables it
    // through refresh(), so it opens dimmed rather than fading.
    if (!isVisible()) {
        m_opacity = target;
        return;
    }
    // Starts from the opacity shown now, so a change in mid-fade turns round without a jump.
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(target);
    m_fade->start();
}

void JoinGameButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QRectF r(rect());
    QLinearGradient fill(r.topLeft(), r.topRight());
    fill.setColorAt(0, homelook::joinBlue());
    fill.setColorAt(1, homelook::joinCyan());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 14, 14);
    QFont font = p.font();
    font.setPixelSize(15);
    font.setWeight(QFont::Bold);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    // Centres text, gap and arrow as one group: a button 200 wide with a text of 80 starts it at
    // (200 - 106) / 2 = 47.
    const double left = (r.width() - (textWidth + 8 + 18)) / 2;
    p.setFont(font);
    p.setPen(homelook::onAccent());
    p.drawText(QRectF(left, 0, textWidth, r.height()), Qt::AlignCenter, text());
    p.setFont(iconFont(18));
    p.drawText(QRectF(left + textWidth + 8, 0, 18, r.height()), Qt::AlignCenter,
               iconText(u"arrow_forward"));
}

JoinSessionDialog::JoinSessionDialog(QWidget* anchor) : ModalOverlay(anchor)
{
    setObjectName(QStringLiteral("joinSessionDialog"));
    const bool dark = isDarkTheme(anchor);
    m_card = new JoinCard(dark, this);
    m_card->setObjectName(QStringLiteral("joinDialogCard"));
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* band = new JoinBand(m_card);
    auto* bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(24, 28, 24, 24);
    bandColumn->setSpacing(0);
    auto* circle = new QLabel(band);
    circle->setFixedSize(60, 60);
    circle->setAlignment(Qt::AlignCenter);
    homelook::styleJoinCircle(circle);
    const QPixmap picture(QString::fromLatin1(kMultiplayerPicture));
    // Without the picture the circle simply stays empty.
    if (!picture.isNull()) {
        const qreal ratio = devicePixelRatioF();
        // Scaled in device pixels and then marked with the ratio: at a ratio of 2 the picture fits
        // in 72 by 72 pixels but still takes up 36 by 36 on the page, and stays sharp.
        QPixmap scaled =
            picture.scaled(QSize(36, 36) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        circle->setPixmap(scaled);
    }
    bandColumn->addWidget(circle, 0, Qt::AlignHCenter);
    bandColumn->addSpacing(12);
    auto* title = whiteText(QStringLiteral("Join a game"), 1.0, 20, QFont::ExtraBold, band);
    title->setObjectName(QStringLiteral("joinDialogTitle"));
    bandColumn->addWidget(title);
    bandColumn->addSpacing(4);
    bandColumn->addWidget(whiteText(QStringLiteral("Enter the 6-character code from the host"), 0.8,
                                    13, QFont::Normal, band));
    column->addWidget(band);

    auto* body = new QWidget(m_card);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(24, 28, 24, 24);
    bodyColumn->setSpacing(0);
    auto* entry = new QWidget(body);
    auto* stack = new QGridLayout(entry);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* boxesRow = new QWidget(entry);
    auto* row = new QHBoxLayout(boxesRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Evenly spread: equal room before, between and after the boxes.
    row->addStretch(1);
    for (int i = 0; i < kJoinCodeLength; ++i) {
        auto* box = new JoinCodeBox(dark, boxesRow);
        box->setObjectName(QStringLiteral("joinCodeBox%1").arg(i));
        row->addWidget(box);
        row->addStretch(1);
        m_boxes.append(box);
    }
    // Boxes and field share one grid cell. The field is created later and so lies on top, where a
    // click anywhere on the boxes reaches it.
    stack->addWidget(boxesRow, 0, 0);
    m_field = new QLineEdit(entry);
    m_field->setObjectName(QStringLiteral("joinCodeField"));
    m_field->setFrame(false);
    m_field->setFixedHeight(56);
    auto* unseen = new QGraphicsOpacityEffect(m_field);
    // Made faint rather than hidden, because a hidden widget can't take the focus or the keys.
    unseen->setOpacity(0.01);
    m_field->setGraphicsEffect(unseen);
    stack->addWidget(m_field, 0, 0);
    bodyColumn->addWidget(entry);
    bodyColumn->addSpacing(28);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    m_cancel = new QPushButton(l10n(this)->cancel(), body);
    m_cancel->setObjectName(QStringLiteral("joinCancelButton"));
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::PointingHandCursor);
    homelook::styleJoinCancel(m_cancel,
                              homelook::joinCancelInk(dark, Theme::of(anchor).palette.text));
    connect(m_cancel, &QPushButton::clicked, this, &JoinSessionDialog::dismiss);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    m_join = new JoinGameButton(body);
    connect(m_join, &QAbstractButton::clicked, this, &JoinSessionDialog::submit);
    buttons->addWidget(m_join);
    bodyColumn->addLayout(buttons);
    column->addWidget(body);

    // textEdited and not textChanged: it stays silent when onEdited() sets the text itself, so the
    // slot doesn't call itself again.
    connect(m_field, &QLineEdit::textEdited, this, &JoinSessionDialog::onEdited);
    connect(m_field, &QLineEdit::returnPressed, this, &JoinSessionDialog::submit);
    // Brings the empty dialog into its first state: the first box active and the join button
    // disabled.
    refresh();
    // Focus is asked for in the next turn of the event loop, after construction. With the field as
    // context the call is dropped if the field is gone by then.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
}

// The field is the one place the code is kept; boxes and button are derived from it.
QString JoinSessionDialog::code() const
{
    return m_field->text();
}

// The box the next character goes into: 2 for "AB", and -1 once the code is full.
int JoinSessionDialog::activeBox() const
{
    const auto length = int(code().size());
    return length < kJoinCodeLength ? length : -1;
}

void JoinSessionDialog::onEdited(const QString& text)
{
    const QString code = normaliseJoinCode(text);
    // Sets the text only if normalising changed it, since setText() moves the cursor to the end
    // and would disturb an edit in the middle.
    if (code != text)
        m_field->setText(code);
    refresh();
}

void JoinSessionDialog::submit()
{
    // Return in the field comes here whatever has been typed, so the disabled button alone is not
    // enough; an incomplete code leaves the dialog open.
    if (isCompleteJoinCode(code()))
        done(code());
}

void JoinSessionDialog::refresh()
{
    const QString text = code();
    for (int i = 0; i < kJoinCodeLength; ++i) {
        // For "AB3" boxes 0 to 2 are filled, box 3 is active and boxes 4 and 5 are empty. With six
        // characters no box is active.
        const JoinCodeBox::State state = i < text.size()    ? JoinCodeBox::State::filled
                                         : i == text.size() ? JoinCodeBox::State::active
                                                            : JoinCodeBox::State::empty;
        m_boxes[i]->setCharacter(i < text.size() ? QString(text[i]) : QString(), state);
    }
    m_join->setEnabled(isCompleteJoinCode(text));
}

QRect JoinSessionDialog::contentRect() const
{
    return m_card->geometry();
}

void JoinSessionDialog::layoutContent()
{
    // Keeps at least 32 pixels free on each side and, further down, 24 above and below. A window
    // 400 wide allows a card of 336, unless kMaxWidth is smaller.
    const int w = std::min(kMaxWidth, width() - 64);
    // The band's texts wrap, so the height the card needs depends on the width chosen just before.
    const int wanted = m_card->layout()->hasHeightForWidth() ? m_card->layout()->heightForWidth(w)
                                                             : m_card->sizeHint().height();
    const int h = std::min(wanted, height() - 48);
    m_card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void JoinSessionDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), homelook::joinScrim());
    // A soft shadow under the card.
    const QRectF card(m_card->geometry());
    p.setPen(Qt::NoPen);
    // Eight outlines, each a pixel larger, moved down by 6: the last reaches 8 pixels out at the
    // sides, 2 above and 14 below. The card is a child widget and is painted over their middle.
    for (int i = 1; i <= 8; ++i) {
        p.setBrush(homelook::joinShadow());
        p.drawRoundedRect(card.adjusted(-i, -i + 6, i, i + 6), kJoinCardRadius + i,
                          kJoinCardRadius + i);
    }
}

} // namespace tavora::home
