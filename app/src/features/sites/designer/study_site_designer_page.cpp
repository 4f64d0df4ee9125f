/*
 * Runs the screen on which a study site's look is edited: an app bar, a panel of controls and a
 * live preview, over one working copy of the design in m_model. Controls write into the model and
 * mostly call redraw(), which brings controls, interaction list, preview and layout back in line
 * with it. Saving, publishing, dialogs and the deck picker are coroutines started through
 * startFlow(). The page can be destroyed while one waits, so they check a QPointer to it before
 * touching members again. Saving and publishing first pass resolveStoredChange(), which guards
 * against overwriting a design stored meanwhile.
 */
#include "src/features/sites/designer/study_site_designer_page.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/features/sites/designer/study_site_designer_look.h"
#include "src/features/sites/picker/linked_flashcard_picker_page.h"
#include "src/features/sites/viewer/study_site_view.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/widgets/chips.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"

namespace tavora::sites {

using studysite::StudySiteCardStyle;
using studysite::StudySiteConfig;
using studysite::StudySiteContentWidth;
using studysite::StudySiteFontId;
using studysite::StudySiteNavStyle;
using studysite::StudySitePageLayout;
using studysite::StudySiteThemeId;
using studysite::StudySiteWidget;
using studysite::StudySiteWidgetType;

namespace {

constexpr int kDesignerCardRadius = 22;
// Eleven steps of 0.05 reach 0.55 above StudySiteConfig::kMinSpacingScale. If the limits of the
// scale change, these two have to follow, or the slider's ends no longer match them.
constexpr int kDesignerSpacingSteps = 11;
constexpr double kDesignerSpacingStep = 0.05;
// Page titles longer than this are cut in the drop-downs.
constexpr int kDesignerEntryWidth = 220;

// Resizes call back so the page places its body by the space it really has.
class DesignerFrame : public QWidget {
public:
    using QWidget::QWidget;
    // Called after the base class has handled the event, when width() and height() already have
    // their new values. May be empty.
    std::function<void()> onResize;
    // When set, a shadow is painted under this child.
    QPointer<QWidget> shadowed;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize();
    }
    // The parent paints the shadow because the card is clipped by a mask and could not show
    // anything outside its own outline. The child's geometry() is in this widget's coordinates, so
    // it can be passed on as it is.
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (!shadowed)
            return;
        QPainter painter(this);
        paintDesignerCardShadow(painter, shadowed->geometry(), kDesignerCardRadius);
    }
};

// One line cut with an ellipsis at whatever width the layout gives it.
class DesignerElidedLabel : public QLabel {
public:
    // Plain text keeps a title that contains markup from being rendered as such. The text is
    // capped at kStudySiteMaxShownText characters for both the label and its tooltip.
    DesignerElidedLabel(QString text, QWidget* parent) : QLabel(parent), m_full(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        // With an ignored width the text has no say in the layout: a long title cannot widen the
        // panel, and the setText() during a resize cannot set off another one.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(m_full.left(kStudySiteMaxShownText));
        setText(m_full.left(kStudySiteMaxShownText));
    }

protected:
    // Cuts from m_full and not from the text shown, so a label that grows wider gets its
    // characters back.
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setText(QFontMetrics(font()).elidedText(m_full.left(kStudySiteMaxShownText), Qt::ElideRight,
                                                width()));
    }

private:
    QString m_full;
};

// Takes the font from the theme of `parent`, so that has to be a real widget. Texts wrap by
// default; callers that need a single line switch that off afterwards.
QLabel* designerText(const QString& text, TextRole role, QWidget* parent,
                     QFont::Weight weight = QFont::Normal, bool muted = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::of(parent).font(role, weight));
    if (muted)
        setTextTone(label, TextTone::Muted);
    return label;
}

// A wheel turned over the panel scrolls it: it changes a drop-down or the slider only once the
// control has been clicked.
class DesignerWheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* control = qobject_cast<QWidget*>(watched);
        // A focused control gets its wheel events as usual. Anything but a wheel event passes
        // through too.
        if (event->type() != QEvent::Wheel || !control || control->hasFocus())
            return false;
        // Hands the event to the nearest enclosing scroll area, so the panel moves as if the
        // pointer were over its background.
        for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
                QCoreApplication::sendEvent(area->viewport(), event);
                break;
            }
        // Reporting the event as handled is what keeps the control from changing its value, even
        // when no scroll area was found.
        return true;
    }
};

void guardDesignerWheel(QWidget* control)
{
    // Strong focus leaves out focus by wheel. With a policy that includes it, turning the wheel
    // would itself focus the control, and the guard's focus check would let the event through.
    control->setFocusPolicy(Qt::StrongFocus);
    // The guard is a child of the control it watches and is deleted with it.
    control->installEventFilter(new DesignerWheelGuard(control));
}

QComboBox* designerCombo(const QList<QPair<QString, QVariant>>& entries, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    guardDesignerWheel(box);
    for (const auto& [text, value] : entries)
        box->addItem(text, value);
    return box;
}

// Selects by stored value. A value that no entry has leaves the selection as it was.
// setCurrentIndex() does not emit activated, the signal the panel's handlers listen to, so syncing
// a box does not write to the model.
void designerSelectData(QComboBox* box, const QVariant& value)
{
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// `width` is in pixels, measured with the widget's current font.
QString designerCut(const QString& text, const QWidget* widget, int width)
{
    return QFontMetrics(widget->font()).elidedText(text, Qt::ElideRight, width);
}

// A multi-line field whose height shows `minLines` to `maxLines` lines of its text.
QPlainTextEdit* designerTextArea(const QString& text, int minLines, int maxLines, QWidget* parent)
{
    auto* area = new QPlainTextEdit(parent);
    area->setPlainText(text);
    // Tab moves on to the next field instead of inserting a tab character.
    area->setTabChangesFocus(true);
    const int lineHeight = QFontMetrics(area->font()).lineSpacing();
    // Counts line breaks, not wrapped lines, and only in the initial text; the height stays fixed
    // while typing. With limits 3 and 12, an empty text gets 3 lines, one with 4 breaks gets 5,
    // and one with 30 breaks gets 12.
    const int lines = std::clamp(int(text.count(QLatin1Char('\n'))) + 1, minLines, maxLines);
    area->setFixedHeight(lines * lineHeight + 18);
    return area;
}

// The order here is the order of the entries in the add sheet.
const QList<StudySiteWidgetType>& designerSheetKinds()
{
    static const QList<StudySiteWidgetType> kinds{
        StudySiteWidgetType::deck,      StudySiteWidgetType::quiz,
        StudySiteWidgetType::reveal,    StudySiteWidgetType::accordion,
        StudySiteWidgetType::checklist, StudySiteWidgetType::button};
    return kinds;
}

} // namespace

