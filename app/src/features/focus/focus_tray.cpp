/*
 * Mirrors the focus session in a system tray icon and its menu. Each change signal of the provider
 * leads to refresh(), which takes a plain snapshot with focusTrayStateOf(), compares it with the
 * last one and touches the menu only if they differ. The picture has a narrower key of its own, so
 * it is drawn less often than the texts change. Menu clicks go the other way, to the provider or
 * the capture bus, and the result returns through the same signal. Without an icon the menu is
 * still built and kept up to date.
 */
#include "focus_tray.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>
#include <QWidget>
#include <chrono>

#include "focus_look.h"
#include "focus_session_provider.h"
#include "focus_time.h"
#include "src/shell/capture_event_bus.h"

namespace tavora::focus {

FocusTrayState focusTrayStateOf(const FocusSessionProvider& provider)
{
    FocusTrayState state;
    state.active = provider.active();
    state.running = provider.running();
    state.phase = provider.phase();
    state.pauseText =
        provider.running() ? QStringLiteral("⏸  Pause") : QStringLiteral("▶  Resume");
    // Without a session the header, title and icon text keep their defaults, and only the tooltip
    // is filled in.
    if (!state.active) {
        state.tooltip = QStringLiteral("Tavora");
        return state;
    }
    const QString time = formatTime(provider.remaining());
    state.header = phaseLabel(provider.phase()) + QStringLiteral(" — ") + time;
    state.title = phaseEmoji(provider.phase()) + QLatin1Char(' ') + time;
    state.tooltip = state.header;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(provider.remaining()).count();
    // Minutes are rounded up, so the icon shows 25 for 1500 s, 2 for 61 s and 1 for exactly 60 s.
    // Below that it counts seconds, such as "59s", and a time already past gives "0s".
    state.iconText = seconds < 60 ? QStringLiteral("%1s").arg(std::max<long long>(0, seconds))
                                  : QString::number((seconds + 59) / 60);
    return state;
}

QImage focusTrayImage(const FocusTrayState& state, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    if (state.active) {
        const PhaseColours colours = phaseColours(state.phase);
        QLinearGradient fill(0, 0, s, s);
        fill.setColorAt(0, colours.first);
        fill.setColorAt(1, colours.second);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(s * 0.02, s * 0.02, s * 0.96, s * 0.96));
        QFont font;
        font.setBold(true);
        // Three characters such as "45s" need a smaller font than "25" to fit the disc: at size 64
        // that is 23 px against 32.
        font.setPixelSize(int(s * (state.iconText.size() > 2 ? 0.36 : 0.5)));
        p.setFont(font);
        p.setPen(QColor::fromRgba(kTrayInk));
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, state.iconText);
        // The pen set for the text is still active here, so the badge and its bars also get a thin
        // outline in that colour.
        if (!state.running) {
            // Paused: two bars in the corner.
            p.setBrush(QColor::fromRgba(kTrayOutline));
            p.drawRoundedRect(QRectF(s * 0.68, s * 0.66, s * 0.3, s * 0.32), s * 0.06, s * 0.06);
            p.setBrush(QColor::fromRgba(kTrayInk));
            p.drawRect(QRectF(s * 0.74, s * 0.72, s * 0.06, s * 0.2));
            p.drawRect(QRectF(s * 0.86, s * 0.72, s * 0.06, s * 0.2));
        }
        return image;
    }
    // The stopwatch: dial, crown, two hands and a hub, white with a dark rim so that it reads
    // on light and dark panels alike.
    const QPointF c(s / 2, 0.56 * s);
    // The dial sits below the middle to leave room for the crown. With the rim's pen its lower
    // edge reaches 0.56 + 0.34 + 0.075 = 0.975 of the size, still inside the image.
    const double r = 0.34 * s;
    // The rim pass has to come first: it draws the same shapes slightly larger, and the second
    // pass covers all but their edge. The pen is 0.15 of the size against 0.1, which leaves 0.025
    // showing on each side, or 1.6 px at size 64.
    for (const bool rim : {true, false}) {
        const QColor ink = QColor::fromRgba(rim ? kTrayOutline : kTrayInk);
        const double extra = rim ? 0.05 * s : 0;
        QPen pen(ink, 0.1 * s + extra, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r, r);
        p.drawLine(c, QPointF(s / 2, 0.56 * s - 0.65 * r));
        p.drawLine(c, QPointF(s / 2 + 0.45 * 0.71 * r, 0.56 * s - 0.45 * 0.71 * r));
        // Filled shapes have no stroke to widen, so their rim is an outline of width 0.05 centred
        // on the edge, which again sticks out by 0.025.
        p.setPen(rim ? QPen(ink, extra) : Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(s / 2 - 0.08 * s, 0.08 * s, 0.16 * s, 0.15 * s), 3, 3);
        p.drawEllipse(c, 0.055 * s, 0.055 * s);
    }
    return image;
}

