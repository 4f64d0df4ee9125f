/*
 * Builds the two pages that come before a quiz game, one for entering a code and name and one for
 * hosting a set, along with text helpers for names, codes and links. Both pages run their server
 * work as detached coroutines that show failures on the page itself. A join goes from field checks
 * through joining and fetching the session to a game page; the lobby creates a session, follows
 * its players and starts it with questions made from the cards. The lobby's state lives in
 * members, and rebuild() copies it to the widgets, so handlers change members first.
 */
#include "quiz_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "game_page.h"
#include "multiplayer_service.h"
#include "quiz_errors.h"
#include "quiz_look.h"
#include "quiz_navigation.h"
#include "src/core/async.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"

namespace tavora::quiz {
namespace {

constexpr int kSliderMin = 10;
constexpr int kSliderMax = 180;
// The slider counts steps of this many seconds, not seconds: its range is 10 / 5 = 2 to 180 / 5 =
// 36, and position 9 means 45 seconds.
constexpr int kSliderStep = 5;

QLabel* label(const QString& text, const char* objectName = nullptr, bool muted = false)
{
    auto* l = new QLabel(text);
    // Set names and player names come through here, so text is not read as rich text and a name
    // holding tags shows them as typed.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (objectName)
        l->setObjectName(QString::fromLatin1(objectName));
    if (muted)
        l->setProperty("muted", true);
    return l;
}

QWidget* card(QLayout* content)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("quizCard"));
    w->setAttribute(Qt::WA_StyledBackground, true);
    content->setContentsMargins(18, 16, 18, 16);
    w->setLayout(content);
    return w;
}

bool darkPage(const QWidget* w)
{
    return Theme::of(w).palette.background.lightness() < 128;
}

// The page's frame: a centred column of at most 560 on the quiz background, scrolling.
QVBoxLayout* pageColumn(QWidget* page)
{
    page->setObjectName(QStringLiteral("quizPage"));
    styleQuizPage(page, darkPage(page));
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    styleQuizScroll(scroll);
    auto* column = new QWidget;
    auto* row = new QHBoxLayout(column);
    // The stretches carry factor 0 against the body's 1, so the body grows first and they share
    // what is left past 560: in a row 800 wide, about 120 goes to each side.
    row->addStretch();
    auto* body = new QWidget;
    body->setMaximumWidth(560);
    body->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 24);
    layout->setSpacing(14);
    row->addWidget(body, 1);
    row->addStretch();
    scroll->setWidget(column);
    outer->addWidget(scroll);
    return layout;
}

// Lays out a button, the title and a gap in one row. Without onBack, a spacing of 44 stands where
// the button would be, so the title keeps its place; the matching 44 at the end keeps it centred.
QHBoxLayout* appBar(const QString& title, const QString& backText, std::function<void()> onBack,
                    QWidget* owner)
{
    auto* bar = new QHBoxLayout;
    QPushButton* back = nullptr;
    if (onBack) {
        back = new QPushButton(backText);
        back->setObjectName(QStringLiteral("quizTextButton"));
        back->setFixedWidth(44);
        // With owner as the context, the connection ends when the page is destroyed. onBack is the
        // bar's own copy, so moving it leaves the page's m_onBack intact for Escape.
        QObject::connect(back, &QPushButton::clicked, owner, std::move(onBack));
        bar->addWidget(back);
    } else {
        bar->addSpacing(44);
    }
    auto* t = label(title, "quizTitle");
    t->setAlignment(Qt::AlignCenter);
    bar->addWidget(t, 1);
    bar->addSpacing(44);
    return bar;
}

} // namespace

// A blank full_name counts as missing. An e-mail whose at sign comes first, or that has none,
// gives an empty name, since the position must be above 0.
QString defaultDisplayName(const Json& metadata, const QString& email)
{
    if (const auto name = looseString(metadata, "full_name"); name && !name->trimmed().isEmpty())
        return name->trimmed().left(kMaxNameLength);
    const qsizetype at = email.indexOf(u'@');
    if (at > 0)
        return email.left(at).left(kMaxNameLength);
    return {};
}

