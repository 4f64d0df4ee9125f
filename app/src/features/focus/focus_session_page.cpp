/*
 * Builds the full-window focus page from hand-painted buttons, a timer stage and a strip of due
 * sets, and keeps it in step with the session, the ambient sound and the window look. A changed()
 * signal from the session or the sound runs refresh(), which reads their state afresh; a look
 * change runs refreshLook() first, so that the chips are rebuilt too. Clicks and keys travel the
 * other way, as calls on the provider, whose signal brings the result back. The page also tells
 * the provider whether it is open: on after the first event loop pass, off once a set covers it or
 * it is destroyed.
 */
#include "focus_session_page.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "ambient_audio_controller.h"
#include "ambient_sound_picker.h"
#include "focus_page_rules.h"
#include "focus_session_provider.h"
#include "focus_settings_sheet.h"
#include "focus_stage.h"
#include "src/providers/home_state.h"
#include "src/providers/window_look.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/floating_blobs.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::focus {

namespace {

// A round top-bar button with one glyph, and an optional tiny caption under it.
class RoundButton : public QAbstractButton {
public:
    RoundButton(const QString& glyph, const QString& tip, QWidget* parent)
        : QAbstractButton(parent), m_glyph(glyph)
    {
        setToolTip(tip);
        setAccessibleName(tip);
        setCursor(Qt::PointingHandCursor);
        // Without focus of its own the button leaves keyboard focus on the page, whose
        // keyPressEvent() handles the shortcuts.
        setFocusPolicy(Qt::NoFocus);
        // Room for the 40 px disc, which ends at y 42, and for the caption line painted from 43 to
        // 55.
        setFixedSize(52, 56);
    }
    // In these setters the comma runs the assignment first and update() after it, so each call
    // asks for a repaint, even when the value is the same.
    void setLook(const PageColours& colours) { m_colours = colours, update(); }
    void setGlyph(const QString& glyph) { m_glyph = glyph, update(); }
    void setAccent(std::optional<QColor> accent) { m_accent = accent, update(); }
    void setCaption(const QString& caption) { m_caption = caption, update(); }
    const QString& caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(6, 2, 40, 40);
        p.setPen(QPen(m_colours.buttonBorder, 1));
        // An accent recolours the whole button: the disc takes it at 18 percent opacity, the glyph
        // and caption at full strength. With no accent the page colours apply.
        p.setBrush(m_accent ? withOpacity(*m_accent, 0.18) : m_colours.buttonFill);
        p.drawEllipse(disc);
        p.setFont(iconFont(20));
        p.setPen(m_accent ? *m_accent : m_colours.text);
        p.drawText(disc, Qt::AlignCenter, iconText(m_glyph));
        if (!m_caption.isEmpty()) {
            QFont f = font();
            f.setPixelSize(8);
            p.setFont(f);
            p.setPen(m_accent ? *m_accent : m_colours.secondary);
            // A caption wider than the button ends in an ellipsis. Only the painted text is cut;
            // caption() still returns it in full.
            const QString cut = QFontMetrics(f).elidedText(m_caption, Qt::ElideRight, width());
            p.drawText(QRectF(0, 43, width(), 12), Qt::AlignCenter, cut);
        }
    }

private:
    QString m_glyph;
    QString m_caption;
    std::optional<QColor> m_accent;
    PageColours m_colours = pageColours(PageLook::standard);
};

