/*
 * Prepares everything about a study site that can be worked out without waiting or showing
 * widgets. refreshStudySiteDeckSnapshots puts current sets into the note's config, and
 * studySitePublicPack then turns pages and config into a separate public copy with private parts
 * removed. The summary shown to the user and the texts to be checked are both taken from that
 * pack, not from the note, so they describe the public copy. The last functions turn stored
 * publication records into rows for display.
 */
#include "study_site_publishing.h"

#include <QRegularExpression>
#include <exception>

#include "../picker/public_deck_snapshot.h"
#include "src/features/notes/model/persistence_service.h"

namespace tavora::sites {

namespace {

bool isWebAddress(const QString& path)
{
    return path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
}

QString baseNameOf(const QString& path)
{
    // Either kind of slash may separate folders, and the later one wins: "a/b\c.png" gives
    // "c.png". A path without one is returned whole.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString sectionTitle(const QString& title)
{
    // A title of nothing but spaces counts as missing; any other title is kept with its spaces.
    return title.trimmed().isEmpty() ? QStringLiteral("Section") : title;
}

std::optional<FlashSet> setOfSnapshot(const Json& snapshot)
{
    // Snapshots come in two forms: the set's own JSON, stored by the refresh, and the reduced
    // public form, which has no "id".
    if (!snapshot.is_object())
        return std::nullopt;
    // A snapshot from an earlier publication (a remixed site) is already public.
    if (!snapshot.contains("id") && snapshot.contains("name"))
        return readPublicDeckSnapshot(snapshot);
    try {
        return FlashSet::fromJson(snapshot);
    } catch (const std::exception&) {
        // An unreadable snapshot counts as no set, so one bad deck is left out instead of stopping
        // the whole publication.
        return std::nullopt;
    }
}

QString cardCountText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 card") : QStringLiteral("%1 cards").arg(count);
}

// Only the question and answer of a block's own cards are shown.
void keepShownCards(notes::FlashcardContent& block)
{
    // Clears the cards in place, so it may only be given blocks of the copied pages.
    for (notes::NoteFlashcard& card : block.cards) {
        card.linkedId.reset();
        card.options.clear();
        card.attachments.clear();
        card.table.reset();
    }
}

} // namespace

QString studySiteFileName(const QString& title)
{
    QString kept;
    kept.reserve(title.size());
    // Characters are dropped before runs of spaces are joined, so "Cells – Part 1" first becomes
    // "Cells  Part 1" and then "Cells_Part_1" plus the extension. Letters outside ASCII are
    // dropped too, and a title with nothing to keep leaves just the extension.
    for (const QChar c : title) {
        const char16_t u = c.unicode();
        const bool ascii = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                           (u >= u'0' && u <= u'9') || u == u'_' || u == u'.' || u == u'-';
        if (ascii || c.isSpace())
            kept.append(c);
    }
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    kept.replace(spaces, QStringLiteral("_"));
    return kept + QStringLiteral(".vidazurero");
}

void refreshStudySiteDeckSnapshots(studysite::StudySiteConfig& config,
                                   const StudySiteSetLookup& setOf)
{
    if (!setOf)
        return;
    // Stores the set's own JSON, whatever cards were chosen; narrowing happens later in
    // studySitePublicPack. If the set is not found, the previous snapshot stays and can serve as
    // the fallback there.
    for (studysite::StudySiteWidget& widget : config.widgets) {
        if (widget.type != studysite::StudySiteWidgetType::deck || !widget.deckId)
            continue;
        if (std::optional<FlashSet> set = setOf(*widget.deckId))
            widget.deckSnapshot = set->toJson();
    }
}

StudySitePublicPack studySitePublicPack(const notes::DocumentPages& pages,
                                        const studysite::StudySiteConfig& config,
                                        const StudySiteSetLookup& setOf)
{
    StudySitePublicPack pack;
    // Encoding and decoding gives blocks of its own to the copy. Nodes hold their content through
    // pointers, and the clearing below must not reach the open note. If decoding fails, the pack
    // keeps its initial pages.
    std::optional<notes::DocumentPages> copy =
        notes::PersistenceService::decode(notes::PersistenceService::encode(pages));
    if (copy)
        pack.pages = std::move(*copy);

    // Remembers full paths, so a picture used twice is listed once, while "a/x.png" and "b/x.png"
    // both appear as "x.png".
    QSet<QString> pictures;
    for (notes::DocumentPageData& page : pack.pages) {
        pack.sections.append(sectionTitle(page.title));
        // The original config can hold full sets, so it is removed from every page; the reduced
        // one is put on the first page at the end.
        page.studySite.reset();
        page.inkStrokes.clear();
        for (notes::BlockNode& node : page.nodes) {
            if (auto* file = notes::FileContent::of(node.content.get())) {
                // Only a file that had a path is reported as kept private. The test has to come
                // before the path is cleared, and the file's name stays in the public copy.
                if (!file->filePath.isEmpty())
                    pack.keptPrivate.append(file->fileName);
                file->filePath.clear();
            } else if (auto* cards = notes::FlashcardContent::of(node.content.get())) {
                keepShownCards(*cards);
            } else if (auto* image = notes::ImageContent::of(node.content.get())) {
                for (const QString& path : image->imagePaths)
                    if (!path.isEmpty() && !isWebAddress(path) && !pictures.contains(path)) {
                        pictures.insert(path);
                        pack.pictures.append(baseNameOf(path));
                    }
            }
        }
    }

    studysite::StudySiteConfig shown = config;
    QList<studysite::StudySiteWidget> widgets;
    // Each widget is a copy, edited freely and then moved into the new list.
    for (studysite::StudySiteWidget widget : shown.widgets) {
        if (widget.type != studysite::StudySiteWidgetType::deck) {
            // A widget of another type may still hold deck fields, and these would otherwise be
            // published without being reduced or listed in the summary.
            widget.deckId.reset();
            widget.deckSnapshot.reset();
            widget.cardIds.clear();
            widgets.append(std::move(widget));
            continue;
        }
        // The live set comes first; the stored snapshot is used only when the lookup finds
        // nothing, for example because the set is no longer in the library.
        std::optional<FlashSet> set;
        if (widget.deckId && setOf)
            set = setOf(*widget.deckId);
        if (!set && widget.deckSnapshot)
            set = setOfSnapshot(*widget.deckSnapshot);
        // A deck with neither a live set nor a readable snapshot is left out of the public site.
        if (!set)
            continue;
        const LinkedFlashcardSelection selection{set->id, widget.cardIds};
        Json snapshot = publicDeckSnapshot(*set, selection);
        // Counts the cards that really go out, not the ticks: three chosen ids of which one is no
        // longer in the set give "2 cards".
        const qsizetype shownCards =
            snapshot.contains("cards") ? qsizetype(snapshot["cards"].size()) : 0;
        pack.decks.append(QStringLiteral("“%1” — %2: question, answer and options")
                              .arg(set->name, cardCountText(shownCards)));
        // Replaces the stored full set with the reduced form; this is the step that keeps its
        // other fields out of the public config.
        widget.deckSnapshot = std::move(snapshot);
        // Chosen cards travel as the snapshot itself; a visitor who owns the whole set may see
        // it live, but a choice must not widen to the whole set.
        if (!widget.cardIds.isEmpty())
            widget.deckId.reset();
        // The snapshot already holds just the chosen cards. If this site is published again from
        // its snapshot, the cards are renumbered "card-1", "card-2" and so on, and leftover
        // original ids would no longer select them.
        widget.cardIds.clear();
        widgets.append(std::move(widget));
    }
    shown.widgets = std::move(widgets);
    // The first page carries the config, and studySiteInteractionTexts looks for it there. Without
    // pages there is nothing to attach it to.
    if (!pack.pages.empty())
        pack.pages.front().studySite = std::move(shown);
    return pack;
}

QStringList studySiteInteractionTexts(const StudySitePublicPack& pack)
{
    QStringList texts;
    if (pack.pages.empty() || !pack.pages.front().studySite)
        return texts;
    const studysite::StudySiteConfig& config = *pack.pages.front().studySite;
    texts << config.heroEyebrow << config.tagline;
    for (const studysite::StudySiteWidget& widget : config.widgets) {
        texts << widget.title << widget.body << widget.items;
        for (const studysite::StudySiteWidgetOption& option : widget.options)
            texts << option.label;
        // Snapshots in a pack are in the public form by now, so they are read with the reader for
        // that form, which also gives back each card's options.
        if (widget.deckSnapshot)
            if (std::optional<FlashSet> set = readPublicDeckSnapshot(*widget.deckSnapshot)) {
                texts << set->name;
                for (const FlashCard& card : set->cards)
                    texts << card.question << card.answer << card.options;
            }
    }
    return texts;
}

QString studySitePublicSummary(const StudySitePublicPack& pack)
{
    QStringList lines;
    lines << QStringLiteral("Everyone with the link will see:");
    // The count fills %1 first, then both texts are put in by one call. A single pass means that a
    // section title containing "%3" is shown as it is and not filled in again.
    lines << QStringLiteral("• %1 %2: %3")
                 .arg(pack.sections.size())
                 .arg(pack.sections.size() == 1 ? QStringLiteral("section")
                                                : QStringLiteral("sections"),
                      pack.sections.join(QStringLiteral(", ")));
    if (!pack.pictures.isEmpty())
        lines << QStringLiteral("• Pictures: ") + pack.pictures.join(QStringLiteral(", "));
    for (const QString& deck : pack.decks)
        lines << QStringLiteral("• Flashcards ") + deck;
    // The empty string adds a blank line that sets this note apart from the list of what is
    // public.
    if (!pack.keptPrivate.isEmpty())
        lines << QString()
              << QStringLiteral("Attached files stay private (only their names show): ") +
                     pack.keptPrivate.join(QStringLiteral(", "));
    return lines.join(u'\n');
}

QString formatStudySiteRevisionDate(const QDateTime& time)
{
    // Shown in the viewer's time zone with padded parts, so 5 March 2025 at 9:07 local time reads
    // "2025-03-05 · 09:07".
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return QStringLiteral("%1-%2-%3 · %4:%5")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QList<StudySiteRevisionRow> studySiteRevisionRows(const QList<Json>& rows)
{
    // Accepts the number as an integer, a finite fraction, which is cut (3.9 gives 3), or a
    // numeric string. Anything else gives no number and leaves the choice to the caller.
    const auto revisionOf = [](const Json& row) -> std::optional<int> {
        if (!row.is_object() || !row.contains("revision"))
            return std::nullopt;
        const Json& value = row["revision"];
        if (value.is_number_integer())
            return int(value.get<std::int64_t>());
        if (value.is_number_float() && std::isfinite(value.get<double>()))
            return int(value.get<double>());
        if (value.is_string()) {
            bool ok = false;
            const int n = toQString(value).toInt(&ok);
            if (ok)
                return n;
        }
        return std::nullopt;
    };
    QList<StudySiteRevisionRow> out;
    // The first row is taken as the newest and nothing is sorted here, so rows must arrive newest
    // first. If that row has no readable number, no row is marked as latest.
    const std::optional<int> latest = rows.isEmpty() ? std::nullopt : revisionOf(rows.first());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Json& row = rows[i];
        StudySiteRevisionRow r;
        // A row without a number gets one from its place, counting down: three such rows become 3,
        // 2 and 1.
        r.number = revisionOf(row).value_or(int(rows.size() - i));
        r.title = QStringLiteral("Revision %1").arg(r.number);
        if (latest && r.number == *latest)
            r.title += QStringLiteral(" · Latest");
        QDateTime created;
        // A missing or unreadable date leaves the time invalid, and the row then shows the general
        // text instead.
        if (row.is_object() && row.contains("created_at") && row["created_at"].is_string())
            created = QDateTime::fromString(toQString(row["created_at"]), Qt::ISODateWithMs);
        r.subtitle = created.isValid() ? formatStudySiteRevisionDate(created)
                                       : QStringLiteral("Saved publication snapshot");
        out.append(std::move(r));
    }
    return out;
}

} // namespace tavora::sites