// m_model is built from m_inputs.config after `inputs` has been moved into the member, so m_inputs
// has to stay declared before m_model in the class.
StudySiteDesignerPage::StudySiteDesignerPage(StudySiteDesignerInputs inputs,
                                             FlashRepository& repository, PageStack& navigator,
                                             Clock& clock, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_repository(repository),
      m_navigator(&navigator), m_clock(clock), m_model(m_inputs.config)
{
    setObjectName(QStringLiteral("studySiteDesignerPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildAppBar(root);

    auto* body = new DesignerFrame(this);
    // placeBody() resizes the preview area, whose own callback calls it again. The nested call
    // sets the same geometry, which triggers no further resize, so this comes to rest.
    body->onResize = [this] { placeBody(); };
    m_body = body;
    root->addWidget(m_body, 1);

    m_panel = new QScrollArea(m_body);
    m_panel->setObjectName(QStringLiteral("studySiteDesignerPanel"));
    m_panel->setWidgetResizable(true);
    m_panel->setFrameShape(QFrame::NoFrame);
    m_panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The controls are created without their values. The redraw() at the end of the constructor
    // fills them in, once the preview and the list it also updates exist.
    m_panel->setWidget(buildControls());
    lookDesignerPanel(m_panel);

    auto* area = new DesignerFrame(m_body);
    area->setObjectName(QStringLiteral("studySiteDesignerPreviewArea"));
    area->onResize = [this] { placeBody(); };
    lookDesignerPreviewArea(area);
    m_previewArea = area;
    m_previewCard = new QWidget(m_previewArea);
    m_previewCard->setObjectName(QStringLiteral("studySiteDesignerPreviewCard"));
    lookDesignerPreviewCard(m_previewCard, kDesignerCardRadius);
    // The area paints the shadow, so it has to know the card; the frame around the whole body has
    // none.
    area->shadowed = m_previewCard;
    auto* cardLayout = new QVBoxLayout(m_previewCard);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    m_preview = new StudySiteView(m_previewCard);
    cardLayout->addWidget(m_preview);
    // The card's rounded mask breaks the site's scrolling by copied pixels: its cut corners
    // were dragged along the page. A widget above the card (painting nothing, letting every
    // event through) makes those scrolls repaint instead of copy.
    m_previewScrollGuard = new QWidget(m_previewArea);
    m_previewScrollGuard->setObjectName(QStringLiteral("studySiteDesignerScrollGuard"));
    m_previewScrollGuard->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_previewScrollGuard->setAttribute(Qt::WA_NoSystemBackground);
    m_previewScrollGuard->setFocusPolicy(Qt::NoFocus);

    m_snackBar = new SnackBarHost(this, m_clock);
    // Has to come last: it uses the panel, the interaction list, the preview and the scroll guard
    // created above.
    redraw();
}

StudySiteDesignerPage::~StudySiteDesignerPage() = default;

QWidget* StudySiteDesignerPage::sidePanel() const
{
    return m_panel;
}

// Copies ids and titles, so callers can keep the list across a wait without holding on to the
// document. Without a page source, or when that returns null, the list is empty.
QList<StudySiteDesignerPage::PageEntry> StudySiteDesignerPage::pageEntries() const
{
    QList<PageEntry> entries;
    const auto pages = m_inputs.pages ? m_inputs.pages() : nullptr;
    if (!pages)
        return entries;
    for (const notes::DocumentPageData& page : *pages)
        entries.append({page.id, page.title});
    return entries;
}

void StudySiteDesignerPage::buildAppBar(QVBoxLayout* root)
{
    m_appBar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_appBar);
    bar->setContentsMargins(8, 6, 12, 6);
    bar->setSpacing(8);
    auto* back = new IconButton(QStringLiteral("arrow_back"), tr("Back"), m_appBar);
    connect(back, &IconButton::clicked, this, [this] {
        // Pops only while this page is on top; otherwise a late click would close whatever page
        // lies over it. Leaving this way does not save.
        if (m_navigator && m_navigator->top() == this)
            m_navigator->pop();
    });
    bar->addWidget(back);
    auto* title =
        designerText(QStringLiteral("Study Site designer"), TextRole::Title, m_appBar, QFont::Bold);
    title->setWordWrap(false);
    bar->addWidget(title, 1);
    m_actionRow = new QWidget(m_appBar);
    auto* row = new QHBoxLayout(m_actionRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    bar->addWidget(m_actionRow);
    root->addWidget(m_appBar);
    rebuildActions();
}

// Replaces the buttons by icon-only or labelled ones, depending on m_compact. Called once while
// the bar is built and then whenever the width crosses the limit in resizeEvent().
void StudySiteDesignerPage::rebuildActions()
{
    for (QAbstractButton* button : std::as_const(m_actions)) {
        // Deletion is put off to the event loop, so the old buttons are hidden at once to keep
        // them from showing beside the new ones.
        button->hide();
        button->deleteLater();
    }
    m_actions.clear();
    struct ActionEntry {
        QString icon;
        QString tooltip;
        QString label;
        DesignerButtonKind kind;
        std::function<void()> run;
    };
    // Keep the number of entries in step with updateActionStates(), which does nothing unless
    // there are exactly four buttons.
    const ActionEntry entries[] = {
        {QStringLiteral("auto_awesome"), QStringLiteral("Ask Mirel to design this site"),
         QStringLiteral("Ask Mirel"), DesignerButtonKind::tonal,
         [this] {
             if (m_inputs.onAskAssistant)
                 m_inputs.onAskAssistant();
         }},
        {QStringLiteral("history"), QStringLiteral("Publication revisions"),
         QStringLiteral("Revisions"), DesignerButtonKind::outlined,
         [this] {
             if (m_inputs.onShowRevisions)
                 m_inputs.onShowRevisions();
         }},
        {QStringLiteral("public"), QStringLiteral("Publish Study Site"), QStringLiteral("Publish"),
         DesignerButtonKind::filled,
         [this] { startFlow(publish(), QStringLiteral("publish the study site")); }},
        {QStringLiteral("check"), QStringLiteral("Save and close"), QStringLiteral("Save"),
         DesignerButtonKind::outlined,
         [this] { startFlow(saveAndClose(), QStringLiteral("save the study site")); }},
    };
    const Theme& theme = Theme::of(this);
    for (const ActionEntry& entry : entries) {
        QAbstractButton* button = nullptr;
        if (m_compact) {
            button = new IconButton(entry.icon, entry.tooltip, m_actionRow);
        } else {
            auto* push = new QPushButton(entry.label, m_actionRow);
            const QColor color = entry.kind == DesignerButtonKind::filled
                                     ? theme.palette.onPrimary
                                     : theme.palette.primaryStrong;
            push->setIcon(makeIcon(entry.icon, color, 18));
            push->setCursor(Qt::PointingHandCursor);
            lookDesignerButton(push, entry.kind);
            button = push;
        }
        // Both forms get the same accessible name, so the meaning does not depend on the width of
        // the window.
        button->setAccessibleName(entry.tooltip);
        // connect() stores a copy of the function; the table itself is gone when this method
        // returns.
        connect(button, &QAbstractButton::clicked, this, entry.run);
        m_actionRow->layout()->addWidget(button);
        m_actions.append(button);
    }
    // New buttons start out enabled. This applies a running save or publish and the missing
    // callbacks to them.
    updateActionStates();
}

void StudySiteDesignerPage::updateActionStates()
{
    // Covers the moment when the buttons are not, or not yet, complete.
    if (m_actions.size() != 4)
        return;
    // Without a callback from the host these two actions have nothing to do and are greyed out.
    assistantAction()->setEnabled(bool(m_inputs.onAskAssistant));
    revisionsAction()->setEnabled(bool(m_inputs.onShowRevisions));
    publishAction()->setEnabled(!m_publishing);
    saveAction()->setEnabled(!m_saving);
    // While publishing a progress glyph stands where the globe was.
    const QString publishIcon =
        m_publishing ? QStringLiteral("hourglass_empty") : QStringLiteral("public");
    // The publish button can be of either type, and the two set their glyph in different ways. In
    // the labelled form the colour is given as well: muted while publishing, since the button is
    // disabled then.
    if (auto* icon = qobject_cast<IconButton*>(publishAction())) {
        icon->setIconName(publishIcon);
    } else {
        const Theme& theme = Theme::of(this);
        publishAction()->setIcon(makeIcon(
            publishIcon, m_publishing ? theme.palette.textMuted : theme.palette.onPrimary, 16));
    }
}

// Creates the panel's controls and connects them to the model, but gives them no values;
// syncControls() does that. Handlers change the model first and then call redraw(), because
// redraw() writes the model's value back into the control.
QWidget* StudySiteDesignerPage::buildControls()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("studySiteDesignerControls"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 24);
    column->setSpacing(8);
    const auto gap = [column] { column->addSpacing(10); };
    const auto caption = [content](const QString& text) {
        return designerText(text, TextRole::Label, content, QFont::DemiBold);
    };

    column->addWidget(
        designerText(QStringLiteral("Presentation"), TextRole::Title, content, QFont::Bold));
    column->addWidget(designerText(
        QStringLiteral("Keep the note content intact while shaping how people experience it."),
        TextRole::Body, content, QFont::Normal, true));
    gap();

    column->addWidget(caption(QStringLiteral("Preview")));
    m_previewChips = new ChipGroup(ChipMode::Choice, content);
    m_previewChips->addChip(QStringLiteral("Desktop"), QStringLiteral("desktop_windows"));
    m_previewChips->addChip(QStringLiteral("Mobile"), QStringLiteral("phone_iphone"));
    connect(m_previewChips, &ChipGroup::selectionChanged, this, [this](const QList<int>& sel) {
        // An empty selection carries no choice, so the current one stays.
        if (sel.isEmpty())
            return;
        // The preview mode belongs to this page and not to the design, so it is not saved and does
        // not count as a change.
        m_previewMode =
            sel.first() == 1 ? StudySitePreviewMode::mobile : StudySitePreviewMode::desktop;
        redraw();
    });
    column->addWidget(m_previewChips);
    gap();

    column->addWidget(caption(QStringLiteral("Theme")));
    m_themeChips = new ChipGroup(ChipMode::Choice, content);
    // The chip's index is cast straight to StudySiteThemeId below, so the names have to stand in
    // the order of that enum.
    for (const QString& name : {QStringLiteral("Aurora"), QStringLiteral("Paper"),
                                QStringLiteral("Ocean"), QStringLiteral("Midnight")})
        m_themeChips->addChip(name);
    connect(m_themeChips, &ChipGroup::selectionChanged, this, [this](const QList<int>& sel) {
        if (sel.isEmpty())
            return;
        m_model.config().theme = StudySiteThemeId(sel.first());
        redraw();
    });
    // A tap on the chip already chosen sets its theme again (and redraws).
    for (int i = 0; i < m_themeChips->count(); ++i) {
        connect(m_themeChips->chip(i), &QAbstractButton::clicked, this, [this, i] {
            if (m_model.config().theme == StudySiteThemeId(i))
                redraw();
        });
    }
    column->addWidget(m_themeChips);
    gap();

    column->addWidget(caption(QStringLiteral("Navigation")));
    m_navChips = new ChipGroup(ChipMode::Choice, content);
    m_navChips->addChip(QStringLiteral("Top"));
    m_navChips->addChip(QStringLiteral("Sidebar"));
    connect(m_navChips, &ChipGroup::selectionChanged, this, [this](const QList<int>& sel) {
        if (sel.isEmpty())
            return;
        // Chip 1 is the sidebar and 0 the top bar; syncControls() uses the same mapping in
        // reverse.
        m_model.config().navStyle =
            sel.first() == 1 ? StudySiteNavStyle::sidebar : StudySiteNavStyle::top;
        redraw();
    });
    column->addWidget(m_navChips);
    gap();

    // The two text fields write without a redraw: the preview takes them up at the next one.
    column->addWidget(caption(QStringLiteral("Tagline")));
    m_tagline = new QLineEdit(content);
    m_tagline->setAccessibleName(QStringLiteral("Tagline"));
    // textEdited is emitted for typing but not for setText(), so syncControls() can fill the field
    // without writing back to the model.
    connect(m_tagline, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model.config().tagline = text; });
    column->addWidget(m_tagline);
    column->addWidget(caption(QStringLiteral("Hero eyebrow")));
    m_eyebrow = new QLineEdit(content);
    m_eyebrow->setAccessibleName(QStringLiteral("Hero eyebrow"));
    m_eyebrow->setPlaceholderText(QStringLiteral("A learning guide"));
    connect(m_eyebrow, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model.config().heroEyebrow = text; });
    column->addWidget(m_eyebrow);
    gap();

    column->addWidget(
        designerText(QStringLiteral("Site styling"), TextRole::Title, content, QFont::Bold));
    column->addWidget(caption(QStringLiteral("Typography")));
    // The entries carry the enum value as data, so their order in the list is free, unlike that of
    // the theme chips.
    m_font = designerCombo({{QStringLiteral("System"), int(StudySiteFontId::system)},
                            {QStringLiteral("Editorial serif"), int(StudySiteFontId::serif)},
                            {QStringLiteral("Monospace"), int(StudySiteFontId::mono)}},
                           content);
    // activated reports choices of the user, not changes made by code. This is why syncControls()
    // needs no signal blocker for the drop-downs.
    connect(m_font, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        m_model.config().font = StudySiteFontId(m_font->itemData(index).toInt());
        redraw();
    });
    column->addWidget(m_font);
    column->addWidget(caption(QStringLiteral("Card treatment")));
    m_cardStyle =
        designerCombo({{QStringLiteral("Soft cards"), int(StudySiteCardStyle::soft)},
                       {QStringLiteral("Outlined cards"), int(StudySiteCardStyle::outlined)},
                       {QStringLiteral("Flat sections"), int(StudySiteCardStyle::flat)}},
                      content);
    connect(m_cardStyle, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        m_model.config().cardStyle = StudySiteCardStyle(m_cardStyle->itemData(index).toInt());
        redraw();
    });
    column->addWidget(m_cardStyle);
    column->addWidget(caption(QStringLiteral("Content width")));
    m_contentWidth =
        designerCombo({{QStringLiteral("Compact · 860px"), int(StudySiteContentWidth::compact)},
                       {QStringLiteral("Standard · 1120px"), int(StudySiteContentWidth::standard)},
                       {QStringLiteral("Wide · 1320px"), int(StudySiteContentWidth::wide)}},
                      content);
    connect(m_contentWidth, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        m_model.config().contentWidth =
            StudySiteContentWidth(m_contentWidth->itemData(index).toInt());
        redraw();
    });
    column->addWidget(m_contentWidth);
    gap();

    column->addWidget(caption(QStringLiteral("Spacing")));
    auto* spacingRow = new QHBoxLayout;
    m_spacing = new QSlider(Qt::Horizontal, content);
    guardDesignerWheel(m_spacing);
    m_spacing->setRange(0, kDesignerSpacingSteps);
    m_spacing->setPageStep(1);
    m_spacing->setAccessibleName(QStringLiteral("Spacing"));
    // valueChanged is emitted for changes from code as well, so syncControls() has to block the
    // slider's signals.
    connect(m_spacing, &QSlider::valueChanged, this, [this](int step) {
        const double value = StudySiteConfig::kMinSpacingScale + step * kDesignerSpacingStep;
        // Rounds to two decimals to remove floating-point residue: 7 * 0.05 gives
        // 0.35000000000000003 in a double. Without this the design could hold, and compare unequal
        // by, such tails.
        m_model.setSpacingScale(std::round(value * 100) / 100);
        redraw();
    });
    spacingRow->addWidget(m_spacing, 1);
    m_spacingLabel = designerText({}, TextRole::Body, content, QFont::DemiBold);
    m_spacingLabel->setWordWrap(false);
    // Room is reserved for the number so that going from 95% to 100% does not have to shorten the
    // slider under the pointer.
    m_spacingLabel->setMinimumWidth(44);
    m_spacingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spacingRow->addWidget(m_spacingLabel);
    column->addLayout(spacingRow);

    m_progress = new QCheckBox(QStringLiteral("Show reading progress"), content);
    // toggled also follows setChecked(), hence the blocker around it in syncControls().
    connect(m_progress, &QCheckBox::toggled, this, [this](bool on) {
        m_model.config().showProgress = on;
        redraw();
    });
    column->addWidget(m_progress);
    gap();

    column->addWidget(
        designerText(QStringLiteral("Page layouts"), TextRole::Title, content, QFont::Bold));
    column->addWidget(designerText(
        QStringLiteral(
            "Choose a layout per section. Every layout stacks into one column on mobile."),
        TextRole::Body, content, QFont::Normal, true));
    // The pages are read once, while the panel is built. A later redraw() updates the choices in
    // these boxes but neither adds nor removes tiles.
    for (const PageEntry& page : pageEntries())
        column->addWidget(buildPageLayoutTile(page));
    gap();

    column->addWidget(designerText(
        QStringLiteral("Publishing updates the same public link. Each publish is a new saved "
                       "snapshot that can be downloaded or remixed later."),
        TextRole::Body, content, QFont::Normal, true));
    gap();

    auto* header = new QHBoxLayout;
    header->addWidget(designerText(QStringLiteral("Learning interactions"), TextRole::Title,
                                   content, QFont::Bold),
                      1);
    auto* add = new IconButton(QStringLiteral("add"), QStringLiteral("Add interaction"), content);
    connect(add, &IconButton::clicked, this,
            [this] { startFlow(addWidget(), QStringLiteral("add an interaction")); });
    header->addWidget(add);
    column->addLayout(header);
    // Stays empty here; rebuildWidgetList() fills it on every redraw().
    m_widgetList = new QVBoxLayout;
    m_widgetList->setSpacing(6);
    column->addLayout(m_widgetList);
    column->addStretch(1);
    return content;
}

