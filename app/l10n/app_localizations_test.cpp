/*
 * Checks the texts of all 16 languages and the functions that choose a language. One table, kKeys,
 * pairs each key with its getter and its English text; the tests loop over it and over kCodes, so
 * a rule is applied to every key in every language. English is compared exactly, while
 * translations are held to general rules, to a list of permitted matches with English and to a few
 * texts written out. The remaining tests cover lookup by language code, the error for unsupported
 * locales, and the choice of a locale from the user's preferences.
 */
#include "l10n/app_localizations.h"

#include <QSet>
#include <gtest/gtest.h>
#include <stdexcept>
#include <typeindex>

#include "l10n/app_localizations_ar.h"
#include "l10n/app_localizations_bn.h"
#include "l10n/app_localizations_de.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "l10n/app_localizations_fil.h"
#include "l10n/app_localizations_fr.h"
#include "l10n/app_localizations_id.h"
#include "l10n/app_localizations_it.h"
#include "l10n/app_localizations_ja.h"
#include "l10n/app_localizations_ko.h"
#include "l10n/app_localizations_my.h"
#include "l10n/app_localizations_ne.h"
#include "l10n/app_localizations_pl.h"
#include "l10n/app_localizations_pt.h"
#include "l10n/app_localizations_vi.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

// One row of kKeys: what a test needs to call a getter on any language object and to name it when
// a check fails.
struct Key {
    // The key as it appears in failure messages and in the "code key" strings below. It can differ
    // from the getter's name: "delete" belongs to delete_().
    const char* name;
    // A pointer to a virtual getter of the base class. Calling it still dispatches on the object,
    // so the same row reads the French text from a French object and the German one from a German
    // object.
    QString (AppLocalizations::*text)() const;
    // Zero-terminated UTF-16, because QString::fromUtf16() is called without a length and reads up
    // to the terminator.
    const char16_t* english;
};

