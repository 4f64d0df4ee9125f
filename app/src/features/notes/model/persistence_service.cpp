/*
 * Turns a notes document into JSON text and back, and stores it as one workspace file. Encoder
 * writes a whole document or a single page, and assemble() joins page texts into a document
 * without encoding them again. Decoder reads the same shape and hands a block's content to the
 * kind found under its name; large input is first split into page texts, which pool threads then
 * read side by side. Decoding errors travel as exceptions and end in decode() as a log line and an
 * empty optional.
 */
#include "src/features/notes/model/persistence_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRunnable>
#include <QSaveFile>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "src/core/json.h"
#include "src/core/json_cursor.h"
#include "src/core/json_output.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/core/timestamp.h"
#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/block_kinds.h"
#include "src/features/notes/blocks/unknown/unknown_content.h"
#include "src/features/notes/blocks/unknown/unknown_kind.h"

namespace tavora::notes {

namespace {

// ============================================================================================
// Writing

class Encoder : public BlockWriter {
public:
    Encoder() : BlockWriter(kBlockSize) {}

    // Writes the document wrapper around the pages in their order. The text is moved out at the
    // end, which leaves the encoder spent; the functions further down make a new one for each
    // call.
    QByteArray run(const DocumentPages& pages)
    {
        // Room for the whole text from the start: growing it step by step would write a
        // large document into fresh memory about twice. Room never written costs nothing.
        m_text.reserve(qsizetype(std::min<std::size_t>(estimateSize(pages), std::size_t(1) << 31)));
        LocalZoneCache zone;
        m_out.raw(R"({"version":5,"savedAt":)");
        m_out.time(Timestamp::systemNow(false), zone);
        m_out.raw(R"(,"pages":[)");
        bool first = true;
        for (const DocumentPageData& page : pages) {
            if (!first)
                m_out.raw(',');
            first = false;
            writePage(page);
            flush();
        }
        m_out.raw("]}");
        flush();
        return std::move(m_text);
    }

    // Gives the page object alone, written by the same writePage() that run() uses between its
    // commas. That is what lets assemble() join pages that were encoded separately.
    QByteArray page(const DocumentPageData& page)
    {
        writePage(page);
        flush();
        return std::move(m_text);
    }

    QByteArray assemble(const QList<QByteArray>& pageTexts, const Timestamp& savedAt)
    {
        // 64 bytes are set aside for the wrapper and one per text for its comma: two pages of 100
        // and 50 bytes reserve 64 + 101 + 51 = 216.
        qsizetype size = 64;
        for (const QByteArray& text : pageTexts)
            size += text.size() + 1;
        m_text.reserve(size);
        LocalZoneCache zone;
        m_out.raw(R"({"version":5,"savedAt":)");
        m_out.time(savedAt, zone);
        m_out.raw(R"(,"pages":[)");
        // The opening must reach m_text before the page texts do: they are appended to it
        // directly, past the writer, and a later flush would put the opening behind them.
        flush();
        bool first = true;
        for (const QByteArray& text : pageTexts) {
            if (!first)
                m_text.append(',');
            first = false;
            m_text.append(text);
        }
        m_text.append("]}");
        return std::move(m_text);
    }

private:
    // An upper bound for most documents, from the model's texts and counts (UTF-8 takes at
    // most 3 bytes per UTF-16 unit outside escapes); embedded maps and diagrams get a guess.
    static std::size_t estimateSize(const DocumentPages& pages)
    {
        std::size_t total = 64;
        const auto text = BlockWriter::textSize;
        for (const DocumentPageData& page : pages) {
            total += 256 + text(page.id) + text(page.title);
            for (const QString& child : page.childPageIds)
                total += text(child);
            if (page.studySite)
                total += 4096 + std::size_t(page.studySite->widgets.size()) * 1024;
            // A stroke of 100 points is counted as 96 + 6400 = 6496 bytes. The total feeds
            // reserve() alone, so a low estimate costs a regrowth and not correctness.
            for (const InkStroke& stroke : page.inkStrokes)
                total += 96 + stroke.points.size() * 64;
            for (const BlockNode& node : page.nodes) {
                total += 160 + text(node.id) + text(node.content->id());
                if (const BlockKind* kind = node.content->kind())
                    total += kind->encodedSizeHint(*node.content);
            }
        }
        return total;
    }