FocusTrayManager::FocusTrayManager(FocusSessionProvider& provider, CaptureEventBus& capture,
                                   Options options, QObject* parent)
    : QObject(parent), m_provider(&provider), m_options(std::move(options)),
      m_menu(std::make_unique<QMenu>())
{
    if (!m_options.quit)
        m_options.quit = &FocusTrayManager::closeWindowsAndQuit;
    m_menu->setObjectName(QStringLiteral("focusTrayMenu"));
    m_header = m_menu->addAction(QString());
    // The header and the idle line are disabled because they serve as labels, not commands.
    m_header->setEnabled(false);
    m_idle = m_menu->addAction(QStringLiteral("No active focus session"));
    m_idle->setEnabled(false);
    m_sessionSeparator = m_menu->addSeparator();
    m_pause = m_menu->addAction(QString());
    m_skip = m_menu->addAction(QStringLiteral("⏭  Skip phase"));
    m_end = m_menu->addAction(QStringLiteral("✕  End session"));
    m_menu->addSeparator();
    m_capture = m_menu->addAction(QStringLiteral("⚡  Quick Capture"));
    m_note = m_menu->addAction(QStringLiteral("📝  Quick Note"));
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QStringLiteral("Quit Tavora"));

    // The bus is not owned here. The guarded pointer turns null when the bus is destroyed, and the
    // two capture entries then do nothing.
    const QPointer<CaptureEventBus> bus(&capture);
    // The session can end while the menu is open, so active() is asked again at the moment of the
    // click; skip and end do the same.
    connect(m_pause, &QAction::triggered, this, [this] {
        if (m_provider && m_provider->active())
            m_provider->togglePause();
    });
    connect(m_skip, &QAction::triggered, this, [this] {
        if (m_provider && m_provider->active())
            m_provider->skipPhase();
    });
    // No confirmation here: the menu is the user's deliberate choice.
    connect(m_end, &QAction::triggered, this, [this] {
        if (m_provider && m_provider->active())
            m_provider->endSession();
    });
    connect(m_capture, &QAction::triggered, this, [bus] {
        if (bus)
            bus->fire(CaptureEvent{false});
    });
    connect(m_note, &QAction::triggered, this, [bus] {
        if (bus)
            bus->fire(CaptureEvent{true});
    });
    // The queued call carries its own copy of the quit function. With this object as its context,
    // it is dropped if the manager is destroyed before the event loop gets to it.
    connect(m_quit, &QAction::triggered, this, [this] {
        // After the menu has closed: the windows close from the event loop, not from inside
        // the menu's own handling.
        QMetaObject::invokeMethod(
            this, [quit = m_options.quit] { quit(); }, Qt::QueuedConnection);
    });

    if (m_options.showIcon) {
        m_icon = new QSystemTrayIcon(this);
        // The icon does not take ownership of the menu, which stays with the manager.
        m_icon->setContextMenu(m_menu.get());
        // A left click opens the same menu; the item has no other action.
        connect(m_icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger)
                        m_menu->popup(QCursor::pos());
                });
    }
    connect(&provider, &FocusSessionProvider::changed, this, [this] { refresh(); });
    // With the provider gone the entries have nothing to act on, so an open menu is closed.
    connect(&provider, &QObject::destroyed, this, [this] { m_menu->hide(); });
    // Runs before show() because the icon needs a picture by then; Qt warns about showing a tray
    // icon without one.
    refresh();
    if (m_icon)
        m_icon->show();
}

FocusTrayManager::~FocusTrayManager()
{
    // Members are destroyed before QObject deletes its children, so the menu goes before the icon.
    // Hiding the icon first keeps it from offering a menu that no longer exists.
    if (m_icon)
        m_icon->hide();
}

bool FocusTrayManager::desktopHasTray()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void FocusTrayManager::closeWindowsAndQuit()
{
    // A window may refuse its close event, and one that is still visible afterwards shows that it
    // did. Popups and tooltips are skipped so that a lingering menu does not block quitting.
    QApplication::closeAllWindows();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isWindow() && !(window->windowType() == Qt::Popup) &&
            !(window->windowType() == Qt::ToolTip))
            return; // a window asked to stay open
    QCoreApplication::quit();
}

void FocusTrayManager::refresh()
{
    if (!m_provider)
        return;
    const FocusTrayState state = focusTrayStateOf(*m_provider);
    // The m_shown flag lets the first call through even if the snapshot equals the default state;
    // otherwise the menu texts and the icon would never be set for an idle start.
    if (state == m_state && m_shown)
        return;
    m_shown = true;
    m_state = state;
    const bool active = state.active;
    m_header->setText(state.header);
    m_header->setVisible(active);
    m_idle->setVisible(!active);
    m_pause->setText(state.pauseText);
    for (QAction* action : {m_sessionSeparator, m_pause, m_skip, m_end})
        action->setVisible(active);
    if (m_icon)
        m_icon->setToolTip(state.tooltip);
    // The picture changes once a minute, not with every second.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(active)
                            .arg(state.running)
                            .arg(state.phase, state.iconText);
    // In the last minute the icon text counts seconds, so the picture is then redrawn each second.
    // Pausing or a new phase also changes the key.
    if (key != m_iconKey) {
        m_iconKey = key;
        // Counts changes of the picture even when there is no icon to receive them.
        ++m_iconUpdates;
        if (m_icon)
            m_icon->setIcon(QIcon(QPixmap::fromImage(focusTrayImage(state))));
    }
}

} // namespace tavora::focus