// Every key with its English text, written out character for character.
const Key kKeys[] = {
    {"add", &AppLocalizations::add, u"Add"},
    {"addCardsFirst", &AppLocalizations::addCardsFirst, u"Add some cards to this deck first."},
    {"addMnemonicHooks", &AppLocalizations::addMnemonicHooks, u"Add mnemonic hooks"},
    {"addNewNode", &AppLocalizations::addNewNode, u"Add New Node"},
    {"allCardsLookCorrect", &AppLocalizations::allCardsLookCorrect, u"All cards look correct!"},
    {"allCaughtUp", &AppLocalizations::allCaughtUp, u"All caught up!"},
    {"answers", &AppLocalizations::answers, u"Answers"},
    {"answerSubmitted", &AppLocalizations::answerSubmitted, u"Answer submitted!"},
    {"askAnything", &AppLocalizations::askAnything, u"Ask anything…"},
    {"audioNotes", &AppLocalizations::audioNotes, u"Audio notes"},
    {"bestForCaseNames", &AppLocalizations::bestForCaseNames,
     u"Best for case names, dates, formulas"},
    {"cancel", &AppLocalizations::cancel, u"Cancel"},
    {"cardEmphasis", &AppLocalizations::cardEmphasis, u"Card emphasis"},
    {"changeAnswer", &AppLocalizations::changeAnswer, u"Change answer"},
    {"chooseFile", &AppLocalizations::chooseFile, u"Choose file"},
    {"close", &AppLocalizations::close, u"Close"},
    {"closeVault", &AppLocalizations::closeVault, u"Close vault"},
    {"continueAction", &AppLocalizations::continueAction, u"Continue"},
    {"continueWithoutLogin", &AppLocalizations::continueWithoutLogin, u"Continue without log in"},
    {"copiedToClipboard", &AppLocalizations::copiedToClipboard, u"Copied to clipboard"},
    {"copy", &AppLocalizations::copy, u"Copy"},
    {"correct", &AppLocalizations::correct, u"Correct"},
    {"create", &AppLocalizations::create, u"Create"},
    {"createAccount", &AppLocalizations::createAccount, u"Create account"},
    {"createCard", &AppLocalizations::createCard, u"Create card"},
    {"createConnection", &AppLocalizations::createConnection, u"Create Connection"},
    {"createFolder", &AppLocalizations::createFolder, u"Create folder"},
    {"createSet", &AppLocalizations::createSet, u"Create set"},
    {"createSharedSetTitle", &AppLocalizations::createSharedSetTitle, u"Create shared set?"},
    {"delete", &AppLocalizations::delete_, u"Delete"},
    {"deleteDocumentTitle", &AppLocalizations::deleteDocumentTitle, u"Delete document?"},
    {"didYouGetItRight", &AppLocalizations::didYouGetItRight, u"Did you get it right?"},
    {"difficulty", &AppLocalizations::difficulty, u"Difficulty"},
    {"done", &AppLocalizations::done, u"Done"},
    {"emailLabel", &AppLocalizations::emailLabel, u"Email"},
    {"exportAction", &AppLocalizations::exportAction, u"Export"},
    {"exportAsJson", &AppLocalizations::exportAsJson, u"Export as JSON"},
    {"exportAsMarkdown", &AppLocalizations::exportAsMarkdown, u"Export as Markdown"},
    {"exportAsPdf", &AppLocalizations::exportAsPdf, u"Export as PDF"},
    {"exportAsText", &AppLocalizations::exportAsText, u"Export as Plain Text"},
    {"exportMindMap", &AppLocalizations::exportMindMap, u"Export Mind Map"},
    {"factCheckFailed", &AppLocalizations::factCheckFailed,
     u"Fact-check failed. Please try again."},
    {"failedToSaveProfile", &AppLocalizations::failedToSaveProfile, u"Failed to save profile."},
    {"finish", &AppLocalizations::finish, u"Finish"},
    {"folderNotFound", &AppLocalizations::folderNotFound, u"Folder not found."},
    {"generate", &AppLocalizations::generate, u"Generate"},
    {"generatingFlashcards", &AppLocalizations::generatingFlashcards, u"Generating flashcards…"},
    {"iKnewThisNext", &AppLocalizations::iKnewThisNext, u"I knew this — next"},
    {"keepGoing", &AppLocalizations::keepGoing, u"Keep going"},
    {"leaveSessionTitle", &AppLocalizations::leaveSessionTitle, u"Leave session?"},
    {"linkCopied", &AppLocalizations::linkCopied, u"Link copied"},
    {"navProfile", &AppLocalizations::navProfile, u"Profile"},
    {"navSearch", &AppLocalizations::navSearch, u"Search"},
    {"no", &AppLocalizations::no, u"No"},
    {"noCardsDueToday", &AppLocalizations::noCardsDueToday,
     u"No cards due today. Check back tomorrow."},
    {"noCardsGenerated", &AppLocalizations::noCardsGenerated, u"No cards generated"},
    {"noMnemonics", &AppLocalizations::noMnemonics, u"No mnemonics generated."},
    {"noOtherFolders", &AppLocalizations::noOtherFolders, u"No other folders to move into."},
    {"noReviewsScheduled", &AppLocalizations::noReviewsScheduled,
     u"No upcoming reviews scheduled yet."},
    {"openTutorialTitle", &AppLocalizations::openTutorialTitle, u"Open Interactive Tutorial?"},
    {"passwordLabel", &AppLocalizations::passwordLabel, u"Password"},
    {"pasteLectureNotes", &AppLocalizations::pasteLectureNotes,
     u"Paste lecture notes, outlines, or any text here…"},
    {"profileSaved", &AppLocalizations::profileSaved, u"Profile saved."},
    {"publish", &AppLocalizations::publish, u"Publish"},
    {"publishToEveryoneTitle", &AppLocalizations::publishToEveryoneTitle, u"Publish to everyone?"},
    {"returnToDeck", &AppLocalizations::returnToDeck, u"Return to deck"},
    {"save", &AppLocalizations::save, u"Save"},
    {"searchEverything", &AppLocalizations::searchEverything,
     u"Search public, shared, and personal sets"},
    {"sessionComplete", &AppLocalizations::sessionComplete, u"Session complete"},
    {"share", &AppLocalizations::share, u"Share"},
    {"shareHowTitle", &AppLocalizations::shareHowTitle, u"How do you want to share?"},
    {"shareWithWhomTitle", &AppLocalizations::shareWithWhomTitle, u"Share with whom?"},
    {"showInMirelQuenda", &AppLocalizations::showInMirelQuenda, u"Show in Mirel Quenda"},
    {"signInSubtitle", &AppLocalizations::signInSubtitle,
     u"Use Apple ID, Google, or email to sync streaks everywhere."},
    {"signInTitle", &AppLocalizations::signInTitle, u"Sign in to Tavora"},
    {"subFoldersNotSupported", &AppLocalizations::subFoldersNotSupported,
     u"Sub-folders are not yet supported."},
    {"submit", &AppLocalizations::submit, u"Submit"},
    {"tapToGradeAnswers", &AppLocalizations::tapToGradeAnswers, u"Tap ✓ / ✗ to grade each answer"},
    {"tooltipAskMirel", &AppLocalizations::tooltipAskMirel, u"Ask Mirel"},
    {"tooltipBack", &AppLocalizations::tooltipBack, u"Back"},
    {"tooltipCommandPalette", &AppLocalizations::tooltipCommandPalette, u"Command palette (⌘K)"},
    {"tooltipGenerateFromMap", &AppLocalizations::tooltipGenerateFromMap,
     u"Generate flashcards from this map"},
    {"tooltipInteractiveTutorial", &AppLocalizations::tooltipInteractiveTutorial,
     u"Interactive tutorial"},
    {"tooltipNavigationMenu", &AppLocalizations::tooltipNavigationMenu, u"Navigation menu"},
    {"tooltipRedo", &AppLocalizations::tooltipRedo, u"Redo"},
    {"tooltipUndo", &AppLocalizations::tooltipUndo, u"Undo"},
    {"waitingForHost", &AppLocalizations::waitingForHost, u"Waiting for host…"},
    {"waitingForHostToStart", &AppLocalizations::waitingForHostToStart,
     u"Waiting for the host to start…"},
    {"yes", &AppLocalizations::yes, u"Yes"},
    {"yourAnswer", &AppLocalizations::yourAnswer, u"Your answer"},
};

