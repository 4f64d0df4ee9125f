/*
 * Decides whether to suggest typing training, shows the dialog and opens the trainer if the user
 * agrees. The work is one coroutine: it asks the observer whether the nudge is due, reads the
 * speed, marks the nudge as shown, and only then opens the dialog and waits for the choice. Page,
 * observer and navigator can each go away during a wait, so they are held by QPointer and checked
 * again afterwards.
 */
#include "typing_nudge_dialog.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "src/core/async.h"
#include "src/routing/placeholder_page.h"
#include "src/shared/widgets/page_stack.h"

namespace tavora::typing {

namespace {

PageStack* navigatorOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(w))
            return stack;
    return nullptr;
}

// The parameters are taken by value so that they live in the coroutine's own frame; references
// could dangle after the first co_await.
QCoro::Task<> showIfDue(QPointer<QWidget> context, QPointer<TypingObserver> observer,
                        TypingPracticeFactory practice)
{
    if (!observer)
        co_return;
    auto asking = observer->shouldShowNudge();
    const bool due = co_await std::move(asking);
    if (!due || !observer)
        co_return;
    auto reading = observer->observedWpm();
    const std::optional<double> wpm = co_await std::move(reading);
    if (!observer)
        co_return;
    // From here the nudge counts as shown, whether or not the page is still there.
    auto marking = observer->markNudgeShown();
    co_await std::move(marking);
    if (!context)
        co_return;

    // Looked up before the dialog opens, because the page may be gone by the time the user
    // answers.
    const QPointer<PageStack> navigator = navigatorOf(context);
    auto* dialog = new TypingNudgeDialog(context, wpm.value_or(0));
    dialog->open();
    auto closing = dialog->result();
    const QVariant result = co_await std::move(closing);
    if (!result.toBool() || !navigator || !practice)
        co_return;

    TypingPracticeOptions options;
    options.onSession = [observer](TypingSessionResult session) {
        if (observer)
            detach(observer->recordTypingSession(session),
                   QStringLiteral("TypingObserver.recordTypingSession"));
    };
    options.unlockAll = false;
    // The factory may return null, as makeTypingPracticePage does without an engine; nothing is
    // pushed then.
    if (QWidget* page = practice(std::move(options), navigator))
        navigator->push(page);
}

} // namespace

// message() is static, so calling it for the base class, before this object's members exist, is
// fine.
TypingNudgeDialog::TypingNudgeDialog(QWidget* anchor, double observedWpm)
    : DialogCard(anchor, QString::fromLatin1(kTitle), message(observedWpm)),
      m_observedWpm(observedWpm)
{
    setObjectName(QStringLiteral("typingNudgeDialog"));
    m_notNow = addButton(QStringLiteral("Not now"), false, false);
    m_notNow->setObjectName(QStringLiteral("typingNudgeNotNow"));
    m_start = addButton(QStringLiteral("Start training"), true, true);
    m_start->setObjectName(QStringLiteral("typingNudgeStart"));
}

QString TypingNudgeDialog::message(double observedWpm)
{
    // std::lround has no defined result for NaN or infinity, so those read as 0. Finite speeds
    // round normally: 54.49 gives 54 and 22.5 gives 23.
    const long rounded = std::isfinite(observedWpm) ? std::lround(observedWpm) : 0;
    return QStringLiteral("We noticed you're typing around ") + QString::number(rounded) +
           QStringLiteral(" wpm during your sessions. The average professional types 65 wpm — "
                          "reaching that level means taking notes faster, drafting answers with "
                          "zero friction, and keeping your focus entirely on thinking rather "
                          "than finding keys.\n\n"
                          "Typing fluency is the single most transferable skill across "
                          "studying, work, and daily life. Most people see real improvement in "
                          "under a week.");
}

QCoro::Task<> TypingNudgeDialog::maybeShow(QWidget* context, TypingObserver& observer,
                                           TypingPracticeFactory practice)
{
    return showIfDue(QPointer<QWidget>(context), QPointer<TypingObserver>(&observer),
                     std::move(practice));
}

void TypingNudgeDialog::afterTypedAnswer(QWidget* page, TypingObserver& observer, int characters,
                                         std::chrono::microseconds elapsed)
{
    if (!page)
        return;
    detach(observer.recordAnswer(characters, elapsed),
           QStringLiteral("TypingObserver.recordAnswer"));
    const QPointer<TypingObserver> guarded(&observer);
    // The page is the timer's context object: if it is destroyed first, the callback does not run,
    // so the raw pointer is valid inside it. The observer has a separate lifetime and needs its
    // own guard.
    QTimer::singleShot(0, page, [page, guarded] {
        if (guarded)
            detach(maybeShow(page, *guarded), QStringLiteral("TypingNudgeDialog.maybeShow"));
    });
}

} // namespace tavora::typing
