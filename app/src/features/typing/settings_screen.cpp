/*
 * Builds the trainer's settings page as a scrolling column of three cards and keeps its controls
 * in step with the session's settings store. A control writes user input to the store; the store's
 * changed signal then calls sync, which copies the stored values back into the controls. That loop
 * ends because the check box handlers skip values the store already holds and the layout buttons
 * react to clicks alone. Resetting progress goes through a confirmation dialog awaited in a
 * coroutine. The session is held by reference and must outlive the page.
 */
#include "settings_screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "src/core/async.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/page_stack.h"
#include "trainer_app_bar.h"
#include "trainer_session.h"

namespace tavora::typing {

namespace {

QFrame* cardFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("typingCard"));
    return frame;
}

// The text column holds the only stretch, so it takes the spare width and pushes trailing to the
// right edge. Adding trailing to the layout also reparents it to the row, whatever parent it was
// made with; nullptr gives a row without a control.
QWidget* titled(const QString& icon, const QColor& tint, const QString& title,
                const QString& subtitle, QWidget* trailing, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(16, 12, 16, 12);
    auto* glyph = new QLabel(row);
    glyph->setPixmap(makeIcon(icon, tint, 24).pixmap(24, 24));
    h->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(trainerLabel(title, 15, QFont::DemiBold, row));
    auto* sub = trainerLabel(subtitle, 12, QFont::Normal, row, "subtle");
    sub->setWordWrap(true);
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    if (trailing)
        h->addWidget(trailing);
    return row;
}

} // namespace

