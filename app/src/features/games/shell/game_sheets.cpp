/*
 * Builds the modal sheets shown around a game: the rules, the result and the "already solved"
 * choice. Each one is a coroutine that fills a glass card, measures it with fitted(), opens a
 * sheet over the context widget and waits for the value a button passes to done(). Callbacks run
 * only after that wait, and only if a QPointer shows that the context widget still exists. With a
 * null context the functions return at once and call nothing back.
 */
#include "game_sheets.h"

#include <QClipboard>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "confetti_burst.h"
#include "games_look.h"
#include "glass_card.h"
#include "glass_pill.h"
#include "model/game_rules.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::games {

namespace {

using gameslook::Sheet;

// Plain text keeps characters such as "<" in a title or rule from being read as markup. Wrapping
// is on by default, which makes a label's height depend on its width; that is why fitted() exists.
// Short labels that must stay on one line switch it off again.
QLabel* label(const QString& text, Sheet part, const AppPalette& palette,
              Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(alignment);
    gameslook::style(l, part, palette);
    return l;
}

// The object name is what findChild looks the button up by, so renaming one breaks the tests that
// press it.
QPushButton* button(const QString& text, Sheet part, const AppPalette& palette,
                    const QString& objectName)
{
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    gameslook::style(b, part, palette);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The result's emoji, popping from nothing to full size with an elastic curve.
class EmojiPop final : public QWidget {
public:
    EmojiPop(const QString& emoji, QWidget* parent = nullptr)
        : QWidget(parent), m_emoji(emoji), m_animation(new QVariantAnimation(this))
    {
        setFixedHeight(72);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setDuration(500);
        // An elastic curve swings past its end value before it settles, so the scale goes above 1
        // for a moment. At 1.25 the 52 pixel font is drawn at 65 pixels, still within the fixed
        // height of 72.
        QEasingCurve elastic(QEasingCurve::OutElastic);
        elastic.setPeriod(0.4);
        m_animation->setEasingCurve(elastic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_scale = v.toReal();
            update();
        });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // Starts on the first show only: once the animation has run, the scale is 1, so hiding and
        // showing the widget again does not replay the pop.
        if (m_animation->state() == QAbstractAnimation::Stopped && m_scale == 0)
            m_animation->start();
    }
    void paintEvent(QPaintEvent*) override
    {
        // Nothing is drawn at a scale near zero, where the painter's transform would collapse to a
        // point.
        if (m_scale <= 0.01)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = painter.font();
        font.setPixelSize(52);
        painter.setFont(font);
        // Moving the origin to the centre first makes the scale grow the emoji from its middle;
        // the text rectangle is therefore centred on the origin, not on the top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(m_scale, m_scale);
        painter.drawText(QRectF(-width() / 2.0, -height() / 2.0, width(), height()),
                         Qt::AlignCenter, m_emoji);
    }

private:
    QString m_emoji;
    QVariantAnimation* m_animation;
    qreal m_scale = 0;
};

// The outer widget goes to the sheet, while the callers fill the card's layout. The card is a
// child of content, so it is deleted with it.
struct Frame {
    QWidget* content;
    GlassCard* card;
};

// A sheet's content: one glass card on a transparent margin.
Frame frame(QWidget* context)
{
    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(16, 0, 16, 16);
    auto* card = new GlassCard(20, 28, context);
    card->setParent(content);
    outer->addWidget(card);
    return {content, card};
}

// Holds the content at the height its wrapped texts need at the sheet's width.
QWidget* fitted(QWidget* content, QWidget* context)
{
    // Wrapped labels need more height the narrower they are, so the layout is asked at the width
    // the sheet can have: the host's width, capped at kMaxWidth. With no host, 640 stands in for
    // the host's width.
    QWidget* host = ModalOverlay::overlayHost(context);
    const int width = std::min(tavora::Sheet::kMaxWidth, host ? host->width() : 640);
    QLayout* layout = content->layout();
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    // The larger of both heights wins, so the content never gets less than its own size hint.
    content->setMinimumHeight(std::max(height, content->sizeHint().height()));
    return content;
}

} // namespace