// Builds the layout choice for one section and registers its box in m_layoutBoxes, through which
// syncControls() finds it again by page id. The tile has no parent until the caller adds it to a
// layout.
QWidget* StudySiteDesignerPage::buildPageLayoutTile(const PageEntry& page)
{
    auto* tile = new QWidget;
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(4);
    auto* label = new DesignerElidedLabel(designerSectionLabel(page.title), tile);
    label->setFont(Theme::of(tile).font(TextRole::Label, QFont::DemiBold));
    layout->addWidget(label);
    auto* box =
        designerCombo({{QStringLiteral("Flow"), int(StudySitePageLayout::flow)},
                       {QStringLiteral("Two columns"), int(StudySitePageLayout::twoColumn)},
                       {QStringLiteral("Three columns"), int(StudySitePageLayout::threeColumn)},
                       {QStringLiteral("Card grid"), int(StudySitePageLayout::grid)}},
                      tile);
    box->setAccessibleName(designerSectionLabel(page.title));
    // A copy for the handler, which outlives the caller's entry.
    const QString pageId = page.id;
    connect(box, &QComboBox::activated, this, [this, box, pageId](int index) {
        if (index < 0)
            return;
        m_model.setPageLayout(pageId, StudySitePageLayout(box->itemData(index).toInt()));
        redraw();
    });
    layout->addWidget(box);
    m_layoutBoxes.append({pageId, box});
    return tile;
}

