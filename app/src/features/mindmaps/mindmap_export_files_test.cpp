// The export menu's entries, file names, Downloads folder and file writes.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include "mindmap_export_files.h"
#include "src/features/mindmaps/model/mindmap_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmaps {
namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    // No value unsets the variable, which is not the same as setting it to an empty text. The
    // name's pointer is kept, not its characters, so it must outlive this object; the tests pass
    // literals.
    void set(const char* name, const std::optional<QString>& value)
    {
        // The set check tells an unset variable from an empty one, as qgetenv() returns an empty
        // array for both. The raw bytes are kept, so restoring needs no conversion.
        m_saved.append({name, qEnvironmentVariableIsSet(name)
                                  ? std::optional<QByteArray>(qgetenv(name))
                                  : std::nullopt});
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        // Backwards, so that a variable set twice ends with the value it had before the first
        // call.
        for (qsizetype i = m_saved.size() - 1; i >= 0; --i) {
            const auto& [name, value] = m_saved[i];
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    QList<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

QString readFile(const QString& path)
{
    // An unreadable file gives a marker text, so the caller's comparison fails and prints it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return u"<unreadable>"_s;
    return QString::fromUtf8(file.readAll());
}

TEST(MindmapExportFiles, EntriesInMenuOrderProduceTheirFormat)
{
    // The "&" and "<" show which formats write the title unescaped: JSON, Markdown and plain text
    // are expected to start with it as it stands.
    mindmap::MindMapData map = mindmap::MindMapData::withTitle(u"Cells & <Tissue>"_s);
    const mindmap::MindMapService service(map);

    struct Want {
        QString title, icon, label, extension, textStart;
    };
    const QList<Want> want = {
        {u"Export as JSON"_s, u"code"_s, u"JSON"_s, u"json"_s,
         u"{\n  \"title\": \"Cells & <Tissue>\""_s},
        {u"Export as Markdown"_s, u"text_fields"_s, u"Markdown"_s, u"md"_s,
         u"# Cells & <Tissue>\n"_s},
        {u"Export as OPML"_s, u"account_tree"_s, u"OPML"_s, u"opml"_s, u"<?xml"_s},
        {u"Export as Plain Text"_s, u"article"_s, u"Plain Text"_s, u"txt"_s,
         u"Cells & <Tissue>\n\n"_s},
        {u"Export as Vazovirazeva (.mirel)"_s, u"hub"_s, u"Mirel"_s, u"mirel"_s,
         u"VAZOVIRAZEVA 1.0"_s},
    };
    const QList<MindmapExportEntry> entries = mindmapExportEntries();
    // Fatal on a mismatch, because the loop indexes both lists by the same `i`.
    ASSERT_EQ(entries.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].label.toStdString());
        EXPECT_EQ(entries[i].title, want[i].title);
        EXPECT_EQ(entries[i].icon, want[i].icon);
        EXPECT_EQ(entries[i].formatLabel, want[i].label);
        EXPECT_EQ(entries[i].extension, want[i].extension);
        // Calling an empty std::function would throw, so this stops the test first.
        ASSERT_TRUE(entries[i].produce);
        EXPECT_TRUE(entries[i].produce(service).startsWith(want[i].textStart))
            << entries[i].produce(service).left(80).toStdString();
    }
}

TEST(MindmapExportFiles, EntryTextIsTakenFromTheMapAtTheCall)
{
    mindmap::MindMapService service(mindmap::MindMapData::withTitle(u"Map"_s));
    // Index 3 is "Plain Text" in menu order. The entry is taken before the node is added, so
    // finding the node shows that the entry holds no earlier text.
    const MindmapExportEntry plain = mindmapExportEntries().at(3);
    ASSERT_TRUE(service.addNode(u"Later"_s, mindmap::kRootId, {}));
    // A child of the root is indented by two spaces.
    EXPECT_TRUE(plain.produce(service).contains(u"  Later\n"_s));
}

TEST(MindmapExportFiles, ExtensionComesFromTheLabelAlone)
{
    // Lower-case "json" is no known label and gets the fallback, as the empty label does.
    const QList<std::pair<QString, QString>> cases = {
        {u"Markdown"_s, u"md"_s}, {u"JSON"_s, u"json"_s},      {u"OPML"_s, u"opml"_s},
        {u"Mirel"_s, u"mirel"_s}, {u"Plain Text"_s, u"txt"_s}, {u"json"_s, u"txt"_s},
        {u""_s, u"txt"_s},
    };
    for (const auto& [label, extension] : cases)
        EXPECT_EQ(exportExtensionFor(label), extension) << label.toStdString();
}

