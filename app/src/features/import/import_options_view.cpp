/*
 * Builds the scrolling form in which the user sets up card generation, and keeps it in step with a
 * DocumentImportState. Data flows two ways: the controls write the user's choices straight into
 * the state's options, while refresh() reads the state back to update the source, document text,
 * error, card count and button. refresh() doesn't set the check boxes, chips or text fields again.
 * The view holds the state by reference, so the state must outlive it. Generation isn't started
 * here; the button only emits generateRequested.
 */
#include "import_options_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

#include "document_import_state.h"
#include "import_look.h"
#include "src/shared/widgets/chips.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::import {

namespace {

// The document text shown for checking; the whole text still goes to the AI.
constexpr qsizetype kShownDocumentChars = 4000;

// The position links three things: the stored value, the chip at that place (None, Auto, All) and
// the explanation line. Reordering one means reordering the others.
const QStringList kModeValues{QStringLiteral("none"), QStringLiteral("auto"),
                              QStringLiteral("all")};

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::of(parent).font(TextRole::Title, QFont::DemiBold));
    return label;
}

// Wraps long text, so a note grows in height instead of widening the form.
QLabel* line(const QString& text, QWidget* parent, TextTone tone = TextTone::Muted)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    setTextTone(label, tone);
    return label;
}

// The height is two text lines plus 18 pixels for the frame and margins: with a line spacing of 16
// it comes to 50. Tab moves on to the next control, as in a form, instead of typing a tab.
QPlainTextEdit* twoLineField(const QString& hint, QWidget* parent)
{
    auto* field = new QPlainTextEdit(parent);
    field->setPlaceholderText(hint);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 2 + 18);
    field->setTabChangesFocus(true);
    return field;
}

// A dense checkbox row: box first, title and a muted subtitle under it.
QWidget* checkRow(const QString& title, const QString& subtitle, bool checked,
                  std::function<void(bool)> onChange, QCheckBox** box, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* check = new QCheckBox(title, row);
    // Set before connecting, so the starting value doesn't come back through onChange as if the
    // user had clicked.
    check->setChecked(checked);
    // `row` is the context object, so the connection ends with the row.
    QObject::connect(check, &QCheckBox::toggled, row, std::move(onChange));
    column->addWidget(check);
    auto* under = line(subtitle, row);
    // Indents the subtitle so that it starts about where the title does, past the box.
    under->setContentsMargins(24, 0, 0, 0);
    column->addWidget(under);
    // Callers that don't need the check box afterwards pass nullptr.
    if (box)
        *box = check;
    return row;
}

} // namespace