// Builds one list entry. Its buttons capture `widget` by value: the model finds entries by
// equality, and a reference into the list would not survive the next change to it.
QWidget* StudySiteDesignerPage::buildWidgetTile(const StudySiteWidget& widget)
{
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("studySiteDesignerTile"));
    lookDesignerTile(tile);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 6, 4, 6);
    row->setSpacing(8);
    auto* icon = new QLabel(iconText(designerWidgetIcon(widget.type)), tile);
    icon->setFont(iconFont(20));
    setTextTone(icon, TextTone::Accent);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new DesignerElidedLabel(widget.title, tile);
    title->setFont(Theme::of(tile).font(TextRole::Body, QFont::DemiBold));
    texts->addWidget(title);
    auto* subtitle =
        designerText(designerWidgetSubtitle(widget), TextRole::Caption, tile, QFont::Normal, true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    const bool deck = widget.type == StudySiteWidgetType::deck;
    auto* edit = new IconButton(QStringLiteral("edit"),
                                deck ? QStringLiteral("Change linked flashcards")
                                     : QStringLiteral("Edit interaction"),
                                tile);
    edit->setGlyphSize(18);
    connect(edit, &IconButton::clicked, this, [this, widget, deck] {
        // A deck is changed through the flashcard picker; the other kinds are edited in the form
        // dialog.
        if (deck)
            startFlow(changeDeck(widget), QStringLiteral("change linked flashcards"));
        else
            startFlow(editWidgetEntry(widget), QStringLiteral("edit an interaction"));
    });
    row->addWidget(edit);
    auto* remove = new IconButton(QStringLiteral("delete_outline"),
                                  QStringLiteral("Remove interaction"), tile);
    remove->setGlyphSize(18);
    connect(remove, &IconButton::clicked, this, [this, widget] {
        // False means that the entry is no longer in the list as it was drawn; there is nothing to
        // redraw then.
        if (m_model.removeWidget(widget))
            redraw();
    });
    row->addWidget(remove);
    return tile;
}

void StudySiteDesignerPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = width() < kCompactBelow;
    // Rebuilds the buttons just when the limit is crossed, not at each step of dragging the
    // window's edge.
    if (compact != m_compact) {
        m_compact = compact;
        rebuildActions();
    }
}

// Places panel, preview area, card and scroll guard by hand from the body's size and the preview
// mode. Panel and preview stand side by side from kSideBySideFrom on, and below that the panel
// lies on top.
void StudySiteDesignerPage::placeBody()
{
    // A frame can report a resize while the constructor is still creating the others. The panel
    // needs no check: it is created before the three widgets tested last.
    if (!m_body || !m_previewArea || !m_previewCard || !m_previewScrollGuard)
        return;
    const int w = m_body->width();
    const int h = m_body->height();
    m_sideBySide = w >= kSideBySideFrom;
    int margin = 20;
    if (m_sideBySide) {
        m_panel->setGeometry(0, 0, kPanelWidth, h);
        m_previewArea->setGeometry(kPanelWidth, 0, std::max(0, w - kPanelWidth), h);
    } else {
        margin = 12;
        // The panel takes 45% of the height within limits: 360 of 800, but 240 of 400 (not 180)
        // and 520 of 1400 (not 630).
        const int panelHeight = std::clamp(int(std::lround(h * 0.45)), 240, 520);
        m_panel->setGeometry(0, 0, w, panelHeight);
        // In a body lower than the panel, such as 200 against 240, the preview gets height 0
        // instead of a negative one.
        m_previewArea->setGeometry(0, panelHeight, w, std::max(0, h - panelHeight));
    }
    QRect card = m_previewArea->rect().adjusted(margin, margin, -margin, -margin);
    if (m_previewMode == StudySitePreviewMode::mobile && card.width() > kMobilePreviewWidth) {
        // Centres the card. Where it is 100 too wide, the left edge moves by 50; setLeft() leaves
        // the right edge in place, and setWidth() then cuts off the rest. The other way round the
        // difference would already be 0 and the card would stay at the left.
        card.setLeft(card.left() + (card.width() - kMobilePreviewWidth) / 2);
        card.setWidth(kMobilePreviewWidth);
    }
    m_previewCard->setGeometry(card);
    // The guard has its effect only while it covers the card and lies above it, so it follows each
    // new geometry and is raised again.
    m_previewScrollGuard->setGeometry(card);
    m_previewScrollGuard->raise();
    // Taking the margins from a very small area can leave a rectangle with negative size, for
    // which no rounded outline can be made. The mask is in the card's own coordinates, so its size
    // is enough.
    if (card.isValid())
        m_previewCard->setMask(designerRoundedRegion(card.size(), kDesignerCardRadius));
    // The shadow belongs to the area and has to be repainted around the card's new place.
    m_previewArea->update();
}

