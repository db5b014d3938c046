#pragma once
// The documentation document the frame application prints (IDtmDocumentation::GetDocumentation).
// The device's print hook writes it top-down: a title and a name, nested variable lists, variables
// with a display text and a status, value ranges. The builder keeps the current list and the last
// added variable, which receives the status flag and the ranges. Operations before CreateDocument,
// and ranges or flags without a variable since the last create, push or pop, raise 528.
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlDocument.h"

class CDocumentation {
public:
    CDocumentation() = default;
    virtual ~CDocumentation() = default;
    CDocumentation(const CDocumentation&) = delete;
    CDocumentation& operator=(const CDocumentation&) = delete;

    // A new document (replacing one made before) whose top list is current.
    void CreateDocument(const _bstr_t& title, const _bstr_t& name);
    // A nested list below the current one (before the variables already there); it becomes current.
    void PushVariableList(const _bstr_t& name);
    // The parent list becomes current; at the top the top list stays current.
    void PopVariableList();
    // A variable at the end of the current list; status 0 writes no flag.
    void AddDocumentVariable(const _bstr_t& name, const _bstr_t& display, long status);
    // A range of the last variable; nothing when both bounds are empty.
    void AddRange(const _bstr_t& lowerBound, const _bstr_t& upperBound);
    // 1 "ok", 2 "warning", 3 "error", 4 "invalid", any other value but 0 an empty flag.
    void SetStatusFlag(long status);
    // Empty when no document was created.
    _bstr_t GetXML() const;

private:
    // A list or variable element, in the document's namespace.
    msxml::XmlNode NewElement(const char* name);
    // A range element, by its prefixed name.
    msxml::XmlNode NewRangeElement(const char* name);

    msxml::XmlDocument document{nullptr};
    msxml::XmlNode currentList;
    msxml::XmlNode lastVariable;
};