QCoro::Task<> showHowToPlay(QWidget* context, QString id)
{
    // Looked up before anything is built, so an id without rules leaves no half-made widgets
    // behind.
    const std::optional<GameRules> rules = localizedRules(id);
    if (!rules || !context)
        co_return;
    const AppPalette palette = AppPalette::of(context);
    Frame f = frame(context);
    QVBoxLayout* layout = f.card->contentLayout();
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(iconText(QStringLiteral("help_outline")));
    icon->setFont(iconFont(22));
    gameslook::tintText(icon, palette.textSecondary);
    head->addWidget(icon);
    head->addWidget(label(QStringLiteral("How to play"), Sheet::title, palette), 1);
    layout->addLayout(head);
    layout->addWidget(label(rules->title, Sheet::accentText, palette));
    for (const QString& line : rules->lines) {
        auto* row = new QHBoxLayout;
        auto* bullet = label(QStringLiteral("•"), Sheet::body, palette);
        // A bullet keeps its natural width; the rule text has the stretch and wraps beside it.
        bullet->setWordWrap(false);
        row->addWidget(bullet, 0, Qt::AlignTop);
        auto* text = label(line, Sheet::body, palette);
        text->setObjectName(QStringLiteral("ruleLine"));
        row->addWidget(text, 1);
        layout->addLayout(row);
    }
    auto* tip = label(QStringLiteral("💡 ") + rules->tip, Sheet::tipBox, palette);
    tip->setObjectName(QStringLiteral("ruleTip"));
    layout->addWidget(tip);
    auto* gotIt = button(QStringLiteral("Got it"), Sheet::filledButton, palette,
                         QStringLiteral("howToPlayGotIt"));
    layout->addWidget(gotIt);
    // fitted() measures the finished layout, so every widget has to be in the card before this
    // line.
    auto* sheet = new tavora::Sheet(context, fitted(f.content, context));
    sheet->setObjectName(QStringLiteral("howToPlaySheet"));
    // The sheet is the connection's context object, so the handler is dropped with the sheet it
    // captures.
    QObject::connect(gotIt, &QPushButton::clicked, sheet, [sheet] { sheet->done(true); });
    sheet->open();
    co_await sheet->result();
}

QString streakText(int streak)
{
    // 2 gives "2 days in a row", while 1, 0 and below give the start text. The flame is not part
    // of the string: the result sheet puts it in a label of its own.
    if (streak > 1)
        return QStringLiteral("%1 days in a row").arg(streak);
    return QStringLiteral("Streak started!");
}

QCoro::Task<> showGameResult(QWidget* context, GameResult result)
{
    if (!context)
        co_return;
    const AppPalette palette = AppPalette::of(context);
    Frame f = frame(context);
    QVBoxLayout* layout = f.card->contentLayout();
    layout->addWidget(new EmojiPop(result.emoji));
    auto* title = label(result.title, Sheet::headline, palette, Qt::AlignCenter);
    title->setObjectName(QStringLiteral("resultTitle"));
    layout->addWidget(title);
    auto* pill = new GlassPill(gameslook::streak());
    pill->contentLayout()->addWidget(label(QStringLiteral("🔥"), Sheet::pillText, palette));
    auto* streak = label(streakText(result.streak), Sheet::pillText, palette);
    streak->setWordWrap(false);
    streak->setObjectName(QStringLiteral("resultStreak"));
    pill->contentLayout()->addWidget(streak);
    layout->addWidget(pill, 0, Qt::AlignHCenter);
    auto* detail = label(result.detail, Sheet::secondary, palette, Qt::AlignCenter);
    detail->setObjectName(QStringLiteral("resultDetail"));
    layout->addWidget(detail);
    QPushButton* copy = nullptr;
    // Tests whether a text was given, not whether it has characters: an empty string still gets
    // the button.
    if (result.shareText) {
        copy = button(QStringLiteral("⤴  Copy result"), Sheet::outlinedButton, palette,
                      QStringLiteral("resultCopy"));
        layout->addWidget(copy);
    }
    auto* done =
        button(QStringLiteral("Done"), Sheet::filledButton, palette, QStringLiteral("resultDone"));
    layout->addWidget(done);
    auto* sheet = new tavora::Sheet(context, fitted(f.content, context));
    sheet->setObjectName(QStringLiteral("gameResultSheet"));
    // An accidental tap outside must not swallow the result, since onDone, the way on from the
    // finished game, depends on the "Done" answer.
    sheet->setDismissible(false);
    if (copy) {
        // The handler owns a copy of the text, so it does not depend on the coroutine's result
        // object. It never calls done(), so copying leaves the sheet open and can be repeated.
        const QString text = *result.shareText;
        const QPointer<QWidget> anchor(context);
        QObject::connect(copy, &QPushButton::clicked, sheet, [text, anchor] {
            QGuiApplication::clipboard()->setText(text);
            if (anchor)
                if (SnackBarHost* snacks = SnackBarHost::of(anchor))
                    snacks->showMessage({.text = QStringLiteral("Copied to clipboard"),
                                         .duration = std::chrono::milliseconds(2000)});
        });
    }
    QObject::connect(done, &QPushButton::clicked, sheet, [sheet] { sheet->done(true); });
    if (result.celebrate) {
        // Over the whole sheet, following its size.
        auto* confetti = new ConfettiBurst(44, sheet);
        confetti->setObjectName(QStringLiteral("resultConfetti"));
        confetti->show();
    }
    sheet->open();
    // Raised once the sheet is open, so that the confetti is stacked above the sheet's other
    // children. Without celebrate there is none and the search returns null.
    if (auto* confetti = sheet->findChild<ConfettiBurst*>(QStringLiteral("resultConfetti")))
        confetti->raise();
    // The callbacks act on the game page: a page closed meanwhile is not to be touched.
    const QPointer<QWidget> page(context);
    // "Done" delivers true, a valid value. A sheet that ends without an answer gives an invalid
    // one, and onDone is then skipped, as it is when the page is gone or no callback was set.
    const QVariant closed = co_await sheet->result();
    if (page && closed.isValid() && result.onDone)
        result.onDone();
}

