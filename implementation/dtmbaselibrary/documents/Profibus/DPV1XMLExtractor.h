#pragma once
// Reads one PROFIBUS DPV1 communication request of the frame application: slot, index, data,
// bus address, API and communication reference, each the first attribute of its name anywhere in
// the document. Construct, LoadXML once, then read in any order.
#include "implementation/dtmbaselibrary/NamespaceManager.h"
#include "platform/com/BstrT.h"
#include "platform/com/WinTypes.h"
#include "platform/msxml/XmlDocument.h"

class CDPV1XMLExtractor {
public:
    // The selection prefixes dt, fdt, appId, profibusident and fdtparam.
    CDPV1XMLExtractor();
    virtual ~CDPV1XMLExtractor() = default;

    // 526 for a text that does not parse; the document loaded before stays.
    void LoadXML(const _bstr_t& xmlText);
    // 528 before a document was loaded.
    bool Contains(const _bstr_t& query);
    // 528 before a document was loaded; 545 (the query as message) when a required node is missing.
    msxml::XmlNode GetNode(const _bstr_t& query, bool required);

    // A text that is not a number from 0 to 255 raises a COM error.
    BYTE GetSlot();
    BYTE GetIndex();
    BYTE GetBusAddress();
    // 0 when the value is not a number from 0 to 255.
    BYTE GetApi();
    _bstr_t GetByteArray();
    _bstr_t GetCommunicationReference();

private:
    BYTE GetByte(const char* query);
    _bstr_t GetText(const char* query);

    msxml::XmlDocument document{nullptr};
    CNamespaceManager namespaceManager;
};
