#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>

namespace tavora {
struct FlashSet;
}

class QLabel;
class QPushButton;
class QCheckBox;

namespace tavora::library {

class CalendarSyncService;
struct CalendarSyncResult;

// The strip above the set grid: how many sets send study reminders, the daily automatic
// export switch and "Sync Now". It runs the daily export when due as it opens.
class LibraryCalendarBar : public QWidget {
    Q_OBJECT
public:
    LibraryCalendarBar(CalendarSyncService& service, QList<std::shared_ptr<FlashSet>> sets,
                       QWidget* parent = nullptr);

    // The snack bar text after an export: counts sets, never reminders.
    static QString resultText(const CalendarSyncResult& result);

    void setSets(QList<std::shared_ptr<FlashSet>> sets);

    QLabel* subtitleLabel() const { return m_subtitle; }
    QPushButton* syncButton() const { return m_syncButton; }
    QCheckBox* autoSwitch() const { return m_switch; }
    QCoro::Task<> onSyncNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> start();
    void refresh();

    QPointer<CalendarSyncService> m_service;
    QList<std::shared_ptr<FlashSet>> m_sets;
    QLabel* m_glyph;
    QLabel* m_subtitle;
    QPushButton* m_syncButton;
    QCheckBox* m_switch;
};

} // namespace tavora::library