SettingsScreen::SettingsScreen(TrainerSession& session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("typingPage"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    const trainerlook::TrainerColors colors = session.colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TrainerAppBar(QStringLiteral("arrow_back"), QStringLiteral("Back"),
                                  QStringLiteral("Settings"), [this] {
                                      // Pops only while this page is on top, so a late or repeated
                                      // click on Back cannot remove some other page.
                                      if (m_session.navigator && m_session.navigator->top() == this)
                                          m_session.navigator->pop();
                                  }, this);
    column->addWidget(bar);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("typingScroll"));
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* centre = new QHBoxLayout(body);
    centre->setContentsMargins(16, 16, 16, 16);
    auto* content = new QWidget(body);
    // In a wide window the cards stop growing at 520 pixels and the layout centres them in the
    // space left.
    content->setMaximumWidth(520);
    centre->addWidget(content);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(16);

    auto* first = cardFrame(content);
    auto* f = new QVBoxLayout(first);
    f->setContentsMargins(0, 4, 0, 4);
    m_dark = new QCheckBox(first);
    m_dark->setObjectName(QStringLiteral("typingDarkSwitch"));
    f->addWidget(titled(QStringLiteral("visibility_off"), QColor(trainerlook::kBrand), QStringLiteral("Dark mode"),
                        QStringLiteral("Easier on the eyes at night"), m_dark, first));
    auto* divider = new QFrame(first);
    divider->setObjectName(QStringLiteral("typingDivider"));
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setFixedHeight(1);
    f->addWidget(divider);
    m_sound = new QCheckBox(first);
    m_sound->setObjectName(QStringLiteral("typingSoundSwitch"));
    f->addWidget(titled(QStringLiteral("volume_up"), QColor(trainerlook::kBrand), QStringLiteral("Sound & haptics"),
                        QStringLiteral("Key clicks and error feedback"), m_sound, first));
    list->addWidget(first);

    auto* second = cardFrame(content);
    auto* s = new QVBoxLayout(second);
    s->setContentsMargins(0, 4, 0, 14);
    s->addWidget(titled(QStringLiteral("keyboard"), QColor(trainerlook::kBrand), QStringLiteral("Keyboard layout"),
                        QStringLiteral("Match your physical keyboard. Only affects AZERTY (French) "
                                       "symbols; QWERTY is identical on both."),
                        nullptr, second));
    auto* segments = new QHBoxLayout;
    segments->setContentsMargins(16, 0, 16, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(this);
    // Exclusive: checking one button unchecks the others, so sync only has to check the right one.
    group->setExclusive(true);
    // Pairs of caption and stored value. Lookups use the second: segment("mac") finds the macOS
    // button, segment("macOS") finds none.
    const QList<QPair<QString, QString>> choices{{QStringLiteral("Auto"), QStringLiteral("auto")},
                                                 {QStringLiteral("Windows"), QStringLiteral("windows")},
                                                 {QStringLiteral("macOS"), QStringLiteral("mac")}};
    for (const auto& [label, value] : choices) {
        auto* button = new QPushButton(label, second);
        button->setObjectName(QStringLiteral("typingSegment"));
        button->setCheckable(true);
        button->setProperty("value", value);
        group->addButton(button);
        segments->addWidget(button, 1);
        m_segments.append(button);
        const QString v = value;
        // Uses clicked, not toggled: setChecked in sync emits only toggled, so refreshing the
        // buttons never writes to the store. Clicking the segment already chosen still emits
        // clicked and sets the same value again.
        connect(button, &QPushButton::clicked, this, [this, v] { m_session.settings.setKeyboardOs(v); });
    }
    s->addLayout(segments);
    list->addWidget(second);

    auto* third = cardFrame(content);
    auto* t = new QVBoxLayout(third);
    t->setContentsMargins(0, 4, 0, 4);
    m_reset = new QPushButton(QStringLiteral("Reset"), third);
    m_reset->setObjectName(QStringLiteral("typingText"));
    m_reset->setAccessibleName(QStringLiteral("Reset all progress"));
    t->addWidget(titled(QStringLiteral("delete"), QColor(trainerlook::kMistake),
                        QStringLiteral("Reset all progress"),
                        QStringLiteral("Clears every star and best score"), m_reset, third));
    list->addWidget(third);
    list->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    bar->leading()->setColor(colors.ink);
    // The comparison stops an echo. With dark mode stored as true, the first sync checks the new
    // box, toggled(true) arrives, both sides are equal and nothing is written.
    connect(m_dark, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_session.settings.darkMode())
            m_session.settings.setDarkMode(on);
    });
    connect(m_sound, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_session.settings.soundEnabled())
            m_session.settings.setSoundEnabled(on);
    });
    connect(m_reset, &QPushButton::clicked, this,
            [this] { detach(askReset(), QStringLiteral("typing reset")); });
    connect(&session.settings, &SettingsStore::changed, this, &SettingsScreen::sync);
    // The colors above are a snapshot from construction, so the Back icon has to fetch the ink
    // colour again after a change of settings.
    connect(&session.settings, &SettingsStore::changed, bar, [this, bar] {
        bar->leading()->setColor(m_session.colors().ink);
    });
    // Runs last, since it needs the boxes and segments to exist; the boxes stay unchecked until it
    // loads the stored values.
    sync();
}

QPushButton* SettingsScreen::segment(const QString& value) const
{
    for (QPushButton* button : m_segments)
        if (button->property("value").toString() == value)
            return button;
    return nullptr;
}

void SettingsScreen::sync()
{
    const SettingsStore& settings = m_session.settings;
    m_dark->setChecked(settings.darkMode());
    m_sound->setChecked(settings.soundEnabled());
    // An unrecognised or empty value shows as Auto; the stored value itself is left as it is.
    QString os = settings.keyboardOs();
    if (os != QLatin1String("windows") && os != QLatin1String("mac"))
        os = QStringLiteral("auto");
    if (QPushButton* button = segment(os))
        button->setChecked(true);
}

QCoro::Task<> SettingsScreen::askReset()
{
    // The coroutine is suspended while the dialog is open, and the page may be destroyed in that
    // time. The QPointer then turns null, so the code after co_await goes through self and checks
    // it before touching a member.
    const QPointer<SettingsScreen> self(this);
    ConfirmOptions options;
    options.title = QStringLiteral("Reset progress?");
    options.message = QStringLiteral("This permanently clears all stars and scores.");
    options.confirmLabel = QStringLiteral("Reset");
    options.cancelLabel = QStringLiteral("Cancel");
    options.destructive = true;
    auto asking = confirm(this, options);
    const bool yes = co_await std::move(asking);
    if (!yes || !self)
        co_return;
    self->m_session.progress.resetAll();
}

} // namespace tavora::typing
