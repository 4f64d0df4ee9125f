/*
 * Draws and drives two boxes for files in a note: a chip that hands a file to the desktop, and a
 * player bar for sound. Both read a FileContent through a plain pointer and renew their labels in
 * syncFromContent(). A press on the chip goes through open() and checkFileToOpen(), and just an
 * allowed path reaches the URL opener. In the player bar, signals from a QMediaPlayer land in the
 * apply methods. Those for state, position, duration and completion store their value and call
 * refreshControls(), which alone sets the slider.
 */
#include "src/features/notes/blocks/file/file_block_views.h"

#include <QAudioOutput>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "src/core/log.h"
#include "src/features/notes/notes_look.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::notes::canvas {

namespace {


// Text is shown as written, so a file named "<b>x</b>" keeps its angle brackets instead of turning
// bold.
QLabel* plainLabel(QWidget* parent, int pixelSize, QFont::Weight weight, QRgb color)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    label->setFont(f);
    styleLabelInk(label, color);
    return label;
}

QLabel* iconLabel(QWidget* parent, const QString& name, int pixelSize, QRgb color)
{
    auto* label = new QLabel(iconText(name), parent);
    label->setFont(iconFont(pixelSize));
    styleLabelInk(label, color);
    return label;
}

// One line, cut with an ellipsis at the label's width.
void setElidedText(QLabel* label, const QString& text, int width)
{
    // The tooltip keeps the full name, since the label itself may hold only the shortened one.
    label->setToolTip(text);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, width));
}

void paintRoundedBox(QWidget* view, const QRect& area, bool selected, const QColor& primary)
{
    QPainter painter(view);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is drawn centred on its path, so the box is inset by half the border to keep the
    // stroke inside the area. For a selected box that is 0.75 on each side.
    const double border = selected ? 1.5 : 1.0;
    const QRectF box = QRectF(area).adjusted(border / 2, border / 2, -border / 2,
                                                     -border / 2);
    painter.setBrush(QColor::fromRgba(kFileChipBackground));
    painter.setPen(QPen(selected ? primary : QColor::fromRgba(kFileChipBorder), border));
    painter.drawRoundedRect(box, 8, 8);
}

// Launchers, scripts and programs: handing them to the desktop would run them.
bool isRunnable(const QFileInfo& info)
{
    static const QStringList kExtensions = {
        QStringLiteral("desktop"), QStringLiteral("sh"),       QStringLiteral("bash"),
        QStringLiteral("zsh"),     QStringLiteral("csh"),      QStringLiteral("ksh"),
        QStringLiteral("fish"),    QStringLiteral("py"),       QStringLiteral("pyw"),
        QStringLiteral("pl"),      QStringLiteral("rb"),       QStringLiteral("php"),
        QStringLiteral("js"),      QStringLiteral("jar"),      QStringLiteral("exe"),
        QStringLiteral("bat"),     QStringLiteral("cmd"),      QStringLiteral("com"),
        QStringLiteral("msi"),     QStringLiteral("appimage"), QStringLiteral("run"),
        QStringLiteral("bin"),     QStringLiteral("deb"),      QStringLiteral("rpm"),
        QStringLiteral("ps1"),     QStringLiteral("vbs"),      QStringLiteral("command"),
        QStringLiteral("elf"),     QStringLiteral("so"),       QStringLiteral("out"),
        QStringLiteral("flatpakref")};
    // The cheap tests come first: the execute permission, then the suffix after the last dot in
    // lower case, so "Setup.EXE" is matched as "exe". The MIME lookup, which may have to read the
    // file, comes last.
    if (info.isExecutable())
        return true;
    if (kExtensions.contains(info.suffix().toLower()))
        return true;
    static const QStringList kMimeTypes = {
        QStringLiteral("application/x-executable"),  QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"), QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),  QStringLiteral("application/x-elf"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("text/x-python"),             QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-perl"),        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/java-archive"),  QStringLiteral("application/javascript")};
    // MatchDefault looks at the content as well as the name, so a script without a telling suffix
    // can still be recognised. inherits() also accepts types derived from the listed ones.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchDefault);
    return std::any_of(kMimeTypes.begin(), kMimeTypes.end(),
                       [&](const QString& type) { return mime.inherits(type); });
}

} // namespace

// Returns the part after the last dot in lower case: "Report.PDF" gives "pdf" and "a.tar.gz" gives
// "gz". A name without a dot, or ending in one, gives an empty string.
QString fileExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Expects the extension as fileExtension() returns it, in lower case and without the dot, because
// the comparison is case sensitive.
bool isAudioExtension(const QString& ext)
{
    static const QStringList kAudio = {QStringLiteral("mp3"), QStringLiteral("wav"),
                                       QStringLiteral("m4a"), QStringLiteral("aac"),
                                       QStringLiteral("ogg"), QStringLiteral("flac")};
    return kAudio.contains(ext);
}

