// Text formatting of the active text block: inline styles over the command's range, the
// style of text typed next, block-wide properties, and what the formatting controls show.

#include <QDebug>
#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>

#include "editor_formatting.h"

#include "notes_editor_look.h"
#include "notes_editor_state.h"
#include "src/features/notes/model/text_styling.h"

namespace tavora::notes {
namespace {

// These limits bind the step commands only; setFontSize() takes any finite size above zero. A step
// up from 71 stops at 72, and a step down from 9 stops at 8.
constexpr double kFontSizeStep = 2;
constexpr double kMinSteppedFontSize = 8;
constexpr double kMaxSteppedFontSize = 72;

// After a model edit of attributions: the views follow.
void pullFormatted(TextContent& text)
{
    text.document.endTransaction();
}

QString describeSelection(const TextSelection& s)
{
    return QStringLiteral("%1:%2..%3:%4")
        .arg(s.baseNodeId)
        .arg(s.baseOffset)
        .arg(s.extentNodeId)
        .arg(s.extentOffset);
}

void logRangeDecision(const QString& line)
{
    qDebug().noquote() << QStringLiteral("[_selectionForText] ") + line;
}

// The text node both ends of the selection lie in, else null.
const DocNode* singleTextNode(const TextContent& content, const TextSelection& selection)
{
    if (selection.baseNodeId != selection.extentNodeId)
        return nullptr;
    const DocNode* node = content.document.nodeById(selection.baseNodeId);
    return node && node->isTextNode() ? node : nullptr;
}

// The value of the single attribution of this kind found from start to end, both included; none or
// several give nothing. The empty Kind{} only names the kind, and std::get relies on
// attributionsOfKind() returning no other kind.
template <class Kind, class Value>
std::optional<Value> singleValue(const AttributedText& text, int start, int end)
{
    const std::vector<Attribution> found = attributionsOfKind(text, Kind{}, start, end);
    if (found.size() != 1)
        return std::nullopt;
    return std::get<Kind>(found.front()).value;
}

// Rejects NaN and infinity as well as zero and negative numbers, before a size or line height
// reaches the model.
bool isFinitePositive(double value)
{
    return std::isfinite(value) && value > 0;
}

} // namespace

EditorFormatting::EditorFormatting(NotesEditorState& state) : m_state(state)
{
}

// Built on the first call and shared by all editors; the reference stays valid afterwards, as the
// list is static.
const QList<EditorFormatting::TextBoxSwatch>& EditorFormatting::textBoxSwatches()
{
    static const QList<TextBoxSwatch> swatches{
        {QStringLiteral("Yellow"), kTextBoxYellowFill, kTextBoxYellowAccent},
        {QStringLiteral("Blue"), kTextBoxBlueFill, kTextBoxBlueAccent},
        {QStringLiteral("Green"), kTextBoxGreenFill, kTextBoxGreenAccent},
        {QStringLiteral("Red"), kTextBoxRedFill, kTextBoxRedAccent},
        {QStringLiteral("Purple"), kTextBoxPurpleFill, kTextBoxPurpleAccent},
        {QStringLiteral("Grey"), kTextBoxGreyFill, kTextBoxGreyAccent},
    };
    return swatches;
}

// ---- Lookups

std::optional<Argb> EditorFormatting::pageBackground() const
{
    const DocumentPageData* current = m_state.currentPage();
    return current ? current->backgroundColor : std::nullopt;
}

// Finds the characters a command acts on. The live selection comes first, but a missing or
// collapsed one gives way to the last expanded range if that lies in the active block, so a range
// can still be styled after the view fell back to a caret. Nothing is returned when the result
// spans nodes, lies in a node without text or is empty; callers then fall back to block-wide or
// typing styles, or do nothing.
std::optional<EditorFormatting::SelectionContext>
EditorFormatting::selectionForText(const TextContent& content) const
{
    std::optional<TextSelection> selection = m_state.activeSelection();
    if ((!selection || selection->isCollapsed()) && m_lastExpandedSelection &&
        m_state.activeBlockId() && m_lastExpandedSelection->blockId == *m_state.activeBlockId()) {
        logRangeDecision(QStringLiteral("using the last range of the block"));
        selection = m_lastExpandedSelection;
    }
    if (!selection || selection->isCollapsed()) {
        logRangeDecision(QStringLiteral("no range: no selection or a collapsed one"));
        return std::nullopt;
    }
    if (selection->baseNodeId != selection->extentNodeId) {
        logRangeDecision(QStringLiteral("no range: the selection spans several nodes"));
        return std::nullopt;
    }
    const DocNode* node = content.document.nodeById(selection->baseNodeId);
    if (!node || !node->isTextNode()) {
        logRangeDecision(QStringLiteral("no range: the selected node is not a text node"));
        return std::nullopt;
    }
    // A remembered range can be older than the text, so both ends are cut to its length before
    // they are ordered. With 10 characters, base 12 and extent 7 become start 7 and exclusive end
    // 10, returned as 7..9.
    const int length = node->text.length();
    const int base = std::clamp(selection->baseOffset, 0, length);
    const int extent = std::clamp(selection->extentOffset, 0, length);
    const int start = std::min(base, extent);
    const int endExclusive = std::max(base, extent);
    // Also catches a range that lies wholly past the text: 6 to 9 in a text of 5 characters is cut
    // to 5 and 5.
    if (start >= endExclusive || length == 0) {
        logRangeDecision(QStringLiteral("no range: the range or the text is empty"));
        return std::nullopt;
    }
    logRangeDecision(
        QStringLiteral("range %1..%2 of %3").arg(start).arg(endExclusive - 1).arg(node->id));
    // The selection is handed back with its own direction and uncut offsets, for callers to
    // restore; only start and end are fitted to the text.
    return SelectionContext{*selection, node->id, start, endExclusive - 1};
}

// Falls back in the same order as selectionForText(), but returns the selection without looking at
// its nodes or offsets, so it may span several nodes or reach past the text.
std::optional<TextSelection> EditorFormatting::expandedSelectionFor(const TextContent&) const
{
    if (std::optional<TextSelection> current = m_state.activeSelection();
        current && !current->isCollapsed())
        return current;
    if (m_lastExpandedSelection && m_state.activeBlockId() &&
        m_lastExpandedSelection->blockId == *m_state.activeBlockId() &&
        !m_lastExpandedSelection->isCollapsed())
        return m_lastExpandedSelection;
    return std::nullopt;
}

// Reads the five inline values under a selection that stays in one text node; any other selection
// gives them all absent. The result describes attributions only: the block's own font size and
// line height are not filled in.
EditorFormatting::SelectionStyles
EditorFormatting::getSelectionStyles(const TextContent& content,
                                     const TextSelection& selection) const
{
    const DocNode* node = singleTextNode(content, selection);
    if (!node)
        return {};
    const int start = std::min(selection.baseOffset, selection.extentOffset);
    const int end = std::max(selection.baseOffset, selection.extentOffset);
    // The call below goes one level deep at most: the remembered range is not collapsed, so it
    // either has two different offsets or spans nodes and returns empty.
    if (start == end) {
        // A caret shows the last range of the same block. Offsets of a range in another
        // block mean nothing in this one.
        if (m_lastExpandedSelection && m_state.activeBlockId() &&
            m_lastExpandedSelection->blockId == *m_state.activeBlockId() &&
            m_lastExpandedSelection->blockId == selection.blockId &&
            !m_lastExpandedSelection->isCollapsed())
            return getSelectionStyles(content, *m_lastExpandedSelection);
        return {};
    }
    const AttributedText& text = node->text;
    SelectionStyles styles;
    // Attribution ranges include their last character while selections end after it, hence end -
    // 1: offsets 3 and 7 read characters 3 to 6.
    styles.color = singleValue<ColorAttribution, Argb>(text, start, end - 1);
    styles.highlight = singleValue<HighlightAttribution, Argb>(text, start, end - 1);
    styles.fontSize = singleValue<FontSizeAttribution, double>(text, start, end - 1);
    styles.lineHeight = singleValue<LineHeightAttribution, double>(text, start, end - 1);
    styles.fontFamily = singleValue<FontFamilyAttribution, QString>(text, start, end - 1);
    return styles;
}

// Tells whether a named style covers the live selection. Unlike the commands, it does not fall
// back to the last expanded range: a caret asks about the whole node. False without an active
// text, a selection or a single text node.
bool EditorFormatting::namedFlag(const QString& name) const
{
    const TextContent* text = m_state.activeText();
    const std::optional<TextSelection> selection = m_state.activeSelection();
    if (!text || !selection)
        return false;
    const DocNode* node = singleTextNode(*text, *selection);
    if (!node)
        return false;
    const int length = node->text.length();
    // The length is tested first, since an empty text would give the range 0 to -1.
    if (selection->isCollapsed())
        return length > 0 && coversRange(node->text, NamedAttribution{name}, 0, length - 1);
    const int start = std::min(selection->baseOffset, selection->extentOffset);
    const int end = std::max(selection->baseOffset, selection->extentOffset);
    return coversRange(node->text, NamedAttribution{name}, start, end - 1);
}

bool EditorFormatting::isBold() const
{
    return namedFlag(kBold);
}

bool EditorFormatting::isItalic() const
{
    return namedFlag(kItalics);
}

bool EditorFormatting::isUnderline() const
{
    return namedFlag(kUnderline);
}

// ---- Selection memory

void EditorFormatting::mergeStyles(const SelectionStyles& styles)
{
    // An absent value leaves the member as it was. A caller that must not carry a value over has
    // to reset it first, as onTextSelection() does for size, line height and text colour.
    if (styles.color)
        m_currentTextColor = styles.color;
    if (styles.highlight)
        m_currentHighlight = styles.highlight;
    if (styles.fontSize)
        m_currentFontSize = styles.fontSize;
    if (styles.lineHeight)
        m_currentLineHeight = styles.lineHeight;
    if (styles.fontFamily)
        m_currentFontFamily = styles.fontFamily;
}

// Stores what a view reported and derives three things from it: the last expanded range, the
// values the controls show and the style of text typed next. The selection is stored even when its
// block is not a text block; the rest is then left alone.
void EditorFormatting::rememberSelection(const TextSelection& selection)
{
    // Compared before the member is overwritten, because the caret branch below needs to know
    // whether the position is new.
    const bool moved = m_savedSelection != selection;
    m_savedSelection = selection;
    BlockNode* block = m_state.findBlockById(selection.blockId);
    const TextContent* text = block ? TextContent::of(*block) : nullptr;
    if (!text)
        return;
    // A caret does not replace the last range; selectionForText() depends on that to fall back to
    // it.
    if (!selection.isCollapsed())
        m_lastExpandedSelection = selection;
    mergeStyles(getSelectionStyles(*text, selection));
    // A caret that moved types in the style of the character before it, as the view does;
    // a caret put back where it was keeps the styles chosen for it.
    if (moved && selection.isCollapsed()) {
        // Emptied and tied to this block first, so a caret outside a text node leaves no styles of
        // an earlier position behind.
        m_pendingStyles.clear();
        m_pendingStylesBlockId = selection.blockId;
        if (const DocNode* node = singleTextNode(*text, selection)) {
            // A caret at 5 takes the styles of character 4; at 0 there is none before it, so
            // character 0 is read.
            const int offset = std::clamp(selection.extentOffset, 0, node->text.length());
            m_pendingStyles = attributionsAt(node->text, offset > 0 ? offset - 1 : 0);
        }
    }
}

// Resets values that may belong to the block just left, then reads them again from the saved
// selection if that lies in this block. The reset has to come first, since mergeStyles() would
// keep old values. Without such a selection they stay absent, and the size steps start from the
// block's own size.
void EditorFormatting::onTextSelection(const QString& blockId)
{
    m_currentFontSize.reset();
    m_currentLineHeight.reset();
    m_currentTextColor.reset();
    const BlockNode* block = m_state.findBlockById(blockId);
    const TextContent* text = block ? TextContent::of(*block) : nullptr;
    if (text && m_savedSelection && m_savedSelection->blockId == blockId) {
        qDebug().noquote() << QStringLiteral("[_onTextSelection] Saved selection from new block ") +
                                  blockId + QStringLiteral(": ") +
                                  describeSelection(*m_savedSelection);
        if (!m_savedSelection->isCollapsed())
            m_lastExpandedSelection = m_savedSelection;
        mergeStyles(getSelectionStyles(*text, *m_savedSelection));
    }
    m_state.rebuildQuietly();
    emit stylesChanged();
}

// ---- Commands over a range

bool EditorFormatting::editRange(const std::function<void(AttributedText&, int, int)>& edit,
                                 std::optional<TextSelection>* used)
{
    TextContent* text = m_state.activeTextContent();
    if (!text)
        return false;
    const std::optional<SelectionContext> context = selectionForText(*text);
    if (!context)
        return false;
    const int index = text->document.indexOf(context->nodeId);
    if (index < 0)
        return false;
    // The edit works on a copy that is compared with the text before it. A command that changes
    // nothing therefore replaces no node, notifies no view and saves nothing.
    DocNode node = text->document.nodes()[std::size_t(index)];
    const AttributedText before = node.text;
    edit(node.text, context->start, context->end);
    const bool changedText = !(node.text == before);
    if (changedText) {
        text->document.replace(index, std::move(node));
        // The guard has to live while the views take up the edit, so that selections they report
        // meanwhile are not taken as the user's. It ends with this block.
        const auto quiet = m_state.ignoringSelectionReports();
        pullFormatted(*text);
    }
    // Filled in even when the text stayed the same, since callers restore the selection in both
    // cases.
    if (used)
        *used = context->selection;
    if (changedText)
        m_state.document().autoSave();
    // True means that a range was found, not that the text changed. Callers choose by it between a
    // styled range and their fallback.
    return true;
}

void EditorFormatting::toggleNamed(const QString& name)
{
    if (m_state.isReadOnly() || !m_state.activeText())
        return;
    std::optional<TextSelection> used;
    const bool ranged =
        editRange([&](AttributedText& t, int start,
                      int end) { toggleAttribution(t, NamedAttribution{name}, start, end); },
                  &used);
    if (ranged) {
        // The rebuild comes before the restore request, so that the selection is placed in the
        // rebuilt block.
        m_state.rebuildQuietly({*m_state.activeBlockId()});
        emit stylesChanged();
        emit m_state.selectionRestoreRequested(*used);
        return;
    }
    // Only what is typed next changes: the toolbar shows it, the text stays as it is.
    setPendingStyle(NamedAttribution{name});
    emit stylesChanged();
}

void EditorFormatting::toggleBold()
{
    toggleNamed(kBold);
}

void EditorFormatting::toggleItalic()
{
    toggleNamed(kItalics);
}

void EditorFormatting::toggleUnderline()
{
    toggleNamed(kUnderline);
}

// The shared path of the inline values. `kind` is passed with a default value and only tells which
// attributions to replace; an absent replacement removes them. On false nothing has changed or
// been emitted, and the caller handles the case without a range.
bool EditorFormatting::replaceInline(const Attribution& kind,
                                     const std::optional<Attribution>& replacement)
{
    std::optional<TextSelection> used;
    if (!editRange([&](AttributedText& t, int start,
                       int end) { replaceAttributionKind(t, kind, replacement, start, end); },
                   &used))
        return false;
    // The range may have come from the remembered one instead of the live selection, so it becomes
    // the saved selection too.
    m_savedSelection = used;
    m_state.rebuildQuietly({*m_state.activeBlockId()});
    emit stylesChanged();
    emit m_state.selectionRestoreRequested(*used);
    return true;
}

void EditorFormatting::setTextColor(Argb color)
{
    if (m_state.isReadOnly() || !m_state.activeText())
        return;
    // Set before the edit because replaceInline() emits stylesChanged() before it returns, and
    // listeners may read the colour then. It also stays set without a range, where the colour
    // applies to text typed next.
    m_currentTextColor = color;
    if (!replaceInline(ColorAttribution{}, ColorAttribution{color})) {
        // Exclusive, so that choosing the same colour twice keeps it instead of toggling it off.
        setPendingStyle(ColorAttribution{color}, true);
        emit stylesChanged();
    }
}

void EditorFormatting::setHighlight(std::optional<Argb> color)
{
    if (m_state.isReadOnly() || !m_state.activeText())
        return;
    // Nothing is remembered unless a range was styled.
    const std::optional<Argb> previous = m_currentHighlight;
    // In place before replaceInline() emits stylesChanged(), and put back below if no range was
    // found.
    m_currentHighlight = color;
    const std::optional<Attribution> replacement =
        color ? std::optional<Attribution>(HighlightAttribution{*color}) : std::nullopt;
    if (!replaceInline(HighlightAttribution{}, replacement))
        m_currentHighlight = previous;
}

void EditorFormatting::setFontFamily(const QString& family)
{
    if (m_state.isReadOnly() || !m_state.activeText())
        return;
    const std::optional<QString> previous = m_currentFontFamily;
    // Same order as for the highlight: the new family is visible during the signal and undone
    // without a range. There is no block-wide or typing fallback.
    m_currentFontFamily = family;
    if (!replaceInline(FontFamilyAttribution{}, FontFamilyAttribution{family}))
        m_currentFontFamily = previous;
}

// Gives the range an inline size, or, without a range, sets the size of the whole block. Inline
// sizes already in the text are not touched by the block-wide case.
void EditorFormatting::setFontSize(double size)
{
    TextContent* text = m_state.activeTextContent();
    if (m_state.isReadOnly() || !text || !isFinitePositive(size))
        return;
    m_currentFontSize = size;
    if (replaceInline(FontSizeAttribution{}, FontSizeAttribution{size}))
        return;
    // The size now belongs to the block, so the inline value is cleared and the next step reads
    // text->fontSize.
    m_currentFontSize.reset();
    // Compared before the assignment: choosing the size the block has still refreshes the controls
    // and the caret, but saves nothing.
    const bool differs = text->fontSize != size;
    text->fontSize = size;
    m_state.rebuildQuietly({*m_state.activeBlockId()});
    emit stylesChanged();
    m_state.refocusActive(nullptr);
    if (differs)
        m_state.document().autoSave();
}

// Works like setFontSize(): an inline line height over a range, else the block's own factor, saved
// only if it differs.
void EditorFormatting::setLineHeight(double factor)
{
    TextContent* text = m_state.activeTextContent();
    if (m_state.isReadOnly() || !text || !isFinitePositive(factor))
        return;
    m_currentLineHeight = factor;
    if (replaceInline(LineHeightAttribution{}, LineHeightAttribution{factor}))
        return;
    m_currentLineHeight.reset();
    const bool differs = text->lineHeight != factor;
    text->lineHeight = factor;
    m_state.rebuildQuietly({*m_state.activeBlockId()});
    emit stylesChanged();
    m_state.refocusActive(nullptr);
    if (differs)
        m_state.document().autoSave();
}

// Aligns the range through an attribution, else the whole block. Choosing the alignment the block
// already has ends early, without a rebuild or a save.
void EditorFormatting::setAlignment(TextAlign align)
{
    TextContent* text = m_state.activeTextContent();
    if (m_state.isReadOnly() || !text)
        return;
    std::optional<TextSelection> used;
    if (editRange(
            [&](AttributedText& t, int start, int end) {
                replaceAttributionKind(t, AlignmentAttribution{}, AlignmentAttribution{align},
                                       start, end);
            },
            &used)) {
        m_state.rebuildQuietly({*m_state.activeBlockId()});
        emit m_state.selectionRestoreRequested(*used);
        return;
    }
    if (text->align == align)
        return;
    text->align = align;
    m_state.rebuildQuietly({*m_state.activeBlockId()});
    // The new alignment rebuilds the block's view, which would drop the caret.
    m_state.refocusActive(nullptr);
    m_state.document().autoSave();
}

void EditorFormatting::increaseFontSize()
{
    const TextContent* text = m_state.activeText();
    if (!text)
        return;
    // The inline size under the selection goes before the block's: with 20 remembered in a block
    // of 16, the next size is 22.
    const double from = m_currentFontSize.value_or(text->fontSize);
    setFontSize(std::clamp(from + kFontSizeStep, kMinSteppedFontSize, kMaxSteppedFontSize));
}

void EditorFormatting::decreaseFontSize()
{
    const TextContent* text = m_state.activeText();
    if (!text)
        return;
    // Mirrors the step up: 20 remembered in a block of 16 gives 18.
    const double from = m_currentFontSize.value_or(text->fontSize);
    setFontSize(std::clamp(from - kFontSizeStep, kMinSteppedFontSize, kMaxSteppedFontSize));
}

// ---- The style of text typed next

std::vector<Attribution> EditorFormatting::pendingStyles() const
{
    // The styles count only in the block they were set for; after a move to another block this is
    // empty until styles are set there. An unset id matches no block.
    if (!m_state.activeBlockId() || m_pendingStylesBlockId != *m_state.activeBlockId())
        return {};
    return m_pendingStyles;
}

// Changes the style of text typed next. Normally it toggles: bold asked for twice is gone again.
// With exclusiveColor the attribution replaces any pending colour and is added even if it was
// there.
void EditorFormatting::setPendingStyle(const Attribution& attribution, bool exclusiveColor)
{
    if (!m_state.activeText())
        return;
    const QString blockId = *m_state.activeBlockId();
    // Styles pending in another block are dropped, not carried over.
    if (m_pendingStylesBlockId != blockId) {
        m_pendingStyles.clear();
        m_pendingStylesBlockId = blockId;
    }
    if (exclusiveColor) {
        std::erase_if(m_pendingStyles, [](const Attribution& a) {
            return std::holds_alternative<ColorAttribution>(a);
        });
        m_pendingStyles.push_back(attribution);
    } else if (std::find(m_pendingStyles.begin(), m_pendingStyles.end(), attribution) !=
               m_pendingStyles.end()) {
        std::erase(m_pendingStyles, attribution);
    } else {
        m_pendingStyles.push_back(attribution);
    }
    // The caret is put back first: placing it resets the view's typing style.
    m_state.refocusActive(nullptr);
    emit pendingStylesChanged(blockId);
}

// ---- Page background and text boxes

void EditorFormatting::setBackground(std::optional<Argb> color)
{
    if (m_state.isReadOnly() || !m_state.currentPage())
        return;
    DocumentPageData* current = m_state.pageForEditing();
    // With no background, yellow sets yellow; yellow again matches the current colour and clears
    // it.
    current->backgroundColor = (!color || current->backgroundColor == color) ? std::nullopt : color;
    m_state.rebuildQuietly();
    m_state.document().autoSave();
}

void EditorFormatting::showTextBoxColors()
{
    if (m_state.isReadOnly())
        return;
    // Set before the signals, so that a listener asking textBoxColorsShown() already gets true.
    m_textBoxColorsShown = true;
    emit stylesChanged();
    emit textBoxColorsRequested();
}

void EditorFormatting::closeTextBoxColors()
{
    // Closing a sheet that is not shown emits nothing, so repeated calls are harmless.
    if (!m_textBoxColorsShown)
        return;
    m_textBoxColorsShown = false;
    emit stylesChanged();
}

// Colours the active text block or, if the active block is none or not text, hands both colours to
// the inserter. The sheet counts as closed in either case, even in a read-only editor.
void EditorFormatting::applyTextBoxColor(Argb fill, Argb accent)
{
    m_textBoxColorsShown = false;
    if (m_state.isReadOnly())
        return;
    const BlockNode* block = m_state.activeBlock();
    // activeBlock() is held as const here, so the block is looked up again by its id to get text
    // that can be written.
    TextContent* text = block ? TextContent::of(*m_state.findBlockById(block->id)) : nullptr;
    if (!text) {
        // The inserter takes the accent first, the reverse of this method's order.
        m_state.inserting().insertTextBox(accent, fill);
        return;
    }
    text->background = fill;
    text->accentColor = accent;
    m_state.rebuildQuietly({block->id});
    m_state.refocusActive(nullptr);
    m_state.document().autoSave();
}

} // namespace tavora::notes
