/*
 * Runs a geography quiz in which a country is shown as a shape or on a world map, or has to be
 * found on the map. FindCountryRound holds questions, score and settings; the page passes it
 * choices, typed text and map taps, plays a sound for the outcome and then lets refresh() derive
 * what is visible. WorldMapView and CountryShapeView only draw what refresh() hands them. setup()
 * starts a round and its stopwatch, and finish() stops it, records the result and opens the result
 * sheet. Without map data no round exists, and the handlers return early.
 */
#include "find_country_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "games/word_games_look.h"
#include "model/daily_play.h"
#include "model/daily_seed.h"
#include "model/game_feedback.h"
#include "shell/game_sheets.h"
#include "shell/games_look.h"
#include "src/core/async.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/menu.h"
#include "world_map_projection.h"

namespace tavora::games {
namespace {

// The daily seed, completion mark, best time and streak share this key, so each call has to use
// the same one.
QString countryGameId()
{
    return QStringLiteral("country_map");
}
QString countryTitle()
{
    return QStringLiteral("Find the Country");
}

QPushButton* button(const QString& text, gameslook::Sheet sheet, const AppPalette& palette,
                    QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    gameslook::style(b, sheet, palette);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    return b;
}

// Plain text keeps names and other inserted strings from being interpreted as rich text.
QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// ---- World map

WorldMapView::WorldMapView(std::shared_ptr<const GeoData> data, QWidget* parent)
    : QWidget(parent), m_data(std::move(data))
{
    setMinimumSize(80, 40);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Makes layouts ask for a height that suits the width they offer, which a map of fixed
    // proportions needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// refresh() passes the marks every time it runs, so equal marks return early and spare a repaint
// of the whole map.
void WorldMapView::setMarks(QHash<QString, MapMark> marks)
{
    if (marks == m_marks)
        return;
    m_marks = std::move(marks);
    update();
}

// An empty handler turns tapping off; the cursor follows, so the crosshair appears only while a
// tap is accepted.
void WorldMapView::setTapHandler(std::function<void(const GeoCountry*)> handler)
{
    m_onTap = std::move(handler);
    setCursor(m_onTap ? Qt::CrossCursor : Qt::ArrowCursor);
}

// The largest rectangle twice as wide as tall that fits, centred in the widget. At 600 by 400 it
// is 600 by 300 starting at y = 50; at 600 by 200 it is 400 by 200 starting at x = 100. Below 2
// pixels of width it is empty, and callers must check for that.
QRectF WorldMapView::mapArea() const
{
    const double w = std::min<double>(width(), 2.0 * height());
    if (w < 2)
        return {};
    return QRectF((width() - w) / 2, (height() - w / 2) / 2, w, w / 2);
}

void WorldMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_paths.clear();
}

void WorldMapView::paintEvent(QPaintEvent*)
{
    const QRectF area = mapArea();
    if (area.isEmpty() || !m_data)
        return;
    const bool dark = AppPalette::of(this).dark;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(area, 14, 14);
    p.setClipPath(clip);
    p.fillRect(area, wordlook::mapBackground(dark));
    // The paths start at the map's own corner, so the painter is moved there. The clip and
    // background above are in widget coordinates and have to come before this.
    p.translate(area.topLeft());
    // Paths are rebuilt only when the size changes, not on every clock tick.
    if (m_paths.empty() || m_pathsFor != area.size()) {
        m_paths.clear();
        // m_paths runs parallel to countries(): the drawing loop below uses one index for both, so
        // no country may be skipped here.
        for (const GeoCountry& country : m_data->countries())
            m_paths.push_back(countryMapPath(country, area.size()));
        m_pathsFor = area.size();
    }
    QPen outline(wordlook::mapOutline(dark), 0.4);
    const auto& countries = m_data->countries();
    // Unmarked countries are drawn in the first pass and marked ones in the second, so a
    // neighbour's fill or outline never covers a highlighted border.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < countries.size(); ++i) {
            // Marks are keyed by the name in the map data, not by the name shown to the player.
            const auto mark = m_marks.constFind(countries[i].name());
            const bool marked = mark != m_marks.constEnd();
            if (marked != (pass == 1))
                continue;
            QColor fill = wordlook::mapFill(dark);
            if (marked)
                fill = *mark == MapMark::Current ? wordlook::highlight(dark)
                       : *mark == MapMark::Right ? wordlook::right()
                                                 : wordlook::wrong();
            p.fillPath(m_paths[i], fill);
            p.strokePath(m_paths[i], outline);
        }
}

// Turns a left click into a map tap. Other buttons, or a map without a handler, go to the base
// class, which leaves the event to the parent.
void WorldMapView::mousePressEvent(QMouseEvent* event)
{
    if (!m_onTap || !m_data || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QRectF area = mapArea();
    if (area.isEmpty())
        return;
    // Converts to the coordinates the paths are drawn in: with the map starting at (0, 50), a
    // click at (300, 200) becomes (300, 150). Clicks on the empty border around the map are
    // dropped by the next check.
    const QPointF local = event->position() - area.topLeft();
    if (local.x() < 0 || local.y() < 0 || local.x() > area.width() || local.y() > area.height())
        return;
    // The handler may replace itself (the page redraws on the answer): call a copy.
    const auto onTap = m_onTap;
    onTap(countryAtTap(*m_data, local, area.size()));
}

// ---- Country shape

CountryShapeView::CountryShapeView(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(180);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Keeps only the pointer, so the country must outlive its use here; the page holds the map data it
// points into. Null is allowed and shows the globe.
void CountryShapeView::setCountry(const GeoCountry* country)
{
    if (country == m_country)
        return;
    m_country = country;
    update();
}

void CountryShapeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shape is fitted to the current widget size on every paint, so a resize needs no extra
    // handling. Without a country or a usable fit, the globe is drawn instead.
    const std::optional<ShapeFit> fit =
        m_country ? fitShape(m_country->rings(), size()) : std::nullopt;
    if (!fit) {
        QFont font = p.font();
        font.setPixelSize(80);
        p.setFont(font);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("🌍"));
        return;
    }
    const QColor colour = wordlook::highlight(AppPalette::of(this).dark);
    QColor fill = colour;
    fill.setAlphaF(0.7);
    // Each ring becomes a closed path of its own, so separate parts of a country, such as islands,
    // are not joined by a line.
    for (const GeoRing& ring : m_country->rings()) {
        if (ring.empty())
            continue;
        QPolygonF polygon;
        polygon.reserve(static_cast<qsizetype>(ring.size()));
        for (const QPointF& point : ring)
            polygon.append(fit->map(point));
        QPainterPath path;
        path.addPolygon(polygon);
        path.closeSubpath();
        p.fillPath(path, fill);
        p.strokePath(path, QPen(colour, 1.5));
    }
}

// ---- The page

FindCountryPage::FindCountryPage(GameContext context, std::shared_ptr<const GeoData> map,
                                 QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_data(std::move(map)),
      m_watch(m_context.clock), m_timer(new QTimer(this))
{
    const AppPalette palette = AppPalette::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);

    // The number passed in is also the button's position in m_menus. refresh() and openMenu() rely
    // on it, so the three calls below must keep the order 0, 1, 2.
    auto menuButton = [this](const QString& icon, const QString& tooltip, int which) {
        auto* b = new IconButton(icon, tooltip, this);
        connect(b, &IconButton::clicked, this, [this, which] { openMenu(which); });
        m_menus.append(b);
        m_actions.append(b);
    };
    menuButton(QStringLiteral("touch_app"), QStringLiteral("Mode"), 0);
    menuButton(QStringLiteral("flag"), QStringLiteral("Question type"), 1);
    menuButton(QStringLiteral("crop_square"), QStringLiteral("Map style"), 2);

    // Without map data only the message is built. m_round stays empty and widgets such as m_field
    // are never created, which is why the handlers test m_round before anything else.
    if (!m_data) {
        m_unavailable = plainLabel(this);
        m_unavailable->setText(QStringLiteral("The country map could not be loaded."));
        m_unavailable->setAlignment(Qt::AlignCenter);
        column->addWidget(m_unavailable, 1);
        for (IconButton* b : m_menus)
            b->setEnabled(false);
        return;
    }

    auto* progressRow = new QHBoxLayout;
    m_progress = plainLabel(this);
    m_counter = plainLabel(this);
    QFont bold = m_counter->font();
    bold.setBold(true);
    m_counter->setFont(bold);
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_counter);
    column->addLayout(progressRow);