    void writePage(const DocumentPageData& page)
    {
        m_out.raw(R"({"id":)");
        m_out.string(page.id);
        m_out.raw(R"(,"title":)");
        m_out.string(page.title);
        m_out.raw(R"(,"parentPageId":)");
        optionalText(page.parentPageId);
        m_out.raw(R"(,"sourceBlockId":)");
        optionalText(page.sourceBlockId);
        m_out.raw(R"(,"childPageIds":)");
        textList(page.childPageIds);
        m_out.raw(R"(,"handwritten":)");
        m_out.boolean(page.handwritten);
        m_out.raw(R"(,"freeLayout":)");
        m_out.boolean(page.freeLayout);
        // Left out when unset, as is the background colour below; readPage() then meets no such
        // key and leaves the field as the page was made.
        if (page.studySite) {
            m_out.raw(R"(,"studySite":)");
            embedded(page.studySite->toJson());
        }
        if (page.backgroundColor) {
            m_out.raw(R"(,"backgroundColor":)");
            color(*page.backgroundColor);
        }
        m_out.raw(R"(,"nodes":[)");
        bool first = true;
        for (const BlockNode& node : page.nodes) {
            if (!first)
                m_out.raw(',');
            first = false;
            writeBlock(node);
        }
        m_out.raw(R"(],"inkStrokes":[)");
        first = true;
        for (const InkStroke& stroke : page.inkStrokes) {
            if (!first)
                m_out.raw(',');
            first = false;
            m_out.raw(R"({"color":)");
            color(stroke.color);
            m_out.raw(R"(,"width":)");
            real(stroke.width, 3);
            if (stroke.highlight)
                m_out.raw(R"(,"highlight":true)");
            m_out.raw(R"(,"points":)");
            flatPoints(stroke.points);
            m_out.raw('}');
        }
        m_out.raw("]}");
    }

    void writeBlock(const BlockNode& node)
    {
        m_out.raw(R"({"id":)");
        m_out.string(node.id);
        m_out.raw(R"(,"type":)");
        const BlockKind* kind = node.content->kind();
        // A kind may pick the stored name from the content as well as the type; content without a
        // kind falls back to the name of the node's type.
        m_out.string(kind ? kind->storedType(*node.content, node.type) : blockTypeName(node.type));
        if (node.position) {
            m_out.raw(R"(,"posX":)");
            real(node.position->x);
            m_out.raw(R"(,"posY":)");
            real(node.position->y);
        }
        // JSON has no NaN or infinity, so a width that is not finite is left out and reads back as
        // unset.
        if (node.freeWidth && std::isfinite(*node.freeWidth)) {
            m_out.raw(R"(,"freeWidth":)");
            m_out.real(*node.freeWidth);
        }
        m_out.raw(R"(,"content":)");
        writeContent(*node.content);
        m_out.raw('}');
    }

    void writeContent(const BlockContent& content)
    {
        // A known kind writes its object itself, closing brace included, through this same writer.
        // Without a kind, head() leaves the object open and the brace below closes it.
        if (const BlockKind* kind = content.kind())
            return kind->encode(content, *this);
        head("unknown", content);
        m_out.raw('}');
    }

    // Moves what the writer holds to the end of the text. Page by page, so that the writer's
    // blocks are small and come back from the allocator warm, and the text grows in place:
    // a document of many megabytes is written into fresh memory once, not twice.
    void flush()
    {
        for (const std::string& piece : m_out.takePieces())
            m_text.append(piece.data(), qsizetype(piece.size()));
    }

    static constexpr std::size_t kBlockSize = std::size_t(32) << 10;
    QByteArray m_text;
};

// ============================================================================================
// Reading

class Decoder : public BlockReader {
public:
    // Holds a reference to the kinds and works on views of the text, so both must outlive the
    // decoder. The views that split() returns point into that text too, not into the decoder.
    Decoder(std::string_view text, const BlockKinds& kinds) : BlockReader(text), m_kinds(kinds) {}

    // `pageTexts`: takes each page's text as it stands in the input.
    DocumentPages run(QList<QByteArray>* pageTexts = nullptr)
    {
        DocumentPages pages;
        // The first callback empties both lists, so if "pages" occurs twice the last list stands
        // and the page texts still match the pages one to one.
        eachPage(
            [&] {
                pages.clear();
                if (pageTexts)
                    pageTexts->clear();
            },
            [&] {
                // The cursor's offsets before and after the page bound its text, which is copied
                // and so does not depend on the input staying alive.
                const std::size_t start = m_c.offset();
                pages.push_back(readPage());
                if (pageTexts)
                    pageTexts->append(
                        QByteArray(m_text.data() + start, qsizetype(m_c.offset() - start)));
            });
        return pages;
    }