// The expected codes in the order of supportedLocales(). The order test compares against this
// list, and the other tests walk through it, so a new language has to be added here to be checked
// at all.
const QStringList kCodes{"ar", "bn", "de", "en", "es", "fil", "fr", "id",
                         "it", "ja", "ko", "my", "ne", "pl",  "pt", "vi"};

// A new language object for a bare code. An unknown code throws std::invalid_argument, which fails
// the calling test, so callers use the result without a null check.
std::unique_ptr<AppLocalizations> language(const QString& code)
{
    return lookupAppLocalizations(AppLocale(code));
}

// The order counts as well as the content: resolveAppLocale() falls back to the first entry, so
// moving another language to the front would change what users without a supported preference see.
TEST(AppLocalizationsTest, SupportedLocalesAreTheSixteenLanguagesInOrder)
{
    QStringList codes;
    for (const AppLocale& locale : AppLocalizations::supportedLocales()) {
        codes << locale.languageCode();
        // Entries are bare languages, "pt" rather than "pt_BR", which lets one entry serve every
        // country and script of its language.
        EXPECT_TRUE(locale.scriptCode().isEmpty());
        EXPECT_TRUE(locale.countryCode().isEmpty());
    }
    // List equality compares position by position, so a missing, extra, repeated or misplaced code
    // fails here.
    EXPECT_EQ(codes, kCodes);
}

// Compares each English text with a second copy written out in kKeys. Changing a text therefore
// means changing it in both places, which exposes an accidental edit.
TEST(AppLocalizationsTest, EnglishTextsAreExact)
{
    const auto en = language("en");
    // Stops the test at once when a row was dropped or added without adjusting the count. A new
    // key needs a row in kKeys and a higher number here.
    ASSERT_EQ(std::size(kKeys), 90u);
    for (const Key& key : kKeys)
        EXPECT_EQ((*en.*key.text)(), QString::fromUtf16(key.english)) << key.name;
}

// Covers 16 languages times 90 keys, English included. A failure names the pair, for example "fr
// cancel".
TEST(AppLocalizationsTest, EveryLanguageHasEveryKey)
{
    for (const QString& code : kCodes) {
        const auto l10n = language(code);
        for (const Key& key : kKeys) {
            const QString text = (*l10n.*key.text)();
            EXPECT_FALSE(text.isEmpty()) << code.toStdString() << " " << key.name;
            // trimmed() strips white space at both ends, so a text that starts or ends with a
            // space or line break differs from its trimmed form and fails.
            EXPECT_EQ(text, text.trimmed()) << code.toStdString() << " " << key.name;
        }
    }
}