    m_roundDone = plainLabel(this);
    QFont big = m_roundDone->font();
    big.setBold(true);
    big.setPixelSize(18);
    m_roundDone->setFont(big);
    m_roundDone->setAlignment(Qt::AlignCenter);
    column->addWidget(m_roundDone);

    m_card = new QWidget(this);
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(0, 0, 0, 0);
    m_question = plainLabel(m_card);
    m_question->setAlignment(Qt::AlignCenter);
    m_question->setWordWrap(true);
    QFont questionFont = m_question->font();
    questionFont.setPixelSize(16);
    questionFont.setBold(true);
    m_question->setFont(questionFont);
    card->addWidget(m_question);
    m_shape = new CountryShapeView(m_card);
    card->addWidget(m_shape);
    m_map = new WorldMapView(m_data, m_card);
    card->addWidget(m_map);
    column->addWidget(m_card);

    m_options = new QWidget(this);
    m_optionGrid = new QGridLayout(m_options);
    m_optionGrid->setContentsMargins(0, 0, 0, 0);
    m_optionGrid->setSpacing(8);
    // Four buttons in two columns are made once; refresh() only changes their text and visibility.
    for (int i = 0; i < 4; ++i) {
        auto* option = new QPushButton(m_options);
        wordlook::apply(option, wordlook::option(palette));
        option->setCursor(Qt::PointingHandCursor);
        option->setMinimumHeight(44);
        // The button's text is the answer itself, so it must stay exactly the choice given by the
        // round, without numbering or decoration.
        connect(option, &QPushButton::clicked, this, [this, option] { answer(option->text()); });
        m_optionGrid->addWidget(option, i / 2, i % 2);
        m_optionButtons.append(option);
    }
    column->addWidget(m_options);

