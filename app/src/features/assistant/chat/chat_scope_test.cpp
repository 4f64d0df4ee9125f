/*
 * Checks how chat scopes are derived, named, read live, turned into cards and parsed from
 * arguments. The tests use hand-made sets and document handles, with lambdas in place of the
 * repository and the editors, so no storage is involved. Table cases compare menu labels or
 * storage keys, which stand for the whole scope because they differ by kind. The live-reading test
 * changes a title after the scope exists, to tell a read on demand from a copy taken at creation.
 */
#include "chat_scope.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tavora::assistant {
namespace {

// The name is derived from the id, "s1" giving "Set s1", so a test can tell that contextName()
// returns the name and not the id.
FlashSet chatScopeTestSet(const QString& id, std::optional<QString> folderId)
{
    FlashSet set;
    set.id = id;
    set.name = u"Set "_s + id;
    set.folderId = std::move(folderId);
    return set;
}

// With studySite false the config callback stays empty, which is how a handle says that its note
// has no study site.
std::shared_ptr<OpenDocHandle> chatScopeTestHandle(const QString& id, bool studySite,
                                                   std::optional<QString> folderId = {})
{
    auto handle = std::make_shared<OpenDocHandle>();
    handle->id = id;
    // The lambda shares ownership of the string, so the title outlives this function.
    auto title = std::make_shared<QString>(u"First title"_s);
    handle->title = [title] { return *title; };
    handle->content = [] { return u"# Body"_s; };
    if (studySite)
        handle->studySiteConfig = [] { return u"{\"theme\":\"x\"}"_s; };
    handle->folderId = std::move(folderId);
    return handle;
}

QStringList labelsOf(const QList<ChatScope>& scopes)
{
    QStringList labels;
    for (const ChatScope& scope : scopes)
        labels.append(scope.label());
    return labels;
}

TEST(ChatScopeTest, DerivedScopesOfferTheKnownFolderThenEverything)
{
    FlashFolder known;
    known.id = u"f1"_s;
    known.name = u"Biology"_s;
    // Knows a single folder, "f1". Any other id gives nothing, as for a folder that has been
    // deleted.
    const FolderLookup lookup = [known](const QString& id) -> std::optional<FlashFolder> {
        if (id == known.id)
            return known;
        return std::nullopt;
    };
    struct Case {
        const char* what;
        ChatScope scope;
        QStringList labels;
    };
    // The folder id varies between known, unknown, empty and absent. The last three must all drop
    // the folder entry without dropping everything, and a folder scope must not list itself twice.
    const QList<Case> cases{
        {"deck in a known folder",
         ChatScope::deck(chatScopeTestSet(u"s1"_s, u"f1"_s)),
         {u"This deck"_s, u"This folder"_s, u"Everything"_s}},
        {"deck in an unknown folder",
         ChatScope::deck(chatScopeTestSet(u"s1"_s, u"gone"_s)),
         {u"This deck"_s, u"Everything"_s}},
        {"deck without folder",
         ChatScope::deck(chatScopeTestSet(u"s1"_s, u""_s)),
         {u"This deck"_s, u"Everything"_s}},
        {"folder", ChatScope::folder(known), {u"This folder"_s, u"Everything"_s}},
        {"note in a known folder",
         ChatScope::note(chatScopeTestHandle(u"n1"_s, false, u"f1"_s)),
         {u"This note"_s, u"This folder"_s, u"Everything"_s}},
        {"mind map without folder",
         ChatScope::mindmap(chatScopeTestHandle(u"m1"_s, false)),
         {u"This mindmap"_s, u"Everything"_s}},
        {"everything", ChatScope::everything(), {u"Everything"_s}},
    };
    for (const Case& c : cases) {
        const QList<ChatScope> scopes = deriveScopes(c.scope, lookup);
        EXPECT_EQ(labelsOf(scopes), c.labels) << c.what;
    }
    // Labels alone don't show which folder was offered. The deck carries just the id "f1", so the
    // name "Biology" can come only from the lookup's result.
    const QList<ChatScope> fromDeck =
        deriveScopes(ChatScope::deck(chatScopeTestSet(u"s1"_s, u"f1"_s)), lookup);
    EXPECT_EQ(fromDeck[1].storageKey(), u"folder:f1"_s);
    EXPECT_EQ(fromDeck[1].contextName(), u"Biology"_s);
}

TEST(ChatScopeTest, KeysNamesAndLiveAttachmentsReadTheDocumentWhenAsked)
{
    auto noteHandle = chatScopeTestHandle(u"n1"_s, true);
    // Held outside the handle so that the test can change the title after the scope has been made
    // from it.
    auto currentTitle = std::make_shared<QString>(u"Before"_s);
    noteHandle->title = [currentTitle] { return *currentTitle; };
    const ChatScope note = ChatScope::note(noteHandle);
    // Given a study site on purpose: its absence further down must then follow from the mind map
    // kind and not from an empty callback.
    const ChatScope map = ChatScope::mindmap(chatScopeTestHandle(u"m1"_s, true));
    const ChatScope deck = ChatScope::deck(chatScopeTestSet(u"s1"_s, {}));

    EXPECT_EQ(ChatScope::everything().storageKey(), u"everything"_s);
    EXPECT_EQ(ChatScope::everything().contextName(), std::nullopt);
    EXPECT_EQ(deck.storageKey(), u"deck:s1"_s);
    EXPECT_EQ(deck.contextName(), u"Set s1"_s);
    EXPECT_FALSE(deck.liveDocAttachment());
    EXPECT_EQ(note.storageKey(), u"note:n1"_s);
    EXPECT_EQ(map.storageKey(), u"mindmap:m1"_s);

    *currentTitle = u"After"_s;
    // The scope was made while the title was "Before". Seeing "After" proves that the callback
    // runs on each call.
    EXPECT_EQ(note.contextName(), u"After"_s);
    // An assertion that stops the test, because the next lines dereference the optional.
    ASSERT_TRUE(note.liveDocAttachment());
    EXPECT_EQ(note.liveDocAttachment()->name, u"CURRENTLY OPEN NOTE: After"_s);
    EXPECT_EQ(note.liveDocAttachment()->content, u"# Body"_s);
    ASSERT_TRUE(note.liveStudySiteAttachment());
    EXPECT_EQ(note.liveStudySiteAttachment()->name, u"CURRENTLY OPEN STUDY SITE: After"_s);
    // This handle keeps the helper's own title, as only the note's callback was replaced.
    EXPECT_EQ(map.liveDocAttachment()->name, u"CURRENTLY OPEN MINDMAP: First title"_s);
    // A mind map has no study site even when its handle offers one.
    EXPECT_FALSE(map.liveStudySiteAttachment());
    // No handle: nothing to talk about but everything.
    EXPECT_EQ(ChatScope::note(nullptr).kind(), ChatFocusKind::everything);
}

TEST(ChatScopeTest, CardsComeFromTheSetOrTheFolderOwnSetsOnly)
{
    auto inFolder = std::make_shared<FlashSet>(chatScopeTestSet(u"a"_s, u"f1"_s));
    inFolder->cards = {FlashCard{.id = u"1"_s, .question = u"Q1"_s, .answer = u"A1"_s},
                       FlashCard{.id = u"2"_s, .question = u"Q2"_s, .answer = u"A2"_s}};
    auto second = std::make_shared<FlashSet>(chatScopeTestSet(u"b"_s, u"f1"_s));
    second->cards = {FlashCard{.id = u"3"_s, .question = u"Q3"_s, .answer = u"A3"_s}};
    auto elsewhere = std::make_shared<FlashSet>(chatScopeTestSet(u"c"_s, u"f2"_s));
    elsewhere->cards = {FlashCard{.id = u"4"_s, .question = u"Q4"_s, .answer = u"A4"_s}};
    // The set from the other folder sits between the two that match, so the expected result shows
    // both that it is skipped and that the list's order is kept.
    const QList<std::shared_ptr<FlashSet>> own{inFolder, elsewhere, second};

    FlashFolder folder;
    folder.id = u"f1"_s;
    // Joins each card to one string, such as "Q1=A1", so that a question paired with the wrong
    // answer fails the comparison.
    const auto prompts = [](const QList<CardText>& cards) {
        QStringList out;
        for (const CardText& card : cards)
            out.append(card.prompt + u"="_s + card.answer);
        return out;
    };
    EXPECT_EQ(prompts(scopeCards(ChatScope::folder(folder), own)),
              (QStringList{u"Q1=A1"_s, u"Q2=A2"_s, u"Q3=A3"_s}));
    // The deck's cards as the repository has them now, not as the scope was made.
    EXPECT_EQ(prompts(scopeCards(ChatScope::deck(chatScopeTestSet(u"c"_s, {})), own)),
              (QStringList{u"Q4=A4"_s}));
    // These kinds yield no cards even though own sets are passed in.
    EXPECT_TRUE(scopeCards(ChatScope::everything(), own).isEmpty());
    EXPECT_TRUE(scopeCards(ChatScope::note(chatScopeTestHandle(u"n"_s, false)), own).isEmpty());
}

TEST(ChatScopeTest, ArgumentsNameOnlyTheUsersOwnItemsAndTheOpenEditors)
{
    auto own = std::make_shared<FlashSet>(chatScopeTestSet(u"s1"_s, {}));
    auto folder = std::make_shared<FlashFolder>();
    folder->id = u"f1"_s;
    ChatScopeSources sources;
    // Returns null for an id it doesn't own, which is the case the parser must turn into
    // everything.
    sources.ownSet = [own](const QString& id) {
        return id == own->id ? own : std::shared_ptr<FlashSet>();
    };
    sources.folder = [folder](const QString& id) {
        return id == folder->id ? folder : std::shared_ptr<FlashFolder>();
    };
    // The editors are matched by the handle's id, not through a lookup, so "n1" and "m1" are the
    // only documents that can be named.
    sources.openNote = chatScopeTestHandle(u"n1"_s, false);
    sources.openMindmap = chatScopeTestHandle(u"m1"_s, false);
    struct Case {
        QString argument;
        QString key;
    };
    // Besides unknown ids, the rows cover an id missing after the colon, text without a colon,
    // empty text and a kind that doesn't exist. A valid argument has the same form as the storage
    // key, so it must come back unchanged.
    const QList<Case> cases{
        {u"deck:s1"_s, u"deck:s1"_s},
        {u"deck:someone-elses"_s, u"everything"_s},
        {u"folder:f1"_s, u"folder:f1"_s},
        {u"folder:../../etc"_s, u"everything"_s},
        {u"note:n1"_s, u"note:n1"_s},
        {u"note:n2"_s, u"everything"_s}, // the editor shows another note by now
        {u"mindmap:m1"_s, u"mindmap:m1"_s},
        {u"mindmap:"_s, u"everything"_s},
        {u"everything"_s, u"everything"_s},
        {u""_s, u"everything"_s},
        {u"card:c1"_s, u"everything"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chatScopeFromArgument(c.argument, sources).storageKey(), c.key)
            << c.argument.toStdString();
    // With the editor closed, the argument that worked in the table must no longer resolve, and
    // the null handle must not be dereferenced.
    sources.openNote.reset();
    EXPECT_EQ(chatScopeFromArgument(u"note:n1"_s, sources).kind(), ChatFocusKind::everything);
}

} // namespace
} // namespace tavora::assistant
