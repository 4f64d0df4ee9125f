/*
 * Shows a note with a button that starts and stops its speech. A click goes to toggleSpeak(),
 * which hands the text to the engine, and the engine's finished callback brings the button back to
 * its idle look. m_speaking is the one state behind the icon and tooltip, so each change to it is
 * followed by refresh().
 */
#include "pronunciation_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include "cards_look.h"
#include "speech_engine.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"

namespace tavora::cards {

PronunciationTile::PronunciationTile(const QString& text, std::unique_ptr<SpeechEngine> engine,
                                     bool isDark, QWidget* parent)
    : QWidget(parent), m_text(text), m_engine(std::move(engine))
{
    setObjectName(QStringLiteral("pronunciationTile"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 4, 8);
    layout->setSpacing(8);
    auto* voice = new IconButton(QStringLiteral("record_voice_over"), QString(), this);
    voice->setGlyphSize(14);
    voice->setEnabled(false);
    layout->addWidget(voice);
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setItalic(true);
    font.setPixelSize(12);
    label->setFont(font);
    stylePronunciationTile(this, label, isDark);
    layout->addWidget(label, 1);
    auto* button = new IconButton(QStringLiteral("volume_up"), QStringLiteral("Listen"), this);
    button->setGlyphSize(18);
    connect(button, &QAbstractButton::clicked, this, &PronunciationTile::toggleSpeak);
    layout->addWidget(button);
    m_button = button;
}

// Stopping here, in the destructor's body, matters: stop() may run the finished callback, which
// still needs the button, and child widgets are deleted only later by the base class.
PronunciationTile::~PronunciationTile()
{
    if (m_engine)
        m_engine->stop();
}

void PronunciationTile::toggleSpeak()
{
    // m_speaking becomes true only after the engine check below has passed, so m_engine is not
    // null in this branch.
    if (m_speaking) {
        m_engine->stop();
        m_speaking = false;
        refresh();
        return;
    }
    if (!m_engine || !m_engine->isAvailable()) {
        if (SnackBarHost* snacks = SnackBarHost::of(this))
            snacks->showMessage(QStringLiteral("Speech is not available on this device."));
        return;
    }
    // Set before say(), because an engine may call finished before say() returns; set afterwards,
    // the tile would stay on Stop.
    m_speaking = true;
    refresh();
    QPointer<PronunciationTile> self(this);
    m_engine->say(m_text, [self] {
        if (!self)
            return;
        self->m_speaking = false;
        self->refresh();
    });
}

void PronunciationTile::refresh()
{
    auto* button = static_cast<IconButton*>(m_button);
    button->setIconName(m_speaking ? QStringLiteral("crop_square") : QStringLiteral("volume_up"));
    button->setToolTip(m_speaking ? QStringLiteral("Stop") : QStringLiteral("Listen"));
}

} // namespace tavora::cards