    m_typeRow = new QWidget(this);
    auto* typeColumn = new QVBoxLayout(m_typeRow);
    typeColumn->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(m_typeRow);
    wordlook::apply(m_field, wordlook::textField(palette));
    // Enter in the field and the Submit button take the same path through answer().
    connect(m_field, &QLineEdit::returnPressed, this, [this] { answer(m_field->text()); });
    typeColumn->addWidget(m_field);
    auto* typeButtons = new QHBoxLayout;
    auto* show = button(QStringLiteral("Show"), gameslook::Sheet::outlinedButton, palette, m_typeRow);
    auto* submit = button(QStringLiteral("Submit"), gameslook::Sheet::filledButton, palette, m_typeRow);
    connect(show, &QPushButton::clicked, this, &FindCountryPage::revealAnswer);
    connect(submit, &QPushButton::clicked, this, [this] { answer(m_field->text()); });
    typeButtons->addWidget(show);
    typeButtons->addWidget(submit);
    typeColumn->addLayout(typeButtons);
    column->addWidget(m_typeRow);

    m_showAnswer = button(QStringLiteral("Show answer"), gameslook::Sheet::outlinedButton, palette, this);
    connect(m_showAnswer, &QPushButton::clicked, this, &FindCountryPage::revealAnswer);
    column->addWidget(m_showAnswer);