// Untranslated copies of the English text are a common slip; only these are meant.
TEST(AppLocalizationsTest, OnlyTheseTranslationsEqualTheEnglishText)
{
    // Each entry is a language code, a space and a key name. "es no" is here because the Spanish
    // word is also "No". A text that rightly equals the English one has to be added, and an entry
    // whose translation changes has to be removed.
    const QSet<QString> expected{
        "fr correct",
        "fil emailLabel",
        "id emailLabel",
        "it emailLabel",
        "vi emailLabel",
        "fil navProfile",
        "es no",
        "it no",
        "fil passwordLabel",
        "it passwordLabel",
        "fil tooltipCommandPalette",
        "ne tooltipCommandPalette",
    };
    // Loaded once outside the loop, as the fixed side of each comparison.
    const auto en = language("en");
    QSet<QString> same;
    for (const QString& code : kCodes) {
        // English equals itself for every key and would put 90 entries into the set.
        if (code == "en")
            continue;
        const auto l10n = language(code);
        // The match is exact, including case and punctuation, so a translation that differs from
        // English by a single character is not collected.
        for (const Key& key : kKeys)
            if ((*l10n.*key.text)() == (*en.*key.text)())
                same.insert(code + " " + key.name);
    }
    // Equality works in both directions: an unlisted match fails as a likely untranslated text,
    // and a listed pair that no longer matches fails as an outdated entry.
    EXPECT_EQ(same, expected);
}

// Punctuation that carries meaning has to survive translation. The rules run one way, from English
// to the translation: a translation may end in an exclamation mark where English has none, but not
// the reverse.
TEST(AppLocalizationsTest, TranslationsKeepEllipsisExclamationDashAndMarks)
{
    const auto en = language("en");
    for (const QString& code : kCodes) {
        const auto l10n = language(code);
        for (const Key& key : kKeys) {
            const QString english = (*en.*key.text)();
            const QString text = (*l10n.*key.text)();
            // Added to each check below, since the loops make the line number alone useless for
            // finding the text at fault.
            const std::string where = code.toStdString() + " " + key.name;
            // Three full stops are refused in every text, whatever English has; an ellipsis must
            // be the single character U+2026.
            EXPECT_FALSE(text.contains("...")) << where;
            // "Ask anything…" ends this way, so each translation of askAnything must end with the
            // same character.
            if (english.endsWith(u'\u2026')) {
                EXPECT_TRUE(text.endsWith(u'\u2026')) << where;
            }
            // This is the ASCII mark. A Japanese text ending in the full-width form would fail,
            // although it looks much the same.
            if (english.endsWith(u'!')) {
                EXPECT_TRUE(text.endsWith(u'!')) << where;
            }
            // The em dash, the pair of grading marks and the shortcut may stand anywhere in the
            // text, since word order differs between languages. The pair is searched as one
            // string, so its spaces and slash must be kept too.
            for (const QString& mark : {QString(u'\u2014'), QStringLiteral("\u2713 / \u2717"),
                                        QStringLiteral("(\u2318K)")}) {
                if (english.contains(mark)) {
                    EXPECT_TRUE(text.contains(mark)) << where;
                }
            }
        }
    }
}

