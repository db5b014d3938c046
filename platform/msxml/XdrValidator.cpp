/*
 * Checks a parsed document against the cached schemas its namespaces name and adds default
 * attributes to the tree on the way. Validator::run walks the elements from the root, parents
 * before their children; an element with a schema has its attributes checked, then its content.
 * The first fault is stored in error_ and the false result ends the walk. IDs and references are
 * collected during the walk and matched after it, since a reference may come before its ID.
 * Content models are matched with sets of positions instead of backtracking.
 */
#include "platform/msxml/XdrValidator.h"

#include "platform/msxml/DocumentState.h"
#include "platform/msxml/XdrDataType.h"
#include "platform/msxml/XdrSchemaCollection.h"
#include "platform/msxml/XmlConstants.h"

#include <map>
#include <set>

namespace msxml {
namespace {

std::string nsOf(const xmlNode* n) { return n->ns && n->ns->href ? asChars(n->ns->href) : ""; }
std::string nsOf(const xmlAttr* a) { return a->ns && a->ns->href ? asChars(a->ns->href) : ""; }

std::string displayName(const xmlChar* name, const xmlNs* ns) {
    std::string q;
    if (ns && ns->prefix) q = std::string(asChars(ns->prefix)) + ":";
    return q + asChars(name);
}
std::string displayName(const xmlNode* n) { return displayName(n->name, n->ns); }

bool isBlank(const xmlChar* s) {
    if (s == nullptr) return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

std::string joinValues(const std::vector<std::string>& values) {
    std::string out;
    for (const auto& v : values) out += (out.empty() ? "" : " ") + v;
    return out;
}

class Validator {
public:
    Validator(TreeState& tree, const XdrSchemaCollection& schemas) : tree_(tree), schemas_(schemas) {}

    XmlParseError run() {
        xmlNode* root = xmlDocGetRootElement(tree_.doc());
        if (root != nullptr && walk(root)) checkIdRefs();
        // Only a document that passed names the schemas it was validated against.
        if (!error_.failed()) tree_.validatedNamespaces = used_;
        return error_;
    }

private:
    bool fail(const xmlNode* at, const std::string& reason, int32_t code = kValidation) {
        // The first fault wins; later calls just return false, so a check can end with the result
        // of fail.
        if (!error_.failed()) {
            error_.errorCode = code;
            error_.reason = reason;
            error_.line = at ? xmlGetLineNo(const_cast<xmlNode*>(at)) : 0;
        }
        return false;
    }

    // The schema of a namespace; every schema consulted is recorded, in the order first used.
    std::shared_ptr<const XdrSchema> schemaFor(const std::string& ns) {
        auto it = cache_.find(ns);
        if (it != cache_.end()) return it->second;
        auto schema = schemas_.get(ns);
        // A miss is stored as null too, so a namespace keeps one answer for the whole document
        // even when another thread changes the collection.
        cache_[ns] = schema;
        if (schema) used_.push_back(ns);
        return schema;
    }

    // Elements without a namespace or in an unknown one are not checked themselves, but their
    // children still are, so a schema can apply to a fragment inside them. An unknown namespace
    // with the schema prefix is an error instead.
    bool walk(xmlNode* element) {
        const std::string ns = nsOf(element);
        if (!ns.empty()) {
            if (auto schema = schemaFor(ns)) {
                const XdrElementType* type = schema->elementType(asChars(element->name));
                if (type == nullptr)
                    return fail(element, "The element '" + displayName(element) + "' is used but not declared in the schema '" + ns + "'.");
                if (!checkElement(element, *schema, *type)) return false;
            } else if (ns.rfind(kSchemaNamespacePrefix, 0) == 0) {
                return fail(element, "The schema '" + ns + "' of element '" + displayName(element) +
                                         "' is not in the schema cache.", kValidationSchemaMissing);
            }
        }
        for (xmlNode* c = element->children; c != nullptr; c = c->next)
            if (c->type == XML_ELEMENT_NODE && !walk(c)) return false;
        return true;
    }

    const XdrAttributeType* attributeTypeFor(const XdrSchema& schema, const XdrElementType& type, const XdrName& name) {
        // An empty namespace means the schema at hand, where a type declared inside the
        // ElementType hides one of the same name at schema level.
        if (name.ns.empty()) {
            auto local = type.localAttributeTypes.find(name.local);
            if (local != type.localAttributeTypes.end()) return &local->second;
            return schema.attributeType(name.local);
        }
        // This shared_ptr goes away on return; the copy in cache_ keeps the returned pointer
        // valid.
        auto other = schemaFor(name.ns);
        return other ? other->attributeType(name.local) : nullptr;
    }

    bool checkValue(const xmlNode* at, const std::string& what, const XdrValueType& type, const std::string& value) {
        const std::string& dataType = type.dataType;
        if (!XdrDataType::isValid(dataType, value, type.values)) {
            if (dataType == "enumeration")
                return fail(at, what + " has the value '" + value + "', which is not one of the allowed values (" +
                                    joinValues(type.values) + ").");
            return fail(at, what + " has the value '" + value + "', which is not valid for the data type '" + dataType + "'.");
        }
        if (type.minLength || type.maxLength) {
            // Types without a length ignore the bounds. A string with maxLength 3 and the value
            // "abcd" has length 4 and fails; a length of exactly 3 passes.
            if (const auto length = XdrDataType::length(dataType, value)) {
                if (type.maxLength && *length > *type.maxLength)
                    return fail(at, what + " has the value '" + value + "', which is longer than its maximum length of " +
                                        std::to_string(*type.maxLength) + ".");
                if (type.minLength && *length < *type.minLength)
                    return fail(at, what + " has the value '" + value + "', which is shorter than its minimum length of " +
                                        std::to_string(*type.minLength) + ".");
            }
        }
        // IDs are recorded and references queued with their element, whose line is needed if the
        // ID does not turn up.
        if (dataType == "id") {
            if (!ids_.insert(value).second) return fail(at, "The ID '" + value + "' is used more than once.");
        } else if (dataType == "idref" || dataType == "idrefs") {
            std::size_t i = 0;
            while (i < value.size()) {
                while (i < value.size() && value[i] == ' ') ++i;
                std::size_t j = value.find(' ', i);
                if (j == std::string::npos) j = value.size();
                if (j > i) idrefs_.emplace_back(value.substr(i, j - i), at);
                i = j;
            }
        }
        return true;
    }

    bool checkAttributes(xmlNode* element, const XdrSchema& schema, const XdrElementType& type) {
        const std::string elementName = displayName(element);
        // Attributes settled by the first loop, including defaults just added, so that the second
        // loop does not take them for undeclared ones.
        std::set<const xmlAttr*> declared;
        for (const XdrAttributeUse& use : type.attributes) {
            const XdrAttributeType* attrType = attributeTypeFor(schema, type, use.name);
            if (attrType == nullptr)
                return fail(element, "The attribute type '" + use.name.local + "' used by element '" + elementName +
                                         "' is not declared.");
            xmlAttr* found = nullptr;
            for (xmlAttr* a = element->properties; a != nullptr && !found; a = a->next)
                if (nsOf(a) == use.name.ns && use.name.local == asChars(a->name)) found = a;
            // The use inside the ElementType overrides the type: a use that says no makes a
            // required attribute type optional.
            const bool required = use.required.value_or(attrType->required);
            if (found == nullptr) {
                const auto def = use.defaultValue ? use.defaultValue : attrType->defaultValue;
                // A missing required attribute is an error even when a default exists; the default
                // serves optional ones.
                if (required) return fail(element, "Required attribute '" + use.name.local + "' is missing on element '" + elementName + "'.");
                if (def) declared.insert(addDefault(element, use.name, *def));
                continue;
            }
            declared.insert(found);
            XmlCharHandle value(xmlNodeListGetString(element->doc, found->children, 1));
            if (!checkValue(element, "The attribute '" + displayName(found->name, found->ns) + "' of element '" + elementName + "'",
                            attrType->value, value ? asChars(value.get()) : ""))
                return false;
        }
        // Looks for attributes the ElementType does not name. Namespace declarations do not turn
        // up here, since libxml2 keeps them apart from the properties. Attributes of the xml
        // namespace pass even in a closed type.
        for (xmlAttr* a = element->properties; a != nullptr; a = a->next) {
            if (declared.count(a)) continue;
            const std::string ns = nsOf(a);
            if (ns == asChars(XML_XML_NAMESPACE)) continue;
            if (!ns.empty()) {
                if (auto other = schemaFor(ns)) {
                    // An attribute that the schema of its own namespace declares is checked
                    // against that type and accepted even in a closed element type.
                    if (const XdrAttributeType* global = other->attributeType(asChars(a->name))) {
                        XmlCharHandle value(xmlNodeListGetString(element->doc, a->children, 1));
                        if (!checkValue(element, "The attribute '" + displayName(a->name, a->ns) + "' of element '" + elementName + "'",
                                        global->value, value ? asChars(value.get()) : ""))
                            return false;
                        continue;
                    }
                }
            }
            if (!type.open)
                return fail(element, "The attribute '" + displayName(a->name, a->ns) + "' is not declared for element '" +
                                         elementName + "'.");
        }
        return true;
    }

    // Defaults become attributes of the document, as readers of validated documents expect.
    const xmlAttr* addDefault(xmlNode* element, const XdrName& name, const std::string& value) {
        if (name.ns.empty()) return xmlNewProp(element, asXml(name.local.c_str()), asXml(value.c_str()));
        // Needs a declaration of the URI in scope at the element; without one nothing is added and
        // the result is null.
        if (xmlNs* ns = xmlSearchNsByHref(element->doc, element, asXml(name.ns.c_str())))
            return xmlNewNsProp(element, ns, asXml(name.local.c_str()), asXml(value.c_str()));
        return nullptr;
    }

    static void collectNames(const XdrParticle& p, std::set<XdrName>& names) {
        if (!p.isGroup) names.insert(p.element);
        for (const auto& item : p.items) collectNames(item, names);
    }

    // The positions in `children` that a particle can end at when it starts at one of `starts`.
    using Positions = std::set<std::size_t>;

    // Matches the particle one time from each start. Position i means that the first i entries of
    // children_ are used up, so a matching element moves from i to i + 1. Carrying all possible
    // positions together covers the alternatives without backtracking; an empty result means no
    // match.
    Positions once(const XdrParticle& p, const Positions& starts) {
        Positions out;
        if (!p.isGroup) {
            for (std::size_t i : starts) {
                if (i < children_.size() && children_[i] == p.element) {
                    out.insert(i + 1);
                    // Remembers how far any attempt got, so that checkContent can name the
                    // offending child.
                    furthest_ = std::max(furthest_, i + 1);
                }
            }
            return out;
        }
        switch (p.order) {
        case XdrOrder::Seq: {
            // An item starts wherever the previous one could end. With the children A, B and the
            // items A and optional B, {0} becomes {1} and then {1, 2}.
            Positions cur = starts;
            for (const auto& item : p.items) {
                cur = occurrences(item, cur);
                if (cur.empty()) break;
            }
            return cur;
        }
        case XdrOrder::One:
            for (const auto& item : p.items) {
                Positions r = occurrences(item, starts);
                out.insert(r.begin(), r.end());
            }
            return p.items.empty() ? starts : out;
        case XdrOrder::Many: {
            // Any of the items, in any order, any number of times.
            out = starts;
            // Only positions not seen before enter the next round, so the loop ends even with
            // items that match without using a child: there are at most children_.size() + 1
            // positions.
            Positions frontier = starts;
            while (!frontier.empty()) {
                Positions next;
                for (const auto& item : p.items) {
                    // The copy asks for at least one occurrence; using no item at all is already
                    // covered by starts being in out.
                    XdrParticle single = item;
                    single.minOccurs = 1;
                    for (std::size_t r : occurrences(single, frontier))
                        if (!out.count(r)) next.insert(r);
                }
                out.insert(next.begin(), next.end());
                frontier = std::move(next);
            }
            return out;
        }
        }
        return out;
    }

    // Applies the occurrence bounds around once. With the children A, A, B and an A of any number
    // starting from {0}, first is {1}, zero occurrences add 0 and the loop adds 2, giving {0, 1,
    // 2}.
    Positions occurrences(const XdrParticle& p, const Positions& starts) {
        Positions first = once(p, starts);
        Positions out = first;
        if (p.minOccurs == 0) out.insert(starts.begin(), starts.end());
        if (p.unbounded) {
            Positions frontier = first;
            while (!frontier.empty()) {
                Positions next;
                for (std::size_t r : once(p, frontier))
                    if (!out.count(r)) next.insert(r);
                out.insert(next.begin(), next.end());
                frontier = std::move(next);
            }
        }
        return out;
    }

    bool checkContent(xmlNode* element, const XdrElementType& type) {
        const std::string elementName = displayName(element);
        bool hasText = false;
        std::vector<xmlNode*> elements;
        for (xmlNode* c = element->children; c != nullptr; c = c->next) {
            // Comments and processing instructions are passed over. Whitespace in plain text nodes
            // does not count as text, but a CDATA section does even when blank.
            if (c->type == XML_ELEMENT_NODE) elements.push_back(c);
            else if ((c->type == XML_TEXT_NODE && !isBlank(c->content)) || c->type == XML_CDATA_SECTION_NODE) hasText = true;
        }
        switch (type.content) {
        case XdrContent::Empty:
            if (!elements.empty() || hasText) return fail(element, "The element '" + elementName + "' must be empty according to its schema.");
            return true;
        case XdrContent::TextOnly: {
            if (!elements.empty())
                return fail(elements.front(), "The element '" + displayName(elements.front()) + "' is not allowed in element '" +
                                                  elementName + "', which holds text only.");
            // An element without text is checked as an empty string, so an empty int element
            // fails.
            XmlCharHandle text(xmlNodeGetContent(element));
            return checkValue(element, "The element '" + elementName + "'", type.value, text ? asChars(text.get()) : "");
        }
        case XdrContent::EltOnly:
            if (hasText) return fail(element, "Text is not allowed in element '" + elementName + "', which holds elements only.");
            break;
        case XdrContent::Mixed:
            break;
        }
        std::set<XdrName> known;
        collectNames(type.model, known);
        // children_ and furthest_ are reused from element to element; that works because walk goes
        // into the children after this call has ended.
        children_.clear();
        std::vector<xmlNode*> kept;
        for (xmlNode* c : elements) {
            XdrName name{nsOf(c), asChars(c->name)};
            if (!known.count(name)) {
                // Skipped children get no position, so extra elements may stand between the named
                // ones; walk still visits them.
                if (type.open) continue; // an open model allows elements it does not name
                return fail(c, "The element '" + displayName(c) + "' is unexpected according to the content model of parent element '" +
                                   elementName + "'.");
            }
            children_.push_back(std::move(name));
            // Parallel to children_, so that furthest_ gives a node to report.
            kept.push_back(c);
        }
        furthest_ = 0;
        const Positions ends = occurrences(type.model, {0});
        // The content fits when some way through the model ends after the last child; stopping
        // earlier is not enough.
        if (ends.count(children_.size())) return true;
        // furthest_ is the index of the first child that no attempt got past. For the children A,
        // C, B and the sequence A, B, C it is 1, so C is reported. When it equals the number of
        // children, something is missing at the end.
        if (furthest_ < kept.size())
            return fail(kept[furthest_], "The element '" + displayName(kept[furthest_]) +
                                             "' is unexpected according to the content model of parent element '" + elementName + "'.");
        std::string expected;
        for (const auto& n : known) expected += (expected.empty() ? "" : ", ") + n.local;
        return fail(element, "The content of element '" + elementName + "' is incomplete according to its schema. Expecting: " +
                                 expected + ".");
    }

    bool checkElement(xmlNode* element, const XdrSchema& schema, const XdrElementType& type) {
        return checkAttributes(element, schema, type) && checkContent(element, type);
    }

    void checkIdRefs() {
        for (const auto& [ref, at] : idrefs_)
            if (!ids_.count(ref)) {
                fail(at, "The ID '" + ref + "' is referenced but not declared.");
                return;
            }
    }

    TreeState& tree_;
    const XdrSchemaCollection& schemas_;
    XmlParseError error_;
    std::map<std::string, std::shared_ptr<const XdrSchema>> cache_;
    std::vector<std::string> used_;
    std::set<std::string> ids_;
    // The nodes belong to the tree, which must stay alive until run returns; validation adds
    // attributes but removes no element.
    std::vector<std::pair<std::string, const xmlNode*>> idrefs_;
    std::vector<XdrName> children_;
    std::size_t furthest_ = 0;
};

} // namespace

XmlParseError XdrValidator::validate(TreeState& tree, const XdrSchemaCollection& schemas) {
    // Each call gets a fresh Validator, so no IDs, errors or cached schemas carry over to the next
    // document.
    return Validator(tree, schemas).run();
}

} // namespace msxml
