/*
 * Holds the designer's logic apart from its widgets: labels, form data, edits of note blocks and
 * the design being worked on. A site widget is flattened to text by DesignerWidgetDraft::from and
 * rebuilt by buildDesignerWidget. For a note block, DesignerBlockEdit::of lists the editable
 * values and applyDesignerBlockEdit writes them back by position, so both must walk the block in
 * the same order. StudySiteDesignerModel keeps the working design beside the JSON of the stored
 * design it is based on, which is how a change made elsewhere is noticed.
 */
#include "src/features/sites/designer/study_site_designer_model.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

#include "src/shared/models/flash_entities.h"

namespace tavora::sites {

using studysite::StudySiteConfig;
using studysite::StudySiteWidget;
using studysite::StudySiteWidgetOption;
using studysite::StudySiteWidgetType;

namespace {

// Drafts hold plain strings, where empty stands for no value; this turns them back into optionals,
// the reverse of the value_or calls in DesignerWidgetDraft::from.
std::optional<QString> designerNoneWhenEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QStringList designerTrimmedLines(const QString& text)
{
    // Shared by checklist items and quiz options: one entry per line, and blank lines make no
    // entry.
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

} // namespace

// Trimming only decides whether the title is blank; any other title comes back with its spaces.
QString designerSectionLabel(const QString& pageTitle)
{
    const QString trimmed = pageTitle.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Section") : pageTitle;
}

QString designerSpacingLabel(double spacingScale)
{
    // NaN and infinity have no usable rounding, so they read as 100%. Rounding matters for finite
    // values too: 1.15 * 100 is slightly below 115 in binary, and cutting it off would show 114%.
    const double value = std::isfinite(spacingScale) ? spacingScale : 1.0;
    return QString::number(std::lround(value * 100)) + QLatin1Char('%');
}

QString designerWidgetSubtitle(const StudySiteWidget& widget)
{
    QString text = studysite::toName(widget.type);
    if (widget.pageId)
        text += QStringLiteral(" · section");
    return text;
}

QString designerWidgetIcon(StudySiteWidgetType type)
{
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added later; the return after the switch covers values outside the list.
    switch (type) {
    case StudySiteWidgetType::deck:
        return QStringLiteral("library_books");
    case StudySiteWidgetType::quiz:
        return QStringLiteral("quiz");
    case StudySiteWidgetType::reveal:
        return QStringLiteral("visibility");
    case StudySiteWidgetType::accordion:
        return QStringLiteral("import_contacts");
    case StudySiteWidgetType::checklist:
        return QStringLiteral("checklist");
    case StudySiteWidgetType::button:
        return QStringLiteral("touch_app");
    }
    return QStringLiteral("quiz");
}

QString designerAddSheetLabel(StudySiteWidgetType type)
{
    switch (type) {
    case StudySiteWidgetType::deck:
        return QStringLiteral("Embed an Tavora deck");
    case StudySiteWidgetType::quiz:
        return QStringLiteral("Knowledge check");
    case StudySiteWidgetType::reveal:
        return QStringLiteral("Tap to reveal");
    case StudySiteWidgetType::accordion:
        return QStringLiteral("Accordion explanation");
    case StudySiteWidgetType::checklist:
        return QStringLiteral("Study checklist");
    case StudySiteWidgetType::button:
        return QStringLiteral("Button / next step");
    }
    return {};
}

// Empty for a deck, whose title comes from the flash set in relinkDeckWidget.
QString designerEditDialogTitle(StudySiteWidgetType type)
{
    switch (type) {
    case StudySiteWidgetType::deck:
        return {};
    case StudySiteWidgetType::quiz:
        return QStringLiteral("Knowledge check");
    case StudySiteWidgetType::reveal:
        return QStringLiteral("Tap-to-reveal");
    case StudySiteWidgetType::accordion:
        return QStringLiteral("Accordion explanation");
    case StudySiteWidgetType::checklist:
        return QStringLiteral("Study checklist");
    case StudySiteWidgetType::button:
        return QStringLiteral("Button");
    }
    return {};
}

// Decides which parts of a draft count for a kind. buildDesignerWidget takes a part marked false
// from the existing widget instead, so a new kind needs its flags set here for its input to be
// stored.
DesignerWidgetFields designerWidgetFields(StudySiteWidgetType type)
{
    DesignerWidgetFields fields;
    fields.body = type != StudySiteWidgetType::checklist;
    fields.items = type == StudySiteWidgetType::checklist;
    fields.options = type == StudySiteWidgetType::quiz;
    fields.destination = type == StudySiteWidgetType::button;
    return fields;
}

// Lists become text with one entry per line, the form that buildDesignerWidget splits again.
// Without an initial widget the draft keeps its defaults.
DesignerWidgetDraft DesignerWidgetDraft::from(const StudySiteWidget* initial)
{
    DesignerWidgetDraft draft;
    if (!initial)
        return draft;
    draft.title = initial->title;
    draft.body = initial->body;
    draft.items = initial->items.join(QLatin1Char('\n'));
    draft.options = designerOptionsText(initial->options);
    draft.pageId = initial->pageId.value_or(QString());
    draft.targetPageId = initial->targetPageId.value_or(QString());
    draft.targetUrl = initial->targetUrl.value_or(QString());
    return draft;
}

QList<StudySiteWidgetOption> parseDesignerOptions(const QString& text)
{
    QList<StudySiteWidgetOption> options;
    for (const QString& line : designerTrimmedLines(text)) {
        // A leading asterisk marks a correct answer and is cut off: "* Paris" gives the label
        // "Paris" with correct set, "Rome" a wrong answer. Several lines may be marked.
        if (line.startsWith(QLatin1Char('*')))
            options.append({line.mid(1).trimmed(), true});
        else
            options.append({line, false});
    }
    return options;
}

// The reverse of parseDesignerOptions; the space after the asterisk is for reading and is trimmed
// away when parsed.
QString designerOptionsText(const QList<StudySiteWidgetOption>& options)
{
    QStringList lines;
    for (const auto& option : options)
        lines.append(option.correct ? QStringLiteral("* ") + option.label : option.label);
    return lines.join(QLatin1Char('\n'));
}

// Answers none when the title is blank, for new and edited widgets alike. Texts are trimmed and
// empty ones become none where the field is optional.
std::optional<StudySiteWidget> buildDesignerWidget(StudySiteWidgetType type,
                                                   const DesignerWidgetDraft& draft,
                                                   const StudySiteWidget* initial, Timestamp now)
{
    const QString title = draft.title.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    const DesignerWidgetFields fields = designerWidgetFields(type);
    // Hidden fields keep what they held, so a kind's own fields survive an edit.
    const DesignerWidgetDraft kept = DesignerWidgetDraft::from(initial);
    // An edited widget keeps its id, by which adoptDeckSnapshots finds it again; a new one gets
    // its id from the creation time.
    const QString id =
        initial ? initial->id
                : QStringLiteral("widget-") + QString::number(now.microsecondsSinceEpoch());
    StudySiteWidget widget(id, type, title);
    widget.body = (fields.body ? draft.body : kept.body).trimmed();
    // Kept items take the same way through text as typed ones, so both end up trimmed and without
    // blank entries.
    widget.items = designerTrimmedLines(fields.items ? draft.items : kept.items);
    widget.options = parseDesignerOptions(fields.options ? draft.options : kept.options);
    // The page is read from the draft for every kind, as designerWidgetFields has no flag to hide
    // it.
    widget.pageId = designerNoneWhenEmpty(draft.pageId);
    widget.targetPageId =
        designerNoneWhenEmpty(fields.destination ? draft.targetPageId : kept.targetPageId);
    widget.targetUrl =
        designerNoneWhenEmpty((fields.destination ? draft.targetUrl : kept.targetUrl).trimmed());
    return widget;
}

StudySiteWidget makeDeckWidget(const FlashSet& set, const LinkedFlashcardSelection& selection,
                               const std::optional<QString>& pageId, Timestamp now)
{
    StudySiteWidget widget(QStringLiteral("deck-") + QString::number(now.microsecondsSinceEpoch()),
                           StudySiteWidgetType::deck, set.name);
    // An empty page id means no section, the same as none.
    widget.pageId = pageId && !pageId->isEmpty() ? pageId : std::nullopt;
    relinkDeckWidget(widget, set, selection);
    return widget;
}

// Replaces what depends on the set: its id, a JSON snapshot, the chosen cards and the title. The
// widget's own id and its page stay, so it keeps its identity and section while pointing at
// another deck.
void relinkDeckWidget(StudySiteWidget& widget, const FlashSet& set,
                      const LinkedFlashcardSelection& selection)
{
    widget.deckId = set.id;
    widget.deckSnapshot = set.toJson();
    widget.cardIds = selection.cardIds;
    widget.title = set.name;
}

bool isShowableWebAddress(const QString& text)
{
    // Invisible characters are refused before parsing. The format category includes direction
    // marks, which can make an address read differently from where it leads.
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            return false;
    }
    // Strict mode rejects a malformed address where the tolerant mode would repair it, so the text
    // that was checked is the text that counts.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// Treats the edit as one changed stretch between a common prefix and a common suffix, and moves
// the spans around it. For "big cat ran" to "big tiger ran" the prefix is 4, the suffix 4,
// suffixStart 7 and shift 2. Span ends are inclusive: a span 0 to 10 becomes 0 to 12, one over
// "big cat" (0 to 6) shrinks to 0 to 3, "cat ran" (4 to 10) becomes 9 to 12, and one over "cat"
// alone is dropped.
notes::AttributedText replaceKeepingAttributions(const notes::AttributedText& text,
                                                 const QString& replacement)
{
    const QString& old = text.text();
    if (old == replacement)
        return text;
    const int oldLength = int(old.size());
    const int newLength = int(replacement.size());
    const int shorter = std::min(oldLength, newLength);
    int prefix = 0;
    while (prefix < shorter && old[prefix] == replacement[prefix])
        ++prefix;
    // Two different emoji can share their first UTF-16 unit. Stepping back puts the whole pair
    // into the changed part, so no span border falls inside a character.
    if (prefix > 0 && prefix < shorter && old[prefix - 1].isHighSurrogate())
        --prefix;
    int suffix = 0;
    // The limit keeps the suffix from counting characters the prefix already took: for "aa" to
    // "aaa" the prefix is 2 and nothing is left to match.
    while (suffix < shorter - prefix &&
           old[oldLength - 1 - suffix] == replacement[newLength - 1 - suffix])
        ++suffix;
    // The same care at the other end: a suffix that begins with the second half of a pair gives
    // that half back.
    if (suffix > 0 && old[oldLength - suffix].isLowSurrogate())
        --suffix;
    const int suffixStart = oldLength - suffix; // in the old text
    const int shift = newLength - oldLength;

    notes::AttributedText result(replacement);
    for (const notes::AttributionSpan& span : text.spans()) {
        const bool touchesStart = span.start < prefix;
        const bool touchesEnd = span.end >= suffixStart && suffix > 0;
        // A span reaching into both kept ends also covers what was typed between them: bold over
        // "ab" stays bold over all of "aXb".
        if (touchesStart && touchesEnd) {
            result.addAttribution(span.attribution, span.start, span.end + shift);
            continue;
        }
        if (touchesStart)
            result.addAttribution(span.attribution, span.start, std::min(span.end, prefix - 1));
        if (touchesEnd) {
            result.addAttribution(span.attribution, std::max(span.start, suffixStart) + shift,
                                  span.end + shift);
        }
    }
    return result;
}

// Picks the editor's title, labels and values by the block's content. A block that matches no
// branch keeps the default kind and has no values.
DesignerBlockEdit DesignerBlockEdit::of(const notes::BlockNode& node)
{
    DesignerBlockEdit edit;
    if (const notes::TextContent* text = notes::TextContent::of(node)) {
        // Checked before plain text, since a page link is text content as well; it leaves values
        // empty, which applyDesignerBlockEdit takes as no edit.
        if (text->linkPageId) {
            edit.kind = Kind::pageLink;
            return edit;
        }
        edit.kind = Kind::text;
        edit.title = QStringLiteral("Edit text");
        edit.values = {text->paragraphNode().text.text()};
    } else if (const notes::QuoteContent* quote = notes::QuoteContent::of(node)) {
        edit.kind = Kind::quote;
        edit.title = QStringLiteral("Edit quote");
        edit.values = {quote->text};
    } else if (const notes::CodeContent* code = notes::CodeContent::of(node)) {
        edit.kind = Kind::code;
        edit.title = QStringLiteral("Edit code");
        edit.values = {code->code};
    } else if (const notes::ImageContent* image = notes::ImageContent::of(node)) {
        edit.kind = Kind::image;
        edit.title = QStringLiteral("Edit image caption");
        edit.values = {image->caption};
    } else if (const notes::TableContent* table = notes::TableContent::of(node)) {
        edit.kind = Kind::table;
        edit.title = QStringLiteral("Edit table");
        edit.labels.append(QStringLiteral("Table title"));
        edit.values.append(table->title);
        // Cells are numbered row by row from 1. The table title sits at values[0], so "Cell 1" is
        // values[1].
        int number = 0;
        for (const auto& row : table->cells) {
            for (const QString& cell : row) {
                edit.labels.append(QStringLiteral("Cell ") + QString::number(++number));
                edit.values.append(cell);
            }
        }
    }
    return edit;
}

// Tells why a block cannot be edited here; empty for the kinds that can.
QString DesignerBlockEdit::message() const
{
    if (kind == Kind::pageLink)
        return QStringLiteral("Page links are edited from the linked page in Mirel Notes.");
    if (kind == Kind::visual)
        return QStringLiteral("Edit this visual block in Mirel Notes.");
    return {};
}

notes::BlockNode copyDesignerBlock(const notes::BlockNode& node)
{
    // The block and content ids are passed on so that the copy still stands for the same block and
    // can take its place in the note.
    notes::BlockNode copy = notes::duplicateBlockNode(node, node.id, node.content->id());
    // The duplicate has fresh paragraph ids and no place on a free page; the edit keeps both.
    if (const notes::TextContent* text = notes::TextContent::of(node))
        notes::TextContent::of(copy)->document.nodes() = text->document.nodes();
    copy.type = node.type;
    copy.position = node.position;
    copy.freeWidth = node.freeWidth;
    return copy;
}

// Expects the values in the order DesignerBlockEdit::of gave them; an empty list changes nothing.
void applyDesignerBlockEdit(notes::BlockNode& node, const QStringList& values)
{
    if (values.isEmpty())
        return;
    if (notes::TextContent* text = notes::TextContent::of(node)) {
        // The paragraph keeps its styling: only the characters that changed lose theirs.
        const notes::DocNode paragraph = text->paragraphNode();
        const int index = text->document.indexOf(paragraph.id);
        // Returns before touching the document when the paragraph is not found or its text is the
        // same.
        if (index < 0 || paragraph.text.text() == values[0])
            return;
        notes::DocNode edited = paragraph;
        edited.text = replaceKeepingAttributions(paragraph.text, values[0]);
        text->document.replace(index, std::move(edited));
        text->document.endTransaction();
    } else if (notes::QuoteContent* quote = notes::QuoteContent::of(node)) {
        quote->text = values[0];
    } else if (notes::CodeContent* code = notes::CodeContent::of(node)) {
        code->code = values[0];
    } else if (notes::ImageContent* image = notes::ImageContent::of(node)) {
        image->caption = values[0];
    } else if (notes::TableContent* table = notes::TableContent::of(node)) {
        table->title = values[0];
        int at = 1;
        for (auto& row : table->cells) {
            for (QString& cell : row) {
                // A list that is too short leaves the remaining cells as they are. The position
                // advances for each cell either way, so values stay matched to their cells.
                if (at < values.size())
                    cell = values[at];
                ++at;
            }
        }
    }
}

// The base is the JSON of the design as given, not of the clamped copy; otherwise clamping alone
// could make changedElsewhere report a change.
StudySiteDesignerModel::StudySiteDesignerModel(const std::optional<StudySiteConfig>& config)
    : m_config(copyOf(config)), m_baseJson(jsonOf(config))
{
}

StudySiteConfig StudySiteDesignerModel::copyOf(const std::optional<StudySiteConfig>& config)
{
    // Through JSON, as stored: the spacing is clamped like a reopened design's.
    return config ? StudySiteConfig::fromJson(config->toJson()) : StudySiteConfig{};
}

// No design gives a default Json, so two absent designs compare as equal.
Json StudySiteDesignerModel::jsonOf(const std::optional<StudySiteConfig>& config)
{
    return config ? config->toJson() : Json();
}

void StudySiteDesignerModel::setPageLayout(const QString& pageId,
                                           studysite::StudySitePageLayout layout)
{
    // Flow is stored as the absence of an entry, so the map holds just the pages with another
    // layout.
    if (layout == studysite::StudySitePageLayout::flow)
        m_config.pageLayouts.remove(pageId);
    else
        m_config.pageLayouts.insert(pageId, layout);
}

void StudySiteDesignerModel::setSpacingScale(double scale)
{
    // Clamping lets NaN through, as comparisons with it are false, so non-finite input is sent to
    // 1.0 first.
    m_config.spacingScale = std::isfinite(scale)
                                ? std::clamp(scale, StudySiteConfig::kMinSpacingScale,
                                             StudySiteConfig::kMaxSpacingScale)
                                : 1.0;
}

// Looks for an equal widget, not for its id: the caller must pass the widget as the design holds
// it now, and a copy from before another edit may give -1.
int StudySiteDesignerModel::indexOfWidget(const StudySiteWidget& original) const
{
    return int(m_config.widgets.indexOf(original));
}

// Puts the edited widget at the same position, so the order of the list is kept. False means that
// no equal widget was found and nothing changed.
bool StudySiteDesignerModel::replaceWidget(const StudySiteWidget& original, StudySiteWidget edited)
{
    const int index = indexOfWidget(original);
    if (index < 0)
        return false;
    m_config.widgets[index] = std::move(edited);
    return true;
}

bool StudySiteDesignerModel::removeWidget(const StudySiteWidget& original)
{
    const int index = indexOfWidget(original);
    if (index < 0)
        return false;
    m_config.widgets.removeAt(index);
    return true;
}

// Compares with the base, not with the working design, so unsaved edits here do not count. After
// the designer's own save, markStored has to move the base or that save would look like a foreign
// change.
bool StudySiteDesignerModel::changedElsewhere(const std::optional<StudySiteConfig>& stored) const
{
    return jsonOf(stored) != m_baseJson;
}

// Moves the base alone; the working design keeps edits made since the saved copy was taken.
void StudySiteDesignerModel::markStored(const std::optional<StudySiteConfig>& saved)
{
    m_baseJson = jsonOf(saved);
}

// Replaces the working design and the base together, so unsaved edits are dropped.
void StudySiteDesignerModel::load(const std::optional<StudySiteConfig>& stored)
{
    m_config = copyOf(stored);
    m_baseJson = jsonOf(stored);
}

// Takes over deck snapshots from the stored design and leaves all other edits and the base alone.
void StudySiteDesignerModel::adoptDeckSnapshots(const StudySiteConfig& stored)
{
    for (StudySiteWidget& widget : m_config.widgets) {
        if (widget.type != StudySiteWidgetType::deck)
            continue;
        for (const StudySiteWidget& other : stored.widgets) {
            // Both ids must match: a widget relinked to another deck meanwhile keeps the snapshot
            // of its new deck.
            if (other.id == widget.id && other.deckId == widget.deckId) {
                widget.deckSnapshot = other.deckSnapshot;
                break;
            }
        }
    }
}

} // namespace tavora::sites
