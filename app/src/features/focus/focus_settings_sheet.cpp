/*
 * Shows the sheet where the user picks a focus animation, a break scene and three lengths, and
 * paints its tiles and short previews. The panel copies the session's values into a draft when it
 * is built, and tile and chip clicks change only that draft. After a tile click, sync() sets the
 * checked tiles and the visible sections from the draft. Apply writes the draft to the provider
 * and then emits applied, which closes the sheet. Showing or hiding a preview or the break section
 * emits contentChanged, and a queued handler then refits the sheet's height.
 */
#include "focus_settings_sheet.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <chrono>

#include "focus_look.h"
#include "focus_painters.h"
#include "focus_session_provider.h"
#include "src/core/async.h"
#include "src/shared/widgets/chips.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/sheet.h"

namespace tavora::focus {

namespace {

using std::chrono::minutes;

// Shared by the growth's progress and the two timers that hide the previews, so the growth reaches
// its end about when it disappears.
constexpr int kPreviewMs = 5000;

// duration_cast truncates, so 90 seconds gives 1 minute.
int wholeMinutesOf(std::chrono::milliseconds length)
{
    return int(std::chrono::duration_cast<minutes>(length).count());
}

QLabel* heading(const QString& text, int px, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// A 72 × 72 tile of one animation: its thumbnail frame (a ring for the ring) and its label.
class AnimTile : public QAbstractButton {
public:
    AnimTile(FocusAnim anim, QWidget* parent) : QAbstractButton(parent), m_anim(anim)
    {
        setCheckable(true);
        // Exclusivity comes from sync(), not from Qt. A click on the tile already chosen unchecks
        // it first, and sync() then checks it again because the draft still names it.
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(72, 72);
        setToolTip(focusAnimLabel(anim));
        setAccessibleName(focusAnimLabel(anim));
    }
    FocusAnim anim() const { return m_anim; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 leaves room for the outer half of the 2 px border drawn last, which would
        // otherwise be cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath rounded;
        rounded.addRoundedRect(box, 14, 14);
        // The rounded clip must cover only the picture and the label strip. Restoring before the
        // border is drawn keeps the clip from cutting away the border's outer half.
        p.save();
        p.setClipPath(rounded);
        if (m_anim == FocusAnim::ring) {
            p.fillRect(box, QColor::fromRgba(kRingTileNavy));
            p.setPen(QPen(QColor::fromRgba(kViolet), 3));
            p.setBrush(Qt::NoBrush);
            // Raised by 6 to clear the label: the centre lies at y = 30, so the radius of 16 and
            // half the pen end at 47.5, while the strip starts at 55.
            p.drawEllipse(box.center() - QPointF(0, 6), 16, 16);
        } else if (const auto spec = focusAnimSpec(m_anim)) {
            paintGrowthFrame(p, box, m_anim, spec->thumbnailIndex());
        }
        const QRectF strip(box.left(), box.bottom() - 16, box.width(), 16);
        if (m_anim != FocusAnim::ring)
            p.fillRect(strip, withOpacity(kStripBlack, 0.48));
        QFont f = font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(m_anim == FocusAnim::ring ? QColor::fromRgba(kViolet) : QColor::fromRgba(kWhite));
        p.drawText(strip, Qt::AlignCenter, focusAnimLabel(m_anim));
        p.restore();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(isChecked() ? withOpacity(kBrandBlue, 0.7) : QColor::fromRgba(kPaleGrey), 2));
        p.drawRoundedRect(box, 14, 14);
    }

private:
    FocusAnim m_anim;
};

// A rounded chip with an icon and a label; blue-tinted when chosen.
class BreakTile : public QAbstractButton {
public:
    BreakTile(BreakStyle style, QWidget* parent) : QAbstractButton(parent), m_style(style)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setText(breakStyleLabel(style));
        setFixedHeight(34);
        QFont f = font();
        f.setPixelSize(13);
        // The 52 px are 34 before the text and 18 after it. paintEvent() draws in a heavier weight
        // than the one measured here, and its text rectangle of width() - 40 leaves 12 px of slack
        // for that: a measured 40 gives a width of 92 and a rectangle of 52.
        setFixedWidth(QFontMetrics(f).horizontalAdvance(text()) + 52);
    }
    BreakStyle style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1 px outline on whole pixels, so antialiasing doesn't
        // smear it over two.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool on = isChecked();
        p.setPen(QPen(on ? withOpacity(kBrandBlue, 0.5) : Qt::transparent, 1));
        p.setBrush(on ? withOpacity(kBrandBlue, 0.1) : QColor::fromRgba(kLightGrey));
        p.drawRoundedRect(box, 10, 10);
        const QColor ink = on ? QColor::fromRgba(kBrandBlue) : withOpacity(kNavy, 0.55);
        p.setPen(ink);
        p.setFont(iconFont(16));
        // Any style other than flower and rings gets the last glyph, so a newly added style would
        // show it without a compile error.
        const QString glyph = m_style == BreakStyle::flower  ? QStringLiteral("spa")
                              : m_style == BreakStyle::rings ? QStringLiteral("radio_button_unchecked")
                                                             : QStringLiteral("flare");
        p.drawText(QRectF(10, 0, 20, height()), Qt::AlignCenter, iconText(glyph));
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.drawText(QRectF(34, 0, width() - 40, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    BreakStyle m_style;
};

// "▶ Preview (5s)" in blue.
class PreviewLink : public QAbstractButton {
public:
    explicit PreviewLink(QWidget* parent) : QAbstractButton(parent)
    {
        // The seconds in this text are written by hand and must be changed together with
        // kPreviewMs.
        setText(QStringLiteral("Preview (5s)"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(130, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor::fromRgba(kBrandBlue));
        p.setFont(iconFont(18));
        p.drawText(QRectF(0, 0, 22, height()), Qt::AlignCenter,
                   iconText(u"play_circle_outline"));
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.drawText(QRectF(26, 0, width() - 26, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   text());
    }
};

} // namespace

FocusSettingsDraft FocusSettingsDraft::of(const FocusSessionProvider& provider)
{
    // The values fill the struct by position, in the order its fields are declared. The three
    // lengths are all int, so swapping them or reordering the fields would still compile.
    return {wholeMinutesOf(provider.focusLength()), wholeMinutesOf(provider.shortBreakLength()),
            wholeMinutesOf(provider.longBreakLength()), provider.animStyle(),
            provider.breakStyle()};
}

bool FocusSettingsDraft::lengthsDifferFrom(const FocusSessionProvider& provider) const
{
    // chrono compares in a common unit, so a draft of 25 equals a session length of 1,500,000 ms.
    return minutes(workMinutes) != provider.focusLength() ||
           minutes(shortMinutes) != provider.shortBreakLength() ||
           minutes(longMinutes) != provider.longBreakLength();
}

void FocusSettingsDraft::applyTo(FocusSessionProvider& provider) const
{
    if (lengthsDifferFrom(provider))
        provider.updateDurations(minutes(workMinutes), minutes(shortMinutes), minutes(longMinutes));
    // Unlike the lengths, both styles are set on every Apply, changed or not. Their results go to
    // detach() and applyTo() returns nothing, so the caller doesn't learn how they ended.
    detach(provider.setAnimStyle(anim), QStringLiteral("focus animation"));
    detach(provider.setBreakStyle(breakStyle), QStringLiteral("focus break scene"));
}

ScenePreview::ScenePreview(QWidget* parent) : QWidget(parent)
{
    setFixedSize(180, 180);
    m_ticks.setInterval(16);
    connect(&m_ticks, &QTimer::timeout, this, [this] {
        // The growth runs once in five seconds and keeps its last frame.
        if (!m_break && m_clock.elapsed() > kPreviewMs)
            m_ticks.stop();
        // The tick that stops the timer still repaints, so the final paint uses a time just past
        // kPreviewMs. A break scene has no such end and ticks until stop() is called.
        update();
    });
}

void ScenePreview::showAnimation(FocusAnim anim)
{
    m_break = false;
    m_anim = anim;
    // Restarting the clock puts the animation back at its first frame, even when one is already
    // playing.
    m_clock.start();
    m_ticks.start();
    update();
}

void ScenePreview::showBreak(BreakStyle style)
{
    m_break = true;
    m_style = style;
    m_clock.start();
    m_ticks.start();
    update();
}

void ScenePreview::stop()
{
    // Only the ticks end here. The clock keeps its start time, so a later repaint would still
    // advance the scene; the panel therefore hides the preview right after stopping it.
    m_ticks.stop();
}

void ScenePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), 16, 16);
    p.setClipPath(rounded);
    // The clock is invalid until the first showAnimation() or showBreak(), and elapsed() has no
    // defined value then, so a paint before that uses zero.
    const double seconds = m_clock.isValid() ? double(m_clock.elapsed()) / 1000.0 : 0.0;
    if (m_break) {
        // m_ground belongs to the widget rather than to this call, so what the painter stores in
        // it lasts from one frame to the next.
        paintBreakScene(p, rect(), m_style, QColor::fromRgba(kShortFirst), seconds, &m_ground);
        return;
    }
    // Progress is the elapsed share of the preview: 2.5 seconds gives 2500 / 5000 = 0.5. An
    // animation without a spec paints nothing.
    if (const auto spec = focusAnimSpec(m_anim))
        paintGrowthFrame(p, rect(), m_anim, spec->frameIndexFor(seconds * 1000.0 / kPreviewMs));
}

FocusSettingsPanel::FocusSettingsPanel(FocusSessionProvider& provider, QWidget* parent)
    : QWidget(parent), m_provider(provider), m_draft(FocusSettingsDraft::of(provider))
{
    // The provider is kept by reference and must outlive the panel. The draft was read from it
    // once, so later changes in the session don't reach an open panel.
    setObjectName(QStringLiteral("focusSettingsPanel"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 4, 24, 20);
    column->setSpacing(12);

    column->addWidget(heading(QStringLiteral("Animation"), 18, QFont::Bold, this));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    for (const FocusAnim anim : kFocusAnims) {
        auto* tile = new AnimTile(anim, this);
        tile->setObjectName(QStringLiteral("focusAnimTile_") + focusAnimName(anim));
        // m_animPreview is still null at this point. The handler reads the member only when a
        // click arrives, by which time the constructor has set it.
        connect(tile, &QAbstractButton::clicked, this, [this, anim] {
            m_draft.anim = anim;
            // A preview under way shows the newly chosen animation from its first frame.
            if (m_animPreview->isVisible())
                m_animPreview->showAnimation(anim);
            // Runs last so that choosing the ring stops and hides the preview that was just
            // restarted.
            sync();
        });
        tiles->addWidget(tile);
        m_animTiles.append(tile);
    }
    tiles->addStretch(1);
    column->addLayout(tiles);

    // Everything that makes sense only for a frame animation sits in this one widget, including
    // the animation's own preview link, so sync() can hide it all at once for the ring.
    m_breakSection = new QWidget(this);
    auto* breakColumn = new QVBoxLayout(m_breakSection);
    breakColumn->setContentsMargins(0, 0, 0, 0);
    breakColumn->setSpacing(10);
    auto* animLink = new PreviewLink(m_breakSection);
    animLink->setObjectName(QStringLiteral("focusAnimPreviewLink"));
    m_animPreviewLink = animLink;
    breakColumn->addWidget(animLink);
    m_animPreview = new ScenePreview(m_breakSection);
    breakColumn->addWidget(m_animPreview, 0, Qt::AlignHCenter);
    breakColumn->addWidget(heading(QStringLiteral("Break animation"), 15, QFont::DemiBold,
                                   m_breakSection));
    auto* breakRow = new QHBoxLayout;
    breakRow->setSpacing(8);
    for (const BreakStyle style : kBreakStyles) {
        auto* tile = new BreakTile(style, m_breakSection);
        tile->setObjectName(QStringLiteral("focusBreakTile_") + breakStyleName(style));
        connect(tile, &QAbstractButton::clicked, this, [this, style] {
            m_draft.breakStyle = style;
            if (m_breakPreview->isVisible())
                m_breakPreview->showBreak(style);
            sync();
        });
        breakRow->addWidget(tile);
        m_breakTiles.append(tile);
    }
    breakRow->addStretch(1);
    breakColumn->addLayout(breakRow);
    auto* breakLink = new PreviewLink(m_breakSection);
    breakLink->setObjectName(QStringLiteral("focusBreakPreviewLink"));
    m_breakPreviewLink = breakLink;
    breakColumn->addWidget(breakLink);
    m_breakPreview = new ScenePreview(m_breakSection);
    breakColumn->addWidget(m_breakPreview, 0, Qt::AlignHCenter);
    column->addWidget(m_breakSection);
    // Hidden explicitly, because children that were never hidden would appear together with their
    // parent.
    m_animPreview->hide();
    m_breakPreview->hide();

    column->addSpacing(4);
    column->addWidget(heading(QStringLiteral("Timer settings"), 18, QFont::Bold, this));
    // Each chip group writes straight into the draft field it is given. The pointers stay valid
    // because the draft is a member of the panel that handles the signal.
    m_focusChips = addChips(column, QStringLiteral("Focus"), kFocusMinutes, &m_draft.workMinutes);
    m_shortChips =
        addChips(column, QStringLiteral("Short break"), kShortBreakMinutes, &m_draft.shortMinutes);
    m_longChips =
        addChips(column, QStringLiteral("Long break"), kLongBreakMinutes, &m_draft.longMinutes);

    column->addSpacing(8);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_apply->setObjectName(QStringLiteral("focusApply"));
    m_apply->setCursor(Qt::PointingHandCursor);
    m_apply->setMinimumHeight(48);
    styleApplyButton(m_apply);
    column->addWidget(m_apply);

    m_animPreviewTimer.setSingleShot(true);
    m_animPreviewTimer.setInterval(kPreviewMs);
    m_breakPreviewTimer.setSingleShot(true);
    m_breakPreviewTimer.setInterval(kPreviewMs);
    connect(&m_animPreviewTimer, &QTimer::timeout, this, [this] {
        // The stop matters most for the break preview below, whose ticks would otherwise go on
        // while it is hidden.
        m_animPreview->stop();
        m_animPreview->hide();
        emit contentChanged();
    });
    connect(&m_breakPreviewTimer, &QTimer::timeout, this, [this] {
        m_breakPreview->stop();
        m_breakPreview->hide();
        emit contentChanged();
    });
    connect(animLink, &QAbstractButton::clicked, this, [this] { startAnimPreview(); });
    connect(breakLink, &QAbstractButton::clicked, this, [this] { startBreakPreview(); });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // The draft must reach the provider before applied is emitted, since that signal closes
        // the sheet.
        m_draft.applyTo(m_provider);
        emit applied();
    });
    // Needs both previews and the break section to exist, as it may hide them. Nobody is connected
    // to contentChanged yet, so openFocusSettingsSheet() does the first fit itself.
    sync();
}

FocusSettingsPanel::~FocusSettingsPanel() = default;

ChipGroup* FocusSettingsPanel::addChips(QVBoxLayout* column, const QString& label,
                                        const QList<int>& values, int* chosen)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* name = heading(label, 13, QFont::DemiBold, this);
    name->setFixedWidth(92);
    row->addWidget(name, 0, Qt::AlignTop | Qt::AlignLeft);
    auto* chips = new ChipGroup(ChipMode::Choice, this);
    for (const int value : values)
        chips->addChip(QStringLiteral("%1m").arg(value));
    // Chips are selected by position, not by value: 25 in kFocusMinutes is index 2, while 40 gives
    // -1 and an empty selection.
    const auto index = values.indexOf(*chosen);
    // A length outside the offered ones marks no chip.
    chips->setSelection(index >= 0 ? QList<int>{int(index)} : QList<int>{});
    // Connected after the initial selection, so setting that up doesn't pass through this handler.
    // The lambda holds its own copy of the values.
    connect(chips, &ChipGroup::selectionChanged, this, [values, chosen](const QList<int>& picked) {
        // An empty pick keeps the last length, and so does an index outside the list. Index 4 of
        // kFocusMinutes stores 45.
        if (!picked.isEmpty())
            *chosen = values.value(picked.first(), *chosen);
    });
    row->addWidget(chips, 1);
    column->addLayout(row);
    return chips;
}