TEST(MindmapExportFiles, SafeFilenames)
{
    struct Case {
        QString title, extension, want;
    };
    // In "Ärger über Öl" the umlauts go but the spaces still count, giving "rger_ber_l"; a title
    // wholly in Cyrillic leaves nothing and becomes "mindmap". The 500 letters are cut to 120,
    // with the extension added on top.
    const QList<Case> cases = {
        {u"Cell Biology: Part 2!"_s, u"md"_s, u"Cell_Biology_Part_2.md"_s},
        {u"Zellbiologie"_s, u"txt"_s, u"Zellbiologie.txt"_s},
        {u"?!:;.,"_s, u"json"_s, u"mindmap.json"_s},
        {u""_s, u"opml"_s, u"mindmap.opml"_s},
        {u"Клетка"_s, u"mirel"_s, u"mindmap.mirel"_s},
        {u"a    b\t\tc"_s, u"md"_s, u"a_b_c.md"_s},
        {u"  padded  "_s, u"md"_s, u"padded.md"_s},
        {u"a ! b"_s, u"md"_s, u"a_b.md"_s},
        {u"snake_case-and-dash"_s, u"md"_s, u"snake_case-and-dash.md"_s},
        {u"../../etc/passwd"_s, u"txt"_s, u"etcpasswd.txt"_s},
        {u"Ärger über Öl"_s, u"md"_s, u"rger_ber_l.md"_s},
        {QString(500, u'x'), u"md"_s, QString(120, u'x') + u".md"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeExportFilename(c.title, c.extension), c.want) << c.title.toStdString();
}

TEST(MindmapExportFiles, DownloadsFolder)
{
    // Left empty: without a user-dirs.dirs in it, the desktop names no download folder of its own.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QTemporaryDir withDirs;
    ASSERT_TRUE(withDirs.isValid());
    {
        QFile dirs(withDirs.filePath(u"user-dirs.dirs"_s));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        // The XDG user directories format, in which "$HOME" stands for the home set by the case,
        // hence "/home/ann/Fetched". The inner block closes the file, so its content is on disk
        // before the cases read it.
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
    }

    struct Case {
        const char* name;
        std::optional<QString> home;
        QString configHome;
        QString want; // empty: only checked not to be at the root
    };
    // The container case also gets the config with "Fetched" and still expects
    // "/Users/ann/Downloads", which shows that a cut home does not use the desktop's setting. The
    // last three have no usable home, and their result depends on the machine, so they name no
    // exact path.
    const QList<Case> cases = {
        {"home", u"/home/ann"_s, config.path(), u"/home/ann/Downloads"_s},
        {"desktop folder", u"/home/ann"_s, withDirs.path(), u"/home/ann/Fetched"_s},
        {"container", u"/Users/ann/Library/Containers/app.tavora/Data"_s, withDirs.path(),
         u"/Users/ann/Downloads"_s},
        {"no home", std::nullopt, config.path(), {}},
        {"empty home", u""_s, config.path(), {}},
        {"container at the root", u"/Library/Containers/x/Data"_s, config.path(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so each case's variables are put back before the next one starts.
        ScopedEnv env;
        env.set("HOME", c.home);
        env.set("XDG_CONFIG_HOME", c.configHome);
        // Unset so that a value from the surrounding session cannot decide the fallback folder.
        env.set("XDG_DATA_HOME", std::nullopt);
        const QString path = resolvedDownloadsPath();
        if (!c.want.isEmpty()) {
            EXPECT_EQ(path, c.want);
        } else {
            EXPECT_TRUE(path.endsWith(u"/Downloads"_s)) << path.toStdString();
            // The suffix check alone would also accept a Downloads folder at the root.
            EXPECT_NE(path, u"/Downloads"_s);
            EXPECT_FALSE(path.startsWith(u"/."_s)) << path.toStdString();
        }
    }
}

TEST(MindmapExportFiles, SaveCreatesTheFolderAndReplacesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither "deep" nor "Downloads" exists yet, so the save has to make both.
    const QString folder = dir.filePath(u"deep/Downloads"_s);

    // The emoji takes four bytes in UTF-8, so a save in a narrower encoding would not read back
    // equal.
    const ExportSaveResult first = saveExportToFile(folder, u"Map.md"_s, u"erste Fassung 🎯\n"_s);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.path, folder + u"/Map.md"_s);
    EXPECT_EQ(readFile(first.path), u"erste Fassung 🎯\n"_s);

    // Shorter than the first text, so any leftover of the old content would show in the
    // comparison.
    const ExportSaveResult second = saveExportToFile(folder, u"Map.md"_s, u"zweite"_s);
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    EXPECT_EQ(readFile(second.path), u"zweite"_s);
    // A temporary file left beside the target would appear in this list.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"Map.md"_s});
}

TEST(MindmapExportFiles, SaveFailuresAreReportedNotThrown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file where the folder should be.
    const QString blocked = dir.filePath(u"blocked"_s);
    {
        // Opening for writing creates the file, and the end of the block closes it.
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        QString folder, filename;
    };
    // The first case passes the name check and fails when the folder is made, since a parent is a
    // file. The other three fail on the name, although their folder exists.
    const QList<Case> cases = {
        {"folder is a file", blocked + u"/Downloads"_s, u"a.md"_s},
        {"name with a slash", dir.path(), u"../a.md"_s},
        {"parent name", dir.path(), u".."_s},
        {"empty name", dir.path(), u""_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportSaveResult result = saveExportToFile(c.folder, c.filename, u"text"_s);
        EXPECT_FALSE(result.ok);
        // Each failure has to bring a text the caller can show.
        EXPECT_FALSE(result.error.isEmpty());
    }
    // Where "../a.md" would have landed, one level above the test's folder.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"../a.md"_s)));
}

} // namespace
} // namespace tavora::mindmaps