QString fileIconName(const QString& ext)
{
    static const std::pair<QStringList, QString> kIcons[] = {
        {{QStringLiteral("pdf")}, QStringLiteral("picture_as_pdf")},
        {{QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("txt"),
          QStringLiteral("rtf")},
         QStringLiteral("description")},
        {{QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("csv")},
         QStringLiteral("table_chart")},
        {{QStringLiteral("ppt"), QStringLiteral("pptx")}, QStringLiteral("slideshow")},
        {{QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("7z")},
         QStringLiteral("folder_zip")},
        {{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
          QStringLiteral("gif")},
         QStringLiteral("image")},
        {{QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("m4a")},
         QStringLiteral("music_note")},
        {{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("avi")},
         QStringLiteral("movie")},
    };
    // The first group that contains the extension wins. An unlisted or empty extension falls
    // through to the general file icon.
    for (const auto& [extensions, icon] : kIcons) {
        if (extensions.contains(ext))
            return icon;
    }
    return QStringLiteral("insert_drive_file");
}

// Divides by 1024 until the value fits its unit: 1536 becomes "1.5 KB", while 500 stays "500 B"
// without a decimal. Larger values stay in GB, so 2048 GB is shown as "2048.0 GB". Zero and
// negative sizes give an empty string, which hides the size line in the chip.
QString humanSize(qint64 bytes)
{
    if (bytes < 1)
        return {};
    static const char* const kUnits[] = {"B", "KB", "MB", "GB"};
    double value = double(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QString::number(value, 'f', unit == 0 ? 0 : 1) + QLatin1Char(' ') +
           QLatin1String(kUnits[unit]);
}

// Cuts to whole seconds and pads both parts to two digits: 75,900 ms gives "01:15". A negative
// time counts as zero.
QString playerTime(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    return QStringLiteral("%1:%2")
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The order matters: existence is settled first, then the location, then the file type. A missing
// file is therefore reported as not found, and isRunnable() is asked only about files inside the
// data folder.
FileOpenCheck checkFileToOpen(const QString& path, const QString& dataFolder)
{
    if (path.isEmpty())
        return FileOpenCheck::notFound;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return FileOpenCheck::notFound;
    // Canonical paths have symbolic links and ".." resolved, so a link inside the folder that
    // points elsewhere is judged by its target. The result is empty when a path cannot be
    // resolved, which counts as outside.
    const QString root = QFileInfo(dataFolder).canonicalFilePath();
    const QString real = info.canonicalFilePath();
    // The added slash makes the match end at a folder name. With the root "/data/notes", the path
    // "/data/notes-old/a.pdf" would otherwise pass as inside.
    if (root.isEmpty() || real.isEmpty() || !real.startsWith(root + QLatin1Char('/')))
        return FileOpenCheck::outsideDataFolder;
    // Both names are tested because a link and its target can have different suffixes, and either
    // one may be on the list.
    if (isRunnable(QFileInfo(real)) || isRunnable(info))
        return FileOpenCheck::refused;
    return FileOpenCheck::allowed;
}

// Looks for the message host starting from the view. If there is none, the message is dropped.
void showBlockMessage(const QWidget* view, const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(view))
        host->showMessage(text);
}

// ---- FileBlockView

FileBlockView::FileBlockView(FileContent* content, Inputs inputs, FileBlockServices services,
                             QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("file-block"));
    // The chip sits at the left of a full-width view, so the block's chrome on the right
    // never covers it.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_chip = new QWidget(this);
    m_chip->setObjectName(QStringLiteral("file-chip"));
    m_chip->setCursor(Qt::PointingHandCursor);
    // The chip and its labels let mouse presses through to this view, where mousePressEvent()
    // compares the position with the chip's geometry.
    m_chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(m_chip);
    outer->addStretch(1);
    auto* row = new QHBoxLayout(m_chip);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->setSizeConstraint(QLayout::SetFixedSize); // only as wide as its content
    m_icon = iconLabel(m_chip, QString(), 22, kFileIcon);
    row->addWidget(m_icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = plainLabel(m_chip, 14, QFont::Medium, kFileName);
    m_name->setObjectName(QStringLiteral("file-name"));
    texts->addWidget(m_name);
    m_size = plainLabel(m_chip, 12, QFont::Normal, kFileDetail);
    m_size->setObjectName(QStringLiteral("file-size"));
    texts->addWidget(m_size);
    row->addLayout(texts);
    row->addWidget(iconLabel(m_chip, QStringLiteral("open_in_new"), 16, kFileOpenMark));
    // Comes last because it writes to the icon and both labels, which must exist by then.
    syncFromContent();
}

// Call this after the content changes. The view keeps no copy of the name or size, only the icon
// name and the label texts derived from them.
void FileBlockView::syncFromContent()
{
    m_iconName = fileIconName(fileExtension(m_content->fileName));
    m_icon->setText(iconText(m_iconName));
    setElidedText(m_name, m_content->fileName, 360);
    const QString size = humanSize(m_content->sizeBytes);
    m_size->setText(size);
    // Without a known size the label is hidden, so it leaves no empty second line in the chip.
    m_size->setVisible(!size.isEmpty());
    update();
}

void FileBlockView::open()
{
    select();
    const QString name = m_content->fileName;
    // The path is checked on each call, since the file may have been moved or replaced after the
    // block was drawn.
    switch (checkFileToOpen(m_content->filePath, m_services.dataFolder)) {
    case FileOpenCheck::notFound:
        showBlockMessage(this, QStringLiteral("File not found: ") + name);
        return;
    case FileOpenCheck::outsideDataFolder:
    case FileOpenCheck::refused:
        // The log gets the full path, while the user sees only the file name and the same message
        // for both refusals.
        logPlain(QStringLiteral("[_FileBlock] refused to open: ") + m_content->filePath);
        showBlockMessage(this, QStringLiteral("Cannot open ") + name);
        return;
    case FileOpenCheck::allowed:
        break;
    }
    // Opens the resolved path, the same form that checkFileToOpen() compared with the data folder,
    // and not the link that may lead to it.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(m_content->filePath).canonicalFilePath());
    // A supplied openUrl function takes the place of the desktop service, so a caller can receive
    // the URL itself.
    const bool started = m_services.openUrl ? m_services.openUrl(url)
                                            : QDesktopServices::openUrl(url);
    if (!started)
        logPlain(QStringLiteral("[_FileBlock] open failed: ") + url.toString());
}

// The box is painted by the full-width view but only around the chip, so the empty space to its
// right stays unpainted.
void FileBlockView::paintEvent(QPaintEvent*)
{
    paintRoundedBox(this, m_chip->geometry(), isSelected(), primary());
}

void FileBlockView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, read-only notes and presses beside the chip keep the base class's behaviour.
    // Only a left press on the chip opens the file.
    if (event->button() != Qt::LeftButton || isReadOnly()
        || !m_chip->geometry().contains(event->position().toPoint()))
        return SimpleBlockView::mousePressEvent(event);
    event->accept();
    open();
}