QCoro::Task<> showSolvedTodaySheet(QWidget* context, std::function<void()> practice, QString title,
                                   std::function<void()> backToGames)
{
    if (!context)
        co_return;
    const AppPalette palette = AppPalette::of(context);
    Frame f = frame(context);
    QVBoxLayout* layout = f.card->contentLayout();
    layout->addWidget(label(QStringLiteral("✅"), Sheet::headline, palette, Qt::AlignCenter));
    auto* heading = label(title + QStringLiteral(" — already solved!"), Sheet::headline, palette,
                          Qt::AlignCenter);
    heading->setObjectName(QStringLiteral("solvedTitle"));
    layout->addWidget(heading);
    layout->addWidget(label(QStringLiteral("You've already solved today's puzzle. Play a random "
                                           "one for practice, or replay the daily."),
                            Sheet::secondary, palette, Qt::AlignCenter));
    auto* practiceButton = button(QStringLiteral("Practice (random puzzle)"), Sheet::filledButton,
                                  palette, QStringLiteral("solvedPractice"));
    auto* replay = button(QStringLiteral("Replay today's puzzle"), Sheet::outlinedButton, palette,
                          QStringLiteral("solvedReplay"));
    auto* back = button(QStringLiteral("Back to games"), Sheet::textButton, palette,
                        QStringLiteral("solvedBack"));
    layout->addWidget(practiceButton);
    layout->addWidget(replay);
    layout->addWidget(back);
    auto* sheet = new tavora::Sheet(context, fitted(f.content, context));
    sheet->setObjectName(QStringLiteral("solvedTodaySheet"));
    // The player has to pick one of the three buttons; each passes its own word to done(), which
    // is compared below.
    sheet->setDismissible(false);
    QObject::connect(practiceButton, &QPushButton::clicked, sheet,
                     [sheet] { sheet->done(QStringLiteral("practice")); });
    QObject::connect(replay, &QPushButton::clicked, sheet,
                     [sheet] { sheet->done(QStringLiteral("replay")); });
    QObject::connect(back, &QPushButton::clicked, sheet,
                     [sheet] { sheet->done(QStringLiteral("back")); });
    sheet->open();
    const QPointer<QWidget> page(context);
    // An invalid result turns into an empty string here. That matches no branch, just like
    // "replay", which needs no action because today's puzzle is already on the page.
    const QString choice = (co_await sheet->result()).toString();
    // The page is checked after the wait, since it can be destroyed while the sheet is up, and the
    // callbacks may refer to it.
    if (!page)
        co_return;
    if (choice == QLatin1String("practice") && practice)
        practice();
    else if (choice == QLatin1String("back") && backToGames)
        backToGames();
}

} // namespace tavora::games