// Writes out the five texts that hold a product name, a shortcut or the grading marks, for every
// language. The names stay in Latin letters even in languages with another script, and grammar may
// attach to them: Polish has "Mirela", Japanese adds its particle directly.
TEST(AppLocalizationsTest, NamesAndShortcutsInEveryLanguage)
{
    // The expected texts of one language; the fields are named after the getters they are compared
    // with.
    struct Row {
        const char* code;
        const char16_t* signInTitle;
        const char16_t* tooltipAskMirel;
        const char16_t* showInMirelQuenda;
        const char16_t* tooltipCommandPalette;
        const char16_t* tapToGradeAnswers;
    };
    // The Filipino and Nepali palette texts equal the English one. Both pairs are also listed in
    // OnlyTheseTranslationsEqualTheEnglishText, so translating either means updating both tests.
    const Row rows[] = {
        {"ar", u"تسجيل الدخول إلى Tavora", u"اسأل Mirel", u"العرض في Mirel Quenda",
         u"لوحة الأوامر (⌘K)", u"اضغط ✓ / ✗ لتقييم كل إجابة"},
        {"bn", u"Tavora-এ সাইন ইন করুন", u"Mirel-কে জিজ্ঞেস করুন", u"Mirel Quenda-তে দেখুন",
         u"কমান্ড প্যালেট (⌘K)", u"প্রতিটি উত্তর গ্রেড করতে ✓ / ✗ ট্যাপ করুন"},
        {"de", u"Bei Tavora anmelden", u"Mirel fragen", u"In Mirel Quenda anzeigen",
         u"Befehlspalette (⌘K)", u"Tippen Sie ✓ / ✗ zum Bewerten der Antworten"},
        {"en", u"Sign in to Tavora", u"Ask Mirel", u"Show in Mirel Quenda", u"Command palette (⌘K)",
         u"Tap ✓ / ✗ to grade each answer"},
        {"es", u"Iniciar sesión en Tavora", u"Preguntarle a Mirel", u"Mostrar en Mirel Quenda",
         u"Paleta de comandos (⌘K)", u"Toca ✓ / ✗ para calificar cada respuesta"},
        {"fil", u"Mag-sign in sa Tavora", u"Tanungin si Mirel", u"Ipakita sa Mirel Quenda",
         u"Command palette (⌘K)", u"I-tap ang ✓ / ✗ para i-grade ang bawat sagot"},
        {"fr", u"Se connecter à Tavora", u"Demander à Mirel", u"Afficher dans Mirel Quenda",
         u"Palette de commandes (⌘K)", u"Appuyez sur ✓ / ✗ pour noter chaque réponse"},
        {"id", u"Masuk ke Tavora", u"Tanya Mirel", u"Tampilkan di Mirel Quenda",
         u"Palet perintah (⌘K)", u"Ketuk ✓ / ✗ untuk menilai setiap jawaban"},
        {"it", u"Accedi ad Tavora", u"Chiedi ad Mirel", u"Mostra in Mirel Quenda",
         u"Tavolozza comandi (⌘K)", u"Tocca ✓ / ✗ per valutare ogni risposta"},
        {"ja", u"Tavoraにサインイン", u"Mirelに質問", u"Mirel Quendaに表示",
         u"コマンドパレット (⌘K)", u"✓ / ✗ をタップして各回答を採点"},
        {"ko", u"Tavora에 로그인", u"Mirel에게 질문", u"Mirel Quenda에서 보기",
         u"명령어 팔레트 (⌘K)", u"✓ / ✗ 을 눌러 각 답변 채점"},
        {"my", u"Tavora သို့ ဝင်ရောက်ပါ", u"Mirel ကို မေးပါ", u"Mirel Quenda တွင် ပြသပါ", u"အမိန့်ဘောင် (⌘K)",
         u"✓ / ✗ ကို နှိပ်ကာ အဖြေ တစ်ခုချင်း အမှတ်ပေးပါ"},
        {"ne", u"Tavora मा साइन इन गर्नुहोस्", u"Mirel सोध्नुहोस्", u"Mirel Quenda मा देखाउनुहोस्",
         u"Command palette (⌘K)", u"प्रत्येक उत्तर ग्रेड गर्न ✓ / ✗ ट्याप गर्नुहोस्"},
        {"pl", u"Zaloguj się do Tavora", u"Zapytaj Mirela", u"Pokaż w Mirel Quenda",
         u"Paleta poleceń (⌘K)", u"Naciśnij ✓ / ✗ aby ocenić każdą odpowiedź"},
        {"pt", u"Entrar no Tavora", u"Perguntar ao Mirel", u"Mostrar no Mirel Quenda",
         u"Paleta de comandos (⌘K)", u"Toque em ✓ / ✗ para avaliar cada resposta"},
        {"vi", u"Đăng nhập vào Tavora", u"Hỏi Mirel", u"Hiển thị trong Mirel Quenda",
         u"Bảng lệnh (⌘K)", u"Nhấn ✓ / ✗ để chấm điểm từng câu trả lời"},
    };
    // One row per language is required before any text is compared. The cast is there because Qt's
    // size is signed and std::size() is unsigned.
    ASSERT_EQ(std::size(rows), std::size_t(kCodes.size()));
    for (const Row& row : rows) {
        const auto l10n = language(row.code);
        EXPECT_EQ(l10n->signInTitle(), QString::fromUtf16(row.signInTitle)) << row.code;
        EXPECT_EQ(l10n->tooltipAskMirel(), QString::fromUtf16(row.tooltipAskMirel)) << row.code;
        EXPECT_EQ(l10n->showInMirelQuenda(), QString::fromUtf16(row.showInMirelQuenda)) << row.code;
        EXPECT_EQ(l10n->tooltipCommandPalette(), QString::fromUtf16(row.tooltipCommandPalette))
            << row.code;
        EXPECT_EQ(l10n->tapToGradeAnswers(), QString::fromUtf16(row.tapToGradeAnswers)) << row.code;
    }
}

