/*
 * Turns the bytes of one XML part into a tree of XmlNode values and answers lookups on that tree.
 * parseXml reads the part once with a stream reader, keeps a stack of the open elements and checks
 * its limits as it goes, so a costly part is stopped before the tree is complete. The lookups
 * return pointers into the tree, so it must outlive them and must not be changed while they are in
 * use.
 */
#include "docx_xml.h"

#include <QHash>
#include <QXmlStreamReader>

namespace tavora::notes::importing {

// Looks one level down only; firstDescendant is the search through all levels.
const XmlNode* XmlNode::child(QStringView localName) const
{
    for (const XmlNode& node : children) {
        if (!node.isText && node.name == localName)
            return &node;
    }
    return nullptr;
}

// Ignores the prefix, so "w:val" and "val" both answer to "val" and the first in the part wins.
// attributeNamed is for the cases where the prefix matters.
const QString* XmlNode::attribute(QStringView localName) const
{
    for (const XmlAttribute& attribute : attributes) {
        if (attribute.localName == localName)
            return &attribute.value;
    }
    return nullptr;
}

const QString* XmlNode::attributeNamed(QStringView qualifiedName) const
{
    for (const XmlAttribute& attribute : attributes) {
        if (attribute.qualifiedName == qualifiedName)
            return &attribute.value;
    }
    return nullptr;
}

const XmlNode* XmlNode::firstDescendant(QStringView localName) const
{
    // Tests a child before going into it, which gives document order. The node itself is not
    // tested, and the recursion is as deep as the tree, which parseXml bounds with maxDepth.
    for (const XmlNode& node : children) {
        if (node.isText)
            continue;
        if (node.name == localName)
            return &node;
        if (const XmlNode* found = node.firstDescendant(localName))
            return found;
    }
    return nullptr;
}

namespace {

void collectDescendants(const XmlNode& node, QStringView localName,
                        std::vector<const XmlNode*>& found)
{
    for (const XmlNode& child : node.children) {
        if (child.isText)
            continue;
        if (child.name == localName)
            found.push_back(&child);
        // Goes on below a match as well, so a table inside a table is found along with the outer
        // one.
        collectDescendants(child, localName, found);
    }
}

void appendAllText(const XmlNode& node, QString& out)
{
    // Puts nothing between the pieces: "<a>one<b>two</b></a>" gives "onetwo".
    for (const XmlNode& child : node.children) {
        if (child.isText)
            out += child.text;
        else
            appendAllText(child, out);
    }
}

} // namespace

std::vector<const XmlNode*> XmlNode::descendants(QStringView localName) const
{
    std::vector<const XmlNode*> found;
    collectDescendants(*this, localName, found);
    return found;
}

QString XmlNode::allText() const
{
    QString out;
    appendAllText(*this, out);
    return out;
}

XmlNode parseXml(const QByteArray& bytes, const XmlLimits& limits)
{
    // Checked before decoding, as the UTF-16 text can take twice the memory of the bytes.
    if (bytes.size() > limits.maxBytes)
        throw XmlError("the part is larger than " +
                       std::to_string(limits.maxBytes / (1024 * 1024)) + " MB");
    // The reader gets characters and not bytes, so the encoding named in the XML declaration has
    // no effect.
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QXmlStreamReader reader(text);

    // Element and attribute names repeat endlessly in Word parts; share one copy of each.
    QHash<QString, QString> names;
    auto intern = [&names](QStringView name) {
        auto it = names.constFind(name.toString());
        if (it != names.constEnd())
            return *it;
        QString copy = name.toString();
        names.insert(copy, copy);
        return copy;
    };

    XmlNode root;
    bool haveRoot = false;
    // The elements from the root down to the current one. The pointers stay valid because only the
    // children of the last entry grow: a sibling can move an element only after that element was
    // closed and popped.
    std::vector<XmlNode*> open;
    qsizetype nodes = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // A DOCTYPE without declarations passes. Entities are refused here, before the content
            // that could use them is read.
            if (!reader.entityDeclarations().isEmpty() || !reader.notationDeclarations().isEmpty())
                throw XmlError("the part declares entities");
            break;
        case QXmlStreamReader::EntityReference:
            throw XmlError("the part refers to an entity");
        case QXmlStreamReader::StartElement: {
            // Elements and text runs share this counter; exactly maxNodes of them are still
            // accepted.
            if (++nodes > limits.maxNodes)
                throw XmlError("the part holds too many elements");
            // The stack holds the ancestors of the new element, so with maxDepth 4 four nested
            // elements pass and the fifth throws.
            if (int(open.size()) >= limits.maxDepth)
                throw XmlError("the part is nested too deeply");
            XmlNode* node = nullptr;
            if (open.empty()) {
                if (haveRoot)
                    throw XmlError("the part has more than one root element");
                haveRoot = true;
                node = &root;
            } else {
                open.back()->children.emplace_back();
                node = &open.back()->children.back();
            }
            node->name = intern(reader.name());
            const QXmlStreamAttributes attributes = reader.attributes();
            node->attributes.reserve(std::size_t(attributes.size()));
            for (const QXmlStreamAttribute& attribute : attributes) {
                node->attributes.push_back({intern(attribute.qualifiedName()),
                                            intern(attribute.name()),
                                            attribute.value().toString()});
            }
            open.push_back(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text outside the root, such as a line break after the declaration, belongs to no
            // node and is dropped.
            if (!open.empty()) {
                if (++nodes > limits.maxNodes)
                    throw XmlError("the part holds too many elements");
                XmlNode textNode;
                textNode.isText = true;
                textNode.text = reader.text().toString();
                open.back()->children.push_back(std::move(textNode));
            }
            break;
        default:
            break;
        }
    }
    // The loop also ends at a parse error, so this check keeps a half-built tree from being
    // returned.
    if (reader.hasError())
        throw XmlError(reader.errorString().toStdString() + " (line " +
                       std::to_string(reader.lineNumber()) + ")");
    if (!haveRoot)
        throw XmlError("the part has no root element");
    return root;
}

} // namespace tavora::notes::importing