// ---- AudioPlayerBar

AudioPlayerBar::AudioPlayerBar(FileContent* content, Inputs inputs, QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content)
{
    setObjectName(QStringLiteral("audio-block"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 12, 6);
    row->setSpacing(4);
    m_play = new QToolButton(this);
    m_play->setObjectName(QStringLiteral("audio-play"));
    m_play->setAutoRaise(true);
    m_play->setFont(iconFont(34));
    QPalette indigo = m_play->palette();
    indigo.setColor(QPalette::ButtonText, QColor::fromRgba(kFileIcon));
    m_play->setPalette(indigo);
    row->addWidget(m_play, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    m_name = plainLabel(this, 13, QFont::Medium, kFileName);
    column->addWidget(m_name);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("audio-seek"));
    column->addWidget(m_slider);
    auto* times = new QHBoxLayout;
    m_positionLabel = plainLabel(this, 11, QFont::Normal, kFileDetail);
    m_durationLabel = plainLabel(this, 11, QFont::Normal, kFileDetail);
    times->addWidget(m_positionLabel);
    times->addStretch(1);
    times->addWidget(m_durationLabel);
    column->addLayout(times);
    row->addLayout(column, 1);

    connect(m_play, &QToolButton::clicked, this, &AudioPlayerBar::toggle);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // The slider also changes when refreshControls() follows the playback. Without the flag,
        // each position report would be sent back to the player as a seek. Before a duration is
        // known there is nothing to seek in.
        if (!m_settingSlider && m_duration > 0 && m_player)
            m_player->setPosition(value);
    });
    syncFromContent();
}

// A bar that was never played has no player to stop. Otherwise the signals are cut first, because
// stop() itself reports a state change.
AudioPlayerBar::~AudioPlayerBar()
{
    if (!m_player)
        return;
    // The player's reports must not reach a half-destroyed bar.
    m_player->disconnect(this);
    m_player->stop();
}

