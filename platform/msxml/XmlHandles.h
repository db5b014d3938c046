#pragma once
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <memory>

// Owning handles for libxml2 objects; every libxml2 allocation of this layer lives in one of these.
namespace msxml {

struct XmlDocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct XmlParserCtxtFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};
struct XmlXPathContextFree {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct XmlXPathCompExprFree {
    void operator()(xmlXPathCompExpr* c) const { xmlXPathFreeCompExpr(c); }
};
struct XmlXPathObjectFree {
    void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};
struct XmlCharFree {
    void operator()(xmlChar* s) const { xmlFree(s); }
};
struct XmlNodeFree {
    void operator()(xmlNode* n) const { xmlFreeNode(n); }
};

using XmlDocHandle = std::unique_ptr<xmlDoc, XmlDocFree>;
using XmlParserCtxtHandle = std::unique_ptr<xmlParserCtxt, XmlParserCtxtFree>;
using XmlXPathContextHandle = std::unique_ptr<xmlXPathContext, XmlXPathContextFree>;
using XmlXPathCompExprHandle = std::unique_ptr<xmlXPathCompExpr, XmlXPathCompExprFree>;
using XmlXPathObjectHandle = std::unique_ptr<xmlXPathObject, XmlXPathObjectFree>;
using XmlCharHandle = std::unique_ptr<xmlChar, XmlCharFree>;
using XmlNodeHandle = std::unique_ptr<xmlNode, XmlNodeFree>;

inline const char* asChars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
inline const xmlChar* asXml(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// Makes sure libxml2 is initialised once per process before any thread uses it.
void ensureLibxmlInitialised();

// Keeps libxml2's generic error channel quiet on this thread for the life of the object; the
// layer reports its errors through parseError and XmlError instead of standard error.
class QuietLibxmlErrors {
public:
    QuietLibxmlErrors();
    ~QuietLibxmlErrors();
    QuietLibxmlErrors(const QuietLibxmlErrors&) = delete;
    QuietLibxmlErrors& operator=(const QuietLibxmlErrors&) = delete;

private:
    xmlGenericErrorFunc previous_;
    void* previousContext_;
};

} // namespace msxml
