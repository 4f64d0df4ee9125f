#include "src/features/home/design_check_in.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "src/core/async.h"
#include "src/features/home/design_choice_dialog.h"
#include "src/providers/home_state.h"

namespace tavora::home {

namespace {

// Runs `action` on the event loop's turn after `page` first shows.
class FirstShowWatcher final : public QObject {
public:
    FirstShowWatcher(QWidget* page, std::function<void()> action)
        : QObject(page), m_page(page), m_action(std::move(action))
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_page && event->type() == QEvent::Show) {
            m_page->removeEventFilter(this);
            QTimer::singleShot(0, m_page, std::move(m_action));
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_page;
    std::function<void()> m_action;
};

} // namespace

DesignCheckIn::DesignCheckIn(HomeState& home, DesignPreferenceService& preferences)
    : m_home(&home), m_preferences(preferences)
{
}

void DesignCheckIn::offerWhenShown(QWidget* homePage)
{
    const QPointer<DesignCheckIn> self(this);
    new FirstShowWatcher(homePage, [self, homePage] {
        if (self)
            self->offer(homePage);
    });
}

void DesignCheckIn::offer(QWidget* homePage)
{
    if (m_open || !m_home)
        return;
    m_open = true;
    detach(run(homePage), QStringLiteral("offerDesignChoiceIfDue"));
}

QCoro::Task<> DesignCheckIn::run(QPointer<QWidget> homePage)
{
    const ObjectGuard alive(this);
    std::exception_ptr failure;
    try {
        auto offering = offerDesignChoiceIfDue(homePage, *m_home, m_preferences);
        co_await std::move(offering);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive)
        m_open = false;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tavora::home
