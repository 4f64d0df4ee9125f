/*
 * Exercises the helpers for file names, sizes and times, the check on paths bound for the desktop,
 * the chip and player widgets, and the renderer's choice between them. The fixtures build on each
 * other: one supplies two temporary folders and writes files into them, the next adds a window
 * with a snack bar host and a factory for chips. Selections and opened addresses go into one
 * string list, so a test can compare both what happened and in which order. The player bar is fed
 * through its apply methods, so no test here has to play a sound.
 */
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "src/core/clock.h"
#include "src/features/notes/blocks/file/file_block_views.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::notes::canvas {
namespace {

TEST(FileBlockText, ExtensionIconAndAudioByName)
{
    struct Case {
        const char* name;
        const char* ext;
        const char* icon;
        bool audio;
    };
    // Audio and icon are separate decisions: flac and ogg count as audio yet get the generic icon,
    // while mp3 gets music_note. Only the text after the last dot counts, so "notes.tar.gz" gives
    // "gz", and "trailing." gives the same empty extension as a name without a dot.
    const Case cases[] = {
        {"README", "", "insert_drive_file", false},
        {"Lecture.MP3", "mp3", "music_note", true},
        {"notes.tar.gz", "gz", "insert_drive_file", false},
        {"photo.webp", "webp", "insert_drive_file", false},
        {"photo.JPEG", "jpeg", "image", false},
        {"report.pdf", "pdf", "picture_as_pdf", false},
        {"Essay.docx", "docx", "description", false},
        {"grades.csv", "csv", "table_chart", false},
        {"talk.pptx", "pptx", "slideshow", false},
        {"all.7z", "7z", "folder_zip", false},
        {"clip.mov", "mov", "movie", false},
        {"take.flac", "flac", "insert_drive_file", true},
        {"voice.ogg", "ogg", "insert_drive_file", true},
        {"trailing.", "", "insert_drive_file", false},
    };
    for (const Case& c : cases) {
        // The rows share the same assertions, so the trace is what names the failing row.
        SCOPED_TRACE(c.name);
        const QString ext = fileExtension(QString::fromUtf8(c.name));
        EXPECT_EQ(ext, QString::fromUtf8(c.ext));
        EXPECT_EQ(fileIconName(ext), QString::fromUtf8(c.icon));
        EXPECT_EQ(isAudioExtension(ext), c.audio);
        // An icon name must pass two stages to be drawn: the table has to map it to a code point
        // and the font has to hold that glyph. The assertion ends the test at a missing entry,
        // because the next line dereferences the optional.
        const auto codepoint = iconCodepoint(fileIconName(ext));
        ASSERT_TRUE(codepoint.has_value()) << "icon missing from the table";
        EXPECT_TRUE(QFontMetrics(iconFont(22)).inFontUcs4(*codepoint)) << "icon missing from font";
    }
}

TEST(FileBlockText, SizesAndTimes)
{
    // The edges matter here: 1023 is the last size shown in bytes, and 1536 / 1024 gives 1.5 KB.
    // The last row is 5 * 1024 GB and shows that the units stop at GB, so the number grows
    // instead.
    const std::pair<qint64, const char*> sizes[] = {
        {-5, ""},
        {0, ""},
        {1, "1 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048576, "1.0 MB"},
        {qint64(1) << 30, "1.0 GB"},
        {qint64(5) << 40, "5120.0 GB"},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(humanSize(bytes), QString::fromUtf8(text)) << bytes;

    // Whole hours are dropped: 75 minutes leave 15:00. Parts of a second are cut, not rounded, so
    // 61'500 ms is 61 seconds and reads 01:01, and 999 ms is still 00:00. Negative times read as
    // zero.
    const std::pair<qint64, const char*> times[] = {
        {0, "00:00"},
        {999, "00:00"},
        {61'500, "01:01"},
        {75LL * 60 * 1000, "15:00"},
        {(59LL * 60 + 59) * 1000, "59:59"},
        {-4000, "00:00"},
    };
    for (const auto& [ms, text] : times)
        EXPECT_EQ(playerTime(ms), QString::fromUtf8(text)) << ms;
}

// A data folder with files of every kind the opener must tell apart, and one outside it.
class FileOpenFixture : public ::testing::Test {
protected:
    // Creates or overwrites a file and returns its path, so it can be called inside a table of
    // cases. It uses EXPECT because the ASSERT macros work only in functions that return void.
    QString write(const QString& dir, const QString& name, const QByteArray& bytes,
                  bool executable = false)
    {
        const QString path = dir + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes to disk, where a check that looks at the content can find
        // them.
        file.close();
        // Adds the owner's execute bit to the permissions the file already has, so it stays
        // readable.
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    QString data() const { return dataDir.path(); }

    // Each test gets a new fixture object, and QTemporaryDir removes its folder when destroyed, so
    // files never carry over from one test to the next.
    QTemporaryDir dataDir;
    QTemporaryDir otherDir;
};

TEST_F(FileOpenFixture, RefusesWhatWouldRunOrLiesOutsideTheDataFolder)
{
    // Both files have the same name and bytes, so a different answer for them can come only from
    // where they lie.
    const QString pdf = write(data(), QStringLiteral("report.pdf"), "%PDF-1.4\n");
    const QString outside = write(otherDir.path(), QStringLiteral("report.pdf"), "%PDF-1.4\n");
    // The link lies inside the data folder but its target does not; the table expects the target
    // to decide.
    ASSERT_TRUE(QFile::link(outside, data() + QStringLiteral("/link.pdf")));
    QDir(data()).mkdir(QStringLiteral("sub"));
    struct Case {
        QString path;
        FileOpenCheck expected;
    };
    // Calls to write run while the table is being filled, so the files exist before the first
    // check. The path with "/../" starts with the data folder's text but climbs out to the sibling
    // folder, which a plain prefix comparison would let through. "tool.PY" covers upper case, and
    // "plain.txt" has the same extension as the allowed "notes.txt", so only its executable bit
    // sets it apart.
    const Case cases[] = {
        {pdf, FileOpenCheck::allowed},
        {write(data(), QStringLiteral("notes.txt"), "hello"), FileOpenCheck::allowed},
        {QString(), FileOpenCheck::notFound},
        {data() + QStringLiteral("/gone.pdf"), FileOpenCheck::notFound},
        {data() + QStringLiteral("/sub"), FileOpenCheck::notFound},
        {outside, FileOpenCheck::outsideDataFolder},
        {data() + QStringLiteral("/../") + QDir(otherDir.path()).dirName() +
             QStringLiteral("/report.pdf"),
         FileOpenCheck::outsideDataFolder},
        {data() + QStringLiteral("/link.pdf"), FileOpenCheck::outsideDataFolder},
        {write(data(), QStringLiteral("run.sh"), "echo hi\n"), FileOpenCheck::refused},
        {write(data(), QStringLiteral("app.desktop"), "[Desktop Entry]\nExec=x\n"),
         FileOpenCheck::refused},
        {write(data(), QStringLiteral("tool.PY"), "print(1)\n"), FileOpenCheck::refused},
        {write(data(), QStringLiteral("setup.exe"), "MZ"), FileOpenCheck::refused},
        // No telling extension: the executable bit, or the content, gives it away.
        {write(data(), QStringLiteral("plain.txt"), "text", true), FileOpenCheck::refused},
        {write(data(), QStringLiteral("script"), "#!/bin/sh\necho hi\n"),
         FileOpenCheck::refused},
        {write(data(), QStringLiteral("launcher"), "[Desktop Entry]\nType=Application\n"),
         FileOpenCheck::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(checkFileToOpen(c.path, data()), c.expected);
    }
    // Without a data folder nothing opens.
    EXPECT_EQ(checkFileToOpen(pdf, QString()), FileOpenCheck::outsideDataFolder);
}

// A file block on a window with a snack bar host; the desktop opener is recorded.
class FileBlockFixture : public FileOpenFixture {
protected:
    FileBlockFixture()
    {
        window.resize(600, 400);
        // The host is put on the window before a block is made, since block messages appear only
        // on a window that has one.
        snacks = new SnackBarHost(&window, clock);
    }

    // The view keeps the bare pointer to the content, so a test can change its own object
    // afterwards and see the effect through syncFromContent or open.
    FileBlockView* make(FileContent& content, bool selected = false)
    {
        SimpleBlockView::Inputs in;
        in.blockId = QStringLiteral("b1");
        in.isSelected = selected;
        in.onSelect = [this] { events.append(QStringLiteral("select")); };
        FileBlockServices services;
        services.dataFolder = data();
        // Takes the place of the desktop: it records the local path and reports success, so no
        // program is started.
        services.openUrl = [this](const QUrl& url) {
            events.append(QStringLiteral("open ") + url.toLocalFile());
            return true;
        };
        auto* view = new FileBlockView(&content, std::move(in), std::move(services), &window);
        // Shown only after the view was added, because a child added to a window already on screen
        // stays hidden until it is shown itself, and the visibility checks would fail.
        window.show();
        return view;
    }

    QString snackText() const
    {
        // With no message showing, current is null and the result is an empty string, which the
        // tests use to say that nothing was told.
        const auto* current = snacks->queue().current();
        return current ? current->message.text : QString();
    }

    // Declared before the window and therefore destroyed after it, so the clock is still there
    // while the window's widgets are torn down.
    FakeClock clock;
    QWidget window;
    SnackBarHost* snacks;
    QStringList events;
};

TEST_F(FileBlockFixture, ChipShowsStoredContent)
{
    FileContent content(QStringLiteral("f1"));
    content.fileName = QStringLiteral("Report.PDF");
    content.sizeBytes = 1536;
    auto* view = make(content);
    EXPECT_EQ(view->iconName(), QStringLiteral("picture_as_pdf"));
    EXPECT_EQ(view->nameLabel()->text(), QStringLiteral("Report.PDF"));
    // Plain text is required because QLabel otherwise guesses the format, and a file name such as
    // "<b>x</b>" would be drawn as markup.
    EXPECT_EQ(view->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->sizeLabel()->text(), QStringLiteral("1.5 KB"));
    EXPECT_TRUE(view->sizeLabel()->isVisible());

    // A size of zero formats to an empty text, so the label is hidden and leaves no gap. The new
    // name has no dot, which leads to the generic icon.
    content.sizeBytes = 0;
    content.fileName = QStringLiteral("<b>x</b>");
    view->syncFromContent();
    EXPECT_FALSE(view->sizeLabel()->isVisible());
    EXPECT_EQ(view->iconName(), QStringLiteral("insert_drive_file"));
}

TEST_F(FileBlockFixture, OpenSelectsFirstThenOpensOrExplains)
{
    FileContent content(QStringLiteral("f1"));
    content.fileName = QStringLiteral("Report.pdf");
    content.filePath = write(data(), QStringLiteral("r.pdf"), "%PDF-1.4\n");
    auto* view = make(content);
    view->open();
    // The order shows that selecting comes before opening. The expected path is canonical because
    // the opener gets the path with links resolved, which can differ from the written one when the
    // temporary folder itself lies behind a link.
    EXPECT_EQ(events, (QStringList{QStringLiteral("select"),
                                   QStringLiteral("open ") + QFileInfo(content.filePath)
                                                                 .canonicalFilePath()}));
    EXPECT_EQ(snackText(), QString());

    // Moved away: selected, then told, nothing started.
    events.clear();
    // The content still holds the path, so the missing file can be noticed only when open is
    // called. The message uses the stored name "Report.pdf", not "r.pdf" from the disk.
    QFile::remove(content.filePath);
    view->open();
    EXPECT_EQ(events, QStringList{QStringLiteral("select")});
    EXPECT_EQ(snackText(), QStringLiteral("File not found: Report.pdf"));

    // A script inside the folder is refused.
    snacks->dismissCurrent();
    events.clear();
    // The content is changed without a sync, so this also shows that open reads name and path at
    // the moment of the call.
    content.fileName = QStringLiteral("run.sh");
    content.filePath = write(data(), QStringLiteral("run.sh"), "echo hi\n");
    view->open();
    EXPECT_EQ(events, QStringList{QStringLiteral("select")});
    EXPECT_EQ(snackText(), QStringLiteral("Cannot open run.sh"));
}

// The chip keeps the left of a wide block, clear of the delete button over its right corner;
// a click beside it selects the block and opens nothing.
TEST_F(FileBlockFixture, ChipStaysLeftAndOnlyItOpens)
{
    FileContent content(QStringLiteral("f1"));
    content.fileName = QStringLiteral("Report.pdf");
    content.filePath = write(data(), QStringLiteral("r.pdf"), "%PDF-1.4\n");
    auto* view = make(content);
    view->setGeometry(0, 0, 560, 60);
    // Positions and clicks mean little before the window is on screen; the wait allows up to a
    // minute for slow machines.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    const QRect chip = view->chip()->geometry();
    EXPECT_EQ(chip.left(), 0);
    // The chip has to end before x = 500, which keeps the last 60 pixels of the 560 wide block
    // free.
    EXPECT_LT(chip.right(), 560 - 60);

    // At x = 540 the click lies beside the chip. Both clicks are sent to the view itself, so their
    // position alone decides what happens.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(540, 20));
    EXPECT_EQ(events, QStringList{QStringLiteral("select")});
    events.clear();
    QTest::mouseClick(view, Qt::LeftButton, {}, chip.center());
    // Ends the test unless there are two entries, because the next line reads the second one.
    ASSERT_EQ(events.size(), 2);
    EXPECT_TRUE(events[1].startsWith(QStringLiteral("open ")));
}

TEST_F(FileBlockFixture, RendererPicksChipOrPlayerByName)
{
    // "Lecture.mp3.pdf" shows that only the last extension chooses the widget; an "mp3" earlier in
    // the name does not make a player.
    const std::pair<const char*, const char*> cases[] = {
        {"Lecture.MP3", "audio-block"},
        {"memo.wav", "audio-block"},
        {"Lecture.mp3.pdf", "file-block"},
        {"README", "file-block"},
    };
    for (const auto& [name, objectName] : cases) {
        BlockNode block(QStringLiteral("b1"), std::make_unique<FileContent>(QStringLiteral("c1")));
        static_cast<FileContent*>(block.content.get())->fileName = QString::fromUtf8(name);
        // With no parent the unique_ptr is the sole owner. It is declared after the block, so the
        // view goes first and never outlives the content it points to.
        std::unique_ptr<QWidget> view(makeBlockView(block, {}, nullptr));
        EXPECT_EQ(view->objectName(), QString::fromUtf8(objectName)) << name;
    }
}

TEST_F(FileBlockFixture, AudioBarFollowsThePlayerReports)
{
    FileContent content(QStringLiteral("a1"));
    content.fileName = QStringLiteral("Lecture.mp3");
    // This file is never created; the bar only hears the reports that the test makes by hand.
    content.filePath = data() + QStringLiteral("/Lecture.mp3");
    SimpleBlockView::Inputs in;
    in.onSelect = [this] { events.append(QStringLiteral("select")); };
    auto* bar = new AudioPlayerBar(&content, std::move(in), &window);
    window.show();

    // Before a duration: disabled slider, both times zero, play offered.
    EXPECT_FALSE(bar->slider()->isEnabled());
    EXPECT_EQ(bar->positionLabel()->text(), QStringLiteral("00:00"));
    EXPECT_EQ(bar->durationLabel()->text(), QStringLiteral("00:00"));
    EXPECT_EQ(bar->playButton()->toolTip(), QStringLiteral("Play"));

    // The duration comes first so that the slider has a range wide enough for 61'000. The slider
    // counts in milliseconds up to 4,500,000, while the label shows only the minutes within the
    // hour, hence 15:00.
    bar->applyDuration(75LL * 60 * 1000);
    bar->applyPosition(61'000);
    bar->applyState(AudioPlayerBar::PlayerState::playing);
    EXPECT_TRUE(bar->slider()->isEnabled());
    EXPECT_EQ(bar->slider()->maximum(), 75 * 60 * 1000);
    EXPECT_EQ(bar->slider()->value(), 61'000);
    EXPECT_EQ(bar->positionLabel()->text(), QStringLiteral("01:01"));
    EXPECT_EQ(bar->durationLabel()->text(), QStringLiteral("15:00"));
    EXPECT_EQ(bar->playButton()->toolTip(), QStringLiteral("Pause"));
    EXPECT_EQ(bar->playButton()->text(), iconText(u"pause"));

    // A position past the end is shown at the end.
    bar->applyPosition(80LL * 60 * 1000);
    EXPECT_EQ(bar->slider()->value(), bar->slider()->maximum());

    // Finishing takes the bar from the end back to a stopped state at zero, ready to be played
    // again.
    bar->applyCompleted();
    EXPECT_EQ(bar->playerState(), AudioPlayerBar::PlayerState::stopped);
    EXPECT_EQ(bar->playButton()->toolTip(), QStringLiteral("Play"));
    EXPECT_EQ(bar->positionLabel()->text(), QStringLiteral("00:00"));
    EXPECT_EQ(bar->slider()->value(), 0);

    // No events from the bar besides selection; a failure is told by name.
    bar->applyError();
    EXPECT_EQ(snackText(), QStringLiteral("Cannot play Lecture.mp3"));
    // Reports from the player must not select the block; only the user's own press on play does,
    // as the next test shows.
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(FileBlockFixture, AudioWithoutPathSelectsAndSaysItCannotPlay)
{
    FileContent content(QStringLiteral("a1"));
    content.fileName = QStringLiteral("memo.m4a");
    SimpleBlockView::Inputs in;
    in.onSelect = [this] { events.append(QStringLiteral("select")); };
    auto* bar = new AudioPlayerBar(&content, std::move(in), &window);
    // click works on a button that is not on screen, so this test needs no visible window.
    bar->playButton()->click();
    EXPECT_EQ(events, QStringList{QStringLiteral("select")});
    EXPECT_EQ(snackText(), QStringLiteral("Cannot play memo.m4a"));
    EXPECT_EQ(bar->playerState(), AudioPlayerBar::PlayerState::stopped);
    // No player is built for an empty path, so the failure is told without touching any sound
    // device.
    EXPECT_EQ(bar->player(), nullptr);
}

TEST(AudioSource, WebAddressOrLocalFile)
{
    EXPECT_EQ(AudioPlayerBar::sourceFor(QStringLiteral("https://x.test/a.mp3")),
              QUrl(QStringLiteral("https://x.test/a.mp3")));
    // The blank in the path matters: it has to survive the way into the address and back. Parsed
    // as an address instead, the path would have no scheme and would not count as a local file.
    EXPECT_TRUE(AudioPlayerBar::sourceFor(QStringLiteral("/home/u/a b.mp3")).isLocalFile());
    EXPECT_EQ(AudioPlayerBar::sourceFor(QStringLiteral("/home/u/a b.mp3")).toLocalFile(),
              QStringLiteral("/home/u/a b.mp3"));
}

} // namespace
} // namespace tavora::notes::canvas