    // The pages' texts, checked as run() checks the document around them (syntax, depth and
    // the count of pages), but not read.
    std::vector<std::string_view> split()
    {
        std::vector<std::string_view> pages;
        // skip() returns the text it passes over, so a page is scanned here but no model objects
        // are built.
        eachPage([&] { pages.clear(); }, [&] { pages.push_back(m_c.skip()); });
        return pages;
    }

    // The text is one page that split() gave.
    DocumentPageData runPage()
    {
        DocumentPageData page = readPage();
        m_c.finish();
        return page;
    }

private:
    // Walks the document to its "pages" and calls `page` at each entry, which reads or skips
    // it; a second "pages" key starts the list again (`restart`).
    template <typename Restart, typename Page>
    void eachPage(Restart&& restart, Page&& page)
    {
        // Keys other than "pages" are skipped, the version among them, so their order and values
        // do not affect the result. A document without any "pages" key is an error.
        if (m_c.peek() != Type::object)
            throw JsonTypeError("the document must be an object");
        bool found = false;
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key != "pages") {
                m_c.skip();
                continue;
            }
            if (m_c.peek() != Type::array)
                typeError("pages", "a list");
            found = true;
            restart();
            m_c.enterArray();
            for (std::size_t count = 0; m_c.nextItem(); ++count) {
                // Checked before the entry is read, so a list over the limit stops here and not
                // after its pages have filled memory.
                countEntry(count, DecodeLimits::kMaxPages, "pages");
                requireObject("pages");
                page();
            }
        }
        m_c.finish();
        if (!found)
            throw JsonTypeError("\"pages\" is missing");
    }

    // ---- pages and blocks