// The "× End session" pill.
class EndPill : public QAbstractButton {
public:
    explicit EndPill(QWidget* parent) : QAbstractButton(parent)
    {
        // The text doubles as the button's accessible name, so the × sign is added only while
        // painting and stays out of it.
        setText(QStringLiteral("End session"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(132, 40);
    }
    void setLook(const PageColours& colours) { m_colours = colours, update(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(m_colours.buttonBorder, 1));
        p.setBrush(m_colours.buttonFill);
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(m_colours.text);
        p.drawText(pill, Qt::AlignCenter, QStringLiteral("×  ") + text());
    }

private:
    PageColours m_colours = pageColours(PageLook::standard);
};

// One due set: emoji, name and count, tinted by the set's colour.
class DueChip : public QAbstractButton {
public:
    DueChip(const SrsPlanEntry& entry, bool shadow, QWidget* parent)
        : QAbstractButton(parent), m_entry(entry), m_shadow(shadow)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // The box is 84 by 88 at offset (4, 4), so it ends at y 92. The shadow is the same box
        // moved 3 px down and ends at 95, inside the 98 px height; a larger shadow offset needs a
        // taller chip.
        setFixedSize(84 + 8, 98);
        setToolTip(entry.name);
        setAccessibleName(entry.name);
    }
    const SrsPlanEntry& entry() const { return m_entry; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tint = QColor::fromRgba(m_entry.color);
        const QRectF box(4, 4, 84, 88);
        if (m_shadow) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(tint, 0.12));
            p.drawRoundedRect(box.translated(0, 3), 16, 16);
        }
        p.setPen(QPen(withOpacity(tint, underMouse() ? 0.7 : 0.35), 1.2));
        p.setBrush(QColor::fromRgba(kWhite));
        p.drawRoundedRect(box, 16, 16);
        QFont emoji = font();
        emoji.setPixelSize(22);
        p.setFont(emoji);
        p.drawText(QRectF(box.left(), box.top() + 6, box.width(), 28), Qt::AlignCenter,
                   m_entry.emoji.isEmpty() ? QStringLiteral("📚") : m_entry.emoji);
        QFont name = font();
        name.setPixelSize(10);
        name.setWeight(QFont::DemiBold);
        p.setFont(name);
        p.setPen(QColor::fromRgba(kNavy));
        const QFontMetrics metrics(name);
        const QRectF nameBox(box.left() + 6, box.top() + 36, box.width() - 12, 28);
        // Two lines at most, the second cut with an ellipsis.
        QString text = m_entry.name;
        const int lineWidth = int(nameBox.width());
        QString first = text;
        QString second;
        if (metrics.horizontalAdvance(text) > lineWidth) {
            // Drops characters from the end until the rest fits the 72 px line, but keeps at least
            // one. If 16 characters of "Spanish verbs and nouns" fit, that is "Spanish verbs an";
            // the last space is at 13, so the lines become "Spanish verbs" and "and nouns".
            int cut = int(text.size());
            while (cut > 1 && metrics.horizontalAdvance(text.left(cut)) > lineWidth)
                --cut;
            const int space = int(text.left(cut).lastIndexOf(QLatin1Char(' ')));
            // A single long word has no space to break at and is split at the character cut. A
            // space at index 0 is ignored as well, since it would leave the first line empty.
            if (space > 0)
                cut = space;
            first = text.left(cut);
            second = metrics.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, lineWidth);
        }
        p.drawText(QRectF(nameBox.left(), nameBox.top(), nameBox.width(), 14), Qt::AlignCenter,
                   first);
        if (!second.isEmpty())
            p.drawText(QRectF(nameBox.left(), nameBox.top() + 13, nameBox.width(), 14),
                       Qt::AlignCenter, second);
        QFont count = font();
        count.setPixelSize(10);
        count.setBold(true);
        p.setFont(count);
        p.setPen(tint);
        p.drawText(QRectF(box.left(), box.bottom() - 20, box.width(), 14), Qt::AlignCenter,
                   QString::number(m_entry.dueCount));
    }
    // Hovering raises the border opacity from 0.35 to 0.7. paintEvent() reads that from
    // underMouse(), so entering and leaving must each trigger a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    SrsPlanEntry m_entry;
    bool m_shadow;
};

