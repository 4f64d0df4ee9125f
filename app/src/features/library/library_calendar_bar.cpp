/*
 * Shows the state of a CalendarSyncService as a strip with a subtitle, a daily switch and a sync
 * button, and passes clicks back to it. The service holds the truth: its changed signal runs
 * refresh, which rewrites the widgets from it. The constructor fills the widgets first and then
 * starts the service's init and daily check. The bar or the service can be destroyed while a
 * coroutine waits, so both are held in QPointers and checked before use after a wait.
 */
#include "library_calendar_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "calendar_sync_service.h"
#include "library_look.h"
#include "library_rules.h"
#include "src/core/async.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::library {

LibraryCalendarBar::LibraryCalendarBar(CalendarSyncService& service,
                                       QList<std::shared_ptr<FlashSet>> sets, QWidget* parent)
    : QWidget(parent), m_service(&service), m_sets(std::move(sets)), m_glyph(new QLabel(this)),
      m_subtitle(new QLabel(this)), m_syncButton(new QPushButton(QStringLiteral("Sync Now"), this)),
      m_switch(new QCheckBox(this))
{
    setObjectName(QStringLiteral("libraryCalendarBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    m_glyph->setFont(iconFont(20));
    m_glyph->setText(iconText(u"event"));
    row->addWidget(m_glyph);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Calendar Sync"), this);
    styleLibraryWidget(title, LibrarySheet::calendarTitle);
    m_subtitle->setObjectName(QStringLiteral("calendarBarSubtitle"));
    styleLibraryWidget(m_subtitle, LibrarySheet::calendarSubtitle);
    column->addWidget(title);
    column->addWidget(m_subtitle);
    row->addLayout(column, 1);
    m_syncButton->setObjectName(QStringLiteral("calendarSyncNow"));
    m_syncButton->setFlat(true);
    m_syncButton->setCursor(Qt::PointingHandCursor);
    styleLibraryWidget(m_syncButton, LibrarySheet::calendarSyncButton);
    row->addWidget(m_syncButton);
    m_switch->setObjectName(QStringLiteral("calendarAutoSync"));
    m_switch->setToolTip(QStringLiteral("Auto-sync daily"));
    row->addWidget(m_switch);
    connect(m_syncButton, &QPushButton::clicked, this,
            [this] { detach(onSyncNow(), QStringLiteral("calendar sync")); });
    // toggled also fires when code sets the box. Comparing with the service ignores a state it
    // already has, so only a real change is sent on.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        if (m_service && on != m_service->autoSync())
            detach(m_service->setAutoSync(on), QStringLiteral("auto sync"));
    });
    connect(m_service, &CalendarSyncService::changed, this, &LibraryCalendarBar::refresh);
    refresh();
    detach(start(), QStringLiteral("calendar bar"));
}

// A failure shows its message or a general text. On success a message wins over the count, and the
// count only tells whether anything was exported: with a count of 12 from 3 sets and no message,
// the text speaks of 3 sets.
QString LibraryCalendarBar::resultText(const CalendarSyncResult& result)
{
    if (!result.ok)
        return result.message.value_or(QStringLiteral("Sync failed"));
    if (result.count != 0 && !result.message)
        return QStringLiteral("Synced ") + countText(result.sets, QStringLiteral("set")) +
               QStringLiteral(" to calendar");
    return result.message.value_or(QStringLiteral("No sets selected — toggle some sets first"));
}

void LibraryCalendarBar::setSets(QList<std::shared_ptr<FlashSet>> sets)
{
    // The subtitle counts active sets within this list, so it has to be rebuilt whenever the list
    // changes.
    m_sets = std::move(sets);
    refresh();
}

QCoro::Task<> LibraryCalendarBar::start()
{
    // Taken before the first wait, because `this` may be gone when the coroutine resumes and its
    // members could not be read then.
    const QPointer<LibraryCalendarBar> self(this);
    const QPointer<CalendarSyncService> service = m_service;
    co_await service->init();
    if (!self || !service)
        co_return;
    // Runs only after init has finished, and not at all if the bar was closed in the meantime.
    co_await service->checkAndAutoSync();
}

void LibraryCalendarBar::refresh()
{
    // Without a service the widgets keep what they last showed.
    if (!m_service)
        return;
    const bool autoSync = m_service->autoSync();
    styleCalendarGlyph(m_glyph, autoSync);
    m_subtitle->setText(calendarBarSubtitle(m_service->activeSetsCount(m_sets), autoSync));
    m_syncButton->setEnabled(!m_service->isSyncing());
    m_syncButton->setText(m_service->isSyncing() ? QStringLiteral("…")
                                                 : QStringLiteral("Sync Now"));
    // Keeps this update from reaching the toggled handler as if the user had clicked. It blocks
    // until the end of the function, so the box is set last.
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(autoSync);
}

QCoro::Task<> LibraryCalendarBar::onSyncNow()
{
    const QPointer<LibraryCalendarBar> self(this);
    const QPointer<CalendarSyncService> service = m_service;
    // The button is disabled during an export, but this method is public, so a second run is
    // refused here as well.
    if (!service || service->isSyncing())
        co_return;
    const CalendarSyncResult result = co_await service->syncNow();
    // The export itself is over by now; only its message is dropped when the bar is gone.
    if (!self)
        co_return;
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(resultText(result));
}

void LibraryCalendarBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 178));
    painter.setPen(QPen(QColor::fromRgba(kCalendarBarBorder), 1));
    // A 1 pixel pen is centred on its path. Moving the path in by half a pixel keeps the border
    // inside the widget: at a width of 300 it runs from 0.5 to 299.5 and paints 0 to 300.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

} // namespace tavora::library
