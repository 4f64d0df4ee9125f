/*
 * Feeds short literals to parseXml and checks the decoding, the lookups by name and the refusals.
 * Accepted input is checked through the returned tree, refused input through the text of the
 * XmlError.
 */
#include <gtest/gtest.h>

#include "docx_xml.h"

namespace tavora::notes::importing {
namespace {

TEST(DocxXml, DecodesAsUtf8WhateverTheDeclarationSays)
{
    // The bytes are UTF-8 although the declaration names UTF-16; a reader that believed it would
    // not find the two accented letters.
    const XmlNode root =
        parseXml("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\xC3\xA9t\xC3\xA9</a>");
    EXPECT_EQ(root.allText(), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    const XmlNode latin =
        parseXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>");
    EXPECT_EQ(latin.allText(), QString::fromUtf8("\xC3\xA9"));
}

TEST(DocxXml, ReadsNamesByLocalPartAndRefusesWhatCouldExplode)
{
    // One part with a byte order mark, prefixed names, CDATA beside plain text and a byte that is
    // not valid UTF-8.
    const XmlNode root = parseXml("\xEF\xBB\xBF<a:root xmlns:a=\"urn:a\" a:k=\"v\"><a:t>one "
                                  "<![CDATA[two]]><b>three</b></a:t>bad \xFF</a:root>");
    EXPECT_EQ(root.name, "root");
    ASSERT_NE(root.attribute(u"k"), nullptr);
    EXPECT_EQ(*root.attributeNamed(u"a:k"), "v");
    EXPECT_EQ(root.child(u"t")->allText(), "one twothree");
    EXPECT_TRUE(root.allText().endsWith(QChar::ReplacementCharacter));

    XmlLimits tight;
    tight.maxDepth = 4;
    tight.maxNodes = 50;
    // Five nested elements pass the depth of 4, and 61 elements pass the limit of 50.
    const std::vector<std::pair<QByteArray, QString>> refused = {
        {"<a><b><c><d><e/></d></c></b></a>", "nested too deeply"},
        {"<a>" + QByteArray("<b/>").repeated(60) + "</a>", "too many elements"},
        {"<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>", "declares entities"},
        {"<a>&undeclared;</a>", ""},
        {"", ""}, // not even a root element
    };
    for (const auto& [xml, why] : refused) {
        try {
            parseXml(xml, tight);
            // Reached only when parseXml did not throw.
            ADD_FAILURE() << "accepted: " << xml.toStdString();
        } catch (const XmlError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(why)) << e.what();
        }
    }
}

} // namespace
} // namespace tavora::notes::importing
