/*
 * Shows the ambient sounds as a grid of tiles in a sheet and passes the user's choice to the audio
 * controller. openAmbientSoundPicker() puts the picker into a scroll area, the scroll area into
 * the sheet, and supplies the two callbacks, so the picker itself never touches the controller. A
 * click on a tile closes the sheet and then plays the sound; Stop closes it and then stops. A long
 * press or a right click opens a description instead. The marked tile and the Stop button reflect
 * the track that was current when the picker was built.
 */
#include "ambient_sound_picker.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "ambient_audio_controller.h"
#include "ambient_catalogue.h"
#include "focus_look.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/sheet.h"

namespace tavora::focus {

namespace {

constexpr int kLongPressMs = 500;

// One sound: a drawn icon at 68 × 68 and its label, two lines at most.
class SoundTile : public QAbstractButton {
public:
    SoundTile(const QString& id, bool current, QWidget* parent)
        : QAbstractButton(parent), m_id(id), m_current(current)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setText(ambientSoundLabel(id));
        setToolTip(text());
        setAccessibleName(text());
        setMinimumWidth(96);
        setFixedHeight(112);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Times a single press: it fires once, 500 ms after the button goes down, so the
        // description opens while the button is still held. A release before that stops it.
        m_press.setSingleShot(true);
        m_press.setInterval(kLongPressMs);
        connect(&m_press, &QTimer::timeout, this, [this] {
            m_longPressed = true;
            if (describe)
                describe(m_id);
        });
    }
    const QString& id() const { return m_id; }
    // Set by the picker after construction; it may be empty, so both places that call it check
    // first.
    std::function<void(const QString&)> describe;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Returns before the base class sees the press, so a right click neither starts the timer
        // nor presses the tile down.
        if (event->button() == Qt::RightButton) {
            if (describe)
                describe(m_id);
            return;
        }
        // Reset on each press as well as on release, in case the release that ended the last long
        // press never reached this tile.
        m_longPressed = false;
        m_press.start();
        QAbstractButton::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_press.stop();
        // Returning without the base class's release handling is what keeps clicked() from being
        // emitted, and it is also why the pressed state has to be undone by hand.
        if (m_longPressed) {
            // A long press told what the sound is; it picks nothing.
            setDown(false);
            m_longPressed = false;
            return;
        }
        QAbstractButton::mouseReleaseEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 3 px inset keeps the border of the current tile, 1.5 px wide and centred on the
        // box's edge, inside the widget.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        p.setPen(m_current ? QPen(withOpacity(kViolet, 0.55), 1.5) : Qt::NoPen);
        p.setBrush(m_current ? withOpacity(kViolet, 0.1) : QColor::fromRgba(kTileGrey));
        p.drawRoundedRect(box, 16, 16);
        const PhaseColours colours = ambientIconColours(ambientSoundFamily(m_id));
        const QRectF icon(box.center().x() - 34, box.top() + 8, 68, 68);
        QLinearGradient fill(icon.topLeft(), icon.bottomRight());
        fill.setColorAt(0, colours.first);
        fill.setColorAt(1, colours.second);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(icon, 20, 20);
        p.setFont(iconFont(34));
        p.setPen(QColor::fromRgba(kWhite));
        p.drawText(icon, Qt::AlignCenter, iconText(ambientSoundGlyph(m_id)));
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(m_current ? QColor::fromRgba(kViolet) : QColor::fromRgba(kNavy));
        // With the fixed height of 112 the box ends at y = 109 and the icon covers 11 to 79, which
        // leaves the label 24 px, from 83 to 107. A larger icon or font needs a taller tile.
        const QRectF label(box.left() + 4, icon.bottom() + 4, box.width() - 8,
                           box.bottom() - icon.bottom() - 6);
        // The text is measured wrapped at the label's width, so a height above two line spacings
        // means a third line. The shortened text may then take twice the label's width less 12 px:
        // in a tile of the minimum width, 96, the label is 82 wide and the limit 152.
        const QFontMetrics metrics(f);
        QString shown = text();
        // Two lines at most; what does not fit ends in an ellipsis.
        if (metrics.boundingRect(label.toRect(), Qt::TextWordWrap, shown).height() >
            2 * metrics.lineSpacing())
            shown = metrics.elidedText(shown, Qt::ElideRight, int(label.width() * 2 - 12));
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
    }

private:
    QString m_id;
    bool m_current;
    QTimer m_press;
    // Set by the timer and read on release, to tell a long press from a click.
    bool m_longPressed = false;
};

} // namespace

