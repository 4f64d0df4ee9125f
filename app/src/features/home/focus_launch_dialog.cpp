#include "focus_launch_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "home_look.h"
#include "src/core/async.h"
#include "src/features/focus/focus_session_provider.h"
#include "src/providers/home_state.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/chips.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::home {

FocusLaunchDialog::FocusLaunchDialog(QWidget* anchor, focus::FocusSessionProvider& provider)
    : DialogCard(anchor, QStringLiteral("Configure focus session"), QString()),
      m_provider(provider), m_values(focusLaunchValuesOf(provider))
{
    setObjectName(QStringLiteral("focusLaunchDialog"));
    m_focus = addDurationRow(QStringLiteral("Focus"), kFocusChoices, &m_values.focusMinutes);
    m_shortBreak = addDurationRow(QStringLiteral("Short break"), kShortBreakChoices,
                                  &m_values.shortBreakMinutes);
    m_longBreak =
        addDurationRow(QStringLiteral("Long break"), kLongBreakChoices, &m_values.longBreakMinutes);

    if (provider.shieldSupported()) {
        auto* divider = new QFrame(card());
        divider->setFrameShape(QFrame::HLine);
        body()->addSpacing(12);
        body()->addWidget(divider);
        body()->addSpacing(12);
        m_shield = new QCheckBox(QStringLiteral("Block distractions"), card());
        m_shield->setObjectName(QStringLiteral("shieldSwitch"));
        body()->addWidget(m_shield);
        m_shieldSubtitle = new QLabel(card());
        m_shieldSubtitle->setWordWrap(true);
        body()->addWidget(m_shieldSubtitle);
        m_editApps = new QPushButton(makeIcon(u"tune", homelook::brand(), 18),
                                     QStringLiteral("Edit selected apps"), card());
        m_editApps->setObjectName(QStringLiteral("editShieldApps"));
        m_editApps->setFlat(true);
        body()->addWidget(m_editApps, 0, Qt::AlignLeft);
        connect(m_shield, &QCheckBox::clicked, this,
                [this](bool on) { detach(shieldRequest(on), QStringLiteral("focus shield")); });
        connect(m_editApps, &QPushButton::clicked, this,
                [this] { detach(shieldRequest(true), QStringLiteral("focus shield")); });
        refreshShield();
    }

    m_cancel = addButton(l10n(this)->cancel(), false, false);
    m_start = addButton(QStringLiteral("Start"), true, true);
    m_start->setObjectName(QStringLiteral("focusStartButton"));
}

ChipGroup* FocusLaunchDialog::addDurationRow(const QString& label, const QList<int>& choices,
                                             int* value)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* name = new QLabel(label, card());
    QFont font = name->font();
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    name->setFixedWidth(88);
    row->addWidget(name, 0, Qt::AlignTop);
    auto* chips = new ChipGroup(ChipMode::Choice, card());
    for (int minutes : choices)
        chips->addChip(durationChipText(minutes));
    const auto index = choices.indexOf(*value);
    chips->setSelection(index >= 0 ? QList<int>{int(index)} : QList<int>{});
    connect(chips, &ChipGroup::selectionChanged, this, [choices, value](const QList<int>& chosen) {
        if (!chosen.isEmpty())
            *value = choices.value(chosen.first(), *value);
    });
    row->addWidget(chips, 1);
    if (body()->count() > 0)
        body()->addSpacing(12);
    body()->addLayout(row);
    return chips;
}

void FocusLaunchDialog::refreshShield()
{
    if (!m_shield)
        return;
    m_shield->setChecked(m_values.shieldOn);
    m_shield->setEnabled(!m_busy);
    m_shieldSubtitle->setText(shieldSubtitle(m_values.shieldOn, m_provider.shieldSelectionCount()));
    m_editApps->setVisible(m_values.shieldOn && !m_busy);
}

QCoro::Task<> FocusLaunchDialog::shieldRequest(bool setUp)
{
    const QPointer<FocusLaunchDialog> self(this);
    focus::FocusSessionProvider& provider = m_provider;
    QWidget* const anchor = parentWidget();
    m_busy = true;
    refreshShield();
    std::optional<QString> message;
    if (setUp)
        message = co_await provider.setUpShield();
    else
        co_await provider.disableShield();
    if (!self || self->isDone())
        co_return;
    m_values.shieldOn = provider.shieldEnabled();
    m_busy = false;
    refreshShield();
    if (message)
        if (SnackBarHost* snacks = SnackBarHost::of(anchor))
            snacks->showMessage(*message);
}

QCoro::Task<> FocusLaunchDialog::launch(QPointer<QWidget> anchor,
                                        focus::FocusSessionProvider& provider, HomeState& home,
                                        std::function<void()> openFocusPage)
{
    if (!anchor)
        co_return;
    if (provider.active()) {
        openFocusPage();
        co_return;
    }
    auto* dialog = new FocusLaunchDialog(anchor, provider);
    dialog->open();
    // The dialog deletes itself once it ends: its choices are taken as it closes.
    FocusLaunchValues chosen = dialog->values();
    connect(dialog, &ModalOverlay::finished, dialog,
            [dialog, &chosen] { chosen = dialog->values(); });
    const QVariant result = co_await dialog->result();
    if (result.typeId() != QMetaType::Bool || !result.toBool() || !anchor)
        co_return;
    startFocusSession(provider, chosen, home.srsDueToday());
    openFocusPage();
}

} // namespace tavora::home