void FocusSettingsPanel::startAnimPreview()
{
    m_animPreview->show();
    m_animPreview->showAnimation(m_draft.anim);
    // Starting a running timer begins its interval anew, so a second click on the link gives
    // another full five seconds.
    m_animPreviewTimer.start();
    emit contentChanged();
}

void FocusSettingsPanel::startBreakPreview()
{
    m_breakPreview->show();
    m_breakPreview->showBreak(m_draft.breakStyle);
    m_breakPreviewTimer.start();
    emit contentChanged();
}

void FocusSettingsPanel::sync()
{
    // setChecked() doesn't emit clicked, so updating the tiles here can't call their handlers and
    // come back to sync(). The cast relies on the constructor adding only AnimTile objects to this
    // list, and only BreakTile objects to the next.
    for (QAbstractButton* tile : m_animTiles)
        tile->setChecked(static_cast<AnimTile*>(tile)->anim() == m_draft.anim);
    for (QAbstractButton* tile : m_breakTiles)
        tile->setChecked(static_cast<BreakTile*>(tile)->style() == m_draft.breakStyle);
    const bool frames = m_draft.anim != FocusAnim::ring;
    m_breakSection->setVisible(frames);
    // Hiding the section alone would leave the previews marked as shown, and they would come back
    // with it when a frame animation is chosen again. Stopping the timers keeps an old timeout
    // from cutting short a preview started later.
    if (!frames) {
        m_animPreviewTimer.stop();
        m_breakPreviewTimer.stop();
        m_animPreview->stop();
        m_animPreview->hide();
        m_breakPreview->stop();
        m_breakPreview->hide();
    }
    emit contentChanged();
}