// The way from the model back to the screen. Call it after the model has been changed:
// syncControls() overwrites the controls with what the model holds. placeBody() is part of it
// because the preview mode decides the card's width.
void StudySiteDesignerPage::redraw()
{
    syncControls();
    rebuildWidgetList();
    refreshPreview();
    placeBody();
    updateActionStates();
}

void StudySiteDesignerPage::syncControls()
{
    const StudySiteConfig& config = m_model.config();
    m_previewChips->setSelection({m_previewMode == StudySitePreviewMode::mobile ? 1 : 0});
    m_themeChips->setSelection({int(config.theme)});
    m_navChips->setSelection({config.navStyle == StudySiteNavStyle::sidebar ? 1 : 0});
    // Sets the text just when it differs, since setText() would move the cursor to the end and
    // drop the field's undo history.
    if (m_tagline->text() != config.tagline)
        m_tagline->setText(config.tagline);
    if (m_eyebrow->text() != config.heroEyebrow)
        m_eyebrow->setText(config.heroEyebrow);
    designerSelectData(m_font, int(config.font));
    designerSelectData(m_cardStyle, int(config.cardStyle));
    designerSelectData(m_contentWidth, int(config.contentWidth));
    {
        // Without the blocker setValue() would run the slider's handler, which calls redraw() and
        // so this method again. It would also write the rounded step into the design: a scale 0.12
        // above the minimum lands on step 2 and would become 0.10 above it.
        const QSignalBlocker block(m_spacing);
        const double scale = config.safeSpacingScale();
        m_spacing->setValue(
            int(std::lround((scale - StudySiteConfig::kMinSpacingScale) / kDesignerSpacingStep)));
    }
    // Shows the design's own scale, not the slider's step, so a value between two steps is still
    // named correctly.
    m_spacingLabel->setText(designerSpacingLabel(config.safeSpacingScale()));
    m_spacing->setToolTip(m_spacingLabel->text());
    {
        // toggled would otherwise start another redraw from within this one.
        const QSignalBlocker block(m_progress);
        m_progress->setChecked(config.showProgress);
    }
    for (const auto& [pageId, box] : std::as_const(m_layoutBoxes))
        designerSelectData(box, int(config.layoutFor(pageId)));
}

// Throws the old entries away and builds new ones from the model, or a hint when there are none.
// Nothing is kept between two runs, so an entry has no state of its own to lose.
void StudySiteDesignerPage::rebuildWidgetList()
{
    // Later: the press that asked for this redraw may come from a button of an old entry.
    while (QLayoutItem* item = m_widgetList->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        // takeAt() hands the layout item over to the caller. The widget in it is a separate object
        // and is deleted on its own above.
        delete item;
    }
    QWidget* parent = m_panel->widget();
    const QList<StudySiteWidget>& widgets = m_model.config().widgets;
    if (widgets.isEmpty()) {
        m_widgetList->addWidget(designerText(
            QStringLiteral("Add a deck, quiz, reveal, checklist, accordion, or button."),
            TextRole::Body, parent, QFont::Normal, true));
        return;
    }
    for (const StudySiteWidget& widget : widgets) {
        QWidget* tile = buildWidgetTile(widget);
        tile->setParent(parent);
        m_widgetList->addWidget(tile);
    }
}

// Gives the preview a new set of inputs. Pages are asked from the host again and the design is
// taken as it stands, so this is also when a tagline typed since the last call becomes visible.
void StudySiteDesignerPage::refreshPreview()
{
    StudySiteViewInputs view;
    view.title = m_inputs.title;
    view.pages = m_inputs.pages ? m_inputs.pages() : nullptr;
    // The view gets an empty document instead of null when the host has no pages.
    if (!view.pages)
        view.pages = std::make_shared<const notes::DocumentPages>();
    view.config = m_model.config();
    view.onOpenDeck = m_inputs.onOpenDeck;
    // Runs before onEditBlock is set below, so whatever the host puts into the inputs, a click on
    // a block still ends up in this page's handler.
    if (m_inputs.previewServices)
        m_inputs.previewServices(view);
    // The view keeps the handler, so it holds a guarded pointer that turns null when the page is
    // destroyed.
    QPointer<StudySiteDesignerPage> self(this);
    view.onEditBlock = [self](const notes::BlockNode& node) {
        if (!self)
            return;
        const DesignerBlockEdit edit = DesignerBlockEdit::of(node);
        if (!edit.hasDialog()) {
            self->m_snackBar->showMessage(edit.message());
            return;
        }
        std::shared_ptr<notes::BlockNode> copy;
        try {
            // The block is copied before the dialog opens: `node` belongs to the preview, whose
            // inputs may be replaced while the dialog waits.
            copy = std::make_shared<notes::BlockNode>(copyDesignerBlock(node));
        } catch (const std::exception&) {
            // A block that cannot be copied cannot be edited here. A default DesignerBlockEdit is
            // of the visual kind, so its message sends the user to the notes.
            self->m_snackBar->showMessage(DesignerBlockEdit{}.message());
            return;
        }
        self->startFlow(self->editNoteBlock(std::move(copy)), QStringLiteral("edit a block"));
    };
    m_preview->setInputs(std::move(view));
}

// Nobody awaits the task, so a flow has to show its own errors; save, publish and block edits do
// this with the snack bar.
void StudySiteDesignerPage::startFlow(QCoro::Task<> task, const QString& what)
{
    detach(std::move(task), what);
}

// Answers whether the caller may go on and store the working copy. False covers a destroyed page,
// a design loaded in place of the user's own, and a dialog closed without a choice.
QCoro::Task<bool> StudySiteDesignerPage::resolveStoredChange()
{
    // With no way to read the stored design there is nothing to compare, and saving goes ahead.
    if (!m_inputs.storedConfig)
        co_return true;
    const std::optional<StudySiteConfig> stored = m_inputs.storedConfig();
    if (!m_model.changedElsewhere(stored))
        co_return true;
    QPointer<StudySiteDesignerPage> self(this);
    auto* dialog = new DialogCard(
        this, QStringLiteral("The design was changed elsewhere"),
        QStringLiteral("Mirel updated this Study Site's design while the designer was open."));
    dialog->setObjectName(QStringLiteral("studySiteDesignerConflict"));
    dialog->addButton(QStringLiteral("Load that design"), QStringLiteral("load"), false);
    dialog->addButton(QStringLiteral("Keep mine"), QStringLiteral("keep"), true);
    dialog->open();
    const QVariant answer = co_await dialog->result();
    if (!self)
        co_return false;
    // After loading, the caller stops: the user sees the other design first and has to press Save
    // or Publish again.
    if (answer.toString() == u"load") {
        // What the note holds now, which may have moved on while the dialog was open.
        m_model.load(m_inputs.storedConfig());
        redraw();
        co_return false;
    }
    // "Keep mine" changes nothing here; the caller's save then replaces the stored design. Tested
    // by name, so that closing the dialog does not count as consent to overwrite.
    co_return answer.toString() == u"keep";
}