// Made on the first play: a bar that is only shown never touches the sound system.
QMediaPlayer* AudioPlayerBar::ensurePlayer()
{
    // Later calls return the same player, so the signals below are connected only once.
    if (m_player)
        return m_player;
    // The player and its output are children of the bar, which deletes them with itself.
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                applyState(state == QMediaPlayer::PlayingState  ? PlayerState::playing
                           : state == QMediaPlayer::PausedState ? PlayerState::paused
                                                                : PlayerState::stopped);
            });
    connect(m_player, &QMediaPlayer::positionChanged, this, &AudioPlayerBar::applyPosition);
    connect(m_player, &QMediaPlayer::durationChanged, this, &AudioPlayerBar::applyDuration);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                // Reaching the end is handled apart from the stopped state, because the position
                // also has to go back to zero.
                if (status == QMediaPlayer::EndOfMedia)
                    applyCompleted();
            });
    connect(m_player, &QMediaPlayer::errorOccurred, this, &AudioPlayerBar::applyError);
    return m_player;
}

QUrl AudioPlayerBar::sourceFor(const QString& path)
{
    if (path.startsWith(QLatin1String("http")) || path.startsWith(QLatin1String("blob")))
        return QUrl(path);
    return QUrl::fromLocalFile(path);
}

// Pauses when playing, and otherwise sets the source and plays. The button does not change here:
// it follows when the player reports its new state to applyState().
void AudioPlayerBar::toggle()
{
    select();
    if (m_state == PlayerState::playing) {
        m_player->pause();
        return;
    }
    // An empty path ends in the error message before any player is made.
    if (m_content->filePath.isEmpty()) {
        applyError();
        return;
    }
    ensurePlayer()->setSource(sourceFor(m_content->filePath));
    m_player->play();
}

// Renews the name and controls only. A player that is already running is left alone, and a changed
// path is picked up by the next play.
void AudioPlayerBar::syncFromContent()
{
    setElidedText(m_name, m_content->fileName, 420);
    refreshControls();
}

void AudioPlayerBar::applyState(PlayerState state)
{
    m_state = state;
    refreshControls();
}

// Negative reports are raised to zero before they are stored, as in applyDuration().
void AudioPlayerBar::applyPosition(qint64 milliseconds)
{
    m_position = std::max<qint64>(0, milliseconds);
    refreshControls();
}

void AudioPlayerBar::applyDuration(qint64 milliseconds)
{
    m_duration = std::max<qint64>(0, milliseconds);
    refreshControls();
}

// Rewinds the display, so a finished recording shows the play icon and a slider at the start.
void AudioPlayerBar::applyCompleted()
{
    m_state = PlayerState::stopped;
    m_position = 0;
    refreshControls();
}

// Only shows a message. The stored state and position stay as they are until the player reports a
// change.
void AudioPlayerBar::applyError()
{
    showBlockMessage(this, QStringLiteral("Cannot play ") + m_content->fileName);
}

void AudioPlayerBar::refreshControls()
{
    const bool playing = m_state == PlayerState::playing;
    m_play->setText(iconText(playing ? u"pause" : u"play_arrow"));
    m_play->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // The slider holds milliseconds in an int: about 24 days, far beyond any recording.
    const qint64 total = std::min<qint64>(m_duration, std::numeric_limits<int>::max());
    // Set before the first slider call and cleared after the last, because setRange() can change
    // the value too and would then look like a seek by the user.
    m_settingSlider = true;
    if (total > 0) {
        // The range is set before the value, since a slider cuts its value to the current range.
        // With a duration of 180,000 ms and a position of 45,000 ms, the handle stands at a
        // quarter and the labels read "00:45" and "03:00".
        m_slider->setRange(0, int(total));
        m_slider->setValue(int(std::clamp<qint64>(m_position, 0, total)));
        m_slider->setEnabled(true);
    } else {
        // Without a duration the slider gets a small dummy range and is disabled, so it rests at
        // the left and cannot be dragged.
        m_slider->setRange(0, 1);
        m_slider->setValue(0);
        m_slider->setEnabled(false);
    }
    m_settingSlider = false;
    // The position is held within the total, so the label never runs past the end. While the
    // duration is unknown it stays at "00:00".
    m_positionLabel->setText(playerTime(std::clamp<qint64>(m_position, 0, std::max<qint64>(total, 0))));
    m_durationLabel->setText(playerTime(m_duration));
    update();
}

void AudioPlayerBar::paintEvent(QPaintEvent*)
{
    paintRoundedBox(this, rect(), isSelected(), primary());
}

} // namespace tavora::notes::canvas