AmbientSoundPicker::AmbientSoundPicker(const QString& currentTrack,
                                       std::function<void(const QString&)> onSelect,
                                       std::function<void()> onStop, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ambientSoundPicker"));
    // A QWidget subclass paints a style sheet's background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Ambient sounds"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    // Without a current track there is nothing to stop, so no button is made and m_stop is not
    // assigned.
    if (!currentTrack.isEmpty()) {
        auto* stop = new QPushButton(QStringLiteral("Stop"), this);
        stop->setObjectName(QStringLiteral("ambientStop"));
        stop->setFlat(true);
        stop->setCursor(Qt::PointingHandCursor);
        m_stop = stop;
        connect(stop, &QPushButton::clicked, this, [onStop] {
            if (onStop)
                onStop();
        });
        header->addWidget(stop);
    }
    column->addLayout(header);
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    const QStringList& ids = ambientSoundIds();
    for (int i = 0; i < ids.size(); ++i) {
        auto* tile = new SoundTile(ids[i], ids[i] == currentTrack, this);
        tile->setObjectName(QStringLiteral("ambientTile_") + ids[i]);
        // Capturing the picker is sound because the tile is its child and goes with it.
        tile->describe = [this](const QString& id) { showDescription(id); };
        // Each tile's lambda keeps its own copy of the id, since it runs long after the loop has
        // ended.
        const QString id = ids[i];
        connect(tile, &QAbstractButton::clicked, this, [onSelect, id] {
            if (onSelect)
                onSelect(id);
        });
        // Four tiles to a row in catalogue order: index 5 lands in row 1, column 1, and 26 sounds
        // fill seven rows, the last one with two tiles.
        grid->addWidget(tile, i / 4, i % 4);
        m_tiles.append(tile);
    }
    column->addLayout(grid);
    column->addStretch(1);
    stylePicker(this);
}

void AmbientSoundPicker::showDescription(const QString& id)
{
    auto* dialog = new DialogCard(this, ambientSoundLabel(id), ambientSoundDescription(id));
    dialog->setObjectName(QStringLiteral("ambientDescription"));
    dialog->addButton(QStringLiteral("OK"), true, true);
    dialog->open();
}

Sheet* openAmbientSoundPicker(QWidget* anchor, AmbientAudioController& ambient)
{
    auto* sheet = new Sheet(anchor);
    sheet->setObjectName(QStringLiteral("ambientSoundSheet"));
    // The callbacks run after this function has returned, when the sheet or the controller may be
    // gone. A QPointer turns null with its object, so each step is checked separately and the
    // sound still changes if only the sheet has been destroyed.
    const QPointer<Sheet> guard(sheet);
    QPointer<AmbientAudioController> controller(&ambient);
    auto* picker = new AmbientSoundPicker(
        ambient.currentTrack(),
        [guard, controller](const QString& id) {
            if (guard)
                guard->done(id);
            if (controller)
                controller->play(id);
        },
        [guard, controller] {
            if (guard)
                guard->done(QString());
            if (controller)
                controller->stop();
        });
    // Created without a parent: setWidget() below makes the scroll area the owner of the picker,
    // and the scroll area itself is handed to the sheet.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ambientSoundScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The picker follows the viewport's width, so the four columns share what there is; this
    // matters because the horizontal scroll bar is switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(picker);
    stylePickerScroll(scroll);
    sheet->setContent(scroll);
    // The sheet opens at the middle of these three fractions, so a change to the list should be
    // matched in setFraction().
    sheet->setSnapFractions({0.4, 0.62, 0.9});
    sheet->setFraction(0.62);
    sheet->open();
    return sheet;
}

} // namespace tavora::focus