    DocumentPageData readPage()
    {
        // Optional, so that a missing id or node list can be told from an empty one: "nodes":[]
        // makes a valid page, no "nodes" at all is an error. Both are checked after the loop
        // because keys may come in any order.
        std::optional<QString> id;
        QString title = QStringLiteral("Untitled");
        std::optional<std::vector<BlockNode>> nodes;
        DocumentPageData page{QString(), QString()};
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id") {
                id = text("id");
            } else if (key == "title") {
                title = text("title", QStringLiteral("Untitled"));
            } else if (key == "parentPageId") {
                page.parentPageId = text("parentPageId");
            } else if (key == "sourceBlockId") {
                page.sourceBlockId = text("sourceBlockId");
            } else if (key == "childPageIds") {
                page.childPageIds = textList("childPageIds");
            } else if (key == "handwritten") {
                page.handwritten = boolean("handwritten", false);
            } else if (key == "freeLayout") {
                page.freeLayout = boolean("freeLayout", false);
            } else if (key == "studySite") {
                // Anything but an object unsets the study site instead of failing the page; the
                // value must still be skipped to bring the cursor to the next key.
                if (m_c.peek() == Type::object)
                    page.studySite = studysite::StudySiteConfig::fromJson(embedded("studySite"));
                else {
                    page.studySite.reset();
                    m_c.skip();
                }
            } else if (key == "backgroundColor") {
                page.backgroundColor = colorViaReal("backgroundColor");
            } else if (key == "nodes") {
                if (m_c.peek() != Type::array)
                    typeError("nodes", "a list");
                // Gathered in a list kept from page to page, then moved into one of the exact
                // size: no list grows step by step for every page.
                m_blocks.clear();
                m_c.enterArray();
                std::size_t count = 0;
                while (m_c.nextItem()) {
                    countEntry(count++, DecodeLimits::kMaxBlocksPerPage, "nodes");
                    requireObject("nodes");
                    // A block without usable content comes back empty and is left out of the page,
                    // though it has counted towards the limit.
                    if (std::optional<BlockNode> block = readBlock())
                        m_blocks.push_back(std::move(*block));
                }
                // emplace() replaces the list of an earlier "nodes" key, so the last one stands.
                // Clearing the moved-from blocks afterwards keeps the capacity for the next page
                // this decoder reads.
                nodes.emplace(std::make_move_iterator(m_blocks.begin()),
                              std::make_move_iterator(m_blocks.end()));
                m_blocks.clear();
            } else if (key == "inkStrokes") {
                page.inkStrokes.clear();
                if (list("inkStrokes")) {
                    while (m_c.nextItem()) {
                        countEntry(page.inkStrokes.size(), DecodeLimits::kMaxListEntries, key);
                        requireObject("inkStrokes");
                        page.inkStrokes.push_back(readStroke());
                    }
                }
            } else {
                m_c.skip();
            }
        }
        if (!id)
            typeError("id", "a text");
        if (!nodes)
            throw JsonTypeError("a page needs \"nodes\"");
        page.id = std::move(*id);
        page.title = std::move(title);
        page.nodes = std::move(*nodes);
        return page;
    }

    InkStroke readStroke()
    {
        InkStroke stroke;
        bool hasPoints = false;
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "color") {
                stroke.color = color("color", 0xFF1A1A1Au);
            } else if (key == "width") {
                stroke.width = real("width", 3);
            } else if (key == "highlight") {
                stroke.highlight = boolean("highlight", false);
            } else if (key == "points") {
                // Null counts as missing, an empty list does not. A repeated key sets the flag and
                // the points again, so the last one decides.
                hasPoints = m_c.peek() != Type::null;
                stroke.points = flatPoints("points");
            } else {
                m_c.skip();
            }
        }
        if (!hasPoints)
            throw JsonTypeError("a stroke needs \"points\"");
        return stroke;
    }

    // Reads one block whatever the order of its keys. Decoding the content needs the block's id,
    // so content met first is bookmarked and read once the id is known. Missing content, null
    // content or content without a kind gives nullopt, while a missing id is an error.
    std::optional<BlockNode> readBlock()
    {
        std::optional<QString> id;
        std::optional<JsonCursor> deferredContent; // content met before the id
        std::unique_ptr<BlockContent> content;
        std::optional<double> posX, posY, freeWidth;
        std::string_view storedType; // as written, for a kind kept unread
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "type") {
                storedType = m_c.skip();
            } else if (key == "id") {
                id = text("id");
                if (!id)
                    typeError("id", "a text");
            } else if (key == "posX" || key == "posY" || key == "freeWidth") {
                // A value that is not a number unsets its field, so it also cancels an earlier
                // number under the same key.
                std::optional<double>& target =
                    key == "posX" ? posX : (key == "posY" ? posY : freeWidth);
                if (m_c.peek() == Type::number)
                    target = toDouble(m_c.number());
                else {
                    target.reset();
                    m_c.skip();
                }
            } else if (key == "content") {
                // Both are dropped first, so a repeated "content" replaces the earlier one whether
                // that was read or bookmarked, and a null takes it away.
                content.reset();
                deferredContent.reset();
                if (takeNull())
                    continue;
                requireObject("content");
                if (id) {
                    content = readContent(*id);
                } else {
                    // Copying the cursor marks the start of the content; skip() then moves the
                    // real one past it so that the remaining keys can be read.
                    deferredContent = m_c;
                    m_c.skip();
                }
            } else {
                m_c.skip();
            }
        }
        if (!id)
            typeError("id", "a text");
        if (deferredContent) {
            // The first swap puts the cursor at the bookmarked content and parks the place after
            // the block; the second brings that place back. Without it the caller would go on
            // reading from inside the block.
            std::swap(m_c, *deferredContent);
            content = readContent(*id);
            std::swap(m_c, *deferredContent);
        }
        if (!content)
            return std::nullopt;
        // Unknown content alone takes the type as written. The raw token still has its quotes, so
        // a type that is missing or not a string fails the test; a cursor over the token decodes
        // it as a JSON string.
        if (UnknownContent* unknown = UnknownContent::of(content.get());
            unknown && storedType.starts_with('"')) {
            JsonCursor type(storedType);
            unknown->setStoredType(fromUtf8(type.string()));
        }
        BlockNode node(std::move(*id), std::move(content));
        // A position needs both halves: a block with posX but no posY is read as having none.
        if (posX && posY)
            node.position = Point{*posX, *posY};
        node.freeWidth = freeWidth;
        return node;
    }

    std::unique_ptr<BlockContent> readContent(const QString& blockId)
    {
        // The offset is taken after peek(), since the prefix test below needs it to stand at the
        // opening brace.
        m_c.peek();
        const std::size_t start = m_c.offset();
        std::string_view key;
        std::string kind; // short names: no allocation
        if (m_text.substr(start).starts_with(R"({"kind":)")) {
            // As stored files have it: "kind" first, read in one pass.
            m_c.enterObject();
            // The prefix has already shown that this key is "kind", so it is stepped over without
            // a look.
            m_c.nextKey(key);
            kind = shortText("kind");
        } else {
            // Anything else is looked through for its kind first, then read from the start.
            const JsonCursor from = m_c;
            m_c.enterObject();
            while (m_c.nextKey(key)) {
                if (key == "kind")
                    kind = shortText("kind");
                else
                    m_c.skip();
            }
            // Back to the first key, so that the decoder meets the keys passed over in the search.
            // It can therefore see "kind" itself here, while on the quick path it starts just
            // after it.
            m_c = from;
            m_c.enterObject();
        }
        // Set on both paths before a decoder runs, as the offset where this content begins in the
        // text.
        m_contentStart = start;
        if (const BlockKind* found = m_kinds.find(kind))
            return found->decode(*this, blockId);
        // A kind this window does not read is kept as written, so that a save never drops it.
        if (!kind.empty())
            return UnknownKind::get().decode(*this, blockId);
        // With no kind there is nothing to decode, but the keys must still be walked so that the
        // cursor ends after the object. The null makes readBlock() drop the block.
        while (m_c.nextKey(key))
            m_c.skip();
        return nullptr;
    }

    const BlockKinds& m_kinds;
    std::vector<BlockNode> m_blocks;
};

} // namespace