// Stores the design and closes the page. After a refusal or an error the page stays open with the
// working copy intact, and the button is enabled again.
QCoro::Task<> StudySiteDesignerPage::saveAndClose()
{
    if (m_saving)
        co_return;
    QPointer<StudySiteDesignerPage> self(this);
    // Set before the first wait, so a second click during the dialog or the write returns at the
    // top.
    m_saving = true;
    updateActionStates();
    const bool proceed = co_await resolveStoredChange();
    if (!self)
        co_return;
    if (!proceed) {
        m_saving = false;
        updateActionStates();
        co_return;
    }
    std::optional<QString> error;
    // A snapshot: the controls stay usable during the write, and markStored() must get what was
    // written, not what has been typed since.
    const StudySiteConfig saved = m_model.config();
    try {
        if (m_inputs.onSaveConfig)
            co_await m_inputs.onSaveConfig(saved);
    } catch (...) {
        // The text is kept and shown further down, because the page may be gone by now and its
        // snack bar with it.
        error = describeException(std::current_exception());
    }
    if (!self)
        co_return;
    m_saving = false;
    if (error) {
        m_snackBar->showMessage(QStringLiteral("Could not save the Study Site: ") + *error);
        updateActionStates();
        co_return;
    }
    // Makes the written design the new base, so the next comparison does not take this page's own
    // save for a change from elsewhere.
    m_model.markStored(saved);
    updateActionStates();
    // If another page has been opened on top during the write, this one stays below it instead of
    // closing the wrong one.
    if (m_navigator && m_navigator->top() == this)
        m_navigator->pop();
}

// Steps in order: settle a conflict, ask for agreement, store, publish, take over refreshed deck
// snapshots, show the link. An exception from any of them skips the rest and ends in the message
// at the bottom. The exits inside reset m_publishing unless the page is gone.
QCoro::Task<> StudySiteDesignerPage::publish()
{
    if (m_publishing)
        co_return;
    QPointer<StudySiteDesignerPage> self(this);
    m_publishing = true;
    updateActionStates();
    const bool proceed = co_await resolveStoredChange();
    if (!self)
        co_return;
    std::optional<QString> error;
    if (proceed) {
        try {
            // One snapshot is confirmed, stored and published, so edits made during the waits
            // cannot slip into what becomes public.
            const StudySiteConfig saved = m_model.config();
            // What becomes public is shown before anything is stored or sent.
            bool agreed = true;
            if (m_inputs.confirmPublish)
                agreed = co_await m_inputs.confirmPublish(saved);
            if (!self)
                co_return;
            if (!agreed) {
                m_publishing = false;
                updateActionStates();
                co_return;
            }
            if (m_inputs.onSaveConfig)
                co_await m_inputs.onSaveConfig(saved);
            if (!self)
                co_return;
            // Done before publishing starts: if that fails, the design is stored all the same, and
            // the next save must not report it as changed elsewhere.
            m_model.markStored(saved);
            std::optional<QString> link;
            if (m_inputs.onPublish)
                link = co_await m_inputs.onPublish(saved);
            if (!self)
                co_return;
            // The host refreshed the deck snapshots of the stored design: show them, and
            // take that design as the one saved last.
            if (m_inputs.storedConfig) {
                const std::optional<StudySiteConfig> stored = m_inputs.storedConfig();
                if (stored) {
                    m_model.adoptDeckSnapshots(*stored);
                    // The refreshed snapshots make the stored design differ from the one sent.
                    // Without this new base the next save would ask about a change that the
                    // publish itself caused.
                    m_model.markStored(stored);
                }
            }
            // A host may publish without giving a link; a short message stands in for the dialog
            // then.
            if (link && !link->isEmpty()) {
                auto* dialog = new DialogCard(this, QStringLiteral("Study Site published"), {});
                dialog->setObjectName(QStringLiteral("studySitePublishedDialog"));
                auto* linkLabel = new QLabel(*link, dialog->card());
                linkLabel->setObjectName(QStringLiteral("studySitePublishedLink"));
                linkLabel->setTextFormat(Qt::PlainText);
                linkLabel->setWordWrap(true);
                // The link is plain text that can be selected and copied with mouse or keyboard;
                // it does not open on a click.
                linkLabel->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                   Qt::TextSelectableByKeyboard);
                dialog->body()->addWidget(linkLabel);
                dialog->addButton(QStringLiteral("Done"), true, true);
                dialog->open();
                co_await dialog->result();
                if (!self)
                    co_return;
            } else {
                m_snackBar->showMessage(QStringLiteral("Study Site published."));
            }
        } catch (...) {
            error = describeException(std::current_exception());
        }
    }
    if (!self)
        co_return;
    // A refusal stays until the user has read it: nothing else on the page changes.
    if (error)
        m_snackBar->showMessage(
            SnackBarMessage{.text = QStringLiteral("Could not publish the Study Site: ") + *error,
                            .actionLabel = QStringLiteral("OK"),
                            .persistent = true,
                            .error = true});
    // Also reached when the conflict dialog stopped the publish, so the button comes back in that
    // case as well.
    m_publishing = false;
    refreshPreview();
    updateActionStates();
}