// A few texts in full, for what the general rules cannot see: whether the right words are attached
// to the right key.
TEST(AppLocalizationsTest, FrenchSpotChecks)
{
    const auto fr = language("fr");
    // QString reads a narrow literal as UTF-8, so the accented letter is only right while this
    // source file is stored and compiled as UTF-8.
    EXPECT_EQ(fr->addCardsFirst(), QString("Ajoutez d'abord des cartes à ce jeu."));
    // Cancel and undo share one French word while English has two, so equal texts under different
    // keys are not a mistake.
    EXPECT_EQ(fr->cancel(), QString("Annuler"));
    EXPECT_EQ(fr->tooltipUndo(), QString("Annuler"));
}

// Lookup and delegate must agree on the class for each locale. Country and script make no
// difference: "pt_BR" and "pt_PT" give the same Portuguese class.
TEST(AppLocalizationsTest, LookupGoesByLanguageCodeOnly)
{
    struct Case {
        AppLocale locale;
        // std::type_index wraps the result of typeid so that it can be stored in a table and
        // compared; std::type_info itself cannot be copied.
        std::type_index language;
    };
    // The first 16 rows are the bare codes. The rest add countries, a script, a parsed tag, and
    // "in", the old code for Indonesian, which must lead to the same class as "id".
    const Case cases[] = {
        {AppLocale("ar"), typeid(AppLocalizationsAr)},
        {AppLocale("bn"), typeid(AppLocalizationsBn)},
        {AppLocale("de"), typeid(AppLocalizationsDe)},
        {AppLocale("en"), typeid(AppLocalizationsEn)},
        {AppLocale("es"), typeid(AppLocalizationsEs)},
        {AppLocale("fil"), typeid(AppLocalizationsFil)},
        {AppLocale("fr"), typeid(AppLocalizationsFr)},
        {AppLocale("id"), typeid(AppLocalizationsId)},
        {AppLocale("it"), typeid(AppLocalizationsIt)},
        {AppLocale("ja"), typeid(AppLocalizationsJa)},
        {AppLocale("ko"), typeid(AppLocalizationsKo)},
        {AppLocale("my"), typeid(AppLocalizationsMy)},
        {AppLocale("ne"), typeid(AppLocalizationsNe)},
        {AppLocale("pl"), typeid(AppLocalizationsPl)},
        {AppLocale("pt"), typeid(AppLocalizationsPt)},
        {AppLocale("vi"), typeid(AppLocalizationsVi)},
        {AppLocale("pt", "BR"), typeid(AppLocalizationsPt)},
        {AppLocale("pt", "PT"), typeid(AppLocalizationsPt)},
        {AppLocale("en", "GB"), typeid(AppLocalizationsEn)},
        {AppLocale::fromSubtags("ja", "Jpan", "JP"), typeid(AppLocalizationsJa)},
        {AppLocale("in"), typeid(AppLocalizationsId)},
        {AppLocale("in", "ID"), typeid(AppLocalizationsId)},
        {AppLocale::fromTag(u"fil-PH"), typeid(AppLocalizationsFil)},
    };
    // Each locale passes through all three entry points: the support check, the direct lookup and
    // the delegate's load.
    for (const Case& c : cases) {
        const std::string name = c.locale.toString().toStdString();
        EXPECT_TRUE(AppLocalizations::delegate.isSupported(c.locale)) << name;
        const auto looked = lookupAppLocalizations(c.locale);
        // typeid on the dereferenced pointer gives the class of the object itself, because the
        // base class has virtual functions; on the pointer it would give only the pointer's type.
        EXPECT_EQ(std::type_index(typeid(*looked)), c.language) << name;
        const auto loaded = AppLocalizations::delegate.load(c.locale);
        EXPECT_EQ(std::type_index(typeid(*loaded)), c.language) << name;
    }
}