// The rounded panel behind the due sets.
class DuePanel : public QWidget {
public:
    explicit DuePanel(QWidget* parent) : QWidget(parent) {}
    void setLook(const PageColours& colours) { m_colours = colours, update(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The rectangle reaches 28 px below the widget, as far as the corner radius, so the lower
        // round corners and the bottom border are clipped away. The panel looks round at the top
        // and open at the bottom.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 28);
        path.addRoundedRect(r, 28, 28);
        p.setPen(QPen(m_colours.panelBorder, 1));
        p.setBrush(m_colours.panelFill);
        p.drawPath(path);
    }

private:
    PageColours m_colours = pageColours(PageLook::standard);
};

// Joins id, name and due count of the entries, in order, into one string that rebuildChips()
// compares to see whether the strip is out of date. The control characters keep neighbouring
// fields apart: without them id "a" with name "b1" would read the same as id "ab" with name "1".
// An empty list gives an empty key.
QString chipKeyOf(const QList<SrsPlanEntry>& entries)
{
    QString key;
    for (const SrsPlanEntry& entry : entries)
        key += entry.setId + QLatin1Char('\x1f') + entry.name + QLatin1Char('\x1f') +
               QString::number(entry.dueCount) + QLatin1Char('\x1e');
    return key;
}

} // namespace

