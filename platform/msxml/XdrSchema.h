#pragma once
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace msxml {

enum class XdrContent { Empty, TextOnly, EltOnly, Mixed };
enum class XdrOrder { Seq, One, Many };

// A name in a schema: a namespace URI (empty for unqualified attributes) and a local name.
struct XdrName {
    std::string ns;
    std::string local;
    bool operator==(const XdrName&) const = default;
    bool operator<(const XdrName& o) const { return ns != o.ns ? ns < o.ns : local < o.local; }
};

// What a value of an attribute or a text-only element may be: its data type (dt:type, empty for
// string), the allowed values of an enumeration (dt:values) and the length bounds (dt:minLength,
// dt:maxLength) for the data types that have a length.
struct XdrValueType {
    std::string dataType;
    std::vector<std::string> values;
    std::optional<std::size_t> minLength;
    std::optional<std::size_t> maxLength;
};

struct XdrAttributeType {
    std::string name;
    XdrValueType value;
    bool required = false;
    std::optional<std::string> defaultValue;
};

// <attribute type="..."/> inside an ElementType.
struct XdrAttributeUse {
    XdrName name;             // ns empty: an unqualified attribute of this schema
    std::optional<bool> required;
    std::optional<std::string> defaultValue;
};

// <element type="..."/> or <group> of a content model.
struct XdrParticle {
    bool isGroup = false;
    XdrName element;
    XdrOrder order = XdrOrder::Seq;
    std::vector<XdrParticle> items;
    int minOccurs = 1;
    bool unbounded = false;
};

struct XdrElementType {
    std::string name;
    XdrContent content = XdrContent::Mixed;
    bool open = true;
    XdrValueType value;
    XdrParticle model; // a group with the ElementType's order
    std::vector<XdrAttributeUse> attributes;
    std::map<std::string, XdrAttributeType> localAttributeTypes;
};

// One compiled XDR schema: the ElementType and AttributeType declarations of a schema file,
// with every reference turned into a (namespace, name) pair.
class XdrSchema {
public:
    // Compiles the tree of a schema file held under `namespaceUri`; none and `error` set when the
    // tree is not an XDR schema.
    static std::shared_ptr<const XdrSchema> compile(xmlDoc* doc, const std::string& namespaceUri, std::string& error);

    const std::string& namespaceUri() const { return namespaceUri_; }
    const XdrElementType* elementType(const std::string& name) const;
    const XdrAttributeType* attributeType(const std::string& name) const;

private:
    std::string namespaceUri_;
    std::map<std::string, XdrElementType> elementTypes_;
    std::map<std::string, XdrAttributeType> attributeTypes_;
};

} // namespace msxml
