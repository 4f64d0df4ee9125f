/*
 * Builds the AI help widgets for the two sides of a learning card: hints and mnemonic with the
 * question, grade and explanation with the answer. Both builders read the state of SessionAiHelp
 * once and return a panel that is a snapshot of it. No widget here follows later changes, so the
 * caller has to build a new panel when the state changes. Clicks go the other way and call into
 * SessionAiHelp, with the coroutine requests handed to detach. The click handlers hold
 * SessionAiHelp by reference, so it must outlive the panels.
 */
#include "ai_help_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "learn_look.h"
#include "session_ai_help.h"
#include "src/core/async.h"

namespace tavora::learn {

namespace {

QLabel* boxLabel(const QString& text, AiHelpText style, bool dark, QWidget* parent,
                 const QString& colour = QString())
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    styleAiHelpText(label, style, dark, colour);
    return label;
}

// A busy button gets "◌ " before its text and is disabled, so a second click cannot start the same
// request while the first one runs. It stays that way until a new panel is built from a state that
// is no longer loading.
QPushButton* textButton(const QString& text, bool busy, bool dark, QWidget* parent)
{
    auto* button = new QPushButton(busy ? QStringLiteral("◌ ") + text : text, parent);
    button->setEnabled(!busy);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    styleAiHelpButton(button, dark);
    return button;
}

} // namespace

// The column grows from top to bottom with whatever the state holds, so a fresh card without saved
// hints gets just the row with the two request buttons. `onSaveImageDone` may be empty; otherwise
// it receives a message once the mnemonic image has been saved.
QWidget* buildHintPanel(SessionAiHelp& help, bool scrollLook, bool dark,
                        std::function<void(QString)> onSaveImageDone, QWidget* parent)
{
    (void)scrollLook;
    const SessionAiHelp::State& state = help.state();
    const FlashCard& card = help.card();
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("hintPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!card.savedHints.isEmpty()) {
        // The arrow tells what a click does: one saved hint, folded, gives "▾ 1 saved hint", and
        // three, unfolded, give "▴ 3 saved hints". The hints themselves are added below only in
        // the unfolded state.
        const int n = int(card.savedHints.size());
        auto* toggle =
            textButton((state.savedHintsExpanded ? QStringLiteral("▴ ") : QStringLiteral("▾ ")) +
                           QString::number(n) + QStringLiteral(" saved hint") +
                           (n == 1 ? QString() : QStringLiteral("s")),
                       false, dark, panel);
        QObject::connect(toggle, &QPushButton::clicked, panel,
                         [&help] { help.toggleSavedHints(); });
        column->addWidget(toggle);
        if (state.savedHintsExpanded) {
            for (const QString& hint : card.savedHints)
                column->addWidget(boxLabel(hint, AiHelpText::box, dark, panel));
        }
    }
    if (state.hint) {
        column->addWidget(boxLabel(*state.hint, AiHelpText::box, dark, panel));
        // A hint that is already among the card's saved ones gets no save button, which keeps the
        // same text from being saved twice.
        if (!card.savedHints.contains(*state.hint)) {
            auto* save = textButton(QStringLiteral("🔖 Save this hint"), false, dark, panel);
            save->setObjectName(QStringLiteral("saveHint"));
            // The hint is copied into the handler, so a click saves the text shown here even if
            // the state has moved on to another hint.
            QObject::connect(save, &QPushButton::clicked, panel, [&help, hint = *state.hint] {
                detach(help.saveHint(hint), QStringLiteral("saveHint"));
            });
            column->addWidget(save);
        }
    }
    auto* row = new QHBoxLayout;
    auto* hintButton =
        textButton(state.hint ? QStringLiteral("💡 Different hint") : QStringLiteral("💡 Get a hint"),
                   state.hintLoading, dark, panel);
    hintButton->setObjectName(QStringLiteral("hintButton"));
    QObject::connect(hintButton, &QPushButton::clicked, panel,
                     [&help] { detach(help.requestHint(), QStringLiteral("smartHint")); });
    auto* mnemonicButton =
        textButton(QStringLiteral("🧠 Mnemonic"), state.mnemonicLoading, dark, panel);
    QObject::connect(mnemonicButton, &QPushButton::clicked, panel,
                     [&help] { detach(help.requestMnemonic(), QStringLiteral("findMnemonic")); });
    row->addWidget(hintButton);
    row->addWidget(mnemonicButton);
    row->addStretch();
    column->addLayout(row);
    if (state.mnemonicFailure)
        column->addWidget(
            boxLabel(state.mnemonicFailure->toHtmlEscaped(), AiHelpText::small, dark, panel));
    if (state.mnemonic) {
        const MnemonicResult& m = *state.mnemonic;
        auto* box = new QWidget(panel);
        box->setObjectName(QStringLiteral("mnemonicBox"));
        styleLearn(box, LearnStyle::mnemonicBox);
        auto* boxColumn = new QVBoxLayout(box);
        // The colour is looked up with the quality word as it came; only the copy made below for
        // display gets a capital, so "good" is shown as "Good".
        const QString colour = mnemonicQualityColour(m.quality);
        QString quality = m.quality;
        // Writing to the first character needs one to exist, so an empty quality skips this step.
        if (!quality.isEmpty())
            quality[0] = quality[0].toUpper();
        boxColumn->addWidget(
            boxLabel(QStringLiteral("🧠 ") + quality, AiHelpText::quality, dark, box, colour));
        boxColumn->addWidget(boxLabel(m.mnemonic, AiHelpText::body, dark, box));
        if (!m.qualityNote.isEmpty())
            boxColumn->addWidget(boxLabel(m.qualityNote, AiHelpText::caption, dark, box));
        if (state.imageGenerating)
            boxColumn->addWidget(
                boxLabel(QStringLiteral("Generating image…"), AiHelpText::caption, dark, box));
        if (state.imageUrl) {
            boxColumn->addWidget(boxLabel(*state.imageUrl, AiHelpText::caption, dark, box));
            // The offer to save goes away once the card holds this very URL; a newly generated
            // image with another URL brings it back.
            if (card.mnemonicImageUrl != state.imageUrl) {
                auto* save = textButton(QStringLiteral("⤓ Save image to card"), false, dark, box);
                QObject::connect(save, &QPushButton::clicked, box, [&help, onSaveImageDone] {
                    // The coroutine lambda captures nothing and takes what it needs as parameters.
                    // Parameters are kept in the coroutine frame, while captures would live in the
                    // lambda object, which is gone after this statement although the save may
                    // still be waiting.
                    detach(
                        [](SessionAiHelp& h, std::function<void(QString)> done) -> QCoro::Task<> {
                            auto saving = h.saveMnemonicImage();
                            // The callback runs only after a successful save, and the test of
                            // `done` avoids calling an empty std::function, which would throw.
                            if (co_await std::move(saving) && done)
                                done(QStringLiteral("Mnemonic image saved to card."));
                        }(help, onSaveImageDone),
                        QStringLiteral("saveMnemonicImage"));
                });
                boxColumn->addWidget(save);
            }
        }
        column->addWidget(box);
    }
    return panel;
}