// Compares plain code ranges, so accented letters and digits of other scripts are dropped. "ab-12
// cdx" gives "AB12CD": the dash and the space are skipped, and the loop stops at the sixth kept
// character, before x.
QString normaliseCode(const QString& typed)
{
    QString code;
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            code.append(c.toUpper());
        if (code.size() == kCodeLength)
            break;
    }
    return code;
}

QList<QuestionDraft> questionsOf(const QList<FlashCard>& cards, bool reversed,
                                 const std::function<void(QStringList&)>& shuffle)
{
    QList<QuestionDraft> out;
    for (const FlashCard& card : cards) {
        if (reversed) {
            // A card's choices answer its original question, so a reversed card goes out without
            // choices.
            out.append({card.answer, card.question, std::nullopt});
            continue;
        }
        QuestionDraft q{card.question, card.answer, std::nullopt};
        if (!card.options.isEmpty()) {
            QStringList choices = card.buildChoiceList();
            if (shuffle)
                shuffle(choices);
            q.options = choices;
        }
        out.append(q);
    }
    return out;
}

QString joinLink(const QUrl& site, const QString& code)
{
    // Trailing slashes go so that the link has one before "join", however many the site's address
    // ends in.
    QString base = site.toString();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/join/") + code;
}

// ---- Join page

PlayerJoinPage::PlayerJoinPage(QuizServices services, std::optional<QString> initialCode,
                               QString initialName, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), m_services(services), m_onBack(std::move(onBack))
{
    QVBoxLayout* layout = pageColumn(this);
    layout->addLayout(appBar(QStringLiteral("Join a game"), QStringLiteral("←"), m_onBack, this));
    auto* icon = label(QStringLiteral("🎮"), "quizBig");
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* title = label(QStringLiteral("Enter the game code"), "quizTitle");
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* hint = label(QStringLiteral("Ask the host for the 6-character code"), nullptr, true);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);

    auto* form = new QVBoxLayout;
    form->setSpacing(8);
    form->addWidget(label(QStringLiteral("Game code"), "quizHeading"));
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("quizCodeField"));
    m_code->setPlaceholderText(QStringLiteral("ABC123"));
    m_code->setAlignment(Qt::AlignCenter);
    // A code from a link is shown as it came; typing keeps letters and digits, upper-cased.
    m_code->setText(initialCode.value_or(QString()));
    // textEdited fires for the user's typing and not for setText, so writing the cleaned text back
    // does not call this again. Writing moves the cursor to the end, so its old position is
    // restored, held to the new length: after "AB-" with the cursor at 3, the text is "AB" and the
    // cursor 2.
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString normal = normaliseCode(text);
        if (normal != text) {
            const int cursor = m_code->cursorPosition();
            m_code->setText(normal);
            m_code->setCursorPosition(std::min<int>(cursor, int(normal.size())));
        }
    });
    form->addWidget(m_code);
    m_codeError = label(QString(), "quizError");
    m_codeError->hide();
    form->addWidget(m_codeError);
    form->addWidget(label(QStringLiteral("Your name"), "quizHeading"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("quizNameField"));
    m_name->setPlaceholderText(QStringLiteral("Enter your name"));
    m_name->setMaxLength(kMaxNameLength);
    m_name->setText(initialName);
    form->addWidget(m_name);
    m_nameError = label(QString(), "quizError");
    m_nameError->hide();
    form->addWidget(m_nameError);
    layout->addWidget(card(form));

    m_error = label(QString(), "quizError");
    m_error->setAlignment(Qt::AlignCenter);
    m_error->hide();
    layout->addWidget(m_error);
    m_joinButton = new QPushButton(QStringLiteral("Join game"));
    m_joinButton->setObjectName(QStringLiteral("quizAccentButton"));
    connect(m_joinButton, &QPushButton::clicked, this, &PlayerJoinPage::join);
    connect(m_code, &QLineEdit::returnPressed, this, &PlayerJoinPage::join);
    connect(m_name, &QLineEdit::returnPressed, this, &PlayerJoinPage::join);
    layout->addWidget(m_joinButton);
    layout->addStretch();
    (m_code->text().isEmpty() ? m_code : m_name)->setFocus();
}

