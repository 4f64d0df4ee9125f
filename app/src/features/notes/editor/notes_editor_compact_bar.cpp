/*
 * Builds the narrow top bar of the note editor and keeps it in step with the editor's state. The
 * constructor lays out the buttons, the title and the saving mark once and connects the clicks to
 * the state. The bar doesn't change its own look on a click: refresh reads the state again and
 * updates texts, icons, enabled buttons and visibility. The back and record buttons are optional,
 * and some buttons carry a property that lets refresh hide them in reading mode.
 */
#include "notes_editor_compact_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "../notes_look.h"
#include "notes_editor_state.h"
#include "panels/editor_toolbar.h"
#include "panels/panels_look.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::notes {

namespace {

IconButton* compactBarButton(const QString& icon, const QString& tooltip, QWidget* parent)
{
    auto* button = new IconButton(icon, tooltip, parent);
    button->setGlyphSize(22);
    return button;
}

QLabel* compactBarTitle(QWidget* parent, int pixelSize)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // titles come from documents
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(pixelSize);
    label->setFont(f);
    label->setMinimumWidth(40);
    // The label's own text width is ignored, so a long title can't push the buttons out of a
    // narrow bar. It takes the space the buttons leave, but at least 40 pixels.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

EditorCompactBar::EditorCompactBar(QWidget* page, NotesEditorState& state,
                                   const std::function<void()>& onBack)
    : m_page(page), m_state(state)
{
    // The click handlers capture this pointer instead of the bar object, so they depend on the
    // state alone. The page is the context object of each connection, which ends the connection
    // when the page is destroyed.
    NotesEditorState* s = &m_state;
    m_bar = new QWidget(page);
    styleEditorTopBar(m_bar);
    m_bar->setAttribute(Qt::WA_StyledBackground);
    m_bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    // Calling an empty std::function throws, so without a callback there is no back button. The
    // handler keeps its own copy, because the parameter is only a reference.
    if (onBack) {
        auto* back = compactBarButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), m_bar);
        QObject::connect(back, &QAbstractButton::clicked, page, [onBack] { onBack(); });
        row->addWidget(back);
    }
    auto* home =
        compactBarButton(QStringLiteral("grid_view"), QStringLiteral("Documents (home)"), m_bar);
    home->setObjectName(QStringLiteral("editorMobileDocuments"));
    QObject::connect(home, &QAbstractButton::clicked, page,
                     [s] { s->document().setGalleryShown(true); });
    row->addWidget(home);
    m_title = compactBarTitle(m_bar, 16);
    m_title->setObjectName(QStringLiteral("editorMobileTitle"));
    row->addWidget(m_title, 1);
    m_saving = new QLabel(m_bar);
    m_saving->setObjectName(QStringLiteral("editorMobileSaving"));
    m_saving->setFont(iconFont(20));
    row->addWidget(m_saving);
    // Without an audio recorder no record button is made, which is why refresh tests m_record
    // before using it.
    if (m_state.media().audioRecorder()) {
        m_record = new QToolButton(m_bar);
        m_record->setObjectName(QStringLiteral("editorMobileRecord"));
        m_record->setIconSize(QSize(20, 20));
        m_record->setFocusPolicy(Qt::NoFocus); // the text block keeps the keyboard
        m_record->setCursor(Qt::PointingHandCursor);
        QObject::connect(m_record, &QAbstractButton::clicked, page,
                         [s] { s->media().toggleAudioRecording(); });
        row->addWidget(m_record);
    }
    auto* commands = compactBarButton(QStringLiteral("add"), QStringLiteral("Commands"), m_bar);
    commands->setObjectName(QStringLiteral("editorMobileCommands"));
    QObject::connect(commands, &QAbstractButton::clicked, page,
                     [s] { s->palette().openCommands(); });
    row->addWidget(commands);
    m_undo = compactBarButton(QStringLiteral("undo"), QStringLiteral("Undo"), m_bar);
    QObject::connect(m_undo, &QAbstractButton::clicked, page, [s] { s->document().triggerUndo(); });
    row->addWidget(m_undo);
    m_redo = compactBarButton(QStringLiteral("redo"), QStringLiteral("Redo"), m_bar);
    QObject::connect(m_redo, &QAbstractButton::clicked, page, [s] { s->document().triggerRedo(); });
    row->addWidget(m_redo);
    m_navigator =
        compactBarButton(QStringLiteral("view_sidebar"), QStringLiteral("Show navigator"), m_bar);
    m_navigator->setObjectName(QStringLiteral("editorMobileNavigator"));
    QObject::connect(m_navigator, &QAbstractButton::clicked, page,
                     [s] { s->setNavigatorShown(!s->navigatorShown()); });
    row->addWidget(m_navigator);
    // Undo, redo and the command button are marked here and found again by this property in
    // refresh. The other buttons stay usable while reading.
    commands->setProperty("hiddenWhileReading", true);
    m_undo->setProperty("hiddenWhileReading", true);
    m_redo->setProperty("hiddenWhileReading", true);
}

// The constructor connects only clicks, so a change in the state becomes visible through this
// call, which can be repeated at any time.
void EditorCompactBar::refresh(const QString& title, bool readingMode)
{
    const bool navigator = m_state.navigatorShown();
    m_navigator->setToolTip(navigator ? QStringLiteral("Hide navigator")
                                      : QStringLiteral("Show navigator"));
    m_navigator->setColor(navigator ? panelPrimary(m_page) : QColor());
    m_title->setText(title.isEmpty() ? QStringLiteral("Untitled") : title);
    // A turning mark while saving, a green tick once saved.
    m_saving->setText(iconText(m_state.document().isSaving() ? u"sync" : u"check_circle"));
    styleSavingMark(m_saving, m_state.document().isSaving());
    m_saving->setToolTip(m_state.document().isSaving() ? QStringLiteral("Saving")
                                                       : QStringLiteral("Saved"));
    m_undo->setEnabled(m_state.document().canUndo());
    m_redo->setEnabled(m_state.document().canRedo());
    if (m_record) {
        const bool recording = m_state.media().isRecording();
        // The property stores 1 for idle and 2 for recording. Before the first refresh it is unset
        // and reads as 0, which differs from both, so the button is styled at least once. After
        // that the style and icon are rebuilt only when recording starts or stops.
        if (m_record->property("recording").toInt() != int(recording) + 1) {
            m_record->setProperty("recording", int(recording) + 1);
            styleRecordControl(m_record, recording);
            m_record->setIcon(makeIcon(recording ? u"stop" : u"fiber_manual_record",
                                       toolbarIconColor(m_record, ToolbarTone::recording), 20));
            m_record->setToolButtonStyle(recording ? Qt::ToolButtonTextBesideIcon
                                                   : Qt::ToolButtonIconOnly);
            m_record->setToolTip(recording ? QStringLiteral("Stop recording")
                                           : QStringLiteral("Record audio"));
        }
        // Stays outside the check above, because the elapsed time changes while the recording
        // state doesn't.
        m_record->setText(recording ? fmtDuration(m_state.media().recordingSeconds()) : QString());
        // A read-only note can't start a recording, but one that is already running can still be
        // stopped.
        m_record->setEnabled(recording || !m_state.isReadOnly());
    }
    for (QWidget* child : m_bar->findChildren<QWidget*>())
        if (child->property("hiddenWhileReading").toBool())
            child->setVisible(!readingMode);
}

} // namespace tavora::notes
