/*
 * Builds the command palette's full list of entries from the editor state and the callbacks of the
 * screen. One function walks through the commands in display order and a small collector turns
 * each row into an entry with a title, keywords, icon, colour and action. The result is a
 * snapshot: titles and the choice of rows are fixed at build time, so a change of selection, page
 * layout or recording state shows only in a newly built list. The editor's own actions keep a
 * plain pointer to the state and run later, so the state has to outlive the entries.
 */
#include "editor_palette_entries.h"

#include "notes_editor_look.h"
#include "notes_editor_state.h"
#include "src/core/async.h"
#include "src/features/notes/model/smartart/smartart_models.h"

namespace tavora::notes {

namespace {

// Accents of the entries that do not apply a colour of their own.
constexpr Argb kInsertAccent = kPaletteInsertAccent;
constexpr Argb kFormatAccent = kPaletteFormatAccent;
constexpr Argb kViewAccent = kPaletteViewAccent;
constexpr Argb kDocumentAccent = kPaletteDocumentAccent;
// Used by the rows that take a colour away: clearing the highlight and the page background without
// a colour.
constexpr Argb kClearAccent = kPaletteClearAccent;

// Shortens the keyword lists in the rows below. The literals are read as UTF-8, so a keyword may
// hold characters beyond ASCII.
QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* w : list)
        out << QString::fromUtf8(w);
    return out;
}

// The entries are listed row by row in the order the palette shows them; an entry is a
// single call of `add`, so new commands are one more row.
class EntryList {
public:
    // Keeps references only, so a collector must not outlive the state or the screen description.
    // It is meant to live as a local for the length of one build.
    EntryList(NotesEditorState& state, const PaletteScreen& screen)
        : m_state(state), m_screen(screen)
    {
    }

    // Appends one entry and hands back a reference to it, so the caller can fill in the optional
    // fields, such as the subtitle, in the same statement. The next call may move the storage, so
    // the reference must not be kept across calls. A row is featured only when it asks for it.
    CommandEntry& add(QString title, QStringList keywords, QString icon, Argb color,
                      std::function<void()> action, bool featured = false)
    {
        CommandEntry e;
        e.title = std::move(title);
        e.keywords = std::move(keywords);
        e.icon = std::move(icon);
        e.color = color;
        e.action = std::move(action);
        e.featured = featured;
        m_entries.append(std::move(e));
        // Refers to the element in the list, not to the local entry, which has been moved from by
        // now.
        return m_entries.last();
    }

    // An entry that runs a bound command and shows the keys of `keys` as its label.
    CommandEntry& bound(QString title, QStringList keywords, QString icon, Argb color,
                        EditorAction action, QKeyCombination keys, bool featured = false)
    {
        // Builds the row through add and then sets the label. The keys are only turned into text
        // here and bind nothing, so a changed shortcut must be changed in the row as well, or the
        // palette shows the wrong keys.
        CommandEntry& e = add(std::move(title), std::move(keywords), std::move(icon), color,
                              command(action), featured);
        e.shortcut = editorKeysLabel(keys);
        return e;
    }

    // Wraps an editor action in a function without arguments that the palette can run later
    // through runEditorAction, the route taken by the rows made with bound.
    std::function<void()> command(EditorAction action) const
    {
        NotesEditorState* s = &m_state;
        // The hooks are copied into the closure because the screen description is only borrowed
        // during the build and may be gone when the entry is chosen.
        const EditorCommandHooks hooks = m_screen.commands;
        return [s, action, hooks] { runEditorAction(*s, action, hooks); };
    }

    // Moves the finished list out without copying it. Call it once, after the last row, since the
    // collector no longer holds the entries afterwards.
    QList<CommandEntry> take() { return std::move(m_entries); }

private:
    NotesEditorState& m_state;
    // Read while the rows are built. Actions must copy what they need from it and not refer back
    // to it.
    const PaletteScreen& m_screen;
    QList<CommandEntry> m_entries;
};