namespace PersistenceService {

QByteArray encode(const DocumentPages& pages)
{
    return Encoder().run(pages);
}

// The result is a bare page object: assemble() puts such texts into a document, and decodePage()
// reads one back.
QByteArray encodePage(const DocumentPageData& page)
{
    return Encoder().page(page);
}

QByteArray assemble(const QList<QByteArray>& pageTexts, const Timestamp& savedAt)
{
    return Encoder().assemble(pageTexts, savedAt);
}

// Stamps the document with the current time, as encode() does.
QByteArray assemble(const QList<QByteArray>& pageTexts)
{
    return assemble(pageTexts, Timestamp::systemNow(false));
}

namespace {

// Below this a document is read in one go: handing pages to other threads costs more.
constexpr qsizetype kParallelFrom = qsizetype(1) << 20;

// Runs `work` on the calling thread and on up to `helpers` threads of Qt's shared pool, and
// returns when every one of them is done. The caller works too, so that a pool busy with other
// jobs (or this very call on one of its threads) only makes it slower.
void runShared(int helpers, const std::function<void()>& work)
{
    // `work` must not throw: an exception on this thread would leave before the wait at the end,
    // while helpers still use `work` and `done` by reference.
    QThreadPool* pool = QThreadPool::globalInstance();
    QSemaphore done;
    std::vector<std::unique_ptr<QRunnable>> started;
    for (int i = 0; i < helpers; ++i) {
        std::unique_ptr<QRunnable> helper(QRunnable::create([&work, &done] {
            work();
            done.release();
        }));
        // The list keeps ownership, because tryTake() below needs runnables that still exist; with
        // auto-delete on, the pool would free them after running.
        helper->setAutoDelete(false);
        pool->start(helper.get());
        started.push_back(std::move(helper));
    }
    work();
    int running = 0;
    // A helper still in the queue is taken back and will never release the semaphore, so it is not
    // waited for. If 1 of 3 helpers had not started, running is 2 and acquire(2) returns once both
    // others have finished `work`.
    for (const std::unique_ptr<QRunnable>& helper : started)
        running += pool->tryTake(helper.get()) ? 0 : 1;
    done.acquire(running);
}

// The pages of a large document, each read on its own, several at once.
DocumentPages decodeInParts(std::string_view text, QList<QByteArray>* pageTexts,
                            const BlockKinds& kinds)
{
    // Splitting checks the document around the pages, so an error there is thrown before any
    // helper starts. The parts are views into `text`, not copies.
    const std::vector<std::string_view> parts = Decoder(text, kinds).split();
    std::vector<std::optional<DocumentPageData>> pages(parts.size());
    std::vector<std::string> errors(parts.size());
    // The counter hands out each index once, so pages[i] and errors[i] are written by a single
    // thread and need no lock. Both lists have their full size beforehand, so their slots do not
    // move.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < parts.size(); i = next++) {
            try {
                pages[i].emplace(Decoder(parts[i], kinds).runPage());
            } catch (const std::exception& e) {
                // Kept as text, since an exception must not leave a pool thread; it is thrown
                // again below on the calling thread.
                errors[i] = e.what();
            }
        }
    };
    const int helpers =
        std::clamp(QThreadPool::globalInstance()->maxThreadCount() - 1, 0, int(parts.size()) - 1);
    runShared(helpers, work);
    DocumentPages decoded;
    decoded.reserve(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Looked at in page order, so the error reported is that of the first bad page in the
        // document, whichever thread failed first.
        if (!pages[i])
            throw std::runtime_error(errors[i]);
        decoded.push_back(std::move(*pages[i]));
    }
    // Filled after all pages have been read, so a failure on this path leaves the caller's list as
    // it was.
    if (pageTexts) {
        pageTexts->clear();
        pageTexts->reserve(qsizetype(parts.size()));
        for (const std::string_view part : parts)
            pageTexts->append(QByteArray(part.data(), qsizetype(part.size())));
    }
    return decoded;
}

} // namespace

