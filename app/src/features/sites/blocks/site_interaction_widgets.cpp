/*
 * Builds the interactive widgets of a page: quiz, deck, reveal, accordion, checklist and link
 * button, chosen by type in makeSiteInteraction(). The blocks keep their state in small model
 * objects such as m_check, m_study, m_toggle and m_checklist. In the quiz, deck and reveal blocks
 * a click changes the model first, and refresh() then sets the widgets from it, so looks are not
 * patched in the click handlers. The checklist works the other way round: its boxes hold the
 * visible state and report each change to the model. A deck can also change from outside, through
 * reload().
 */
#include "site_interaction_widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <cmath>

#include "../interactions/site_link.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::sites {
namespace {

constexpr int kSiteInteractionIconSize = 22;
constexpr int kSiteOptionIconSize = 18;
// Lists longer than this are not a checklist anyone ticks through.
constexpr int kMaxSiteChecklistItems = 500;

// The same glyph when its button is disabled: an answered option keeps its mark's colour.
QIcon siteInteractionIcon(const QString& name, std::uint32_t color, int size)
{
    const QIcon drawn = makeIcon(name, QColor::fromRgba(color), size);
    // Passing the null icon on lets callers test isNull() and clear their picture instead of
    // showing an empty pixmap.
    if (drawn.isNull())
        return drawn;
    QIcon icon;
    const QPixmap pixmap = drawn.pixmap(size, size);
    // With only the Normal pixmap set, Qt would derive a greyed one for the disabled state, so the
    // same pixmap is stored for both.
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

// An answered row is disabled, and a disabled label greys its picture: the mark paints its own,
// so a right or wrong answer keeps its green or red.
class SiteMarkView : public QWidget {
public:
    using QWidget::QWidget;
    void setPixmap(const QPixmap& pixmap)
    {
        m_pixmap = pixmap;
        // Storing the pixmap does not repaint a plain widget, so the new mark would stay unseen
        // until something else caused a paint.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_pixmap.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), m_pixmap);
    }

private:
    QPixmap m_pixmap;
};

// The styled box is only a filled square when ticked; a tick drawn over it, in the site's surface
// colour so it shows on light and dark accents alike, says so plainly.
class SiteCheckBox : public QCheckBox {
public:
    SiteCheckBox(std::uint32_t tick, QWidget* parent) : QCheckBox(parent), m_tick(tick) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class draws the box first; the tick has to come after it or the filled square
        // would cover it.
        QCheckBox::paintEvent(event);
        if (!isChecked())
            return;
        QStyleOptionButton option;
        initStyleOption(&option);
        // The indicator's place is asked of the style, so the tick follows whatever box size and
        // position the style sheet gives.
        const QRectF box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
        if (box.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(m_tick), 2, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        const QPointF at = box.topLeft();
        const qreal w = box.width();
        const qreal h = box.height();
        // The corners are fractions of the box, so the tick scales with it. In a 20 by 20 box it
        // runs from (5, 10.4) down to (8.6, 14) and up to (15.2, 6.4).
        painter.drawPolyline(QPolygonF{at + QPointF(w * 0.25, h * 0.52),
                                       at + QPointF(w * 0.43, h * 0.7),
                                       at + QPointF(w * 0.76, h * 0.32)});
    }

private:
    std::uint32_t m_tick;
};

// An empty radio circle: the look of an option not yet answered.
QIcon siteRingIcon(std::uint32_t color, int size)
{
    // The pixmap has twice the pixels and a device pixel ratio of 2, so drawing below is still in
    // logical units and stays sharp on dense screens. For size 18 it is 36 pixels wide, and the
    // circle spans 2 to 16; its 2 wide pen reaches 1 to 17 and is not clipped.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(color), 2));
    painter.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

// Returns a row without a parent: the caller must add it to a layout. Both labels are already
// children of `card`. `iconOut`, if given, receives the glyph label so that it can be changed
// later through setSiteIcon().
QHBoxLayout* siteInteractionHeader(const QString& icon, const QString& title,
                                   const SiteBlockContext& context, QWidget* card,
                                   QLabel** iconOut = nullptr)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    QLabel* glyph = siteIconLabel(icon, context.theme.accent, kSiteInteractionIconSize, card);
    row->addWidget(glyph, 0, Qt::AlignTop);
    QLabel* label = siteTextLabel(title, context.theme.text, card, 17, QFont::ExtraBold);
    label->setObjectName(QStringLiteral("siteInteractionTitle"));
    row->addWidget(label, 1);
    if (iconOut)
        *iconOut = glyph;
    return row;
}

int siteInteractionRadius(const SiteBlockContext& context, double base)
{
    // The card style scales every corner alike: a base of 12 with a factor of 0.5 gives 6.
    return int(std::lround(base * cardStyleRadiusFactor(context.config.cardStyle)));
}

// Returns either a push button or, when the widget has no target, a placeholder card with the
// reason, which is why the return type is only QWidget. The action is worked out once here and
// serves both the tooltip and the click.
QWidget* makeSiteButton(const studysite::StudySiteWidget& widget, const SiteBlockContext& context,
                        QWidget* parent)
{
    const SiteButtonAction action = siteButtonAction(widget);
    if (const auto* empty = std::get_if<ButtonWithoutTarget>(&action))
        return makeSitePlaceholder(context, QStringLiteral("touch_app"),
                                   siteCappedText(widget.title), empty->message, parent);
    // A title of nothing but spaces counts as missing, since the button would otherwise show no
    // text.
    const QString title = widget.title.trimmed().isEmpty() ? QStringLiteral("Open") : widget.title;
    auto* button = new QPushButton(siteButtonText(title), parent);
    button->setObjectName(QStringLiteral("siteButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(siteInteractionIcon(QStringLiteral("arrow_forward"), kSiteOnAccent, 18));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const double scale = siteSpacing(context);
    styleSiteFilledButton(button, context.theme.accent, siteInteractionRadius(context, 14),
                          int(std::lround(18 * scale)), int(std::lround(14 * scale)));
    if (const auto* open = std::get_if<ButtonAsksToOpen>(&action))
        button->setToolTip(open->shownTarget);
    // The lambda holds copies of the action and the callbacks, because `widget` and `context` are
    // references that may be gone by the time of a click. The button as receiver ends the
    // connection together with it.
    QObject::connect(button, &QPushButton::clicked, button,
                     [action, select = context.onSelectPage, confirm = context.confirmOpen,
                      openUrl = context.openUrl] {
                         if (const auto* page = std::get_if<ButtonGoesToPage>(&action)) {
                             if (select)
                                 select(page->pageId);
                         } else if (const auto* open = std::get_if<ButtonAsksToOpen>(&action)) {
                             // An outside address opens only after confirm() has been shown the
                             // target and returned true. If either callback is unset, the click
                             // does nothing.
                             if (confirm && openUrl && confirm(open->shownTarget))
                                 openUrl(open->url);
                         }
                     });
    return button;
}

} // namespace

void setSiteIcon(QLabel* label, const QString& iconName, std::uint32_t color)
{
    label->setProperty("iconName", iconName);
    // The picture size comes from the label's current width, so the label must already have its
    // fixed size, as siteIconLabel() gives it.
    const int size = label->width();
    const QIcon icon = siteInteractionIcon(iconName, color, size);
    // When the font lacks the new glyph the old picture is cleared; otherwise the label would show
    // one icon while its "iconName" property names another.
    label->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(size, size));
}

// ---- choice rows

SiteChoiceButton::SiteChoiceButton(const QString& label, std::uint32_t textColor, QWidget* parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The button has no text of its own: a layout inside it holds the mark and a label, because a
    // push button cannot wrap its text. The plain label ignores mouse presses, so a click on it
    // reaches the button.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    m_mark = new SiteMarkView(this);
    m_mark->setFixedSize(kSiteOptionIconSize, kSiteOptionIconSize);
    // Hidden until setMark() gets a real icon, so a row without a mark gives the text the full
    // width.
    m_mark->hide();
    row->addWidget(m_mark, 0, Qt::AlignTop);
    m_text = siteTextLabel(label, textColor, this, 0, QFont::DemiBold);
    m_text->setObjectName(QStringLiteral("siteChoiceText"));
    row->addWidget(m_text, 1);
}

QString SiteChoiceButton::label() const
{
    // This is the text after the cap of siteTextLabel(), so a very long label comes back
    // shortened.
    return m_text->text();
}

void SiteChoiceButton::setMark(const QIcon& icon)
{
    m_mark->setVisible(!icon.isNull());
    // The cast holds because the constructor creates m_mark as a SiteMarkView.
    static_cast<SiteMarkView*>(m_mark)->setPixmap(
        icon.isNull() ? QPixmap() : icon.pixmap(kSiteOptionIconSize, kSiteOptionIconSize));
}

void SiteChoiceButton::setTextColor(std::uint32_t color)
{
    setSiteTextColor(m_text, color);
}

QSize SiteChoiceButton::sizeHint() const
{
    // QPushButton would work out its size from its own text and icon, which are empty here, and
    // the row would be too small for its label. The inner layout knows the real size.
    return layout()->sizeHint();
}

QSize SiteChoiceButton::minimumSizeHint() const
{
    return layout()->minimumSize();
}

int SiteChoiceButton::heightForWidth(int width) const
{
    // Lets a narrow column make the row taller as its text wraps, instead of cutting off the lower
    // lines.
    return layout()->totalHeightForWidth(width);
}

// ---- knowledge check

SiteQuizBlock::SiteQuizBlock(const studysite::StudySiteWidget& widget,
                             const SiteBlockContext& context, QWidget* parent)
    : SiteCard(QStringLiteral("siteQuiz"),
               siteInteractionCardLook(context.theme, context.config.cardStyle),
               int(std::lround(18 * siteSpacing(context))),
               int(std::lround(12 * siteSpacing(context))), parent),
      m_check(widget.options.mid(0, studysite::StudySiteWidget::kMaxOptions)),
      m_theme(context.theme), m_rowRadius(siteInteractionRadius(context, 12))
{
    column()->addLayout(siteInteractionHeader(QStringLiteral("quiz"), widget.title, context, this));
    if (!widget.body.trimmed().isEmpty())
        column()->addWidget(siteTextLabel(widget.body, context.theme.text, this));
    // The loop runs over the options held by m_check, which were cut to kMaxOptions, and not over
    // widget.options. Index i therefore means the same option in m_check, in m_buttons and in the
    // click handler.
    for (int i = 0; i < m_check.options().size(); ++i) {
        auto* button = new SiteChoiceButton(m_check.options()[i].label, context.theme.text, this);
        button->setObjectName(QStringLiteral("siteQuizOption"));
        connect(button, &QPushButton::clicked, this, [this, i] { choose(i); });
        column()->addWidget(button);
        m_buttons.append(button);
    }
    m_feedback = siteTextLabel(QString(), context.theme.text, this, 0, QFont::Bold);
    m_feedback->setObjectName(QStringLiteral("siteQuizFeedback"));
    column()->addWidget(m_feedback);
    // The first refresh gives the rows their empty rings and hides the feedback line.
    refresh();
}

void SiteQuizBlock::choose(int index)
{
    // A choice that m_check turns down changes nothing, so the rows are left as they are.
    if (m_check.choose(index))
        refresh();
}

void SiteQuizBlock::refresh()
{
    // Every row is restyled and not just the tapped one, since one answer disables all rows and
    // can change the look of others.
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QuizCheck::Look look = m_check.lookOf(i);
        SiteChoiceButton* button = m_buttons[i];
        // The first answer is final.
        button->setEnabled(!m_check.isAnswered());
        switch (look) {
        case QuizCheck::Look::right:
            button->setProperty("look", QStringLiteral("right"));
            button->setMark(siteInteractionIcon(QStringLiteral("check_circle"), kSiteRightIcon,
                                                kSiteOptionIconSize));
            styleSiteChoice(button, kSiteRightFill, kSiteOnFeedbackFill, m_rowRadius);
            button->setTextColor(kSiteOnFeedbackFill);
            break;
        case QuizCheck::Look::wrong:
            button->setProperty("look", QStringLiteral("wrong"));
            button->setMark(
                siteInteractionIcon(QStringLiteral("cancel"), kSiteWrongIcon, kSiteOptionIconSize));
            styleSiteChoice(button, kSiteWrongFill, kSiteOnFeedbackFill, m_rowRadius);
            button->setTextColor(kSiteOnFeedbackFill);
            break;
        case QuizCheck::Look::unanswered:
            button->setProperty("look", QStringLiteral("unanswered"));
            button->setMark(siteRingIcon(m_theme.mutedText, kSiteOptionIconSize));
            styleSiteChoice(button, m_theme.surfaceTint, m_theme.text, m_rowRadius);
            button->setTextColor(m_theme.text);
            break;
        }
    }
    m_feedback->setText(m_check.feedback());
    setSiteTextColor(m_feedback, m_check.isCorrect() ? kSiteRightText : kSiteWrongText);
    // The line stays hidden until there is an answer, so the text and colour set above before that
    // are not seen.
    m_feedback->setVisible(m_check.isAnswered());
}

// ---- deck

SiteDeckBlock::SiteDeckBlock(const studysite::StudySiteWidget& widget,
                             const SiteBlockContext& context, QWidget* parent)
    : SiteDeckBlock(
          widget.title, [widget, ownSet = context.ownSet] { return resolveDeck(widget, ownSet); },
          context, parent)
{
}

// Both constructors end here. The one that takes a widget passes a resolver holding its own copies
// of the widget and of ownSet, so the deck can be looked up anew on each reload() without the
// page's data.
SiteDeckBlock::SiteDeckBlock(const QString& title, Resolver resolve,
                             const SiteBlockContext& context, QWidget* parent)
    : QWidget(parent), m_title(siteCappedText(title)), m_resolve(std::move(resolve)),
      m_context(context)
{
    setObjectName(QStringLiteral("siteDeck"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the parts a deck needs are kept from the page: the pictures are not its business.
    m_context.assets.clear();
    m_context.pages.clear();
    if (context.subscribeLibrary) {
        // The library may call back after this block is deleted. The QPointer is null by then and
        // the call does nothing, where a bare `this` would dangle.
        context.subscribeLibrary(this, [self = QPointer<SiteDeckBlock>(this)] {
            if (self)
                self->reload();
        });
    }
    // The first load happens here and not through the subscription, so the block also shows its
    // deck when subscribeLibrary is unset.
    reload();
}

bool SiteDeckBlock::offersOpen() const
{
    // Used twice: refresh() shows the open button by it, and the click handler asks again before
    // it calls onOpenDeck, which may be unset.
    return m_available && m_canOpen && bool(m_context.onOpenDeck);
}

// Looks the deck up again and hands its set to m_study. A missing resolver counts the same as a
// deck that was not found.
void SiteDeckBlock::reload()
{
    std::optional<ResolvedDeck> deck = m_resolve ? m_resolve() : std::nullopt;
    m_available = deck.has_value();
    if (deck) {
        // canOpen() is asked while the deck is whole, before the next line moves its set out.
        m_canOpen = deck->canOpen();
        m_study.setSet(std::move(deck->set));
    } else {
        m_canOpen = false;
        // The old set is dropped as well as marked unavailable, because refresh() hides the study
        // card only when m_study has no current card.
        m_study.setSet({});
    }
    refresh();
}

void SiteDeckBlock::choose(int index)
{
    if (m_study.choose(index))
        refresh();
}

void SiteDeckBlock::reveal()
{
    m_study.reveal();
    refresh();
}

void SiteDeckBlock::next()
{
    m_study.next();
    refresh();
}

void SiteDeckBlock::previous()
{
    m_study.previous();
    refresh();
}

// Creates the study card with its texts still empty; refresh() calls it at most once, the first
// time there are cards to show, and fills the texts right after. The visibility of the parts is
// also left to refresh().
void SiteDeckBlock::buildCard()
{
    const StudySiteThemeSpec& theme = m_context.theme;
    const double scale = siteSpacing(m_context);
    // makeSiteInteractionCard() does not scale a padding it is given, so that is done here: at
    // 1.25 a narrow page gets 20 and a wide one 25.
    m_card = makeSiteInteractionCard(m_context, QStringLiteral("siteDeckCard"), this,
                                     SiteGradient{theme.surface, theme.surfaceTint},
                                     int(std::lround((m_context.narrow ? 16 : 20) * scale)));
    layout()->addWidget(m_card);
    QVBoxLayout* column = m_card->column();
    column->setSpacing(int(std::lround(12 * scale)));

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_emoji = siteTextLabel(QString(), theme.text, m_card, 18);
    m_emoji->setObjectName(QStringLiteral("siteDeckEmoji"));
    // siteTextLabel() turns wrapping on. It is switched off for the emoji and the position, so the
    // title alone gives way when the header is narrow.
    m_emoji->setWordWrap(false);
    header->addWidget(m_emoji);
    QLabel* title = siteTextLabel(m_title, theme.text, m_card, 16, QFont::Black);
    title->setObjectName(QStringLiteral("siteDeckTitle"));
    header->addWidget(title, 1);
    m_position = siteTextLabel(QString(), theme.mutedText, m_card);
    m_position->setObjectName(QStringLiteral("siteDeckPosition"));
    m_position->setWordWrap(false);
    header->addWidget(m_position, 0, Qt::AlignRight | Qt::AlignTop);
    column->addLayout(header);

    m_question =
        siteTextLabel(QString(), theme.text, m_card, m_context.narrow ? 19 : 22, QFont::ExtraBold);
    m_question->setObjectName(QStringLiteral("siteDeckQuestion"));
    column->addWidget(m_question);

    m_choiceBox = new QWidget(m_card);
    m_choiceBox->setObjectName(QStringLiteral("siteDeckChoices"));
    auto* choices = new QVBoxLayout(m_choiceBox);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(8);
    column->addWidget(m_choiceBox);

    m_reveal = new QPushButton(QString::fromUtf16(kSiteRevealAnswer), m_card);
    m_reveal->setObjectName(QStringLiteral("siteDeckReveal"));
    m_reveal->setIcon(siteInteractionIcon(QStringLiteral("visibility"), theme.accent, 18));
    m_reveal->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_reveal->setCursor(Qt::PointingHandCursor);
    styleSiteTextButton(m_reveal, theme.accent);
    connect(m_reveal, &QPushButton::clicked, this, &SiteDeckBlock::reveal);
    column->addWidget(m_reveal);

    // Made without siteTextLabel(), as styleSiteBox() is given the text colour along with the
    // fill. The length cap is therefore applied in refresh(), where the answer is set.
    m_answer = new QLabel(m_card);
    m_answer->setObjectName(QStringLiteral("siteDeckAnswer"));
    m_answer->setTextFormat(Qt::PlainText);
    m_answer->setWordWrap(true);
    styleSiteBox(m_answer, theme.surface, siteInteractionRadius(m_context, 12), theme.text);
    column->addWidget(m_answer);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    auto* next = new QPushButton(QString::fromUtf16(kSiteNextCard), m_card);
    next->setObjectName(QStringLiteral("siteDeckNext"));
    next->setIcon(siteInteractionIcon(QStringLiteral("chevron_right"), theme.accent, 18));
    next->setCursor(Qt::PointingHandCursor);
    styleSiteOutlinedButton(next, theme.accent, theme.accent, siteInteractionRadius(m_context, 12));
    connect(next, &QPushButton::clicked, this, &SiteDeckBlock::next);
    bottom->addWidget(next);
    m_open = new QPushButton(QString::fromUtf16(kSiteOpenDeck), m_card);
    m_open->setObjectName(QStringLiteral("siteDeckOpen"));
    m_open->setCursor(Qt::PointingHandCursor);
    styleSiteTextButton(m_open, theme.accent);
    // The set's id is read at the click, not when the button is made, so after a reload the button
    // opens the deck that is shown now.
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (offersOpen())
            m_context.onOpenDeck(m_study.set().id);
    });
    bottom->addWidget(m_open);
    bottom->addStretch(1);
    column->addLayout(bottom);
}

// Makes new choice buttons only when the card or its choices changed. While both stay the same, as
// when refresh() only has to recolour an answered card, the buttons are kept, and with them the
// one whose click is still running.
void SiteDeckBlock::rebuildChoices()
{
    const int index = m_study.index();
    const QStringList shown = m_study.offersChoices() ? m_study.choices() : QStringList();
    // The index is compared too: two cards in a row that both offer "Yes" and "No" still count as
    // different and get fresh buttons.
    if (m_choicesIndex == index && m_choicesShown == shown)
        return;
    // A tapped button may be among these: it goes once its click has returned.
    for (SiteChoiceButton* old : std::as_const(m_choices)) {
        // Deletion waits for the event loop, so the old button is hidden at once; a visible one
        // would still take up room in the layout beside its successors.
        old->hide();
        old->deleteLater();
    }
    m_choices.clear();
    m_choicesIndex = index;
    m_choicesShown = shown;
    for (int i = 0; i < shown.size(); ++i) {
        auto* button = new SiteChoiceButton(shown[i], m_context.theme.text, m_choiceBox);
        button->setObjectName(QStringLiteral("siteDeckChoice"));
        connect(button, &QPushButton::clicked, this, [this, i] { choose(i); });
        m_choiceBox->layout()->addWidget(button);
        m_choices.append(button);
    }
}

// Shows one of three faces: unavailable, empty or the study card. Each is created when first
// needed and then kept, hidden or shown, because a reload can move the deck from any of them to
// another.
void SiteDeckBlock::refresh()
{
    const StudySiteThemeSpec& theme = m_context.theme;
    // Availability is tested before emptiness: an unavailable deck has had its set cleared too,
    // and would otherwise be shown as a deck without cards.
    if (!m_available) {
        if (!m_unavailable) {
            m_unavailable = makeSitePlaceholder(m_context, QStringLiteral("style"), m_title,
                                                QString::fromUtf16(kDeckUnavailable), this);
            layout()->addWidget(m_unavailable);
        }
    } else if (m_study.isEmpty()) {
        if (!m_empty) {
            SiteCard* empty =
                makeSiteInteractionCard(m_context, QStringLiteral("siteDeckEmpty"), this);
            empty->column()->addWidget(
                siteTextLabel(QString::fromUtf16(kDeckWithoutCards), theme.mutedText, empty));
            m_empty = empty;
            layout()->addWidget(m_empty);
        }
    } else if (!m_card) {
        buildCard();
    }
    // Faces built by earlier calls are switched here, outside the branches above, so that the one
    // from the former state goes away.
    if (m_unavailable)
        m_unavailable->setVisible(!m_available);
    if (m_empty)
        m_empty->setVisible(m_available && m_study.isEmpty());
    if (!m_card)
        return;
    const FlashCard* card = m_study.current();
    m_card->setVisible(card != nullptr);
    // Everything below reads from the current card, so a hidden study card keeps its old texts
    // until there is one again.
    if (!card)
        return;
    m_emoji->setText(siteCappedText(m_study.set().emoji));
    m_emoji->setVisible(!m_study.set().emoji.isEmpty());
    m_position->setText(m_study.position());
    m_question->setText(siteCappedText(card->question));
    m_answer->setText(siteCappedText(card->answer));
    m_answer->setVisible(m_study.isAnswerShown());
    m_reveal->setVisible(m_study.canReveal());
    m_open->setVisible(offersOpen());
    // Has to run before the lines below, which show the box and style the buttons by m_choices;
    // run later, new buttons would stay unstyled.
    rebuildChoices();
    m_choiceBox->setVisible(!m_choices.isEmpty());
    const int radius = siteInteractionRadius(m_context, 12);
    for (int i = 0; i < m_choices.size(); ++i) {
        const DeckStudy::ChoiceLook look = m_study.lookOf(i);
        const std::uint32_t fill = look == DeckStudy::ChoiceLook::right   ? kSiteRightFill
                                   : look == DeckStudy::ChoiceLook::wrong ? kSiteWrongFill
                                                                          : theme.surface;
        // The light answer fills keep a dark text on every theme, the dark ones included.
        const std::uint32_t ink =
            look == DeckStudy::ChoiceLook::untouched ? theme.text : kSiteOnFeedbackFill;
        styleSiteChoice(m_choices[i], fill, ink, radius);
        m_choices[i]->setTextColor(ink);
        // One selected choice locks all of them until m_study has no selection any more.
        m_choices[i]->setEnabled(!m_study.selectedChoice().has_value());
    }
}

// ---- reveal and accordion

SiteRevealBlock::SiteRevealBlock(const studysite::StudySiteWidget& widget,
                                 const SiteBlockContext& context, QWidget* parent)
    : SiteCard(widget.type == studysite::StudySiteWidgetType::accordion
                   ? QStringLiteral("siteAccordion")
                   : QStringLiteral("siteReveal"),
               siteInteractionCardLook(context.theme, context.config.cardStyle),
               int(std::lround(18 * siteSpacing(context))),
               int(std::lround(12 * siteSpacing(context))), parent),
      m_accordion(widget.type == studysite::StudySiteWidgetType::accordion), m_theme(context.theme)
{
    // The cursor shows where a click counts: anywhere on a reveal card, but only on the header row
    // of an accordion.
    setCursor(m_accordion ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("siteRevealRow"));
    if (m_accordion)
        m_header->setCursor(Qt::PointingHandCursor);
    // Clicks on the header's icon and title are not handled by those labels and pass up to
    // m_header, where the filter sees them.
    m_header->installEventFilter(this);
    auto* row = new QVBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* header = siteInteractionHeader(m_accordion ? QStringLiteral("library_books")
                                                            : QStringLiteral("visibility"),
                                                widget.title, context, m_header, &m_icon);
    m_chevron = new QPushButton(m_header);
    m_chevron->setObjectName(QStringLiteral("siteRevealChevron"));
    m_chevron->setFlat(true);
    m_chevron->setIconSize(QSize(22, 22));
    m_chevron->setCursor(Qt::PointingHandCursor);
    styleSiteClear(m_chevron);
    // The button uses up its own click, so neither the header nor the card sees it and the block
    // toggles once, not twice.
    connect(m_chevron, &QPushButton::clicked, this, &SiteRevealBlock::toggle);
    header->addWidget(m_chevron, 0, Qt::AlignTop);
    row->addLayout(header);
    column()->addWidget(m_header);
    m_body = siteTextLabel(widget.body, context.theme.text, this);
    m_body->setObjectName(QStringLiteral("siteRevealBody"));
    m_body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column()->addWidget(m_body);
    // Sets the first icons and the visibility of the body from m_toggle, so nothing above has to
    // assume whether it starts open.
    refresh();
}

void SiteRevealBlock::toggle()
{
    m_toggle.toggle();
    refresh();
}

void SiteRevealBlock::refresh()
{
    const bool open = m_toggle.isOpen();
    m_body->setVisible(open);
    // Only the reveal swaps its header glyph with the state; the accordion keeps the one set in
    // the constructor.
    if (!m_accordion)
        setSiteIcon(m_icon, open ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                    m_theme.accent);
    const std::uint32_t chevronColor = m_accordion && open ? m_theme.accent : m_theme.mutedText;
    m_chevron->setIcon(siteInteractionIcon(
        open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), chevronColor, 22));
    // An icon cannot tell which glyph it came from, so the name is kept as a property, as
    // setSiteIcon() does for labels.
    m_chevron->setProperty("iconName",
                           open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
}

bool SiteRevealBlock::eventFilter(QObject* watched, QEvent* event)
{
    // The accordion opens from its row; the reveal card lets the tap reach the card.
    if (watched == m_header && m_accordion && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the widget that was pressed even when the pointer has left it.
        // The test of the rectangle lets the user cancel by dragging off the row.
        if (mouse->button() == Qt::LeftButton &&
            m_header->rect().contains(mouse->position().toPoint())) {
            toggle();
            return true;
        }
    }
    return SiteCard::eventFilter(watched, event);
}

void SiteRevealBlock::mouseReleaseEvent(QMouseEvent* event)
{
    // The reveal toggles from its whole surface, as clicks on its labels pass up to the card. For
    // the accordion this is skipped, so a click on its open body does not close it.
    if (!m_accordion && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        toggle();
        return;
    }
    SiteCard::mouseReleaseEvent(event);
}

// ---- checklist

SiteChecklistBlock::SiteChecklistBlock(const studysite::StudySiteWidget& widget,
                                       const SiteBlockContext& context, QWidget* parent)
    : SiteCard(QStringLiteral("siteChecklist"),
               siteInteractionCardLook(context.theme, context.config.cardStyle),
               int(std::lround(18 * siteSpacing(context))),
               int(std::lround(12 * siteSpacing(context))), parent),
      m_checklist(widget.items.mid(0, kMaxSiteChecklistItems))
{
    column()->addLayout(
        siteInteractionHeader(QStringLiteral("checklist"), widget.title, context, this));
    // The index i ties a row to its entry in m_checklist, whose items were already cut to
    // kMaxSiteChecklistItems.
    for (int i = 0; i < m_checklist.items().size(); ++i) {
        // The box carries no text: a label wraps long items and shows "&" as itself.
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* box = new SiteCheckBox(context.theme.surface, this);
        box->setObjectName(QStringLiteral("siteChecklistItem"));
        box->setCursor(Qt::PointingHandCursor);
        styleSiteCheckBox(box, context.theme.text, context.theme.accent, context.theme.mutedText);
        // This is the one place where ticks enter m_checklist. It listens to toggled and not
        // clicked, because toggle() called from eventFilter() emits only the former.
        connect(box, &QCheckBox::toggled, this,
                [this, i](bool on) { m_checklist.setTicked(i, on); });
        row->addWidget(box, 0, Qt::AlignTop);
        QLabel* text = siteTextLabel(m_checklist.items()[i], context.theme.text, this);
        text->setObjectName(QStringLiteral("siteChecklistText"));
        // Not a buddy: a buddy label would read "&" as a shortcut.
        m_items.insert(text, box);
        // The label does not act on clicks itself, so its mouse events are caught in
        // eventFilter(), which finds the box through m_items.
        text->installEventFilter(this);
        row->addWidget(text, 1);
        column()->addLayout(row);
    }
}

bool SiteChecklistBlock::eventFilter(QObject* watched, QEvent* event)
{
    // Tapping an item's text ticks it, as on the box.
    if (event->type() == QEvent::MouseButtonRelease) {
        // Gives null for an object that is not an item's label, and the event then goes on to the
        // base class.
        QCheckBox* box = m_items.value(watched);
        if (box && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Goes through the box and not straight to m_checklist, so the drawn tick and the
            // stored one change together.
            box->toggle();
            return true;
        }
    }
    return SiteCard::eventFilter(watched, event);
}

// Creates the widget for one interaction as a child of `parent`. The result is null for a type the
// switch does not list, so the caller has to check it before adding it to a layout.
QWidget* makeSiteInteraction(const studysite::StudySiteWidget& widget,
                             const SiteBlockContext& context, QWidget* parent)
{
    using Type = studysite::StudySiteWidgetType;
    switch (widget.type) {
    case Type::quiz:
        return new SiteQuizBlock(widget, context, parent);
    case Type::reveal:
    case Type::accordion:
        return new SiteRevealBlock(widget, context, parent);
    case Type::checklist:
        return new SiteChecklistBlock(widget, context, parent);
    case Type::button:
        return makeSiteButton(widget, context, parent);
    case Type::deck:
        return new SiteDeckBlock(widget, context, parent);
    }
    return nullptr;
}

} // namespace tavora::sites
