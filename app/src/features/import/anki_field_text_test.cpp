#include <gtest/gtest.h>

#include "anki_field_text.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::import::anki_text {
namespace {

struct StripCase {
    const char* field;
    const char* text;
};

TEST(AnkiFieldText, StripHtmlLeavesTheTextAUserWrote)
{
    const StripCase cases[] = {
        {"Bonjour", "Bonjour"},
        {"  <b>Hund</b>&nbsp;", "Hund"},
        {"der [sound:hund.mp3]Hund", "der Hund"},
        {"<img src=\"dog.png\">Dog", "Dog"},
        // Each entity is decoded once, in a fixed order, so an escaped entity stays one.
        {"&amp;lt;", "&lt;"},
        {"a &lt;b&gt; &quot;c&quot; &#39;d&#39; &amp; e", "a <b> \"c\" 'd' & e"},
        {"&eacute;t&eacute;", "&eacute;t&eacute;"},
        // Line breaks written as tags stay line breaks.
        {"one<br>two<BR/>three<br />four", "one\ntwo\nthree\nfour"},
        {"<div>first</div><div class=\"x\">second</div>", "first\nsecond"},
        {"line<div><br></div>after", "line\n\nafter"},
        // A cloze deletion is text to this importer and stays as written.
        {"The capital is {{c1::Paris::city}}.", "The capital is {{c1::Paris::city}}."},
        {"<span style=\"color: red\">[sound:a.mp3][sound:b.mp3]</span>", ""},
    };
    for (const StripCase& c : cases)
        EXPECT_EQ(stripHtml(QString::fromUtf8(c.field)), QString::fromUtf8(c.text)) << c.field;
}

TEST(AnkiFieldText, MediaReferencesAreFoundInOrder)
{
    const QString field =
        u"[sound:one.mp3] <IMG SRC=\"Big.JPG\"> [sound:two.ogg]<img class=a src='x y.png'>"
        u"<img alt=\"\" src=\"c.gif\">[SOUND:no.mp3]"_s;
    EXPECT_EQ(soundNames(field), (QStringList{u"one.mp3"_s, u"two.ogg"_s}));
    // A name with a blank is not a src this pattern accepts.
    EXPECT_EQ(imageNames(field), (QStringList{u"Big.JPG"_s, u"c.gif"_s}));
    EXPECT_TRUE(soundNames(u"plain"_s).isEmpty());
}

} // namespace
} // namespace tavora::import::anki_text
