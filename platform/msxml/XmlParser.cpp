/*
 * Turns bytes into a libxml2 tree in stages: parse, expand entity references, drop blank text,
 * then fill in the result. The parser is run so that references stay in the tree as nodes, and a
 * second pass replaces them under size limits that cover the whole document. The first error
 * libxml2 reports travels from its callback through the context's _private field to parse, which
 * maps it to an error code and works out the source line and character position. Small documents
 * borrow a parser context kept per thread, so state left by an earlier parse has to be reset
 * before each read.
 */
#include "platform/msxml/XmlParser.h"

#include "platform/msxml/Utf16.h"
#include "platform/msxml/XmlConstants.h"

#include <libxml/entities.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <mutex>

namespace msxml {

// Concurrent first callers wait in call_once until xmlInitParser has returned, so none of them
// goes on with a half-initialised library.
void ensureLibxmlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

namespace {

// A real function that does nothing is needed here: given a null handler, libxml2 goes back to its
// default one, which prints to stderr.
void ignoreGenericError(void*, const char*, ...) {}

} // namespace

// The initialisers save the current handler and its context before the body replaces them. The
// destructor puts both back, so nested guards have to end in reverse order, as scoped objects do.
QuietLibxmlErrors::QuietLibxmlErrors() : previous_(xmlGenericError), previousContext_(xmlGenericErrorContext) {
    xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
}

QuietLibxmlErrors::~QuietLibxmlErrors() { xmlSetGenericErrorFunc(previousContext_, previous_); }

namespace {

// Lives on the stack of XmlParser::parse for one parse; the parser context points to it through
// _private meanwhile.
struct FirstError {
    bool set = false;
    int code = 0;
    int line = 0;
    int column = 0;
    std::string message;
};

// libxml2 passes the parser context as user data, and its _private leads to the FirstError of the
// running parse. Warnings are ignored. Later errors are dropped because they are often
// consequences of the first one.
void collectError(void* userData, xmlError* error) {
    auto* ctxt = static_cast<xmlParserCtxt*>(userData);
    if (ctxt == nullptr || error == nullptr || error->level < XML_ERR_ERROR) return;
    auto* first = static_cast<FirstError*>(ctxt->_private);
    if (first == nullptr || first->set) return;
    first->set = true;
    first->code = error->code;
    first->line = error->line;
    // For parser errors libxml2 puts the column in int2.
    first->column = error->int2;
    first->message = error->message ? error->message : "";
    // libxml2 ends its messages with a line break, which must not get into the reason text.
    while (!first->message.empty() && (first->message.back() == '\n' || first->message.back() == ' '))
        first->message.pop_back();
}

// Groups libxml2's codes into the few this layer reports; a code not listed becomes the general
// syntax error. parse also tests the result for kParseMissingRoot to replace the library's message
// with its own.
int32_t errorCodeFor(int libxmlCode) {
    switch (libxmlCode) {
    case XML_ERR_DOCUMENT_EMPTY:
        return kParseMissingRoot;
    case XML_ERR_TAG_NAME_MISMATCH:
        return kParseEndTagMismatch;
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_LTSLASH_REQUIRED:
        return kParseUnexpectedEnd;
    case XML_ERR_ATTRIBUTE_REDEFINED:
        return kParseDuplicateAttribute;
    case XML_ERR_INVALID_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_UNKNOWN_ENCODING:
        return kParseEncoding;
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
    case XML_ERR_ENTITY_LOOP:
    case XML_ERR_ENTITY_BOUNDARY:
    case XML_ERR_ENTITY_IS_EXTERNAL:
    case XML_ERR_ENTITY_IS_PARAMETER:
    case XML_ERR_EXT_ENTITY_STANDALONE:
    case XML_ERR_ENTITYREF_NO_NAME:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
    case XML_ERR_UNPARSED_ENTITY:
        return kParseEntity;
    default:
        return kParseSyntax;
    }
}

// The text of line `line` (1-based) and the number of UTF-16 units before it.
void sourceLine(std::string_view text, long line, std::string& lineText, long& unitsBefore) {
    std::size_t start = 0;
    for (long l = 1; l < line; ++l) {
        const auto nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lineText.clear();
            unitsBefore = static_cast<long>(utf16Length(text));
            return;
        }
        start = nl + 1;
    }
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lineText.assign(text.substr(start, end - start));
    // In a text with CRLF line ends the search for '\n' leaves the '\r' on the line.
    if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
    unitsBefore = static_cast<long>(utf16Length(text.substr(0, start)));
}

// Looks for "<?xml" followed by whitespace, so that "<?xml-stylesheet" does not count. The byte
// order mark, or a zero byte beside the first '<', gives the offset of the first character and the
// step between characters: 1 for byte encodings, 2 for UTF-16.
bool startsWithDeclaration(std::string_view bytes) {
    auto ascii = [&](std::size_t offset, std::size_t step) {
        static constexpr std::string_view decl = "<?xml";
        for (std::size_t i = 0; i < decl.size(); ++i) {
            const std::size_t at = offset + i * step;
            if (at >= bytes.size() || bytes[at] != decl[i]) return false;
            // In little-endian text the zero is the high byte of the character just matched; in
            // big-endian text it is the high byte of the next one.
            for (std::size_t z = 1; z < step; ++z)
                if (at + z >= bytes.size() || bytes[at + z] != '\0') return false;
        }
        const std::size_t after = offset + decl.size() * step;
        return after < bytes.size() && (bytes[after] == ' ' || bytes[after] == '\t' ||
                                        bytes[after] == '\r' || bytes[after] == '\n');
    };
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return ascii(3, 1);
    if (bytes.substr(0, 2) == "\xFF\xFE") return ascii(2, 2);
    // Big-endian after the mark: '<' is at offset 3, behind its zero high byte, and the whitespace
    // after "<?xml" is expected at 3 + 5 * 2 = 13.
    if (bytes.substr(0, 2) == "\xFE\xFF") return bytes.size() > 3 && ascii(3, 2);
    if (bytes.size() > 1 && bytes[0] == '<' && bytes[1] == '\0') return ascii(0, 2);
    if (bytes.size() > 1 && bytes[0] == '\0' && bytes[1] == '<') return ascii(1, 2);
    return ascii(0, 1);
}

bool isBlank(const xmlChar* s) {
    if (s == nullptr) return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

// Replaces entity references by their content. External entities are refused (never read);
// internal ones are expanded within the node and byte bounds.
class EntityExpander {
public:
    explicit EntityExpander(xmlDoc* doc) : doc_(doc) {}

    // Walks the tree below `node` depth first and returns the first error, or an empty string.
    // After an error the tree may be partly expanded, so the caller has to discard it.
    std::string run(xmlNode* node) {
        for (xmlNode* child = node->children; child != nullptr;) {
            // Read before expand, which frees the reference node.
            xmlNode* next = child->next;
            if (child->type == XML_ENTITY_REF_NODE) {
                std::string error = expand(child, next);
                if (!error.empty()) return error;
                child = next; // the first inserted node, which may hold references of its own
                continue;
            }
            if (child->type == XML_ELEMENT_NODE) {
                for (xmlAttr* a = child->properties; a != nullptr; a = a->next) {
                    std::string error = expandAttribute(a);
                    if (!error.empty()) return error;
                }
                std::string error = run(child);
                if (!error.empty()) return error;
            }
            child = next;
        }
        return {};
    }

private:
    // The totals run over the whole document, attributes included, and are never lowered: a
    // 10-byte entity referenced three times costs 30 bytes. Since entities nested in inserted
    // content are charged again when their turn comes, exponential growth stops at the limit, and
    // so does an entity that keeps leading back to itself.
    std::string charge(std::size_t nodes, std::size_t bytes) {
        nodes_ += nodes;
        bytes_ += bytes;
        if (nodes_ > kMaxEntityExpansionNodes || bytes_ > kMaxEntityExpansionBytes)
            return "Entity expansion exceeds the allowed size.";
        return {};
    }

    // Replaces `ref` by the entity's content and frees it. `next` then points to the first
    // inserted node, or to the sibling after the reference when the entity is empty.
    std::string expand(xmlNode* ref, xmlNode*& next) {
        xmlEntity* ent = xmlGetDocEntity(doc_, ref->name);
        if (ent == nullptr) return "Reference to undefined entity '" + std::string(asChars(ref->name)) + "'.";
        if (ent->etype != XML_INTERNAL_GENERAL_ENTITY && ent->etype != XML_INTERNAL_PREDEFINED_ENTITY)
            return "External entity '" + std::string(asChars(ref->name)) + "' is not loaded.";
        xmlNode* list = nullptr;
        const int length = ent->content ? xmlStrlen(ent->content) : 0;
        if (length > 0) {
            // Content without '<' or '&' holds no markup or references, so it becomes a text node
            // without a parse. Other content is parsed in the context of the parent element, where
            // the prefixes in scope there are known.
            if (xmlStrchr(ent->content, '<') == nullptr && xmlStrchr(ent->content, '&') == nullptr) {
                list = xmlNewDocTextLen(doc_, ent->content, length);
            } else if (xmlParseInNodeContext(ref->parent, asChars(ent->content), length,
                                             XML_PARSE_NONET | XML_PARSE_BIG_LINES, &list) != XML_ERR_OK) {
                xmlFreeNodeList(list);
                return "Entity '" + std::string(asChars(ref->name)) + "' is not well-formed.";
            }
        }
        // Counts the top-level nodes of the list; what lies deeper is covered by the byte count.
        std::size_t count = 0;
        for (xmlNode* n = list; n != nullptr; n = n->next) ++count;
        std::string error = charge(count, static_cast<std::size_t>(length));
        // The list is not linked into the tree yet, so it has to be freed here.
        if (!error.empty()) {
            xmlFreeNodeList(list);
            return error;
        }
        xmlNode* first = list;
        while (list != nullptr) {
            xmlNode* n = list;
            list = list->next;
            n->next = n->prev = nullptr;
            n->parent = nullptr;
            // Linked by hand: xmlAddPrevSibling would merge text nodes and free them.
            n->parent = ref->parent;
            // Each node goes directly before the reference, which keeps their order: a, ref, b
            // with the content x, y becomes a, x, y, ref, b.
            n->prev = ref->prev;
            n->next = ref;
            if (ref->prev) ref->prev->next = n; else ref->parent->children = n;
            ref->prev = n;
        }
        next = first ? first : ref->next;
        // Unlinking also corrects the parent's last pointer when the reference was the last child;
        // the loop above leaves that pointer alone.
        xmlUnlinkNode(ref);
        xmlFreeNode(ref);
        return {};
    }

    // Flattens an attribute's text and reference nodes into one text node. The old children are
    // freed only once the whole value has been built.
    std::string expandAttribute(xmlAttr* attr) {
        bool hasRef = false;
        for (xmlNode* c = attr->children; c != nullptr; c = c->next) hasRef |= c->type == XML_ENTITY_REF_NODE;
        if (!hasRef) return {};
        std::string value;
        std::string error = attributeText(attr->children, value, 0);
        if (!error.empty()) return error;
        xmlFreeNodeList(attr->children);
        xmlNode* text = xmlNewDocTextLen(doc_, asXml(value.c_str()), static_cast<int>(value.size()));
        // The new text node is attached by hand, so its parent and both child pointers of the
        // attribute must be set here.
        text->parent = reinterpret_cast<xmlNode*>(attr);
        attr->children = attr->last = text;
        return {};
    }

    // Appends the value of `list` to `out`, following references recursively. With x = "1&y;" and
    // y = "2", the value "a&x;b" gives "a12b" and charges two nodes. The depth limit ends entities
    // that refer to each other in a circle.
    std::string attributeText(xmlNode* list, std::string& out, int depth) {
        if (depth > 64) return "Entity references nest too deeply.";
        for (xmlNode* c = list; c != nullptr; c = c->next) {
            if (c->type == XML_TEXT_NODE) {
                if (c->content) out += asChars(c->content);
            } else if (c->type == XML_ENTITY_REF_NODE) {
                xmlEntity* ent = xmlGetDocEntity(doc_, c->name);
                if (ent == nullptr || ent->etype != XML_INTERNAL_GENERAL_ENTITY || ent->content == nullptr)
                    return "Entity '" + std::string(asChars(c->name)) + "' cannot be used in an attribute.";
                xmlNode* inner = xmlStringGetNodeList(doc_, ent->content);
                std::string error = charge(1, static_cast<std::size_t>(xmlStrlen(ent->content)));
                if (error.empty()) error = attributeText(inner, out, depth + 1);
                // `inner` is a temporary list outside the tree, freed whether or not the recursion
                // failed.
                xmlFreeNodeList(inner);
                if (!error.empty()) return error;
            }
        }
        return {};
    }

    xmlDoc* doc_;
    std::size_t nodes_ = 0;
    std::size_t bytes_ = 0;
};

// Removes whitespace-only text nodes; CDATA sections have a type of their own and stay. An
// xml:space attribute decides for its element and everything below, until a deeper one overrides
// it: "preserve" keeps blanks, any other value drops them.
void dropBlankText(xmlNode* node, bool preserve) {
    for (xmlNode* child = node->children; child != nullptr;) {
        xmlNode* next = child->next;
        if (child->type == XML_TEXT_NODE && !preserve && isBlank(child->content)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            bool keep = preserve;
            if (xmlChar* space = xmlGetNsProp(child, asXml("space"), XML_XML_NAMESPACE)) {
                keep = xmlStrEqual(space, asXml("preserve")) != 0;
                xmlFree(space);
            }
            dropBlankText(child, keep);
        }
        child = next;
    }
}

// Documents up to this size are parsed with the thread's kept context (see ThreadParserContext).
constexpr std::size_t kSmallDocumentBytes = 2048;

// What the kept context's dictionary may hold before the context is renewed: far below libxml2's
// limit (XML_MAX_DICTIONARY_LIMIT, 10 MB), at which every parse that needs a new name would fail.
constexpr std::size_t kKeptDictionaryBytes = 1024 * 1024;

// The thread's parser context, reset by each parse: making a context (its dictionary above all)
// costs more than parsing a small document. Larger documents, and a parse begun while the thread's
// context is in use (a nested one), get a context of their own, whose dictionary the document keeps.
// The kept dictionary takes every new element and attribute name the thread parses and keeps it
// (a reset keeps the dictionary), so the context is renewed once it holds kKeptDictionaryBytes.
class ThreadParserContext {
public:
    // The kept context is lent out only if the caller asks for it and no other parse on this
    // thread holds it. If it cannot be created, the attempt falls through to a context of its own,
    // and get() is null if that fails too.
    explicit ThreadParserContext(bool reuse) {
        thread_local XmlParserCtxtHandle kept;
        thread_local bool inUse = false;
        if (reuse && !inUse) {
            // Checked before the parse, never during it, so one small document may still take the
            // dictionary somewhat past the bound.
            if (kept && kept->dict != nullptr && xmlDictGetUsage(kept->dict) > kKeptDictionaryBytes) kept.reset();
            if (!kept) kept.reset(xmlNewParserCtxt());
            if (kept) {
                ctxt_ = kept.get();
                inUse_ = &inUse;
                inUse = true;
                return;
            }
        }
        own_.reset(xmlNewParserCtxt());
        ctxt_ = own_.get();
    }
    // _private points to a FirstError on the stack of the parse that is ending, so it is cleared
    // before the context is free to be borrowed again.
    ~ThreadParserContext() {
        if (inUse_ != nullptr) {
            ctxt_->_private = nullptr;
            *inUse_ = false;
        }
    }
    ThreadParserContext(const ThreadParserContext&) = delete;
    ThreadParserContext& operator=(const ThreadParserContext&) = delete;
    xmlParserCtxt* get() const { return ctxt_; }
    bool reused() const { return inUse_ != nullptr; }

private:
    // Empty while the kept context is borrowed; ctxt_ does not own what it points to.
    XmlParserCtxtHandle own_;
    xmlParserCtxt* ctxt_ = nullptr;
    // Points to the thread's flag, so the object must be destroyed on the thread that created it.
    // Non-null also marks the context as borrowed.
    bool* inUse_ = nullptr;
};

} // namespace

std::string XmlParser::sourceLineText(std::string_view text, long line) {
    std::string lineText;
    long before = 0;
    sourceLine(text, line, lineText, before);
    return lineText;
}

ParseResult XmlParser::parse(std::string_view bytes, bool isDecodedText, const std::string& url,
                             bool preserveWhiteSpace) {
    ensureLibxmlInitialised();
    ParseResult result;
    if (isDecodedText && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // Fills in the error and moves `result` out, so a caller has to return at once. Without a
    // line, the source text and filepos stay empty.
    auto fail = [&](int32_t code, std::string reason, long line, long column) {
        result.doc.reset();
        result.error.errorCode = code;
        result.error.reason = std::move(reason);
        result.error.url = url;
        result.error.line = line;
        result.error.linepos = column;
        // UTF-16 input cannot be split at single '\n' bytes, so it gets a line and column but no
        // source text or filepos.
        const bool wide = bytes.size() > 1 && (bytes[0] == '\0' || bytes[1] == '\0' ||
                                                bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF");
        if (line > 0 && !wide) {
            long before = 0;
            sourceLine(bytes, line, result.error.srcText, before);
            result.error.filepos = before + (column > 0 ? column - 1 : 0);
        }
        return std::move(result);
    };
    // xmlCtxtReadMemory takes the size as an int, so the cast below relies on this limit.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail(kParseSyntax, "The document is too large.", 0, 0);

    QuietLibxmlErrors quiet;
    const bool small = bytes.size() <= kSmallDocumentBytes;
    ThreadParserContext context(small);
    xmlParserCtxt* ctxt = context.get();
    if (ctxt == nullptr) return fail(kResultFail, "Out of memory.", 0, 0);
    FirstError first;
    // Set before the read, which resets the context but keeps _private and the SAX handlers.
    ctxt->_private = &first;
    ctxt->sax->serror = collectError;
    ctxt->sax->error = nullptr;
    ctxt->sax->warning = nullptr;
    ctxt->vctxt.error = nullptr;
    ctxt->vctxt.warning = nullptr;

    // A document parsed with the thread's context takes no names from its dictionary: the context
    // stays with its thread, the document may go to others.
    int options = XML_PARSE_NONET | XML_PARSE_BIG_LINES;
    // Without this option the tree would point to names in a dictionary that is freed when the
    // kept context is renewed or its thread ends.
    if (context.reused()) options |= XML_PARSE_NODICT;
    if (isDecodedText) options |= XML_PARSE_IGNORE_ENC;
    // Options are added to what a reused context kept; the one that varies starts cleared.
    ctxt->options &= ~XML_PARSE_IGNORE_ENC;
    // XML_PARSE_NOENT is not among the options, so entity references arrive as nodes for
    // EntityExpander to handle.
    XmlDocHandle doc(xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), url.c_str(),
                                       isDecodedText ? "UTF-8" : nullptr, options));
    // A recorded error fails the parse even when libxml2 still calls the document well-formed, as
    // it does for an undeclared namespace prefix.
    if (first.set || !ctxt->wellFormed || !doc) {
        if (!first.set) return fail(kParseSyntax, "The document is not well-formed.", 0, 0);
        const int32_t code = errorCodeFor(first.code);
        if (code == kParseMissingRoot)
            return fail(code, "XML document must have a top level element.", first.line, first.column);
        return fail(code, first.message, first.line, first.column);
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr) return fail(kParseMissingRoot, "XML document must have a top level element.", 0, 0);

    EntityExpander expander(doc.get());
    // A document can be passed as a node because xmlDoc and xmlNode begin with the same fields,
    // children among them; attributes are read on elements only.
    std::string entityError = expander.run(reinterpret_cast<xmlNode*>(doc.get()));
    // The expander gives no position, so its errors are reported at the root element's line with
    // column 0.
    if (!entityError.empty()) return fail(kParseEntity, entityError, xmlGetLineNo(root), 0);
    dropBlankText(reinterpret_cast<xmlNode*>(doc.get()), preserveWhiteSpace);

    result.hasDeclaration = startsWithDeclaration(bytes);
    // Negative values mean that the document does not specify standalone, and the string stays
    // empty.
    if (doc->standalone == 1) result.standalone = "yes";
    else if (doc->standalone == 0) result.standalone = "no";
    result.doc = std::move(doc);
    return result;
}

} // namespace msxml