QString PlayerJoinPage::errorText() const
{
    // isVisible() is false while the page itself is not on screen, so a non-empty text counts as
    // well and the error can be read before the page is shown.
    return m_error->isVisible() || !m_error->text().isEmpty() ? m_error->text() : QString();
}

void PlayerJoinPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_onBack) {
        m_onBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlayerJoinPage::join()
{
    // The disabled button stops clicks, but Return in either field still comes here while a join
    // runs.
    if (m_joining)
        return;
    const QString code = m_code->text().trimmed();
    const QString name = m_name->text().trimmed();
    const bool codeOk = code.size() == kCodeLength;
    const bool nameOk = !name.isEmpty();
    m_codeError->setText(codeOk ? QString() : QStringLiteral("Enter the full 6-character code"));
    m_codeError->setVisible(!codeOk);
    m_nameError->setText(nameOk ? QString() : QStringLiteral("Enter your name"));
    m_nameError->setVisible(!nameOk);
    if (!codeOk || !nameOk)
        return;
    detach(joinTask(code, name), QStringLiteral("joining a quiz"));
}

void PlayerJoinPage::setJoining(bool joining)
{
    m_joining = joining;
    m_joinButton->setEnabled(!joining);
    m_joinButton->setText(joining ? QStringLiteral("Joining…") : QStringLiteral("Join game"));
}

// Joins, fetches the session and its question count, then swaps in the game page. The code and
// name are taken by value because join() returns, and its locals die, while this is still waiting.
// The page may be closed during a wait, so alive is tested after each co_await before a member is
// used.
QCoro::Task<> PlayerJoinPage::joinTask(QString code, QString name)
{
    const ObjectGuard alive(this);
    setJoining(true);
    m_error->clear();
    m_error->hide();
    try {
        auto joining = m_services.service.joinSession(code, name);
        const GamePlayer player = co_await joining;
        if (!alive)
            co_return;
        // A code taken from a link has not been through normaliseCode(), so it is upper-cased here
        // for the lookup.
        auto fetching = m_services.service.fetchSession(code.toUpper());
        const std::optional<GameSession> session = co_await fetching;
        if (!alive)
            co_return;
        if (!session)
            throw QuizError("Session not found after joining.");
        auto counting = m_services.service.fetchQuestionCount(session->id);
        const int count = co_await counting;
        if (!alive)
            co_return;
        auto* game =
            new GamePage(m_services.service, m_services.clock, *session, player, false, count);
        game->flow().setWritesInFlight(m_services.writes);
        // On success m_joining stays true, so no second join can start from the page that is being
        // replaced.
        replacePage(this, game);
    } catch (...) {
        if (!alive)
            co_return;
        m_error->setText(quizErrorText());
        m_error->show();
        setJoining(false);
    }
}

// ---- Host lobby

HostLobbyPage::HostLobbyPage(QuizServices services, LobbySet set, int defaultSeconds,
                             QString hostName, QUrl site, std::function<void()> onBack,
                             QWidget* parent)
    : QWidget(parent), m_services(services), m_set(std::move(set)),
      m_hostName(hostName.isEmpty() ? QStringLiteral("Host") : hostName), m_site(std::move(site)),
      m_onBack(std::move(onBack)),
      m_seconds(std::clamp(defaultSeconds, kMinTimerSeconds, kMaxTimerSeconds))
{
    QVBoxLayout* layout = pageColumn(this);
    layout->addLayout(appBar(m_set.name, QStringLiteral("✕"), m_onBack, this));

    m_loadingView = new QProgressBar;
    static_cast<QProgressBar*>(m_loadingView)->setRange(0, 0);
    static_cast<QProgressBar*>(m_loadingView)->setTextVisible(false);
    layout->addWidget(m_loadingView);

    auto* errorLayout = new QVBoxLayout;
    auto* errorIcon = label(QStringLiteral("⚠"), "quizBig");
    errorIcon->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(errorIcon);
    m_errorViewText = label(QString(), "quizError");
    m_errorViewText->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(m_errorViewText);
    auto* retry = new QPushButton(QStringLiteral("Try again"));
    retry->setObjectName(QStringLiteral("quizAccentButton"));
    connect(retry, &QPushButton::clicked, this,
            [this] { detach(createSession(), QStringLiteral("making a quiz")); });
    errorLayout->addWidget(retry);
    m_errorView = card(errorLayout);
    layout->addWidget(m_errorView);

    m_lobbyView = new QWidget;
    auto* lobby = new QVBoxLayout(m_lobbyView);
    lobby->setContentsMargins(0, 0, 0, 0);
    lobby->setSpacing(14);

    auto* codeCard = new QVBoxLayout;
    auto* codeTitle = label(QStringLiteral("Game code"), "quizHeading");
    codeTitle->setAlignment(Qt::AlignCenter);
    codeCard->addWidget(codeTitle);
    m_codeLabel = label(QString(), "quizCode");
    m_codeLabel->setAlignment(Qt::AlignCenter);
    m_codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    codeCard->addWidget(m_codeLabel);
    auto* copy = new QPushButton(QStringLiteral("⧉  Copy join link"));
    copy->setObjectName(QStringLiteral("quizOutlineButton"));
    connect(copy, &QPushButton::clicked, this, &HostLobbyPage::copyLink);
    codeCard->addWidget(copy, 0, Qt::AlignCenter);
    m_linkLabel = label(QString(), nullptr, true);
    m_linkLabel->setAlignment(Qt::AlignCenter);
    m_linkLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    codeCard->addWidget(m_linkLabel);
    lobby->addWidget(card(codeCard));

    auto* settings = new QVBoxLayout;
    settings->addWidget(label(QStringLiteral("Settings"), "quizHeading"));
    m_secondsLabel = label(QString());
    m_secondsLabel->setObjectName(QStringLiteral("quizSecondsLabel"));
    settings->addWidget(m_secondsLabel);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("quizSecondsSlider"));
    m_slider->setRange(kSliderMin / kSliderStep, kSliderMax / kSliderStep);
    // The value is set before the signal is connected, so a time between steps is kept until the
    // slider moves: 47 gives 47 / 5 = 9.4, position 9, while m_seconds and the label stay at 47.
    m_slider->setValue(
        int(std::lround(double(std::clamp(m_seconds, kSliderMin, kSliderMax)) / kSliderStep)));
    // Each new position is sent as it is reached, also in mid-drag. Without a session the value
    // stays in m_seconds, which createSession() passes on.
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
        m_seconds = step * kSliderStep;
        m_secondsLabel->setText(secondsText(m_seconds));
        if (m_session)
            detach(m_services.service.updateTimerSeconds(m_session->id, m_seconds),
                   QStringLiteral("the quiz's time per question"));
    });
    settings->addWidget(m_slider);
    m_hostPlaysBox = new QCheckBox(QStringLiteral("I play too — Host joins as a player"));
    connect(m_hostPlaysBox, &QCheckBox::toggled, this, [this](bool on) {
        m_hostPlays = on;
        if (m_session)
            detach(m_services.service.updateHostPlays(m_session->id, on),
                   QStringLiteral("the quiz's host-plays setting"));
    });
    settings->addWidget(m_hostPlaysBox);
    m_reversedBox = new QCheckBox(
        QStringLiteral("Reversed cards — Answer shown as question, question as answer"));
    // Nothing is sent here: the flag is read in startGame(), when the questions are built.
    connect(m_reversedBox, &QCheckBox::toggled, this, [this](bool on) { m_reversed = on; });
    settings->addWidget(m_reversedBox);
    settings->addWidget(label(QStringLiteral("Correction mode"), "quizHeading"));
    auto* chips = new QHBoxLayout;
    m_automaticChip = new QPushButton(QStringLiteral("Automatic\nText comparison"));
    m_manualChip = new QPushButton(QStringLiteral("Manual\nPlayers self-grade"));
    for (QPushButton* chip : {m_automaticChip, m_manualChip}) {
        chip->setObjectName(QStringLiteral("quizChip"));
        // A click flips a checkable button by itself; setMode() then rebuilds and sets both chips
        // from m_mode, so clicking the chosen one leaves it chosen.
        chip->setCheckable(true);
        chip->setMinimumHeight(56);
        chips->addWidget(chip);
    }
    connect(m_automaticChip, &QPushButton::clicked, this,
            [this] { setMode(CorrectionMode::automatic); });
    connect(m_manualChip, &QPushButton::clicked, this, [this] { setMode(CorrectionMode::manual); });
    settings->addLayout(chips);
    lobby->addWidget(card(settings));

    auto* playersCard = new QVBoxLayout;
    auto* playersHeader = new QHBoxLayout;
    playersHeader->addWidget(label(QStringLiteral("Players"), "quizHeading"));
    m_playerBadge = label(QStringLiteral("0"), "quizBadge");
    playersHeader->addWidget(m_playerBadge);
    playersHeader->addStretch();
    playersCard->addLayout(playersHeader);
    auto* listHolder = new QWidget;
    m_playerList = new QVBoxLayout(listHolder);
    m_playerList->setContentsMargins(0, 0, 0, 0);
    playersCard->addWidget(listHolder);
    lobby->addWidget(card(playersCard));

    m_lobbyError = label(QString(), "quizError");
    m_lobbyError->setAlignment(Qt::AlignCenter);
    lobby->addWidget(m_lobbyError);
    m_startButton = new QPushButton;
    m_startButton->setObjectName(QStringLiteral("quizAccentButton"));
    connect(m_startButton, &QPushButton::clicked, this,
            [this] { detach(startGame(), QStringLiteral("starting a quiz")); });
    lobby->addWidget(m_startButton);
    layout->addWidget(m_lobbyView);
    layout->addStretch();

    m_secondsLabel->setText(secondsText(m_seconds));
    rebuild();
    // Comes last because createSession() runs at once up to its first wait, and its rebuild() uses
    // the widgets made above.
    detach(createSession(), QStringLiteral("making a quiz"));
}