// Builds every section once, including those for audio, images and preferences; refresh() later
// shows or hides them to suit the source.
ImportOptionsView::ImportOptionsView(DocumentImportState& state, const AppLocalizations& texts,
                                     QWidget* parent)
    : QScrollArea(parent), m_state(state)
{
    setObjectName(QStringLiteral("importOptions"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    const Theme& theme = Theme::of(parent ? parent : this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(theme.spacing.xl, theme.spacing.l, theme.spacing.xl,
                               theme.spacing.xl);
    column->setSpacing(theme.spacing.s);
    // A reference into the state, not a copy. The mode choosers keep pointers to its fields after
    // the constructor returns, so the state must keep this same object in place and assign into it
    // rather than replace it.
    ImportOptions& options = m_state.options();

    m_sourceChip = new QLabel(content);
    m_sourceChip->setObjectName(QStringLiteral("importSourceChip"));
    importlook::styleSourceChip(m_sourceChip, theme);
    // Keeps the chip as narrow as its text; otherwise the column would stretch its background over
    // the full width.
    m_sourceChip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    column->addWidget(m_sourceChip);

    m_audioNotes = new QWidget(content);
    auto* audio = new QVBoxLayout(m_audioNotes);
    audio->setContentsMargins(0, 0, 0, 0);
    audio->addWidget(line(QStringLiteral("Audio will be transcribed before card generation "
                                         "(~1 min per 10 min of recording)."),
                          m_audioNotes));
    audio->addWidget(checkRow(
        QStringLiteral("High accuracy (noisy hall)"),
        QStringLiteral("Better with background noise and distant speakers. Uses a non-EU "
                       "provider (Deepgram, US)."),
        options.highAccuracy, [this](bool on) { m_state.options().highAccuracy = on; },
        &m_highAccuracy, m_audioNotes));
    column->addWidget(m_audioNotes);
    m_imageNote = line(QStringLiteral("The image will be analysed by AI to extract educational "
                                      "content before card generation."),
                       content);
    column->addWidget(m_imageNote);

    m_documentStatus = line(QString(), content);
    m_documentStatus->setObjectName(QStringLiteral("importDocumentStatus"));
    column->addWidget(m_documentStatus);
    m_documentText = new QPlainTextEdit(content);
    m_documentText->setObjectName(QStringLiteral("importDocumentText"));
    m_documentText->setReadOnly(true);
    m_documentText->setFixedHeight(120);
    column->addWidget(m_documentText);

    m_error = line(QString(), content, TextTone::Danger);
    m_error->setObjectName(QStringLiteral("importError"));
    column->addWidget(m_error);

    column->addSpacing(theme.spacing.s);
    column->addWidget(heading(QStringLiteral("What are these notes about?"), content));
    column->addWidget(line(
        QStringLiteral("Be specific — subject, level, exam type, what to focus on."), content));
    m_subject = twoLineField(
        QStringLiteral("e.g. UK Equity & Trusts, 2nd-year LLB, focus on key cases"), content);
    m_subject->setObjectName(QStringLiteral("importSubject"));
    // Every edit is stored at once, so the options are up to date when the button is clicked and
    // no separate step collects them.
    connect(m_subject, &QPlainTextEdit::textChanged, this,
            [this] { m_state.options().subject = m_subject->toPlainText(); });
    column->addWidget(m_subject);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(heading(QStringLiteral("Number of cards"), content));
    countRow->addStretch(1);
    m_countValue = new QLabel(content);
    m_countValue->setObjectName(QStringLiteral("importCardCount"));
    countRow->addWidget(m_countValue);
    column->addLayout(countRow);
    m_count = new QSlider(Qt::Horizontal, content);
    m_count->setObjectName(QStringLiteral("importCardSlider"));
    // The range goes in before the value, because a slider clamps its value to the range it has at
    // that moment.
    m_count->setRange(ImportOptions::kMinCards, ImportOptions::kMaxCards);
    m_count->setSingleStep(5);
    m_count->setPageStep(5);
    m_count->setTickInterval(5);
    m_count->setTickPosition(QSlider::TicksBelow);
    // Set before the handler is connected, so showing the stored count doesn't write to the state.
    m_count->setValue(options.cardCount);
    connect(m_count, &QSlider::valueChanged, this, [this](int value) {
        // Ten divisions: the slider rests on steps of five.
        const int snapped = int(std::lround(value / 5.0)) * 5;
        // Dragging can stop between steps: 22 / 5.0 = 4.4 rounds to 4 and gives 20, while 23 gives
        // 4.6, then 5 and 25. Setting the snapped value calls this handler again, and that second
        // call stores it. The return keeps the unsnapped number out of the state. The range's ends
        // should be multiples of five, or clamping could undo the snap.
        if (snapped != value) {
            m_count->setValue(snapped);
            return;
        }
        m_state.setCardCount(snapped);
    });
    column->addWidget(m_count);

    column->addWidget(heading(texts.difficulty(), content));
    auto* difficulty = new ChipGroup(ChipMode::Choice, content);
    difficulty->setObjectName(QStringLiteral("importDifficulty"));
    // In the same order as the chips below, since a chip's index picks the stored value: the
    // second chip, "Exam", stores "exam". A difficulty outside this list would give an index of
    // -1.
    const QStringList difficulties{QStringLiteral("introductory"), QStringLiteral("exam"),
                                   QStringLiteral("scholar")};
    for (const QString& label :
         {QStringLiteral("Intro"), QStringLiteral("Exam"), QStringLiteral("Scholar")})
        difficulty->addChip(label);
    difficulty->setSelection({int(difficulties.indexOf(options.difficulty))});
    connect(difficulty, &ChipGroup::selectionChanged, this,
            [this, difficulties](const QList<int>& chosen) {
                // An empty selection leaves the last difficulty in place, so the option never
                // becomes blank.
                if (!chosen.isEmpty())
                    m_state.options().difficulty = difficulties.value(chosen.constFirst());
            });
    column->addWidget(difficulty);

    column->addWidget(heading(texts.cardEmphasis(), content));
    column->addWidget(checkRow(
        QStringLiteral("Prioritise cloze / exact recall"), texts.bestForCaseNames(),
        options.exactRecall, [this](bool on) { m_state.options().exactRecall = on; }, nullptr,
        content));
    column->addWidget(checkRow(
        QStringLiteral("Include MCQ questions"),
        QStringLiteral("Multiple-choice for distinctions and application"), options.includeMcq,
        [this](bool on) { m_state.options().includeMcq = on; }, nullptr, content));

    // Takes the address of the option to write and of the member that receives the explanation
    // label. The three lines follow the order None, Auto, All.
    column->addWidget(makeModeChooser(QStringLiteral("Visuals"), &options.imageMode,
                                      &m_imageModeLine,
                                      {QStringLiteral("No images or diagrams generated."),
                                       QStringLiteral("AI generates visuals where they help."),
                                       QStringLiteral("Every card gets a diagram or image.")}));
    column->addWidget(makeModeChooser(texts.audioNotes(), &options.audioMode, &m_audioModeLine,
                                      {QStringLiteral("No pronunciation notes generated."),
                                       QStringLiteral("AI notes pronunciation for key terms."),
                                       QStringLiteral("Every card gets pronunciation guidance.")}));

    auto* mnemonics = new QCheckBox(texts.addMnemonicHooks(), content);
    mnemonics->setObjectName(QStringLiteral("importMnemonics"));
    mnemonics->setChecked(options.mnemonics);
    connect(mnemonics, &QCheckBox::toggled, this,
            [this](bool on) { m_state.options().mnemonics = on; });
    column->addWidget(mnemonics);
    column->addWidget(line(QStringLiteral("AI adds a memory trick to each card answer"), content));

    m_preferencesSection = new QWidget(content);
    auto* preferences = new QVBoxLayout(m_preferencesSection);
    preferences->setContentsMargins(0, theme.spacing.s, 0, 0);
    preferences->addWidget(
        heading(QStringLiteral("AI preferences (optional)"), m_preferencesSection));
    m_preferences = twoLineField(QStringLiteral("e.g. \"Focus on labeled diagrams, emphasise "
                                                "pronunciation of Latin terms\""),
                                 m_preferencesSection);
    m_preferences->setObjectName(QStringLiteral("importPreferences"));
    connect(m_preferences, &QPlainTextEdit::textChanged, this,
            [this] { m_state.options().preferences = m_preferences->toPlainText(); });
    preferences->addWidget(m_preferences);
    preferences->addWidget(
        line(QStringLiteral("Passed directly to the AI during generation"), m_preferencesSection));
    column->addWidget(m_preferencesSection);

    column->addSpacing(theme.spacing.m);
    m_generate = new QPushButton(QStringLiteral("Generate cards"), content);
    m_generate->setObjectName(QStringLiteral("importGenerateCards"));
    m_generate->setDefault(true);
    m_generate->setIcon(
        makeIcon(u"auto_awesome", theme.palette.onPrimary, theme.pixelSize(TextRole::Title)));
    // Passes the click on as a signal; whoever owns the view decides what to run.
    connect(m_generate, &QPushButton::clicked, this, &ImportOptionsView::generateRequested);
    column->addWidget(m_generate);
    column->addStretch(1);
    setWidget(content);
    // Comes last because refresh() uses the widgets created above, and it fills those still
    // without text.
    refresh();
}

// Serves visuals and audio alike: `value` is where the choice is stored, and `explanation`
// receives the label that explainModes() fills. `value` is kept by the chip handler, so it must
// stay valid as long as the view does.
QWidget* ImportOptionsView::makeModeChooser(const QString& title, QString* value,
                                            QLabel** explanation, const QStringList& lines)
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(heading(title, section));
    auto* modes = new ChipGroup(ChipMode::Choice, section);
    for (const QString& label :
         {QStringLiteral("None"), QStringLiteral("Auto"), QStringLiteral("All")})
        modes->addChip(label);
    // The selection is set before the handler is connected. explainModes() touches both
    // explanation labels, and while the first chooser is being built the second label doesn't
    // exist yet.
    modes->setSelection({int(kModeValues.indexOf(*value))});
    column->addWidget(modes);
    *explanation = line(QString(), section);
    (*explanation)->setProperty("lines", lines);
    column->addWidget(*explanation);
    connect(modes, &ChipGroup::selectionChanged, this, [this, value](const QList<int>& chosen) {
        if (!chosen.isEmpty())
            *value = kModeValues.value(chosen.constFirst());
        // Runs after the new value is stored, since the explanation is read from the options and
        // not from the chips.
        explainModes();
    });
    return section;
}

// Finds each label's text by the position of its mode: "all" is at index 2 and shows the third
// line. The lines travel with the label as a property, so both choosers share this one loop.
void ImportOptionsView::explainModes()
{
    const ImportOptions& options = m_state.options();
    for (const auto& [label, mode] : {std::pair{m_imageModeLine, options.imageMode},
                                      std::pair{m_audioModeLine, options.audioMode}}) {
        const QStringList lines = label->property("lines").toStringList();
        // An unknown mode gives -1, which is raised to 0 and shows the "None" line.
        label->setText(lines.value(std::max<qsizetype>(0, kModeValues.indexOf(mode))));
    }
}

// Call it after the state changes. It may run any number of times, as it only sets texts,
// visibility and the button from the current state.
void ImportOptionsView::refresh()
{
    const Theme& theme = Theme::of(this);
    const bool audio = m_state.hasAudio();
    const bool image = m_state.hasImage();
    // Audio goes before an image when the state has both, though each note below is shown on its
    // own condition.
    const QString icon = audio ? QStringLiteral("mic")
                               : (image ? QStringLiteral("image") : QStringLiteral("description"));
    m_sourceChip->setText(iconText(icon) + QStringLiteral("  ") +
                          m_state.sourceName().value_or(QStringLiteral("document")));
    m_sourceChip->setFont(theme.font(TextRole::Label, QFont::DemiBold));
    m_audioNotes->setVisible(audio);
    m_imageNote->setVisible(image);

    // Text read from the document wins over text recognised in an image; the status line below
    // makes the same choice for its wording.
    const std::optional<QString> shownText =
        m_state.documentText() ? m_state.documentText() : m_state.recognizedText();
    if (m_state.isReadingDocument()) {
        m_documentStatus->setText(QStringLiteral("Reading the document's text…"));
    } else if (shownText) {
        // The count is that of the whole text, while the field shows only its start: a text of
        // 10,000 characters reports 10000 and shows the first 4000.
        m_documentStatus->setText((m_state.documentText()
                                       ? QStringLiteral("Text found in the document: %1 characters")
                                       : QStringLiteral("Text found in the image: %1 characters"))
                                      .arg(shownText->size()));
        m_documentText->setPlainText(shownText->left(kShownDocumentChars));
    } else if (m_state.documentTextFailed()) {
        m_documentStatus->setText(QStringLiteral("The document's text could not be read here."));
    }
    // Shown under the same conditions that set its text above. When none holds, the label still
    // has its old text, so it must be hidden.
    m_documentStatus->setVisible(m_state.isReadingDocument() || shownText ||
                                 m_state.documentTextFailed());
    // Hidden during reading, so that text from an earlier read doesn't stand beside the "Reading"
    // status.
    m_documentText->setVisible(!m_state.isReadingDocument() && shownText);

    m_error->setText(m_state.error().value_or(QString()));
    m_error->setVisible(m_state.error().has_value());
    m_countValue->setText(QString::number(m_state.options().cardCount));
    m_preferencesSection->setVisible(m_state.showsPreferences());
    // Disabled during a run, so a second click can't ask for another one. It becomes usable again
    // only at a refresh() after the run ends.
    m_generate->setEnabled(!m_state.isRunning());
    explainModes();
}

} // namespace tavora::import