// From top to bottom: the grading note, the grade, the explanation, its failure text and the
// explain button. The button is there in every state, so a failed explanation can be asked for
// again.
QWidget* buildAiAnswerExtras(SessionAiHelp& help, const QString& typedAnswer, bool dark,
                             QWidget* parent)
{
    const SessionAiHelp::State& state = help.state();
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("aiAnswerExtras"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    if (state.grading)
        column->addWidget(boxLabel(QStringLiteral("◌ Grading…"), AiHelpText::small, dark, panel));
    if (state.grade) {
        // Both arrays are indexed by the numeric value of the grade, so their order must follow
        // the enum, and a further enum value needs an entry in each. A value of 1, for example,
        // gives "Partial" on the neutral colour.
        static const char* const kWords[] = {"Correct", "Partial", "Incorrect"};
        const QString colours[] = {mnemonicQualityColour(QStringLiteral("good")),
                                   mnemonicQualityColour(QStringLiteral("neutral")),
                                   mnemonicQualityColour(QString())};
        const int g = int(state.grade->grade);
        // The three values go into one arg call, which fills the places in a single pass; a "%1"
        // inside the feedback is therefore left as it is. The feedback is escaped because the
        // label's text is HTML.
        column->addWidget(boxLabel(
            QStringLiteral("<span style='background:%1;color:white;font-weight:600;'>&nbsp;%2&nbsp;"
                           "</span> %3")
                .arg(colours[g], QLatin1String(kWords[g]), state.grade->feedback.toHtmlEscaped()),
            AiHelpText::small, dark, panel));
    }
    if (state.explanation) {
        // The pieces are escaped one by one before they are joined with the markup. Each arg call
        // works on its own literal and not on the text built so far, so a percent sign in the
        // explanation is not taken for a placeholder.
        QString html = state.explanation->explanation.toHtmlEscaped();
        if (!state.explanation->commonMisconception.isEmpty())
            html += QStringLiteral("<br><span style='color:%1;font-size:12px;'>Common "
                                   "mistake: %2</span>")
                        .arg(QLatin1String(kAiMistakeColour),
                             state.explanation->commonMisconception.toHtmlEscaped());
        if (!state.explanation->memoryTip.isEmpty())
            html +=
                QStringLiteral("<br><span style='color:%1;font-size:12px;'>💡 %2</span>")
                    .arg(QLatin1String(kAiTipColour), state.explanation->memoryTip.toHtmlEscaped());
        column->addWidget(boxLabel(html, AiHelpText::explanation, dark, panel));
    }
    if (state.explainFailure)
        column->addWidget(
            boxLabel(state.explainFailure->toHtmlEscaped(), AiHelpText::small, dark, panel));
    auto* explain = textButton(state.explanation ? QStringLiteral("✨ Re-explain")
                                                 : QStringLiteral("✨ Explain this"),
                               state.explaining, dark, panel);
    explain->setObjectName(QStringLiteral("explainButton"));
    // The typed answer is copied, as the click comes long after the caller's string may be gone.
    QObject::connect(explain, &QPushButton::clicked, panel, [&help, typedAnswer] {
        detach(help.requestExplain(typedAnswer), QStringLiteral("explainCard"));
    });
    column->addWidget(explain);
    return panel;
}

} // namespace tavora::learn
