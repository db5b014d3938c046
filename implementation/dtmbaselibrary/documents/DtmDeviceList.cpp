/*
 * Loads a device list text into an XML document and wraps each selected element in a CDtmDevice
 * that the list owns. GetXML returns the text of the loaded document, while GetCount and
 * GetDtmDeviceAt work on the entries. AddDtmDevice changes only the entries and leaves the
 * document as it is.
 */
#include "implementation/dtmbaselibrary/documents/DtmDeviceList.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/NamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/documents/DocumentTexts.h"
#include "implementation/dtmbaselibrary/documents/DtmDevice.h"
#include "platform/msxml/XmlNodeList.h"

CDtmDeviceList::CDtmDeviceList() = default;

// Defined here because destroying the unique_ptr entries needs the complete CDtmDevice, which the
// header only declares.
CDtmDeviceList::~CDtmDeviceList() = default;

void CDtmDeviceList::LoadFromXML(const _bstr_t& xmlText)
{
    // Must come before the load: if LoadFromString throws, entries of the previous document would
    // otherwise remain.
    Clear();
    CNamespaceManager namespaceManager;
    namespaceManager.AddNamespace(_bstr_t(doctexts::kDeviceListPrefix), _bstr_t(doctexts::kDeviceListNamespace));
    document = GetXMLLoader().LoadFromString(xmlText, true, namespaceManager);
    const msxml::XmlNodeList devices = XmlCall([&] { return document.selectNodes(doctexts::kDeviceListEntries); });
    for (const msxml::XmlNode& device : devices)
        AddDtmDevice(std::make_unique<CDtmDevice>(device));
}

_bstr_t CDtmDeviceList::GetXML() const
{
    if (!document)
        throw CBaseException(DTM_LOCATION("CDtmDeviceList::GetXML"), FrameworkError::ClassNotInitialized, _bstr_t());
    return _bstr_t(std::u16string_view(XmlCall([&] { return document.xml16(); })));
}

CDtmDevice* CDtmDeviceList::GetDtmDeviceAt(unsigned int index) const
{
    // With three entries, index 2 gives the last one and index 3 gives null.
    return index < entries.size() ? entries[index].get() : nullptr;
}

void CDtmDeviceList::AddDtmDevice(std::unique_ptr<CDtmDevice> entry)
{
    // Keeps null out of the list, so a null from GetDtmDeviceAt means only an index past the end.
    if (!entry)
        throw CBaseException(DTM_LOCATION("CDtmDeviceList::AddDtmDevice"), FrameworkError::InvalidFunctionArgument,
                             _bstr_t());
    entries.push_back(std::move(entry));
}

void CDtmDeviceList::Clear()
{
    entries.clear();
    document = msxml::XmlDocument(nullptr);
}