// Picks the icon for a SmartArt layout from its family, so layouts of one family share an icon.
// The switch has no default, which lets a compiler warn when a new family has no case.
QString familyIcon(smartart::SmartArtFamily family)
{
    using F = smartart::SmartArtFamily;
    switch (family) {
    case F::list:
        return QStringLiteral("format_list_bulleted");
    case F::process:
        return QStringLiteral("arrow_forward");
    case F::cycle:
        return QStringLiteral("repeat");
    case F::hierarchy:
        return QStringLiteral("account_tree");
    case F::relationship:
        return QStringLiteral("hub");
    case F::matrix:
        return QStringLiteral("grid_view");
    case F::pyramid:
        return QStringLiteral("filter_list");
    case F::picture:
        return QStringLiteral("image");
    case F::timeline:
        return QStringLiteral("timeline");
    case F::team:
        return QStringLiteral("groups");
    }
    // Reached only by a value that matches none of the cases. It gives the same icon as the
    // hierarchy family.
    return QStringLiteral("account_tree");
}

// Creates a document and leaves the gallery once that is done. It is a free function taking a
// pointer because a coroutine copies its parameters into its own frame, whereas a capturing
// lambda's captures would disappear with the closure while the coroutine is still suspended.
QCoro::Task<> createDocumentThenShowIt(NotesEditorState* state)
{
    // Set up before the wait, because the state can be destroyed while the creation is still
    // pending. After resuming, the state may be touched only if the guard still holds.
    const ObjectGuard alive(state);
    auto creating = state->document().createDocument();
    co_await creating;
    if (alive)
        state->document().setGalleryShown(false);
}

} // namespace

