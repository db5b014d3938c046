/*
 * Turns the libxml2 tree of a schema document into lookup tables of element and attribute types.
 * XdrSchema::compile hands the declarations under the root to one Compiler, whose methods fill
 * plain structs and return false after recording a message. Callers pass that false straight up,
 * so one fault ends the compilation with a null result. Prefixed type names become namespace URIs
 * here, while the prefix declarations are at hand; whether the named types exist is left to the
 * validator.
 */
#include "platform/msxml/XdrSchema.h"

#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlHandles.h"

#include <charconv>

namespace msxml {
namespace {

// Accepts null and non-element nodes, so callers need no test of their own. The namespace is not
// compared.
bool is(const xmlNode* n, const char* local) {
    return n != nullptr && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, asXml(local));
}

// An attribute of a schema element: plain ones without namespace, data-type ones (dt:type,
// dt:values, dt:minLength, dt:maxLength) in the data-types namespace.
std::optional<std::string> attr(const xmlNode* n, const char* local, bool dataTypeNs = false) {
    for (xmlAttr* a = n->properties; a != nullptr; a = a->next) {
        if (!xmlStrEqual(a->name, asXml(local))) continue;
        const bool inDt = a->ns != nullptr && xmlStrEqual(a->ns->href, asXml(kXdrDataTypesNamespace));
        if (inDt != dataTypeNs) continue;
        XmlCharHandle v(xmlNodeListGetString(n->doc, a->children, 1));
        // An attribute that is present without text gives an empty string, which callers can tell
        // from none for an absent one.
        return std::string(v ? asChars(v.get()) : "");
    }
    return std::nullopt;
}

std::vector<std::string> splitValues(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r' && text[j] != '\n') ++j;
        if (j > i) out.emplace_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// Holds what the declarations of one schema share: the namespace for unprefixed element references
// and the caller's error string, which is held by reference and must outlive the object.
class Compiler {
public:
    Compiler(std::string ns, std::string& error) : ns_(std::move(ns)), error_(error) {}

    // "p:Name" -> the namespace the schema file binds to p; "Name" -> this schema's namespace.
    bool reference(const xmlNode* at, const std::string& type, std::string defaultNs, XdrName& out) {
        const auto colon = type.find(':');
        // Elements pass the schema's own namespace as the default and attributes an empty one,
        // which marks them as unqualified. With p bound to a URI U, "p:Item" gives the pair (U,
        // Item).
        if (colon == std::string::npos) {
            out = {std::move(defaultNs), type};
            return true;
        }
        const std::string prefix = type.substr(0, colon);
        // The search starts at the referring node, so a prefix declared on an inner element of the
        // schema counts too. libxml2 takes a non-const node, hence the cast.
        xmlNs* ns = xmlSearchNs(at->doc, const_cast<xmlNode*>(at), asXml(prefix.c_str()));
        if (ns == nullptr || ns->href == nullptr) return fail(at, "The prefix '" + prefix + "' is not declared.");
        out = {asChars(ns->href), type.substr(colon + 1)};
        return true;
    }

    bool fail(const xmlNode* at, const std::string& message) {
        if (error_.empty()) error_ = message + " (schema line " + std::to_string(xmlGetLineNo(const_cast<xmlNode*>(at))) + ")";
        return false;
    }

    bool occurs(const xmlNode* n, XdrParticle& p) {
        const auto min = attr(n, "minOccurs");
        const auto max = attr(n, "maxOccurs");
        if (min && *min != "0" && *min != "1") return fail(n, "minOccurs must be 0 or 1.");
        if (max && *max != "1" && *max != "*") return fail(n, "maxOccurs must be 1 or *.");
        // An absent attribute means 1, so a bare reference stands for exactly one occurrence;
        // minOccurs 0 with maxOccurs * means any number, including none.
        p.minOccurs = min && *min == "0" ? 0 : 1;
        p.unbounded = max && *max == "*";
        return true;
    }

    bool order(const xmlNode* n, const std::optional<std::string>& text, XdrOrder& out) {
        // Without an order attribute out keeps its value, so the caller must have set the default
        // before.
        if (!text) return true;
        if (*text == "seq") out = XdrOrder::Seq;
        else if (*text == "one") out = XdrOrder::One;
        else if (*text == "many") out = XdrOrder::Many;
        else return fail(n, "Unknown order '" + *text + "'.");
        return true;
    }

    bool length(const xmlNode* n, const char* local, std::optional<std::size_t>& out) {
        const auto text = attr(n, local, true);
        if (!text) return true;
        std::size_t value = 0;
        // from_chars into an unsigned type refuses a minus sign, a leading blank and a value too
        // large for size_t. The end test refuses trailing text, so "12px" fails rather than giving
        // 12.
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
        if (text->empty() || ec != std::errc() || end != text->data() + text->size())
            return fail(n, std::string("dt:") + local + " must be a whole number, not '" + *text + "'.");
        out = value;
        return true;
    }

    // The dt: attributes of an AttributeType, ElementType or datatype element; those it does not
    // carry keep what `out` holds.
    bool valueType(const xmlNode* n, XdrValueType& out) {
        // Runs first on the declaration and then on its datatype children with the same out, so
        // what a child states overrides and the rest stays.
        if (const auto type = attr(n, "type", true)) out.dataType = *type;
        if (const auto values = attr(n, "values", true)) out.values = splitValues(*values);
        return length(n, kXdrMinLength, out.minLength) && length(n, kXdrMaxLength, out.maxLength);
    }

    bool attributeType(const xmlNode* n, XdrAttributeType& out) {
        const auto name = attr(n, "name");
        if (!name || name->empty()) return fail(n, "An AttributeType has no name.");
        out.name = *name;
        if (!valueType(n, out.value)) return false;
        for (const xmlNode* c = n->children; c != nullptr; c = c->next)
            if (is(c, kXdrDatatype) && !valueType(c, out.value)) return false;
        const auto required = attr(n, "required");
        out.required = required && *required == "yes";
        out.defaultValue = attr(n, "default");
        // Tested after the children, because a datatype child may supply the type or the values.
        if (out.value.dataType == "enumeration" && out.value.values.empty())
            return fail(n, "The enumeration '" + *name + "' has no dt:values.");
        return true;
    }

    // Reads one element reference, or a group with its items by recursion. A node that is not an
    // element reference is taken as a group, so callers must pass one of these two kinds.
    bool particle(const xmlNode* n, XdrParticle& out) {
        if (is(n, kXdrElement)) {
            const auto type = attr(n, "type");
            if (!type || type->empty()) return fail(n, "An element has no type.");
            out.isGroup = false;
            return reference(n, *type, ns_, out.element) && occurs(n, out);
        }
        out.isGroup = true;
        out.order = XdrOrder::Seq;
        if (!order(n, attr(n, "order"), out.order) || !occurs(n, out)) return false;
        for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
            if (!is(c, kXdrElement) && !is(c, kXdrGroup)) continue;
            XdrParticle item;
            if (!particle(c, item)) return false;
            out.items.push_back(std::move(item));
        }
        return true;
    }

    bool elementType(const xmlNode* n, XdrElementType& out) {
        const auto name = attr(n, "name");
        if (!name || name->empty()) return fail(n, "An ElementType has no name.");
        out.name = *name;
        if (!valueType(n, out.value)) return false;
        const auto content = attr(n, "content");
        // Without a content attribute, a dt:type makes the element hold text only; otherwise it is
        // mixed. A datatype child found further down also makes it text only.
        if (!content) out.content = out.value.dataType.empty() ? XdrContent::Mixed : XdrContent::TextOnly;
        else if (*content == "empty") out.content = XdrContent::Empty;
        else if (*content == "textOnly") out.content = XdrContent::TextOnly;
        else if (*content == "eltOnly") out.content = XdrContent::EltOnly;
        else if (*content == "mixed") out.content = XdrContent::Mixed;
        else return fail(n, "Unknown content '" + *content + "'.");
        out.model.isGroup = true;
        // eltOnly content follows the written order by default, the other kinds take their items
        // in any order; an order attribute overrides this.
        out.model.order = out.content == XdrContent::EltOnly ? XdrOrder::Seq : XdrOrder::Many;
        if (!order(n, attr(n, "order"), out.model.order)) return false;
        const auto model = attr(n, "model");
        out.open = !model || *model != "closed";
        for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
            if (is(c, kXdrAttributeType)) {
                XdrAttributeType type;
                if (!attributeType(c, type)) return false;
                // std::move is just a cast here, so type.name is still intact when it serves as
                // the key. A second type with the same name replaces the first.
                out.localAttributeTypes[type.name] = std::move(type);
            } else if (is(c, kXdrAttribute)) {
                const auto type = attr(c, "type");
                if (!type || type->empty()) return fail(c, "An attribute has no type.");
                XdrAttributeUse use;
                if (!reference(c, *type, std::string(), use.name)) return false;
                // Left unset when the attribute is absent, so that the validator falls back to the
                // flag of the attribute type.
                if (const auto required = attr(c, "required")) use.required = *required == "yes";
                use.defaultValue = attr(c, "default");
                out.attributes.push_back(std::move(use));
            } else if (is(c, kXdrElement) || is(c, kXdrGroup)) {
                XdrParticle item;
                if (!particle(c, item)) return false;
                out.model.items.push_back(std::move(item));
            } else if (is(c, kXdrDatatype)) {
                if (!valueType(c, out.value)) return false;
                if (!content) out.content = XdrContent::TextOnly;
            }
        }
        return true;
    }

private:
    std::string ns_;
    std::string& error_;
};

} // namespace