Sheet* openFocusSettingsSheet(QWidget* anchor, FocusSessionProvider& provider)
{
    // Created without a parent: the scroll area takes ownership in setWidget(), and is itself
    // handed to the sheet.
    auto* panel = new FocusSettingsPanel(provider);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("focusSettingsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(panel);
    styleSettingsScroll(scroll);
    auto* sheet = new Sheet(anchor, scroll);
    // The sheet follows its content as the previews and the break row come and go, up to
    // most of the window.
    const auto fit = [scroll, panel, sheet] {
        // The cap is 85% of the sheet's height less the handle: a height of 1000 leaves 850 minus
        // kHandleHeight.
        const int most = int(sheet->height() * 0.85) - Sheet::kHandleHeight;
        // Drops the cached size hint, so the one read next counts what is visible now.
        panel->layout()->invalidate();
        // Content taller than the cap scrolls. The floor of 120 is applied last and wins even when
        // the cap is smaller.
        scroll->setMinimumHeight(std::max(120, std::min(panel->sizeHint().height(), most)));
        if (QLayout* layout = sheet->panel()->layout())
            layout->invalidate();
        // The sheet's own size hasn't changed, so Qt would send no resize event. This one, with
        // equal old and new sizes, makes its resize handling run again; sendEvent() delivers it
        // before returning, so a local object is enough.
        QResizeEvent resize(sheet->size(), sheet->size());
        QCoreApplication::sendEvent(sheet, &resize);
    };
    // Once the panel's own layouts have followed what was shown or hidden.
    QObject::connect(panel, &FocusSettingsPanel::contentChanged, sheet, fit,
                     Qt::QueuedConnection);
    sheet->setObjectName(QStringLiteral("focusSettingsSheet"));
    QObject::connect(panel, &FocusSettingsPanel::applied, sheet, [sheet] { sheet->done(true); });
    sheet->open();
    // Called directly and after open(), so the first fit reads the height of the opened sheet
    // without waiting for a contentChanged.
    fit();
    return sheet;
}

} // namespace tavora::focus
