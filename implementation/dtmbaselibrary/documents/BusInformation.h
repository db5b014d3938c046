#pragma once
// The BusInformation element of a DTM's parameter document: the address under which the DTM's
// device is reached on its parent's bus, with the FDT access attributes of that address. One
// derived class per bus kind (PROFIBUS master-slave bus, HART slave address).
#include "implementation/dtmbaselibrary/IPersistence.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlNode.h"

#include <memory>

class CBusInformation : public IPersistence {
public:
    // Parse, then not modified. Failures leave as CBaseException ("CBusInformation::ReadFromXML").
    void ReadFromXML(const _bstr_t& xmlText) override;
    _bstr_t WriteToXML() override { return WriteNode(); }
    bool IsModified() override { return modified; }
    void ResetModified() override { modified = false; }

    // Reads the variant's element from any text that holds it (a whole parameter document, say);
    // a text without BusInformation is no error and leaves every value empty. Modified afterwards.
    virtual void Parse(const _bstr_t& xmlText) = 0;
    // A complete XML text whose root is the BusInformation element.
    virtual _bstr_t WriteNode() = 0;
    // Same address; never raises (a failure is logged and answers false).
    virtual bool Equals(const CBusInformation& other) const = 0;
    // Same variant and values, modified.
    virtual std::unique_ptr<CBusInformation> Clone() const = 0;
    // A free copy of the BusInformation element, for insertion into another document.
    virtual msxml::XmlNode GetNode() = 0;

protected:
    // The text loaded without validation or prefixes, for the variants' selections.
    static msxml::XmlDocument LoadUnvalidated(const _bstr_t& xmlText);
    // A deep copy of the first BusInformation element of WriteNode's text.
    msxml::XmlNode CloneWrittenNode();
    // Builds <BusInformation [xmlns:fdt]><element attributes.../></BusInformation>; the access
    // attributes are written only when not empty.
    static _bstr_t BuildNode(const char* elementName, const char* addressName, const _bstr_t& address,
                             const char* extraName, const _bstr_t* extraValue, const _bstr_t& readAccess,
                             const _bstr_t& writeAccess);

    bool modified = true;
};
