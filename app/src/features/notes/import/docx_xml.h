#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <stdexcept>
#include <vector>

namespace tavora::notes::importing {

// A part that is not well-formed, too large or too deep, or declares entities.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct XmlAttribute {
    QString qualifiedName;
    QString localName;
    QString value;
};

// One node of a parsed part: an element (with a local name) or a text run (text and CDATA).
// Names are compared by their local part, as Word packages mix prefixes freely.
struct XmlNode {
    bool isText = false;
    QString name; // local name; empty for text
    QString text; // text runs only
    std::vector<XmlAttribute> attributes;
    std::vector<XmlNode> children;

    bool isElement() const { return !isText; }
    // The first child element of that local name, or null.
    const XmlNode* child(QStringView localName) const;
    // The first attribute of that local name, or null.
    const QString* attribute(QStringView localName) const;
    // The first attribute of exactly that qualified name, or null.
    const QString* attributeNamed(QStringView qualifiedName) const;
    // The first element below (depth first, document order) of that local name, or null.
    const XmlNode* firstDescendant(QStringView localName) const;
    // Every element below of that local name, in document order.
    std::vector<const XmlNode*> descendants(QStringView localName) const;
    // All text and CDATA below, joined.
    QString allText() const;
};

// What a part from outside may cost.
struct XmlLimits {
    qsizetype maxBytes = 64 * 1024 * 1024;
    int maxDepth = 256;
    qsizetype maxNodes = 2'000'000;
};

// Decodes `bytes` as UTF-8 (bad sequences become replacement characters) and returns the
// document's root element. Throws XmlError when the part is not well-formed, has no root
// element, passes a limit or declares entities (which are never expanded).
XmlNode parseXml(const QByteArray& bytes, const XmlLimits& limits = {});

} // namespace tavora::notes::importing