    m_feedback = new QFrame(this);
    auto* feedbackColumn = new QVBoxLayout(m_feedback);
    auto* feedbackRow = new QHBoxLayout;
    m_feedbackMark = plainLabel(m_feedback);
    m_feedbackText = plainLabel(m_feedback);
    m_feedbackText->setFont(bold);
    m_feedbackText->setWordWrap(true);
    feedbackRow->addWidget(m_feedbackMark);
    feedbackRow->addWidget(m_feedbackText, 1);
    feedbackColumn->addLayout(feedbackRow);
    m_next = button(QStringLiteral("Next"), gameslook::Sheet::filledButton, palette, m_feedback);
    connect(m_next, &QPushButton::clicked, this, &FindCountryPage::nextQuestion);
    feedbackColumn->addWidget(m_next);
    column->addWidget(m_feedback);
    column->addStretch(1);

    m_map->setTapHandler([this](const GeoCountry* hit) { tapMap(hit); });
    connect(m_timer, &QTimer::timeout, this, &FindCountryPage::refreshClock);
    // Created after the widgets because setup() uses the round without checking it and ends in
    // refresh(), which fills those widgets.
    m_round.emplace(*m_data, DailySeed::seedFor(countryGameId(), m_context.clock));
    setup();
}

FindCountryPage::~FindCountryPage() = default;

// Checks once per page whether today's round was already played. Without a round there is nothing
// to practise, so the sheet is not offered.
void FindCountryPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_checkedToday || !m_round)
        return;
    m_checkedToday = true;
    // Delayed until the event loop runs again, so the sheet opens after the show event is done.
    // The practice flag is read at that later moment.
    QTimer::singleShot(0, this, [this] {
        if (m_practice || !m_context.play.playedToday(countryGameId()))
            return;
        detach(showSolvedTodaySheet(this, [this] { startPractice(); }, countryTitle(), m_context.close),
               QStringLiteral("solved-today sheet"));
    });
}

// Starts the round over with an empty field and a clock at zero. The caller must make sure that
// m_round exists.
void FindCountryPage::setup()
{
    const std::int64_t seed = m_practice ? DailySeed::practiceSeed(m_context.clock)
                                         : DailySeed::seedFor(countryGameId(), m_context.clock);
    m_round->setup(seed);
    m_field->clear();
    m_watch.restart();
    m_timer->start(1000);
    refresh();
}

void FindCountryPage::startPractice()
{
    // Stays set for the life of the page, so a later change of question type or map style also
    // draws a practice seed.
    m_practice = true;
    setup();
}

// Choosing or typing only changes how the same question is answered, so the round and its clock go
// on. A new question type or map style restarts both.
void FindCountryPage::chooseMode(AnswerMode mode)
{
    if (!m_round)
        return;
    m_round->setMode(mode);
    refresh();
}

void FindCountryPage::chooseKind(QuestionKind kind)
{
    // Picking the current type again returns here; otherwise it would throw away the progress of
    // the round.
    if (!m_round || kind == m_round->kind())
        return;
    m_round->setKind(kind);
    setup();
}

void FindCountryPage::chooseView(MapView view)
{
    if (!m_round || view == m_round->view())
        return;
    m_round->setView(view);
    setup();
}

// Handles the option buttons and the typed field alike. Only a right or wrong answer makes a
// sound; for other outcomes the page is simply redrawn.
void FindCountryPage::answer(const QString& text)
{
    if (!m_round)
        return;
    const auto outcome = m_round->submit(text);
    if (outcome == FindCountryRound::Outcome::Correct)
        m_context.feedback.correct();
    else if (outcome == FindCountryRound::Outcome::Wrong)
        m_context.feedback.wrong();
    // A skipped question can be the last one, and then the round ends here without a press of
    // Next.
    if (outcome == FindCountryRound::Outcome::Skipped && m_round->finished())
        return finish();
    refresh();
}

// Goes straight to the round and plays no sound, unlike a submitted answer.
void FindCountryPage::revealAnswer()
{
    if (!m_round)
        return;
    m_round->reveal();
    refresh();
}

// The counterpart of answer() for the map: the round judges the tapped country, and the outcome
// picks the sound.
void FindCountryPage::tapMap(const GeoCountry* hit)
{
    if (!m_round)
        return;
    const auto outcome = m_round->mapTap(hit);
    if (outcome == FindCountryRound::Outcome::Correct)
        m_context.feedback.correct();
    else if (outcome == FindCountryRound::Outcome::Wrong)
        m_context.feedback.wrong();
    refresh();
}