// Provider, ambient controller and look are held by reference and must outlive the page; even the
// destructor still calls the provider. Both callbacks may be empty and are tested before use.
FocusSessionPage::FocusSessionPage(Services services, QWidget* parent)
    : QWidget(parent), m_provider(services.provider), m_ambient(services.ambient),
      m_look(services.look), m_openSet(std::move(services.openSet)),
      m_onBack(std::move(services.onBack))
{
    setObjectName(QStringLiteral("focusSessionPage"));
    setAccessibleName(QStringLiteral("Focus"));
    setFocusPolicy(Qt::StrongFocus);
    // The blobs belong to no layout: resizeEvent() and showEvent() stretch them over the page, and
    // lower() keeps them behind the controls.
    m_blobs = new FloatingBlobs(false, this);
    m_blobs->lower();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    auto* back = new RoundButton(QStringLiteral("chevron_left"), QStringLiteral("Back"), this);
    back->setObjectName(QStringLiteral("focusBack"));
    m_back = back;
    auto* settings =
        new RoundButton(QStringLiteral("tune"), QStringLiteral("Session settings"), this);
    settings->setObjectName(QStringLiteral("focusSettings"));
    m_settings = settings;
    auto* ambient =
        new RoundButton(QStringLiteral("music_note"), QStringLiteral("Ambient sounds"), this);
    ambient->setObjectName(QStringLiteral("focusAmbient"));
    m_ambientButton = ambient;
    auto* end = new EndPill(this);
    end->setObjectName(QStringLiteral("focusEnd"));
    m_end = end;
    bar->addWidget(back, 0, Qt::AlignTop);
    bar->addStretch(1);
    bar->addWidget(settings, 0, Qt::AlignTop);
    bar->addWidget(ambient, 0, Qt::AlignTop);
    bar->addWidget(end, 0, Qt::AlignTop);
    column->addLayout(bar);

    m_stage = new FocusStage(this);
    m_stage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(m_stage, 1);

    auto* panel = new DuePanel(this);
    m_duePanel = panel;
    panel->setObjectName(QStringLiteral("focusDuePanel"));
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(20, 16, 20, 12);
    panelColumn->setSpacing(14);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Due today"), panel);
    title->setObjectName(QStringLiteral("focusDueTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    title->setFont(titleFont);
    m_dueBadge = new QLabel(panel);
    m_dueBadge->setObjectName(QStringLiteral("focusDueBadge"));
    m_dueBadge->setTextFormat(Qt::PlainText);
    header->addWidget(title);
    header->addWidget(m_dueBadge);
    header->addStretch(1);
    panelColumn->addLayout(header);
    auto* scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("focusDueScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The chip height of 98 plus 10 px to spare. A change to the chip's fixed height must be
    // carried over here.
    scroll->setFixedHeight(98 + 10);
    auto* strip = new QWidget(scroll);
    strip->setObjectName(QStringLiteral("focusDueStrip"));
    m_chipRow = new QHBoxLayout(strip);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(2);
    // The stretch stays the last item of the row. rebuildChips() inserts in front of it, which
    // keeps a short row of chips packed to the left.
    m_chipRow->addStretch(1);
    scroll->setWidget(strip);
    styleDueScroll(scroll, strip);
    panelColumn->addWidget(scroll);
    column->addWidget(panel);
    column->addSpacing(8);

    connect(back, &QAbstractButton::clicked, this, [this] { close(); });
    connect(settings, &QAbstractButton::clicked, this, [this] { openSettings(); });
    connect(ambient, &QAbstractButton::clicked, this, [this] { openSoundPicker(); });
    connect(end, &QAbstractButton::clicked, this, [this] { confirmEnd(); });
    connect(m_stage->playButton(), &QAbstractButton::clicked, this,
            [this] { m_provider.togglePause(); });
    connect(m_stage->skipButton(), &QAbstractButton::clicked, this,
            [this] { m_provider.skipPhase(); });
    // With the page as context object, these connections end when it is destroyed, although the
    // provider and the controller live on.
    connect(&m_provider, &FocusSessionProvider::changed, this, [this] { refresh(); });
    connect(&m_ambient, &AmbientAudioController::changed, this, [this] { refresh(); });
    connect(&m_ambient, &AmbientAudioController::playFailed, this,
            [this](const QString&, const QString& reason) {
                // The sound can outlast the page's time on screen, so a failure that arrives while
                // the page is hidden shows no message here.
                if (!isVisible())
                    return;
                if (SnackBarHost* snacks = SnackBarHost::of(this))
                    snacks->showMessage(SnackBarMessage{
                        .text = AmbientAudioController::failureMessage(reason), .error = true});
            });
    // The order matters: refreshLook() empties the chip key, and the refresh() after it then
    // rebuilds the chips with the new look's shadow setting.
    connect(&m_look, &WindowLook::changed, this, [this] {
        refreshLook();
        refresh();
    });
    refreshLook();
    refresh();
    // Marked open once it has been laid out and shown, as after a first frame.
    QTimer::singleShot(0, this, [this] {
        m_marked = true;
        m_provider.setPageOpen(true);
    });
}

FocusSessionPage::~FocusSessionPage()
{
    // The provider may emit changed() from this call and so run refresh() once more. That works
    // because the members and child widgets still exist while the destructor body runs. After
    // endSession() the flag is already off and nothing is emitted.
    if (m_marked)
        m_provider.setPageOpen(false);
}

void FocusSessionPage::refreshLook()
{
    m_pageLook = pageLookFor(m_look.backdrop().id);
    const PageColours colours = pageColours(m_pageLook);
    m_blobs->setVisible(m_pageLook == PageLook::standard);
    // The members are typed as QAbstractButton because the painted classes are private to this
    // source file. The casts hold only as long as the constructor fills these members with exactly
    // those classes.
    for (QAbstractButton* button : {m_back, m_settings, m_ambientButton})
        static_cast<RoundButton*>(button)->setLook(colours);
    static_cast<EndPill*>(m_end)->setLook(colours);
    static_cast<DuePanel*>(m_duePanel)->setLook(colours);
    m_stage->setColours(colours);
    styleDueHeader(m_duePanel, colours);
    // Forces the next rebuildChips() to replace the chips, which take their shadow flag only at
    // construction.
    m_chipKey.clear();
    update();
}

// Copies the full session state to the stage on each signal instead of tracking what changed, so
// it can be called at any time and any number of times. It runs about once a second during a
// countdown, which is why rebuildChips() has to be cheap when the sets are the same.
void FocusSessionPage::refresh()
{
    StageState state;
    state.phase = m_provider.phase();
    state.remaining = m_provider.remaining();
    state.progress = m_provider.progress();
    state.completedFocusCount = m_provider.completedFocusCount();
    state.running = m_provider.running();
    state.anim = m_provider.animStyle();
    state.breakStyle = m_provider.breakStyle();
    m_stage->setState(state);

    auto* ambient = static_cast<RoundButton*>(m_ambientButton);
    const bool playing = m_ambient.playing();
    ambient->setAccent(playing ? std::optional<QColor>(phaseColours(state.phase).second)
                               : std::nullopt);
    ambient->setCaption(playing ? m_ambient.currentTrack() : QString());
    rebuildChips();
}

void FocusSessionPage::rebuildChips()
{
    const QList<SrsPlanEntry> entries = m_provider.entries();
    m_duePanel->setVisible(!entries.isEmpty());
    const QString key = chipKeyOf(entries);
    // Besides saving work, this protects the chip being clicked: openSet() runs inside its
    // clicked() signal and comes back here through changed(). With an equal key the chip is not
    // deleted in the middle of its own signal.
    if (key == m_chipKey)
        return;
    m_chipKey = key;
    // Deleting a widget also takes it out of its layout, so only the stretch is left in the row.
    qDeleteAll(m_chips);
    m_chips.clear();
    m_dueBadge->setText(QString::number(entries.size()));
    const bool shadows = pageColours(m_pageLook).shadows;
    for (const SrsPlanEntry& entry : entries) {
        auto* chip = new DueChip(entry, shadows, m_chipRow->parentWidget());
        chip->setObjectName(QStringLiteral("focusDueChip"));
        const QString setId = entry.setId;
        connect(chip, &QAbstractButton::clicked, this, [this, setId] { openSet(setId); });
        // The number of chips made so far is the index just before the stretch: the first goes to
        // 0, the second to 1, and the stretch moves along.
        m_chipRow->insertWidget(int(m_chips.size()), chip);
        m_chips.append(chip);
    }
}

void FocusSessionPage::openSet(const QString& setId)
{
    if (!m_openSet)
        return;
    QWidget* opened = m_openSet(setId);
    // Without an opened page nothing covers this one, so it stays marked as open.
    if (!opened)
        return;
    // Covered by the learning space: no longer open, until the page shows again.
    m_covered = true;
    m_provider.setPageOpen(false);
}

// Hides QWidget::close(): the widget is not closed here, the owner is only asked to go back. The
// session is not touched.
void FocusSessionPage::close()
{
    if (m_onBack)
        m_onBack();
}

void FocusSessionPage::confirmEnd()
{
    auto* dialog = new DialogCard(this, QStringLiteral("End session?"),
                                  QStringLiteral("Your progress will be lost."));
    dialog->setObjectName(QStringLiteral("focusEndDialog"));
    dialog->addButton(l10n(this)->cancel(), false, false);
    QPushButton* endButton = dialog->addButton(QStringLiteral("End"), true, true, true);
    endButton->setObjectName(QStringLiteral("focusEndConfirm"));
    const QPointer<FocusSessionPage> self(this);
    connect(dialog, &ModalOverlay::finished, this, [self](const QVariant& result) {
        // Only a result that is a bool and true ends the session; a dialog finished with any other
        // value changes nothing. The guarded pointer covers the page being gone by the time the
        // dialog finishes.
        if (!self || result.typeId() != QMetaType::Bool || !result.toBool())
            return;
        self->m_provider.endSession();
        self->close();
    });
    dialog->open();
}

void FocusSessionPage::openSettings()
{
    openFocusSettingsSheet(this, m_provider);
}

void FocusSessionPage::openSoundPicker()
{
    openAmbientSoundPicker(this, m_ambient);
}

void FocusSessionPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintPageBackground(p, rect(), m_pageLook);
}

void FocusSessionPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_blobs->setGeometry(rect());
}

void FocusSessionPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_blobs->setGeometry(rect());
    // Shortcuts reach keyPressEvent() only while the page has focus, so it takes focus each time
    // it is shown.
    setFocus(Qt::OtherFocusReason);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and do not mean that the covering page has gone. Only a show made by the
    // application clears the mark and reports the page as open again.
    if (m_covered && !event->spontaneous()) {
        m_covered = false;
        m_provider.setPageOpen(true);
    }
}

void FocusSessionPage::keyPressEvent(QKeyEvent* event)
{
    // The last argument is false until the page has been marked open and whenever no session is
    // active. Keys that map to no action go on to the base class, which lets the parent see them.
    switch (focusKeyAction(event->key(), event->isAutoRepeat(), m_marked && m_provider.active())) {
    case FocusKeyAction::togglePause:
        m_provider.togglePause();
        return;
    case FocusKeyAction::skip:
        m_provider.skipPhase();
        return;
    case FocusKeyAction::confirmEnd:
        confirmEnd();
        return;
    case FocusKeyAction::none:
        break;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tavora::focus