// Lets the user choose a kind from a sheet, then hands over to the deck flow or the form dialog.
// The new entry goes to the end of the list.
QCoro::Task<> StudySiteDesignerPage::addWidget()
{
    QPointer<StudySiteDesignerPage> self(this);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("studySiteAddSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 4, 16, 16);
    column->addWidget(designerText(QStringLiteral("Add a learning interaction"), TextRole::Title,
                                   content, QFont::Bold));
    auto* sheet = new Sheet(this, content);
    const Theme& theme = Theme::of(this);
    for (const StudySiteWidgetType type : designerSheetKinds()) {
        auto* entry = new QPushButton(designerAddSheetLabel(type), content);
        entry->setFlat(true);
        entry->setIcon(makeIcon(designerWidgetIcon(type), theme.palette.primaryStrong, 22));
        lookDesignerMenuEntry(entry);
        entry->setCursor(Qt::PointingHandCursor);
        // The kind travels through the sheet's result as an int and is cast back after the wait.
        connect(entry, &QPushButton::clicked, sheet, [sheet, type] { sheet->done(int(type)); });
        column->addWidget(entry);
    }
    column->addStretch(1);
    sheet->setSnapFractions({0.6});
    sheet->open();
    const QVariant answer = co_await sheet->result();
    // An answer that is not valid means that no kind was chosen.
    if (!self || !answer.isValid())
        co_return;
    const auto type = StudySiteWidgetType(answer.toInt());
    if (type == StudySiteWidgetType::deck) {
        // addDeck() appends the entry and redraws by itself, so nothing is left to do here.
        co_await addDeck();
        co_return;
    }
    const std::optional<StudySiteWidget> none;
    const std::optional<StudySiteWidget> made = co_await editWidget(type, none);
    if (!self || !made)
        co_return;
    m_model.appendWidget(*made);
    redraw();
}

// `original` is taken by value and lives in the coroutine: the tile that started the edit, with
// the copy in its button, may be rebuilt while the dialog is open.
QCoro::Task<> StudySiteDesignerPage::editWidgetEntry(StudySiteWidget original)
{
    QPointer<StudySiteDesignerPage> self(this);
    const std::optional<StudySiteWidget> initial = original;
    const std::optional<StudySiteWidget> edited = co_await editWidget(original.type, initial);
    if (!self || !edited)
        co_return;
    // Fails when the entry was changed or removed in the meantime; the edit is then dropped
    // instead of bringing the entry back.
    if (m_model.replaceWidget(original, *edited))
        redraw();
}

// Shows the form for one kind and returns the finished interaction, or none when cancelled.
// `initial` decides between adding and editing: it supplies the starting texts, the id and the
// values of the fields that are not shown. The model is left alone; callers put the result in
// place.
QCoro::Task<std::optional<StudySiteWidget>>
StudySiteDesignerPage::editWidget(StudySiteWidgetType type, std::optional<StudySiteWidget> initial)
{
    QPointer<StudySiteDesignerPage> self(this);
    const DesignerWidgetFields fields = designerWidgetFields(type);
    const DesignerWidgetDraft draft = DesignerWidgetDraft::from(initial ? &*initial : nullptr);
    const QList<PageEntry> pages = pageEntries();

    auto* dialog = new DialogCard(this, designerEditDialogTitle(type), {});
    dialog->setObjectName(QStringLiteral("studySiteWidgetDialog"));
    auto* scroll = new QScrollArea(dialog->card());
    scroll->setObjectName(QStringLiteral("studySiteDialogScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lookDesignerClearScroll(scroll);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 4, 0);
    const auto caption = [form, column](const QString& text) {
        column->addWidget(designerText(text, TextRole::Label, form, QFont::DemiBold));
    };
    const auto sectionBox = [form, &pages](const QString& first, const QString& current) {
        auto* box = new QComboBox(form);
        // The first entry carries an empty id, which the draft understands as "no page".
        box->addItem(first, QString());
        for (const PageEntry& page : pages)
            box->addItem(designerCut(designerSectionLabel(page.title), box, kDesignerEntryWidth),
                         page.id);
        const int index = box->findData(current);
        // An id that no page has any more gives index -1 and falls back to the first entry.
        // Confirming the dialog then stores "no page" in place of the dead reference.
        box->setCurrentIndex(std::max(0, index));
        return box;
    };

    caption(QStringLiteral("Title"));
    auto* title = new QLineEdit(draft.title, form);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    // These stay null for kinds that do not show the field, and the confirm handler tests them
    // before reading.
    QPlainTextEdit* body = nullptr;
    QPlainTextEdit* items = nullptr;
    QPlainTextEdit* options = nullptr;
    if (fields.body) {
        caption(QStringLiteral("Explanation / prompt"));
        body = designerTextArea(draft.body, 4, 4, form);
        body->setObjectName(QStringLiteral("body"));
        column->addWidget(body);
    }
    if (fields.items) {
        caption(QStringLiteral("One checklist item per line"));
        items = designerTextArea(draft.items, 5, 5, form);
        items->setObjectName(QStringLiteral("items"));
        column->addWidget(items);
    }
    if (fields.options) {
        caption(QStringLiteral("Options; prefix the correct one with *"));
        options = designerTextArea(draft.options, 5, 5, form);
        options->setObjectName(QStringLiteral("options"));
        column->addWidget(options);
    }
    caption(QStringLiteral("Show in section"));
    QComboBox* section = sectionBox(QStringLiteral("All sections"), draft.pageId);
    section->setObjectName(QStringLiteral("section"));
    column->addWidget(section);
    QComboBox* destination = nullptr;
    QLineEdit* url = nullptr;
    if (fields.destination) {
        caption(QStringLiteral("Button destination"));
        destination = sectionBox(QStringLiteral("No internal page"), draft.targetPageId);
        destination->setObjectName(QStringLiteral("destination"));
        column->addWidget(destination);
        caption(QStringLiteral("Or external URL (optional)"));
        // Kept as typed; the site opens web addresses only, and the field never shows one
        // as a link.
        url = new QLineEdit(draft.targetUrl, form);
        url->setObjectName(QStringLiteral("url"));
        url->setPlaceholderText(QStringLiteral("https://…"));
        url->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
        column->addWidget(url);
        auto* warning = designerText(QStringLiteral("This address will not open on the site."),
                                     TextRole::Caption, form, QFont::Normal, true);
        warning->setObjectName(QStringLiteral("urlWarning"));
        // The warning only informs. It does not keep the dialog from being confirmed, and an empty
        // field shows none, since the address is optional.
        const auto check = [url, warning] {
            const QString text = url->text().trimmed();
            warning->setVisible(!text.isEmpty() && !isShowableWebAddress(text));
        };
        connect(url, &QLineEdit::textChanged, warning, check);
        // An address that is already in the field when the dialog opens changes no text, so it has
        // to be checked by hand once.
        check();
        column->addWidget(warning);
    }
    column->addStretch(1);
    scroll->setWidget(form);
    // Low forms get the height they ask for, higher ones are held at 420 pixels and scroll: 250
    // stays 250, 600 becomes 420.
    scroll->setMinimumHeight(std::min(form->sizeHint().height(), 420));
    dialog->body()->addWidget(scroll);

    dialog->addButton(QStringLiteral("Cancel"), false, false);
    QPushButton* confirm =
        dialog->addButton(initial ? QStringLiteral("Save") : QStringLiteral("Add"), true, true);
    confirm->setObjectName(QStringLiteral("confirm"));
    // Removes the button's connection to the dialog, so that a click no longer closes it by
    // itself. The handler below decides, which is what lets a blank title keep the dialog open.
    disconnect(confirm, &QPushButton::clicked, dialog, nullptr);
    // Shared between the handler and this coroutine, so neither depends on the other still being
    // alive.
    auto result = std::make_shared<std::optional<StudySiteWidget>>();
    const Timestamp now = m_clock.now();
    // Copied into a local so that the handler's [=] does not capture the page. The clock is read
    // at the click while the page exists; otherwise the time taken above is used.
    Clock* clock = &m_clock;
    connect(confirm, &QPushButton::clicked, dialog, [=] {
        // Starts from the draft, so fields without a widget in this form keep the values they came
        // with.
        DesignerWidgetDraft typed = draft;
        typed.title = title->text();
        if (body)
            typed.body = body->toPlainText();
        if (items)
            typed.items = items->toPlainText();
        if (options)
            typed.options = options->toPlainText();
        typed.pageId = section->currentData().toString();
        if (destination)
            typed.targetPageId = destination->currentData().toString();
        if (url)
            typed.targetUrl = url->text();
        *result = buildDesignerWidget(type, typed, initial ? &*initial : nullptr,
                                      self ? clock->now() : now);
        // With a blank title there is no result: the dialog stays open and keeps what was typed.
        if (*result)
            dialog->done(true);
    });
    dialog->open();
    title->setFocus();
    const QVariant answer = co_await dialog->result();
    // Cancelling answers false, which ends here without touching the list.
    if (!self || !answer.toBool())
        co_return std::nullopt;
    co_return *result;
}

// Returns the section for a new deck. None (fewer than two pages, or a dismissed dialog) and an
// empty id ("All sections") both end up as every section in makeDeckWidget(), so dismissing this
// dialog does not cancel the deck.
QCoro::Task<std::optional<QString>> StudySiteDesignerPage::pickWidgetPageId()
{
    const QList<PageEntry> pages = pageEntries();
    // With a single page there is nothing to choose, so no dialog appears.
    if (pages.size() < 2)
        co_return std::nullopt;
    QPointer<StudySiteDesignerPage> self(this);
    auto* dialog = new DialogCard(this, QStringLiteral("Show this interaction in…"), {});
    dialog->setObjectName(QStringLiteral("studySiteSectionDialog"));
    dialog->setCardWidth(360);
    const auto addEntry = [dialog](const QString& text, const QString& value) {
        auto* entry = new QPushButton(designerCut(text, dialog, 300), dialog->card());
        entry->setFlat(true);
        lookDesignerMenuEntry(entry);
        connect(entry, &QPushButton::clicked, dialog, [dialog, value] { dialog->done(value); });
        dialog->body()->addWidget(entry);
    };
    // A QVariant that holds a null string is still valid, which is how this choice differs from a
    // dismissed dialog below.
    addEntry(QStringLiteral("All sections"), QString());
    for (const PageEntry& page : pages)
        addEntry(designerSectionLabel(page.title), page.id);
    dialog->open();
    const QVariant answer = co_await dialog->result();
    if (!self || !answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}

// Picks a set and its cards, then a section, and appends the deck.
QCoro::Task<> StudySiteDesignerPage::addDeck()
{
    QPointer<StudySiteDesignerPage> self(this);
    // Borrows the saving flag: Save is disabled and saveAndClose() returns at once, so the page
    // cannot be saved and closed while the deck is being picked.
    m_saving = true;
    updateActionStates();
    try {
        // The sets have to be loaded before the picker and the lookup by id can find them.
        co_await m_repository.ensureInitialized();
        if (!self)
            co_return;
        std::optional<LinkedFlashcardSelection> selection;
        if (m_navigator)
            selection = co_await pickLinkedFlashcards(*m_navigator, m_repository);
        if (!self)
            co_return;
        // Null both when the picker was left without a choice and when the chosen set cannot be
        // found; the deck is skipped in either case.
        const auto set = selection ? m_repository.getSetById(selection->setId) : nullptr;
        if (set) {
            const std::optional<QString> pageId = co_await pickWidgetPageId();
            if (!self)
                co_return;
            m_model.appendWidget(makeDeckWidget(*set, *selection, pageId, m_clock.now()));
            redraw();
        }
    } catch (...) {
        // Ends quietly: the user sees no deck and can try again.
    }
    if (!self)
        co_return;
    // Reached after success, cancelling and an exception alike. If it were skipped, Save would
    // stay disabled.
    m_saving = false;
    updateActionStates();
}

// Links an existing deck to another set or other cards. As in editWidgetEntry(), `original` is a
// value of its own, used afterwards to find the entry.
QCoro::Task<> StudySiteDesignerPage::changeDeck(StudySiteWidget original)
{
    QPointer<StudySiteDesignerPage> self(this);
    if (!m_navigator)
        co_return;
    const std::optional<LinkedFlashcardSelection> selection =
        co_await pickLinkedFlashcards(*m_navigator, m_repository);
    if (!self || !selection)
        co_return;
    const auto set = m_repository.getSetById(selection->setId);
    if (!set)
        co_return;
    // The copy is relinked and the original kept as it was: replaceWidget() needs the old value to
    // find the place. Title, cards and snapshot change while the section stays.
    StudySiteWidget changed = original;
    relinkDeckWidget(changed, *set, *selection);
    if (m_model.replaceWidget(original, std::move(changed)))
        redraw();
}

// `block` is a copy made for this edit. It is changed only after the dialog has been confirmed and
// is then handed to the host, so cancelling leaves no trace in the preview.
QCoro::Task<> StudySiteDesignerPage::editNoteBlock(std::shared_ptr<notes::BlockNode> block)
{
    if (!block)
        co_return;
    QPointer<StudySiteDesignerPage> self(this);
    const DesignerBlockEdit edit = DesignerBlockEdit::of(*block);
    if (!edit.hasDialog()) {
        m_snackBar->showMessage(edit.message());
        co_return;
    }
    auto* dialog = new DialogCard(this, edit.title, {});
    dialog->setObjectName(QStringLiteral("studySiteBlockDialog"));
    dialog->setCardWidth(520);
    auto* scroll = new QScrollArea(dialog->card());
    scroll->setObjectName(QStringLiteral("studySiteDialogScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lookDesignerClearScroll(scroll);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 4, 0);
    QList<QPlainTextEdit*> fields;
    const bool labelled = !edit.labels.isEmpty();
    for (int i = 0; i < edit.values.size(); ++i) {
        if (labelled) {
            column->addWidget(
                designerText(edit.labels.value(i), TextRole::Label, form, QFont::DemiBold));
        }
        // Labelled fields, such as a table's title and cells, come in numbers and stay at 1 or 2
        // lines. A single field without a label holds a whole text and gets 3 to 12.
        auto* field = labelled ? designerTextArea(edit.values[i], 1, 2, form)
                               : designerTextArea(edit.values[i], 3, 12, form);
        field->setAccessibleName(labelled ? edit.labels.value(i) : edit.title);
        column->addWidget(field);
        fields.append(field);
    }
    column->addStretch(1);
    scroll->setWidget(form);
    scroll->setMinimumHeight(std::min(form->sizeHint().height(), 460));
    dialog->body()->addWidget(scroll);
    dialog->addButton(QStringLiteral("Cancel"), false, false);
    QPushButton* save = dialog->addButton(QStringLiteral("Save"), true, true);
    save->setObjectName(QStringLiteral("confirm"));
    // As in editWidget(), the button must not close the dialog by itself: the texts have to be
    // collected first.
    disconnect(save, &QPushButton::clicked, dialog, nullptr);
    auto values = std::make_shared<QStringList>();
    connect(save, &QPushButton::clicked, dialog, [dialog, fields, values] {
        // Collected in the order in which the fields were created, which is the order of
        // edit.values. applyDesignerBlockEdit() matches by position: for a table, entry 0 is the
        // title and entry 1 the first cell.
        for (QPlainTextEdit* field : fields)
            values->append(field->toPlainText());
        dialog->done(true);
    });
    dialog->open();
    if (!fields.isEmpty())
        fields.first()->setFocus();
    const QVariant answer = co_await dialog->result();
    if (!self || !answer.toBool())
        co_return;
    applyDesignerBlockEdit(*block, *values);
    std::optional<QString> error;
    try {
        if (m_inputs.onSaveBlock) {
            // The host puts the block in place before it first waits: the preview shows it
            // while the note is written.
            QCoro::Task<> saving = m_inputs.onSaveBlock(block);
            // A QCoro task runs at once up to its first wait, so the host's change is in place by
            // now and this shows it without waiting for the write. Awaiting the call directly
            // would delay the preview until the note is stored.
            refreshPreview();
            co_await std::move(saving);
        }
    } catch (...) {
        error = describeException(std::current_exception());
    }
    if (!self)
        co_return;
    // Asks for the pages once more after the write, also when it failed, so the preview shows what
    // the host holds in the end.
    refreshPreview();
    if (error)
        m_snackBar->showMessage(QStringLiteral("Could not save the note: ") + *error);
}

} // namespace tavora::sites
