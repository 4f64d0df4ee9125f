/*
 * Lists the sets with cards due today, each with a button for its due cards and one for a
 * spaced-repetition session, or a message when there are none. The constructor builds the top bar
 * once, while `rebuild` replaces the whole list below it, first from the constructor and then on
 * each change the repository reports. The day is the one passed in at construction, and the
 * buttons hand the set's id to the callbacks in `m_actions`.
 */
#include "src/features/learn/due_summary_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "src/features/learn/due_session.h"
#include "src/features/learn/learn_look.h"
#include "src/shared/data/flash_repository.h"

namespace tavora::learn {

DueSummaryPage::DueSummaryPage(FlashRepository& repository, QDate today, QString onlySetId,
                               Actions actions, QWidget* parent)
    : QWidget(parent), m_repository(repository), m_today(today), m_onlySetId(std::move(onlySetId)),
      m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("dueSummaryPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 24);
    auto* bar = new QHBoxLayout;
    auto* back = new QToolButton(this);
    back->setText(QStringLiteral("←"));
    back->setFixedSize(44, 32);
    connect(back, &QToolButton::clicked, this, [this] {
        // Calling an empty std::function throws, so each action is checked first and may be left
        // unset.
        if (m_actions.back)
            m_actions.back();
    });
    bar->addWidget(back);
    auto* title = new QLabel(QStringLiteral("What's due to study"), this);
    title->setStyleSheet(QStringLiteral("color:white;font-size:20px;font-weight:700;"));
    bar->addWidget(title, 1);
    layout->addLayout(bar);
    connect(&m_repository, &FlashRepository::changed, this, &DueSummaryPage::rebuild);
    // Fills the page at once, without waiting for a first change; it needs the layout made above.
    rebuild();
}

void DueSummaryPage::rebuild()
{
    // Null on the first run, where delete does nothing. Later it frees the old rows with their
    // buttons and connections and takes the list out of the page's layout.
    delete m_list;
    m_list = new QWidget(this);
    auto* column = new QVBoxLayout(m_list);
    column->setSpacing(10);
    m_listed = 0;
    for (const auto& set : m_repository.sets()) {
        // An empty `m_onlySetId` lets all sets through.
        if (!m_onlySetId.isEmpty() && set->id != m_onlySetId)
            continue;
        const int due = int(DueSession::dueCards(*set, m_today).size());
        if (due == 0)
            continue;
        // Counts just the rows really added; zero brings up the message below.
        ++m_listed;
        auto* row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("dueRow"));
        // A plain QWidget needs this to paint its style sheet background. The `#dueRow` selector
        // keeps that background off the labels and buttons inside.
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(QStringLiteral("#dueRow{background:rgba(255,255,255,170);"
                                          "border-radius:16px;}"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 10, 16, 10);
        auto* name = new QLabel(set->emoji + u' ' + set->name, row);
        name->setStyleSheet(QStringLiteral("font-weight:700;color:#1E2742;"));
        line->addWidget(name, 1);
        auto* count = new QLabel(QString::number(due) + (due == 1 ? QStringLiteral(" card due")
                                                                  : QStringLiteral(" cards due")),
                                 row);
        count->setStyleSheet(QStringLiteral("color:#5462D6;font-weight:600;"));
        line->addWidget(count);
        auto* study = new QPushButton(QStringLiteral("Study due cards"), row);
        study->setObjectName(QStringLiteral("studyDue"));
        // The id is copied into the handler, since the loop's `set` is gone by the time of a
        // click.
        connect(study, &QPushButton::clicked, this, [this, id = set->id] {
            if (m_actions.studyDue)
                m_actions.studyDue(id);
        });
        line->addWidget(study);
        auto* session = new QPushButton(QStringLiteral("Spaced repetition"), row);
        session->setObjectName(QStringLiteral("startSession"));
        connect(session, &QPushButton::clicked, this, [this, id = set->id] {
            if (m_actions.startSession)
                m_actions.startSession(id);
        });
        line->addWidget(session);
        column->addWidget(row);
    }
    if (m_listed == 0) {
        auto* none =
            new QLabel(QStringLiteral("No cards due today — check back tomorrow!"), m_list);
        none->setObjectName(QStringLiteral("nothingDue"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color:white;font-size:15px;"));
        column->addWidget(none);
    }
    // Takes up the spare height, so a few rows stay together at the top.
    column->addStretch();
    // The cast holds because the constructor installs a QVBoxLayout. The new list goes in below
    // the bar and takes the remaining height.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_list, 1);
}

void DueSummaryPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintLearnBackground(painter, rect(), CardLook::glass, true);
}

} // namespace tavora::learn