// Ignored until the current question is answered, so it cannot be used to pass over one.
void FindCountryPage::nextQuestion()
{
    if (!m_round || !m_round->answered())
        return;
    m_field->clear();
    // next() returns true when there are no questions left, and finish() then does the redraw
    // itself.
    if (m_round->next())
        return finish();
    refresh();
}

// Closes a round whatever its score: unlike a game that can be lost, each finished round counts as
// completed and may set a best time.
void FindCountryPage::finish()
{
    // Stopping the watch first keeps the displayed time, the recorded time and the time on the
    // sheet equal.
    m_watch.stop();
    m_timer->stop();
    m_context.feedback.win();
    refresh();
    DailyPlay& play = m_context.play;
    play.markCompleted(countryGameId());
    const int score = m_round->score(), total = m_round->total();
    const bool perfect = score == total;
    const qint64 seconds = m_watch.elapsedSeconds();
    const bool record = play.recordBestTime(countryGameId(), seconds);
    // Read after the new time is recorded, so a record is already included.
    const std::optional<int> best = play.bestTime(countryGameId());
    GameResult result;
    result.emoji = perfect ? QStringLiteral("🌍") : QStringLiteral("🗺️");
    // A perfect score outranks a record. Finding 7 of 10 without a record reads "7/10 found", and
    // with one "New record!".
    result.title = perfect  ? QStringLiteral("Perfect round!")
                   : record ? QStringLiteral("New record!")
                            : QStringLiteral("%1/%2 found").arg(score).arg(total);
    result.detail = DailyPlay::fmtTime(seconds) + QStringLiteral(" · %1/%2").arg(score).arg(total);
    if (best)
        result.detail += QStringLiteral(" · Best: ") + DailyPlay::fmtTime(*best);
    result.streak = play.streak(countryGameId());
    result.celebrate = perfect || record;
    result.onDone = m_context.close;
    detach(showGameResult(this, std::move(result)), QStringLiteral("country result sheet"));
}

// Runs on each timer tick and updates this one label, which avoids a full refresh() every second.
void FindCountryPage::refreshClock()
{
    if (!m_round)
        return;
    m_progress->setText(QStringLiteral("%1/%2 found  ·  ").arg(m_round->score()).arg(m_round->total()) +
                        DailyPlay::fmtTime(m_watch.elapsedSeconds()));
}