// Adds the rows in the order they are shown: first those suggested for an empty query, then
// colours, charts and SmartArt, further commands, and last the navigation commands of the app. A
// row that depends on a screen callback is left out when that callback is empty, so no entry is
// offered that would have nothing to call.
QList<CommandEntry> buildCommandEntries(NotesEditorState& state, const PaletteScreen& screen)
{
    using C = EditorCommand;
    // The actions capture this pointer by value, as they run after this function has returned.
    NotesEditorState* s = &state;
    EntryList list(state, screen);
    // Saves spelling out the modifiers in the rows below. On macOS, Qt by default maps its control
    // modifier to the Command key.
    const auto ctrlShift = [](Qt::Key k) {
        return QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, k);
    };
    // Makes an action with the optional second part left empty, which is how the rows below pass
    // their commands.
    const auto plain = [](C c) { return EditorAction{c, std::nullopt}; };

    // What the titles depend on.
    const bool selected = (state.savedSelection() && !state.savedSelection()->isCollapsed()) ||
                          state.formatting().lastExpandedSelection().has_value();
    // Goes into the highlight titles. A text selection counts as present when the saved one is not
    // collapsed, and also when the formatting part still remembers an expanded one, even if the
    // saved selection is collapsed or missing.
    const QString target = selected ? QStringLiteral("selected text") : QStringLiteral("this line");
    const DocumentPageData* page = state.currentPage();
    // Without a current page this is false, and the titles then offer to turn free layout on.
    const bool freeLayout = page && page->freeLayout;
    // Chooses between the show and hide wording of the two block handle rows further down.
    const bool handles = state.blocks().showBlockHandles();

    // ---- Suggested while the query is empty.
    list.bound(QStringLiteral("New page"), words({"page", "add", "subpage"}),
               QStringLiteral("note_add"), kInsertAccent, plain(C::newPage), ctrlShift(Qt::Key_L),
               true);
    list.bound(QStringLiteral("Duplicate block"), words({"copy", "clone", "duplicate"}),
               QStringLiteral("content_copy"), kInsertAccent, plain(C::duplicateBlock),
               QKeyCombination(Qt::ControlModifier, Qt::Key_D), true);
    list.bound(QStringLiteral("Heading 1"), words({"h1", "heading", "title"}),
               QStringLiteral("title"), kFormatAccent, plain(C::heading1), ctrlShift(Qt::Key_H),
               true);
    list.bound(QStringLiteral("Heading 2"), words({"h2", "heading", "subheading", "subtitle"}),
               QStringLiteral("title"), kFormatAccent, plain(C::heading2), ctrlShift(Qt::Key_2),
               true);
    list.bound(QStringLiteral("Bullet list"), words({"unordered", "ul"}),
               QStringLiteral("format_list_bulleted"), kInsertAccent, plain(C::bulletList),
               ctrlShift(Qt::Key_7), true);
    list.bound(QStringLiteral("Numbered list"), words({"ordered", "ol"}),
               QStringLiteral("format_list_numbered"), kInsertAccent, plain(C::numberedList),
               ctrlShift(Qt::Key_8), true);
    list.bound(QStringLiteral("Table"), words({"grid", "spreadsheet"}),
               QStringLiteral("table_chart"), kInsertAccent, plain(C::table), ctrlShift(Qt::Key_T),
               true);
    // Needs the screen's image hook, but still runs as an editor action, which receives the hooks,
    // so its shortcut label is filled in like that of the other bound rows.
    if (screen.commands.insertImage)
        list.bound(QStringLiteral("Image"), words({"picture", "photo"}), QStringLiteral("image"),
                   kInsertAccent, plain(C::image), ctrlShift(Qt::Key_P), true);
    // Rows made with add rather than bound call the state directly and carry no shortcut label.
    list.add(
        QStringLiteral("Function graph"), words({"plot", "f(x)", "curve", "maths"}),
        QStringLiteral("show_chart"), kInsertAccent, [s] { s->inserting().insertGraphBlock(); },
        true);
    // Inserts a chart without naming a type. The rows further down, one for each listed chart
    // type, pass theirs explicitly.
    list.add(
        QStringLiteral("Data chart"),
        words({"bar", "pie", "line", "scatter", "statistics", "graph"}),
        QStringLiteral("bar_chart"), kInsertAccent, [s] { s->inserting().insertChartBlock(); },
        true);
    list.add(
        QStringLiteral("SmartArt"),
        words({"smart art", "diagram", "process", "cycle", "hierarchy", "pyramid", "list"}),
        QStringLiteral("account_tree"), kInsertAccent,
        [s] { s->inserting().insertSmartArtBlock(); }, true);
    list.add(
        QStringLiteral("Mind map (inline)"), words({"mindmap", "mind map", "brainstorm", "nodes"}),
        QStringLiteral("hub"), kInsertAccent,
        [s] { s->inserting().insertMindmapBlock(MindmapMode::diagram); }, true);
    list.add(
        QStringLiteral("Diagram (shapes)"), words({"shape", "arrow", "flowchart", "canvas"}),
        QStringLiteral("category"), kInsertAccent, [s] { s->inserting().insertDiagramBlock(); },
        true);
    list.bound(QStringLiteral("Quote"), words({"callout", "blockquote"}),
               QStringLiteral("chat_bubble_outline"), kInsertAccent, plain(C::quote),
               ctrlShift(Qt::Key_Q), true);
    // The subtitle is assigned through the reference returned by add, in the same statement and so
    // before another row can move the list's storage.
    list.add(
            QStringLiteral("Text box"),
            words({"textbox", "text box", "callout", "colour", "color", "recolour", "background"}),
            QStringLiteral("crop_square"), kInsertAccent,
            [s] { s->formatting().showTextBoxColors(); }, true)
        .subtitle = QStringLiteral("Choose a colour, then add or recolour a text box");
    list.bound(QStringLiteral("Code block"), words({"snippet", "monospace"}),
               QStringLiteral("code"), kInsertAccent, plain(C::codeBlock), ctrlShift(Qt::Key_C),
               true);
    list.bound(QStringLiteral("Divider"), words({"line", "separator", "hr"}),
               QStringLiteral("view_agenda"), kInsertAccent, plain(C::divider),
               ctrlShift(Qt::Key_D), true);
    list.bound(QStringLiteral("Task / reminder"), words({"todo", "checkbox"}),
               QStringLiteral("task_alt"), kInsertAccent, plain(C::reminder), ctrlShift(Qt::Key_R),
               true);
    list.add(
        QStringLiteral("Insert symbol / special character"),
        words({"equation", "greek", "math", "pi", "sigma", "sqrt", "arrow", "character"}),
        QStringLiteral("functions"), kInsertAccent,
        [s] {
            // Toggles only while the symbols are hidden. Without the check, choosing this entry
            // with the symbols already on screen would ask for a toggle, though the title promises
            // to insert.
            if (!s->symbols().shown())
                s->symbols().toggle();
        },
        true);
    list.add(
        QStringLiteral("Spacer"), words({"space", "gap", "blank"}), QStringLiteral("swap_vert"),
        kInsertAccent, [s] { s->inserting().insertSpacerBlock(); }, true);
    list.add(
            QStringLiteral("Page break"),
            words({"page", "break", "new page", "second page", "next page"}),
            QStringLiteral("insert_page_break"), kInsertAccent,
            [s] { s->inserting().insertPageBreak(); }, true)
        .subtitle = QStringLiteral("Start a new page (here and in PDF export)");
    // Offered only when there is an audio recorder. The title is chosen from the recording state
    // at build time, while the same toggle is called under either title.
    if (state.media().audioRecorder())
        list.add(
                state.media().isRecording() ? QStringLiteral("Stop audio recording")
                                            : QStringLiteral("Record audio"),
                words({"audio", "record", "voice", "mic", "microphone", "sound", "dictaphone"}),
                QStringLiteral("mic"), kInsertAccent, [s] { s->media().toggleAudioRecording(); },
                true)
            .subtitle = QStringLiteral("Record a voice clip into the note");
    // The callback is itself the action, copied into the entry, and does not pass through
    // runEditorAction as the image command does.
    if (screen.commands.insertFile)
        list.add(QStringLiteral("Attach file"),
                 words({"file", "attach", "upload", "document", "pdf", "audio"}),
                 QStringLiteral("attach_file"), kInsertAccent, screen.commands.insertFile, true)
            .subtitle = QStringLiteral("Attach a file (audio, PDF, any type)");
    // The title tells what choosing the row will do, not the present state: with free layout on it
    // reads "Free layout: off (back to flow)". A plainer row further down calls the same toggle,
    // so the two must be kept in step.
    list.add(
            freeLayout ? QStringLiteral("Free layout: off (back to flow)")
                       : QStringLiteral("Free layout: move blocks anywhere"),
            words({"free", "move", "position", "drag", "canvas", "whiteboard", "layout", "float"}),
            QStringLiteral("open_with"), kViewAccent, [s] { s->blocks().toggleFreeLayout(); }, true)
        .subtitle = QStringLiteral("Drag any block to any position on the page");
    // Shares its callback with the row further down that names the file format. This one is the
    // suggested, general wording.
    if (screen.exportBundle)
        list.add(QStringLiteral("Share"), words({"send", "export", "vidazurero", "bundle"}),
                 QStringLiteral("share"), kDocumentAccent, screen.exportBundle, true)
            .subtitle = QStringLiteral("Share this document");
    if (screen.designStudySite)
        list.add(QStringLiteral("Design Study Site"),
                 words({"website", "site", "publish", "interactive", "present", "study"}),
                 QStringLiteral("public"), kDocumentAccent, screen.designStudySite, true)
            .subtitle = QStringLiteral("Turn this note into a responsive interactive site");
    list.add(
            QStringLiteral("Document gallery (home)"),
            words({"home", "documents", "gallery", "library"}), QStringLiteral("grid_view"),
            kDocumentAccent, [s] { s->document().setGalleryShown(true); }, true)
        .subtitle = QStringLiteral("Back to all documents");
    // An action returns nothing, so the coroutine is handed to detach and goes on after the action
    // has returned. The gallery is therefore left only when the document has been created.
    list.add(
            QStringLiteral("New document"), words({"file", "note"}), QStringLiteral("note_add"),
            kDocumentAccent,
            [s] { detach(createDocumentThenShowIt(s), QStringLiteral("[Library] new document")); },
            true)
        .subtitle = QStringLiteral("Create a new note document");
    // For this and the next two rows the selection also decides the featured flag. With text
    // selected they join the suggestions for an empty query and say "selection" in the title;
    // without it they are ordinary rows.
    list.bound(selected ? QStringLiteral("Bold selection") : QStringLiteral("Bold"),
               words({"strong"}), QStringLiteral("format_bold"), kFormatAccent, plain(C::bold),
               QKeyCombination(Qt::ControlModifier, Qt::Key_B), selected);
    list.bound(selected ? QStringLiteral("Italic selection") : QStringLiteral("Italic"),
               words({"emphasis"}), QStringLiteral("format_italic"), kFormatAccent,
               plain(C::italic), QKeyCombination(Qt::ControlModifier, Qt::Key_I), selected);
    // The empty braces give this row no keywords beyond its title.
    list.bound(selected ? QStringLiteral("Underline selection") : QStringLiteral("Underline"), {},
               QStringLiteral("format_underlined"), kFormatAccent, plain(C::underline),
               QKeyCombination(Qt::ControlModifier, Qt::Key_U), selected);

    // ---- Text colours, highlights and page backgrounds.
    struct Named {
        // Serves as the end of the title and as a keyword, so it has to read well in both places.
        // It is converted as Latin-1.
        const char* name;
        Argb color;
    };
    static constexpr Named kTextColors[] = {{"red", kPaletteTextRed},
                                            {"blue", kPaletteTextBlue},
                                            {"green", kPaletteTextGreen},
                                            {"orange", kPaletteTextOrange},
                                            {"black", kPaletteTextBlack}};
    // One row for each colour, with that colour as its accent. For "red" with nothing selected the
    // title is "Start text in red" and the keywords are colour, color, red and text; with a
    // selection the title is "Colour selected text red" and the row is featured.
    for (const Named& c : kTextColors) {
        const QString name = QString::fromLatin1(c.name);
        // Copied out so the action carries the colour value itself and not the loop's reference.
        const Argb color = c.color;
        list.add(
            selected ? QStringLiteral("Colour selected text ") + name
                     : QStringLiteral("Start text in ") + name,
            {QStringLiteral("colour"), QStringLiteral("color"), name, QStringLiteral("text")},
            QStringLiteral("format_color_text"), color,
            [s, color] { s->formatting().setTextColor(color); }, selected);
    }
    static constexpr Named kHighlights[] = {{"yellow", kPaletteHighlightYellow},
                                            {"green", kPaletteHighlightGreen},
                                            {"blue", kPaletteHighlightBlue},
                                            {"pink", kPaletteHighlightPink}};
    // For "yellow" the title is "Highlight selected text yellow" or "Highlight this line yellow",
    // depending on the selection. Unlike the text colours, these rows are not featured in either
    // case.
    for (const Named& c : kHighlights) {
        const QString name = QString::fromLatin1(c.name);
        const Argb color = c.color;
        list.add(QStringLiteral("Highlight ") + target + QLatin1Char(' ') + name,
                 {QStringLiteral("highlight"), QStringLiteral("marker"), name},
                 QStringLiteral("brush"), color,
                 [s, color] { s->formatting().setHighlight(color); });
    }
    // Passes an empty optional to the same setter the highlight rows use with a colour.
    list.add(QStringLiteral("Clear highlight"), words({"highlight", "remove", "none"}),
             QStringLiteral("block"), kClearAccent,
             [s] { s->formatting().setHighlight(std::nullopt); });
    struct Background {
        const char* name;
        // Empty stands for no background colour.
        std::optional<Argb> color;
        // Kept apart from the colour because the row without a background still needs an accent to
        // be drawn with.
        Argb accent;
    };
    static const Background kBackgrounds[] = {
        {"\u2014 none", std::nullopt, kClearAccent},
        {"cream", kPaletteBackgroundCream, kPaletteBackgroundCream},
        {"light blue", kPaletteBackgroundLightBlue, kPaletteBackgroundLightBlue},
        {"light grey", kPaletteBackgroundLightGrey, kPaletteBackgroundLightGrey},
    };
    for (const Background& b : kBackgrounds) {
        // The first name starts with an em dash, which takes three bytes in UTF-8, so reading it
        // as Latin-1 would garble the title. The result is "Page background — none".
        const QString name = QString::fromUtf8(b.name);
        const std::optional<Argb> color = b.color;
        list.add(QStringLiteral("Page background ") + name,
                 {QStringLiteral("background"), QStringLiteral("page"), QStringLiteral("colour"),
                  QStringLiteral("color"), name},
                 QStringLiteral("palette"), b.accent,
                 [s, color] { s->formatting().setBackground(color); });
    }

    // ---- Charts and SmartArt layouts.
    struct Chart {
        // Written out in full because the titles do not follow one pattern: "Add a bar chart", but
        // "Add a histogram" and "Add a box plot".
        const char* title;
        // The keyword that tells this chart from the others, beside the shared "chart" and "data".
        const char* word;
        ChartType type;
    };
    static constexpr Chart kCharts[] = {
        {"Add a bar chart", "bar", ChartType::bar},
        {"Add a line chart", "line", ChartType::line},
        {"Add a pie chart", "pie", ChartType::pie},
        {"Add a scatter chart", "scatter", ChartType::scatter},
        {"Add a histogram", "histogram", ChartType::histogram},
        {"Add a box plot", "box", ChartType::box},
    };
    for (const Chart& c : kCharts) {
        const ChartType type = c.type;
        list.add(QString::fromLatin1(c.title),
                 {QStringLiteral("chart"), QString::fromLatin1(c.word), QStringLiteral("data")},
                 QStringLiteral("bar_chart"), kInsertAccent,
                 [s, type] { s->inserting().insertChartBlock(type); });
    }
    // One row for each layout in the catalogue, so a layout added there appears in the palette
    // without a change here, unless it brings a new family that needs an icon.
    for (const smartart::SmartArtLayoutInfo& info : smartart::smartArtCatalogue()) {
        QStringList keywords = {QStringLiteral("smartart"), QStringLiteral("smart art"),
                                QStringLiteral("diagram"),
                                smartart::smartArtFamilyLabel(info.family).toLower()};
        // Adds the words of the title in lower case to the shared keywords and the family label. A
        // title such as "Basic Cycle" would add "basic" and "cycle".
        keywords += info.title.toLower().split(QLatin1Char(' '));
        // Copied for the action, so the closure does not depend on the catalogue entry.
        const smartart::SmartArtLayout layout = info.layout;
        list.add(QStringLiteral("SmartArt: ") + info.title, std::move(keywords),
                 familyIcon(info.family), kInsertAccent,
                 [s, layout] { s->inserting().insertSmartArtBlock(layout); })
            .subtitle = info.description;
    }

    // ---- Further commands.
    list.add(QStringLiteral("Mind map (embedded)"), words({"mindmap", "mind map", "embed", "full"}),
             QStringLiteral("hub"), kInsertAccent,
             [s] { s->inserting().insertMindmapBlock(MindmapMode::embedded); });
    struct Template {
        const char* title;
        QStringList keywords;
        // The key handed to insertGraphTemplate, not shown to the user. It must stay a name that
        // function knows, whereas the title can be reworded freely.
        const char* name;
    };
    // Built anew on each call, as the keyword lists are not constants; the rows take copies of
    // them.
    const Template templates[] = {
        {"Template: Supply & Demand", words({"economics", "template"}), "supplydemand"},
        {"Template: Motion (x\u2013t)", words({"physics", "velocity", "template"}), "motion"},
        {"Template: Unit circle", words({"trig", "template"}), "unitcircle"},
        {"Template: Number line", words({"template"}), "numberline"},
    };
    for (const Template& t : templates) {
        const QString name = QString::fromLatin1(t.name);
        // The title is read as UTF-8 because of the en dash in the motion template, while the keys
        // are plain Latin-1.
        list.add(QString::fromUtf8(t.title), t.keywords, QStringLiteral("functions"), kInsertAccent,
                 [s, name] { s->inserting().insertGraphTemplate(name); });
    }
    list.bound(QStringLiteral("Body text"), words({"paragraph", "normal"}), QStringLiteral("notes"),
               kFormatAccent, plain(C::bodyText), ctrlShift(Qt::Key_0));
    list.add(QStringLiteral("Toggle handwritten mode"), words({"pen", "draw", "grid"}),
             QStringLiteral("gesture"), kViewAccent, [s] { s->ink().toggleHandwritten(); });
    // Only the title depends on the pen mode at build time; the action is the same toggle in both
    // cases.
    list.add(state.ink().penMode() ? QStringLiteral("Turn off pen / drawing")
                                   : QStringLiteral("Pen / drawing"),
             words({"pen", "draw", "ink", "sketch", "annotate", "highlight"}),
             QStringLiteral("edit"), kViewAccent, [s] { s->ink().togglePenMode(); })
        .subtitle = QStringLiteral("Draw over the page with the stylus/pen");
    list.add(QStringLiteral("Clear ink on this page"),
             words({"erase", "ink", "drawing", "clear", "remove"}),
             QStringLiteral("delete_outline"), kViewAccent, [s] { s->ink().clearInk(); });
    // Reading mode belongs to the screen, not to the editor state, so both the flag for the title
    // and the callback come from there.
    if (screen.toggleReadingMode)
        list.add(screen.readingMode ? QStringLiteral("Turn off reading mode")
                                    : QStringLiteral("Reading mode"),
                 words({"read", "reading", "view", "preview", "focus"}),
                 QStringLiteral("library_books"), kViewAccent, screen.toggleReadingMode)
            .subtitle = QStringLiteral("Read-only view; hides editing chrome");
    list.add(freeLayout ? QStringLiteral("Turn off free layout") : QStringLiteral("Free layout"),
             words({"free", "layout", "whiteboard", "canvas", "move", "drag", "position"}),
             QStringLiteral("grid_on"), kViewAccent, [s] { s->blocks().toggleFreeLayout(); })
        .subtitle = QStringLiteral("Drag blocks anywhere (whiteboard style)");
    list.add(handles ? QStringLiteral("Hide block handles") : QStringLiteral("Show block handles"),
             words({"handles", "reorder", "drag", "move blocks"}), QStringLiteral("drag_indicator"),
             kViewAccent, [s] { s->blocks().toggleBlockHandles(); })
        .subtitle = QStringLiteral("The drag handles beside each block");
    // Calls the same toggle as the row before it, under another title and with other keywords,
    // such as "bars" and "grips". A change to one row's action belongs in both.
    list.add(handles ? QStringLiteral("Hide block drag handles")
                     : QStringLiteral("Show block drag handles"),
             words({"bars", "handles", "reorder", "grips"}), QStringLiteral("menu"), kViewAccent,
             [s] { s->blocks().toggleBlockHandles(); })
        .subtitle = QStringLiteral("The \u201c\u2550\u201d grips next to each block (remembered "
                                   "across launches)");
    list.bound(QStringLiteral("Toggle navigator"), words({"sidebar", "pages"}),
               QStringLiteral("view_sidebar"), kViewAccent, plain(C::toggleNavigator),
               QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_N));
    // Depends on a hook of the screen, whereas the navigator row above is listed unconditionally.
    if (screen.commands.toggleInspector)
        list.bound(QStringLiteral("Toggle inspector"), words({"format", "panel"}),
                   QStringLiteral("tune"), kViewAccent, plain(C::toggleInspector),
                   QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J));
    list.bound(QStringLiteral("Undo"), words({"back"}), QStringLiteral("undo"), kDocumentAccent,
               plain(C::undo), QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
    list.bound(QStringLiteral("Redo"), words({"forward"}), QStringLiteral("redo"), kDocumentAccent,
               plain(C::redo), ctrlShift(Qt::Key_Z));
    // From here on most rows are callbacks of the screen. Each is tested first and then copied
    // into its entry, so it stays callable after the screen description is gone.
    if (screen.openTutorial)
        list.add(QStringLiteral("Open tutorial / help"),
                 words({"tutorial", "help", "guide", "tour", "onboarding"}),
                 QStringLiteral("help_outline"), kViewAccent, screen.openTutorial)
            .subtitle = QStringLiteral("Take the guided tour of the app");
    if (screen.showKeyboardShortcuts)
        list.add(QStringLiteral("Keyboard shortcuts"),
                 words({"shortcut", "keys", "keyboard", "hotkey"}), QStringLiteral("keyboard"),
                 kViewAccent, screen.showKeyboardShortcuts)
            .subtitle = QStringLiteral("See the 20 most useful key combos");
    if (screen.renameCurrentDocument)
        list.add(QStringLiteral("Rename current document"), words({"document", "file", "name"}),
                 QStringLiteral("drive_file_rename_outline"), kDocumentAccent,
                 screen.renameCurrentDocument);
    if (screen.deleteCurrentDocument)
        list.add(QStringLiteral("Delete current document"),
                 words({"document", "file", "remove", "trash"}), QStringLiteral("delete"),
                 kDocumentAccent, screen.deleteCurrentDocument);
    if (screen.sharePdf)
        list.add(QStringLiteral("Share as PDF"), words({"send", "export", "pdf"}),
                 QStringLiteral("share"), kDocumentAccent, screen.sharePdf);
    // The same callback as the suggested share row, here under a title that names the file format.
    if (screen.exportBundle)
        list.add(QStringLiteral("Share as Mirel' Notes file (.vidazurero)"),
                 words({"export", "send", "bundle", "native"}), QStringLiteral("share"),
                 kDocumentAccent, screen.exportBundle);
    if (screen.exportPdf)
        list.add(QStringLiteral("Export to PDF"), words({"print", "save", "document"}),
                 QStringLiteral("picture_as_pdf"), kDocumentAccent, screen.exportPdf);
    // The screen may supply its own title; an empty one falls back to the standard wording.
    if (screen.exportMarkdown)
        list.add(screen.exportMarkdownTitle.isEmpty() ? QStringLiteral("Export as Markdown")
                                                      : screen.exportMarkdownTitle,
                 words({"md", "markdown", "export", "save", "latex"}),
                 QStringLiteral("description"), kDocumentAccent, screen.exportMarkdown);
    if (screen.exportWord)
        list.add(QStringLiteral("Export as Word"),
                 words({"docx", "word", "export", "save", "office"}), QStringLiteral("article"),
                 kDocumentAccent, screen.exportWord);
    if (screen.importDocument)
        list.add(QStringLiteral("Import document (Word, PDF, Pages…)"),
                 words({"docx", "word", "pdf", "pages", "vidazurero", "open", "import"}),
                 QStringLiteral("upload_file"), kDocumentAccent, screen.importDocument);

    // ---- The App's "open" commands.
    if (screen.navigationCommands)
        for (const PaletteNavCommand& nav : screen.navigationCommands())
            list.add(nav.title, nav.keywords, nav.icon, kViewAccent, nav.action);

    // The navigation commands were fetched just now, during this build, and stand after all the
    // editor's rows. The list leaves the collector here, so further rows have to be added above
    // this line.
    return list.take();
}

} // namespace tavora::notes