std::shared_ptr<const XdrSchema> XdrSchema::compile(xmlDoc* doc, const std::string& namespaceUri, std::string& error) {
    // Cleared first, because Compiler::fail leaves a non-empty string alone and an old message
    // would hide the new one.
    error.clear();
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (!is(root, kXdrSchema)) {
        error = "The document is not an XDR schema (its root is not a Schema element).";
        return nullptr;
    }
    auto schema = std::make_shared<XdrSchema>();
    schema->namespaceUri_ = namespaceUri;
    Compiler compiler(namespaceUri, error);
    for (const xmlNode* c = root->children; c != nullptr; c = c->next) {
        if (is(c, kXdrElementType)) {
            XdrElementType type;
            if (!compiler.elementType(c, type)) return nullptr;
            schema->elementTypes_[type.name] = std::move(type);
        } else if (is(c, kXdrAttributeType)) {
            XdrAttributeType type;
            if (!compiler.attributeType(c, type)) return nullptr;
            schema->attributeTypes_[type.name] = std::move(type);
        }
    }
    return schema;
}

// The pointer leads into the map of this schema and is valid as long as the caller holds the
// schema; null means that the name is not declared.
const XdrElementType* XdrSchema::elementType(const std::string& name) const {
    const auto it = elementTypes_.find(name);
    return it == elementTypes_.end() ? nullptr : &it->second;
}

const XdrAttributeType* XdrSchema::attributeType(const std::string& name) const {
    const auto it = attributeTypes_.find(name);
    return it == attributeTypes_.end() ? nullptr : &it->second;
}

} // namespace msxml