// Derives all visibility from the round. While a question is open, exactly one answer control
// shows: the options, the text field or, when finding on the map, "Show answer". Once answered,
// the feedback bar with Next replaces it; once finished, the card and controls give way to the
// completion line.
void FindCountryPage::refresh()
{
    if (!m_round)
        return;
    const FindCountryRound& r = *m_round;
    refreshClock();
    // The index counts from 0, so the first of ten questions shows as "1 / 10". The minimum keeps
    // an index past the end from showing more than the total.
    const int shown = std::min(r.questionIndex() + 1, r.total());
    m_counter->setText(QStringLiteral("%1 / %2").arg(r.finished() ? r.total() : shown).arg(r.total()));
    m_menus[0]->setIconName(r.mode() == AnswerMode::Choose ? QStringLiteral("touch_app")
                                                           : QStringLiteral("keyboard"));
    m_menus[2]->setIconName(r.view() == MapView::Shape ? QStringLiteral("crop_square")
                                                       : QStringLiteral("public"));
    const bool finished = r.finished();
    // Open means the question still waits for an answer; the input controls below depend on it.
    const bool open = !finished && !r.answered();
    m_roundDone->setVisible(finished);
    m_roundDone->setText(QStringLiteral("Round complete! %1/%2").arg(r.score()).arg(r.total()));
    m_card->setVisible(!finished);
    if (!finished) {
        m_question->setText(r.questionLabel());
        const bool shape = r.view() == MapView::Shape;
        m_shape->setVisible(shape);
        m_map->setVisible(!shape);
        m_shape->setCountry(r.current());
        m_map->setMarks(r.mapMarks());
        // The map takes taps only while a question that asks to find the country is open. After
        // the answer an empty handler is set, so another tap has no effect.
        m_map->setTapHandler(r.view() == MapView::MapFind && open
                                 ? std::function<void(const GeoCountry*)>(
                                       [this](const GeoCountry* hit) { tapMap(hit); })
                                 : nullptr);
    }
    const bool find = r.view() == MapView::MapFind;
    m_showAnswer->setVisible(open && find);
    const bool choose = open && !find && r.mode() == AnswerMode::Choose;
    m_options->setVisible(choose);
    if (choose) {
        const QStringList options = r.choices();
        for (int i = 0; i < m_optionButtons.size(); ++i) {
            m_optionButtons[i]->setVisible(i < options.size());
            // value() returns an empty string past the end of the list, where indexing would be
            // out of range; those buttons are hidden anyway.
            m_optionButtons[i]->setText(options.value(i));
        }
    }
    const bool typing = open && !find && r.mode() == AnswerMode::Type;
    // Focus is given only when the row is about to appear, so a refresh during typing does not
    // move it. The call is deferred because the row is still hidden at this point, and it is
    // skipped while the page itself is not shown.
    if (typing && !m_typeRow->isVisible() && isVisible())
        QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
            if (field)
                field->setFocus();
        });
    m_typeRow->setVisible(typing);
    m_field->setPlaceholderText(r.kind() == QuestionKind::Country
                                    ? QStringLiteral("Type the country name...")
                                    : QStringLiteral("Type the capital..."));
    const bool answered = !finished && r.answered();
    // The bar's colours and texts are filled in only while it is visible, since they describe the
    // last answer.
    m_feedback->setVisible(answered);
    if (answered) {
        wordlook::apply(m_feedback, wordlook::feedbackBar(r.lastCorrect()));
        m_feedbackMark->setText(r.lastCorrect() ? QStringLiteral("✔") : QStringLiteral("✘"));
        wordlook::apply(m_feedbackMark, wordlook::feedbackMark(r.lastCorrect()));
        m_feedbackText->setText(r.answerText());
        // On question index 9 of 10, 9 + 1 reaches the total and the button reads "Finish".
        m_next->setText(r.questionIndex() + 1 >= r.total() ? QStringLiteral("Finish")
                                                           : QStringLiteral("Next"));
    }
}

void FindCountryPage::openMenu(int which)
{
    if (!m_round)
        return;
    auto* menu = new PopupMenu(window());
    // The menu belongs to the window, not to this page, so without this each opening would leave
    // another menu behind.
    connect(menu, &PopupMenu::closed, menu, &QObject::deleteLater);
    // For the same reason the menu may outlive the page. The guarded pointer is checked before an
    // action runs, because the actions capture the page directly.
    QPointer<FindCountryPage> self(this);
    auto add = [&](const QString& text, std::function<void()> act) {
        // The action is copied into the item, since the helper and its arguments are gone by the
        // time the player chooses.
        menu->addItem(QString(), text, [self, act] {
            if (self)
                act();
        });
    };
    if (which == 0) {
        add(QStringLiteral("Choose"), [this] { chooseMode(AnswerMode::Choose); });
        add(QStringLiteral("Type"), [this] { chooseMode(AnswerMode::Type); });
    } else if (which == 1) {
        add(QStringLiteral("Country"), [this] { chooseKind(QuestionKind::Country); });
        add(QStringLiteral("Capital"), [this] { chooseKind(QuestionKind::Capital); });
    } else {
        add(QStringLiteral("Country shape"), [this] { chooseView(MapView::Shape); });
        add(QStringLiteral("World map — name it"), [this] { chooseView(MapView::MapName); });
        add(QStringLiteral("World map — find it"), [this] { chooseView(MapView::MapFind); });
    }
    IconButton* anchor = m_menus[which];
    // The point is the button's lower left corner in screen coordinates, so the menu opens
    // directly beneath it.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

} // namespace tavora::games