// Exceptions from both ways of reading stop here and become nullopt. When a document is read in
// one go, a failure can leave `pageTexts` with the pages read up to then, so use the list only
// together with a result.
std::optional<DocumentPages> decode(QByteArrayView utf8, QList<QByteArray>* pageTexts,
                                    const BlockKinds& kinds)
{
    try {
        // Done once for the whole input, ahead of both ways of reading; the parts of a split
        // document are slices of text already checked.
        if (!isValidUtf8(utf8))
            throw JsonParseError("the text is not valid UTF-8");
        const std::string_view text(utf8.data(), std::size_t(utf8.size()));
        if (utf8.size() >= kParallelFrom)
            return decodeInParts(text, pageTexts, kinds);
        return Decoder(text, kinds).run(pageTexts);
    } catch (const std::exception& e) {
        logTagged(u"Persistence", QStringLiteral("Decode error: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

std::optional<DocumentPages> decode(QByteArrayView utf8, const BlockKinds& kinds)
{
    return decode(utf8, nullptr, kinds);
}

std::optional<DocumentPageData> decodePage(QByteArrayView pageText, const BlockKinds& kinds)
{
    // The page is wrapped in a minimal document, so it goes through the same checks and limits as
    // a page of a full one.
    static constexpr QByteArrayView kHead = R"({"pages":[)";
    static constexpr QByteArrayView kTail = "]}";
    QByteArray document;
    document.reserve(kHead.size() + pageText.size() + kTail.size());
    document.append(kHead).append(pageText).append(kTail);
    QList<QByteArray> texts;
    std::optional<DocumentPages> pages = decode(document, &texts, kinds);
    // One page exactly as long as the input shows that the text was a single page object. Two
    // objects joined by a comma give two pages, and a text that closes the list early and goes on
    // with other keys gives a page shorter than itself.
    if (!pages || pages->size() != 1 || texts.front().size() != pageText.size())
        return std::nullopt;
    return std::move(pages->front());
}

QString legacyWorkspacePath(const QString& documentsDir)
{
    return QDir(documentsDir).filePath(QStringLiteral("pages_studio_workspace.json"));
}

bool saveLegacyWorkspace(const QString& documentsDir, const DocumentPages& pages)
{
    // QDir takes an empty path as the current directory, so without this test the file would land
    // wherever the program happens to run.
    if (documentsDir.isEmpty()) {
        logTagged(u"Persistence", QStringLiteral("Save error: no documents directory"));
        return false;
    }
    QSaveFile file(legacyWorkspacePath(documentsDir));
    const QByteArray text = encode(pages);
    // The order matters: QSaveFile writes to a temporary file and commit() puts it in place of the
    // old one. A failed open or a short write ends the chain before commit(), so the previous
    // workspace stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        logTagged(u"Persistence", QStringLiteral("Save error: ") + file.errorString());
        return false;
    }
    return true;
}

std::optional<DocumentPages> loadLegacyWorkspace(const QString& documentsDir)
{
    if (documentsDir.isEmpty())
        return std::nullopt;
    QFile file(legacyWorkspacePath(documentsDir));
    // A file that cannot be opened and a text that does not decode both give nullopt; decode()
    // logs the second, while the first passes silently.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

} // namespace PersistenceService
} // namespace tavora::notes