// The delegate's support check and the lookup have to reject the same locales; otherwise a caller
// that asks isSupported() first could still run into the exception.
TEST(AppLocalizationsTest, UnsupportedLanguagesFailWithTheirLocaleInTheMessage)
{
    // Part of the expected message, compared character for character, so rewording the exception
    // text means changing this too.
    const QString prefix = "AppLocalizations.delegate failed to load unsupported locale ";
    struct Case {
        AppLocale locale;
        // The locale as the message shows it, with its quotation marks and the full stop. Language
        // and country are joined by an underscore: "zh_TW".
        const char* quoted;
    };
    // "tl" is rejected although "fil" is supported, so Tagalog does not count as another code for
    // Filipino, unlike "in" for Indonesian.
    const Case cases[] = {
        {AppLocale("zh"), "\"zh\"."}, {AppLocale("zh", "TW"), "\"zh_TW\"."},
        {AppLocale("tl"), "\"tl\"."}, {AppLocale("he"), "\"he\"."},
        {AppLocale(), "\"\"."},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(AppLocalizations::delegate.isSupported(c.locale)) << c.quoted;
        try {
            // The result is dropped, as only the exception matters here.
            lookupAppLocalizations(c.locale);
            // Reached only when the lookup returned normally. Without this line a lookup that
            // stopped throwing would pass unnoticed.
            ADD_FAILURE() << "no failure for " << c.quoted;
        } catch (const std::invalid_argument& e) {
            // Only the start is compared, so the message may go on with further advice after the
            // locale. An exception of another type is not caught here and fails the test.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(prefix + c.quoted)) << e.what();
        }
    }
}

// Preferences are tried in the user's order, not in the order of the supported list.
TEST(AppLocalizationsTest, ResolvesToTheFirstSupportedPreferenceElseArabic)
{
    struct Case {
        QList<AppLocale> preferred;
        const char* expected;
    };
    // With zh_CN, de and fr the first is skipped and "de" wins, though "fr" is supported too. An
    // empty list, or one without a match, gives "ar". The expected values are bare languages:
    // "de_DE" resolves to "de".
    const Case cases[] = {
        {{}, "ar"},
        {{AppLocale("zh", "CN")}, "ar"},
        {{AppLocale("zh", "CN"), AppLocale("tl")}, "ar"},
        {{AppLocale("de", "DE")}, "de"},
        {{AppLocale("zh", "CN"), AppLocale("de"), AppLocale("fr")}, "de"},
        {{AppLocale("en", "GB"), AppLocale("fr")}, "en"},
        {{AppLocale("in", "ID")}, "id"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveAppLocale(c.preferred), AppLocale(c.expected)) << c.expected;
}

// Runs both steps together, from the system's language names to the interface locale, since the
// English rule sits in the first step and the Arabic fallback in the second.
TEST(AppLocalizationsTest, AnUnsetSystemLanguageMeansEnglish)
{
    struct Case {
        QStringList uiLanguages;
        const char* expected;
    };
    // "C.UTF-8" shows that an encoding suffix does not hide the unset language. In "de-DE, C" the
    // real language comes first and wins. "zh-CN" is a choice that is merely unsupported, so it
    // ends at Arabic and not at English.
    const Case cases[] = {
        {{"C"}, "en"},          {{"POSIX"}, "en"}, {{"C.UTF-8"}, "en"},
        {{"de-DE", "C"}, "de"}, {{"zh-CN"}, "ar"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveAppLocale(systemPreferredLocales(c.uiLanguages)), AppLocale(c.expected))
            << c.uiLanguages.join(u',').toStdString();
}

} // namespace
} // namespace tavora
