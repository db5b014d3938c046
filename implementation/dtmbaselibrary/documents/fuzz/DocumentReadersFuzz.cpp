// Outside texts through every reader of documents the frame application sends: DPV1 requests, user
// information, device lists, bus information, device types and parameter documents; and the texts
// the FDT 1.2 tag filter rewrites (it never raises). Every failure must be a framework
// exception, a COM error or a conversion error; nothing may crash or read past its input.
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/documents/BusAddressList.h"
#include "implementation/dtmbaselibrary/documents/DTMInformationDocumentImpl.h"
#include "implementation/dtmbaselibrary/documents/DTMParameterDocumentImpl.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "implementation/dtmbaselibrary/documents/FdtVersionExtender.h"
#include "implementation/dtmbaselibrary/documents/DtmDevice.h"
#include "implementation/dtmbaselibrary/documents/DtmDeviceList.h"
#include "implementation/dtmbaselibrary/documents/HART/SlaveAddressInfo.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLExtractor.h"
#include "implementation/dtmbaselibrary/documents/Profibus/MasterSlaveBusInfo.h"
#include "implementation/dtmbaselibrary/documents/UserInfo.h"
#include "platform/com/ComError.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Runs one step on its own and swallows the four kinds of exception a reader may raise on bad
// text. An exception of another type leaves the fuzz target and ends the process, which the fuzzer
// reports as a finding. Wrapping calls one by one matters: a failure in one getter must not keep
// the next from running.
template <class Work>
void tolerated(Work&& work)
{
    try {
        work();
    } catch (const CBaseException&) {
    } catch (const _com_error&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::runtime_error&) {
    }
}

// The getters run even when the load failed. Text that is not well-formed thus exercises the
// extractor with nothing loaded, where getters must raise and not touch a missing document.
void readRequest(const _bstr_t& text)
{
    CDPV1XMLExtractor extractor;
    tolerated([&] { extractor.LoadXML(text); });
    tolerated([&] { extractor.Contains(_bstr_t("//FDT/WriteRequest")); });
    tolerated([&] { extractor.GetSlot(); });
    tolerated([&] { extractor.GetIndex(); });
    tolerated([&] { extractor.GetBusAddress(); });
    tolerated([&] { extractor.GetApi(); });
    tolerated([&] { extractor.GetByteArray(); });
    tolerated([&] { extractor.GetCommunicationReference(); });
}

void readLists(const _bstr_t& text)
{
    CUserInfo info;
    tolerated([&] { info.LoadFromXML(text); });
    // Called outside tolerated, so it has to answer without an exception even after a failed load.
    info.GetUserLevel();

    CDtmDeviceList list;
    tolerated([&] { list.LoadFromXML(text); });
    CBusAddressList addresses;
    // The count is read unguarded, also after a failed load, and bounds the index passed to
    // GetDtmDeviceAt.
    for (unsigned int i = 0; i < list.GetCount(); ++i) {
        tolerated([&] { list.GetDtmDeviceAt(i)->GetSystemTag(); });
        // The same address list is passed for each device, so later calls get one that was already
        // used.
        tolerated([&] { list.GetDtmDeviceAt(i)->GetBusAddressList(addresses); });
    }
}

void readBusInformation(const _bstr_t& text)
{
    CMasterSlaveBusInfo profibus;
    tolerated([&] { profibus.ReadFromXML(text); });
    tolerated([&] { profibus.GetBusAddress(); });
    tolerated([&] { profibus.GetNode(); });
    // Comparing an object with itself must not raise, whether the read above filled it or failed.
    profibus.Equals(profibus);
    CSlaveAddressInfo hart;
    tolerated([&] { hart.ReadFromXML(text); });
    tolerated([&] { hart.GetNode(); });
}

void readDeviceType(const _bstr_t& text)
{
    // One object serves all calls below, so after a failed read they work on whatever state that
    // read left.
    CDeviceType type;
    tolerated([&] { type.ReadFromXML(text); });
    LONG kind = 0;
    _bstr_t label, location, parameters;
    tolerated([&] { type.GetVerInfo_Name(); });
    tolerated([&] { type.GetVerInfo_Date(true); });
    tolerated([&] { type.GetManufacturerId(); });
    tolerated([&] { type.GetDeviceIcon(GraphicStateDevice); });
    tolerated([&] { type.GetDtmDocument(DocumentHelp, 7, kind, label, location, parameters); });
    tolerated([&] { type.ExtractSupportedProtocols(); });
    tolerated([&] { type.ExtractRequiredProtocols(); });
}

void readParameterDocument(const _bstr_t& text)
{
    CDTMParameterDocumentImpl document;
    tolerated([&] { document.LoadTemplate(text); });
    tolerated([&] { document.GetTag(); });
    tolerated([&] { document.GetDataSetState(); });
    tolerated([&] { document.GetModifiedInDevice(); });
    tolerated([&] { document.HasExportedVariables(); });
    CMasterSlaveBusInfo profibus;
    // Here the bus data comes out of the loaded document, while readBusInformation parses the raw
    // text directly.
    tolerated([&] { document.PassXMLTo(profibus); });

    CDTMInformationDocumentImpl information;
    // The same text is tried as an information document too, so inputs of one kind also reach the
    // reader of the other.
    tolerated([&] { information.LoadTemplate(text); });
    std::uint32_t major = 0, minor = 0, release = 0, build = 0;
    tolerated([&] { information.GetFdtVersion(major, minor, release, build); });
    CDeviceType type;
    tolerated([&] { information.ContainsDeviceType(type); });
}

// Nothing is wrapped in tolerated here, so an exception from a filter counts as a finding. Each
// filter rewrites its argument in place, hence three separate copies of the input.
void filter(const _bstr_t& text)
{
    CFdtVersionExtender_1_2 extender(nullptr);
    _bstr_t parameters = text, information = text, functions = text;
    extender.GetTagFilter()->FilterParameterDocument(parameters);
    extender.GetTagFilter()->FilterInformationDocument(information);
    extender.GetTagFilter()->FilterFunctionsDocument(functions);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The explicit size keeps zero bytes inside the text. The conversion is unguarded too, so it
    // must cope with bytes that are not valid UTF-8.
    const _bstr_t text = _bstr_t::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    readRequest(text);
    readLists(text);
    readBusInformation(text);
    readDeviceType(text);
    readParameterDocument(text);
    filter(text);
    return 0;
}