QString HostLobbyPage::secondsText(int seconds)
{
    return QString::number(seconds) + QStringLiteral("s per question");
}

HostLobbyPage::~HostLobbyPage()
{
    // After the start the game page uses the same service and session, so the lobby must neither
    // unsubscribe nor delete.
    if (m_started)
        return;
    m_services.service.unsubscribe();
    if (!m_session || m_session->status != GameStatus::lobby)
        return;
    // The players learn of the end from the session's change: once the session is deleted,
    // nothing tells them they were in it.
    auto closing = [](MultiplayerService& service, QString id) -> QCoro::Task<> {
        // The lambda captures nothing and gets the id by value, because both it and the page are
        // gone while the coroutine may still be waiting; the service is held by reference and must
        // outlive it.
        try {
            auto ending = service.endGame(id);
            co_await ending;
        } catch (...) {
        }
        // Runs even if ending failed, since the catch above swallows that error; a failure to
        // delete goes on to detach.
        auto deleting = service.deleteSession(id);
        co_await deleting;
    };
    detach(closing(m_services.service, m_session->id),
           QStringLiteral("closing a quiz in its lobby"));
}

// The host may be in the list too; leaving the host out means the start button waits for at least
// one other player.
int HostLobbyPage::nonHostPlayerCount() const
{
    int count = 0;
    for (const GamePlayer& p : m_players)
        count += p.isHost ? 0 : 1;
    return count;
}

void HostLobbyPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_onBack) {
        m_onBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Shows the loading bar, makes the session with the settings as they stand, loads its players and
// then follows its changes. It runs from the constructor and again from the retry button; a
// failure becomes m_error, which rebuild() shows.
QCoro::Task<> HostLobbyPage::createSession()
{
    const ObjectGuard alive(this);
    m_loading = true;
    m_error.clear();
    rebuild();
    try {
        auto creating =
            m_services.service.createSession(m_set.id, m_seconds, m_hostPlays, m_mode, m_hostName);
        GameSession session = co_await creating;
        if (!alive) {
            // Closed meanwhile: the session goes again.
            detach(m_services.service.deleteSession(session.id),
                   QStringLiteral("deleting a quiz made after its lobby closed"));
            co_return;
        }
        if (m_session && m_session->status == GameStatus::lobby)
            detach(m_services.service.deleteSession(m_session->id),
                   QStringLiteral("deleting a quiz tried again"));
        // Stored before the players are fetched, so if that fetch fails rebuild() keeps the lobby
        // and its code in view, with the error below, instead of the error card.
        m_session = session;
        auto fetching = m_services.service.fetchPlayers(session.id);
        QList<GamePlayer> players = co_await fetching;
        if (!alive)
            co_return;
        m_players = std::move(players);
        m_loading = false;
        // Needs m_session for its id, and follows the assignment of m_players, which would
        // otherwise overwrite players added by a listener.
        subscribe();
        rebuild();
    } catch (...) {
        if (!alive)
            co_return;
        m_error = quizErrorText();
        m_loading = false;
        rebuild();
    }
}

void HostLobbyPage::subscribe()
{
    // The listeners are handed to the service and may be called after the page has gone, so they
    // hold a QPointer, which is null by then, rather than this.
    QPointer<HostLobbyPage> self(this);
    SessionListeners listeners;
    listeners.onSessionUpdated = [self](const GameSession& session) {
        // Once m_started is set, replacePage() may have deleted the labels while the page lives on
        // around the game, so rebuild() must not run again.
        if (!self || self->m_started)
            return;
        self->m_session = session;
        self->rebuild();
    };
    listeners.onPlayerJoined = [self](const GamePlayer& player) {
        if (!self || self->m_started)
            return;
        for (const GamePlayer& p : std::as_const(self->m_players))
            if (p.id == player.id)
                return;
        self->m_players.append(player);
        self->rebuild();
    };
    listeners.onPlayerUpdated = [self](const GamePlayer& player) {
        if (!self || self->m_started)
            return;
        for (GamePlayer& p : self->m_players)
            if (p.id == player.id)
                p = player;
        self->rebuild();
    };
    detach(m_services.service.subscribeToSession(m_session->id, std::move(listeners)),
           QStringLiteral("following the quiz lobby"));
}

// Copies the page's state to the widgets, so it can be called after a change to the members
// without knowing which one changed. Player rows are thrown away and made anew, while the slider
// is left alone.
void HostLobbyPage::rebuild()
{
    m_loadingView->setVisible(m_loading);
    // An error has two places: this card when no session was made, and the line under the lobby
    // when there is one.
    m_errorView->setVisible(!m_loading && !m_error.isEmpty() && !m_session);
    m_errorViewText->setText(m_error.isEmpty() ? QStringLiteral("Something went wrong") : m_error);
    m_lobbyView->setVisible(!m_loading && (m_error.isEmpty() || m_session));
    const QString code = m_session ? m_session->id : QString();
    m_codeLabel->setText(code);
    m_linkLabel->setText(joinLink(m_site, code));
    m_automaticChip->setChecked(m_mode == CorrectionMode::automatic);
    m_manualChip->setChecked(m_mode == CorrectionMode::manual);
    const int count = nonHostPlayerCount();
    m_playerBadge->setText(QString::number(count));
    // takeAt gives up the layout item but not its widget, so both are disposed of; deleteLater
    // leaves the row alive until control returns to the event loop.
    while (QLayoutItem* item = m_playerList->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (count == 0) {
        m_playerList->addWidget(label(QStringLiteral("Waiting for players…"), nullptr, true));
    }
    for (const GamePlayer& p : std::as_const(m_players)) {
        if (p.isHost)
            continue;
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 2, 0, 2);
        const QString initial =
            p.displayName.isEmpty() ? QStringLiteral("?") : p.displayName.left(1).toUpper();
        QLabel* avatar = label(initial, "quizAvatar");
        avatar->setFixedSize(32, 32);
        avatar->setAlignment(Qt::AlignCenter);
        rowLayout->addWidget(avatar);
        QLabel* name = label(p.displayName);
        name->setWordWrap(false);
        rowLayout->addWidget(name, 1);
        rowLayout->addWidget(label(QStringLiteral("✔"), "quizCheck"));
        m_playerList->addWidget(row);
    }
    m_lobbyError->setText(m_error);
    m_lobbyError->setVisible(!m_error.isEmpty());
    m_startButton->setEnabled(count > 0 && !m_starting && m_session.has_value());
    m_startButton->setText(m_starting  ? QStringLiteral("Starting…")
                           : count > 0 ? QStringLiteral("▶  Start game")
                                       : QStringLiteral("Waiting for players"));
}

void HostLobbyPage::copyLink()
{
    QApplication::clipboard()->setText(joinLink(m_site, m_session ? m_session->id : QString()));
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(SnackBarMessage{.text = QStringLiteral("Join link copied!"),
                                            .duration = std::chrono::seconds(2)});
}

// Changes the chips first, without waiting for the server. With no session yet the mode is kept
// and goes along with createSession().
void HostLobbyPage::setMode(CorrectionMode mode)
{
    m_mode = mode;
    rebuild();
    if (m_session)
        detach(m_services.service.updateCorrectionMode(m_session->id, mode),
               QStringLiteral("the quiz's correction mode"));
}

// Sends the questions, fetches the session again and swaps in the game page. m_starting blocks a
// second click and is cleared on failure alone, so the button cannot start the same game twice.
QCoro::Task<> HostLobbyPage::startGame()
{
    if (!m_session || m_starting)
        co_return;
    const ObjectGuard alive(this);
    m_starting = true;
    m_error.clear();
    rebuild();
    try {
        const auto shuffle = [](QStringList& choices) {
            // A Fisher-Yates shuffle: bounded(i + 1) gives 0 to i, so an item may stay where it
            // is. With 4 choices i goes 3, 2, 1; lists of 0 or 1 are left unchanged.
            for (qsizetype i = choices.size() - 1; i > 0; --i)
                choices.swapItemsAt(i, qsizetype(QRandomGenerator::system()->bounded(int(i) + 1)));
        };
        auto starting = m_services.service.startGame(questionsOf(m_set.cards, m_reversed, shuffle),
                                                     m_session->id);
        co_await starting;
        if (!alive)
            co_return;
        // Prefers the player marked as host, then the first in the list, then a placeholder when
        // the list is empty, so the game page gets a player in each case.
        GamePlayer host = m_players.isEmpty() ? GamePlayer::placeholder() : m_players.first();
        for (const GamePlayer& p : std::as_const(m_players))
            if (p.isHost) {
                host = p;
                break;
            }
        auto fetching = m_services.service.fetchSession(m_session->id);
        const std::optional<GameSession> started = co_await fetching;
        if (!alive)
            co_return;
        GameSession session = started.value_or(*m_session);
        // Set before the swap, so that the destructor leaves the session alone and late listener
        // calls are ignored.
        m_started = true;
        // questionsOf() makes one question for each card, so the number of cards serves as the
        // number of questions.
        auto* game = new GamePage(m_services.service, m_services.clock, session, host, true,
                                  int(m_set.cards.size()));
        game->flow().setWritesInFlight(m_services.writes);
        replacePage(this, game);
    } catch (...) {
        if (!alive)
            co_return;
        m_error = quizErrorText();
        m_starting = false;
        rebuild();
    }
}

} // namespace tavora::quiz
