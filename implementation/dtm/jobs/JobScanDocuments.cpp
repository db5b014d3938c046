// CJobScan: the scan result documents, empty at the start and filled when the last address is done.
#include "implementation/dtm/jobs/FdtJobTexts.h"
#include "implementation/dtm/jobs/JobScan.h"
#include "implementation/dtmbaselibrary/BinaryData.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"

#include <algorithm>

namespace {

void TraceEmptyResult(const _bstr_t& message)
{
    fdt_jobs::Trace(LOG_KIND_DEFAULT, LOG_LEVEL_TRACE, FdtJobTexts::ScanCategory, FdtJobTexts::ScanFile,
                    "CJobScan::CreateEmptyScanResult", message);
}

// An ident number read as decimal text, as four upper-case hexadecimal digits ("2093" -> "082D");
// raises for a text that is no number below 65536.
_bstr_t IdentHex(const _bstr_t& identNumber)
{
    CBinaryData bytes;
    bytes.SetByteOrder(CBinaryData::MostSignificantFirst);
    bytes.AppendUInt16(CConversions::to_unsigned_short(identNumber, 10));
    return bytes.ToHexString();
}

// The loaded result and the node its entries go below; no document or no node leaves the result
// text as it is. A result that does not load (its schemas missing from the schema folder) would
// answer the empty document for a scan that found stations: that is written to the log as an error.
msxml::XmlNode LoadResult(const _bstr_t& resultText, msxml::XmlDocument& document, const char* query,
                          const char* method)
{
    try {
        document = GetXMLLoader().LoadFromString(resultText, true, GetFdtCommonNamespaceManager());
    } catch (const CBaseException& error) {
        GetLogger().Write(LOG_KIND_DEFAULT, LOG_LEVEL_ERROR, _bstr_t(FdtJobTexts::ScanCategory),
                          FormatLocation(DTM_CALL_SITE_IN(method, FdtJobTexts::ScanFile)),
                          _bstr_t(FdtJobTexts::ScanResultNotLoaded), error.GetMessage());
        return {};
    }
    return XmlCall([&] { return document.selectSingleNode(query); });
}

msxml::XmlNode CreateElement(msxml::XmlDocument& document, const char* name, const char* namespaceUri)
{
    return XmlCall([&] { return document.createNode(msxml::XmlNodeType::Element, name, namespaceUri); });
}

// Appends the element and then sets its attribute, so the attribute's prefix is one the document
// declares.
void AppendWith(msxml::XmlNode parent, msxml::XmlNode element, const char* attribute, const _bstr_t& value)
{
    CXMLUtilities::AppendXmlChild(parent, element, false, false);
    CXMLUtilities::SetAttributeValue(element, _bstr_t("."), _bstr_t(attribute), value);
}

} // namespace

void CJobScan::CreateEmptyScanResult()
{
    if (GetScanMode() == ScanModeNone) {
        resultText_ = _bstr_t(FdtJobTexts::EmptyTopologyScan);
        TraceEmptyResult(_bstr_t(FdtJobTexts::ScanFdt12));
    } else {
        resultText_ = _bstr_t(FdtJobTexts::EmptyScanIdentificationsHead) + FdtJobTexts::ProfibusBusCategory +
                      FdtJobTexts::EmptyScanIdentificationsTail;
        TraceEmptyResult(_bstr_t(FdtJobTexts::ScanFdt121));
    }
}

void CJobScan::ExecuteFdt12Scanning()
{
    GuardRethrowing(DTM_CALL_SITE_IN("CJobScan::ExecuteFdt12Scanning", FdtJobTexts::ScanFile), [&] {
        msxml::XmlDocument document(nullptr);
        msxml::XmlNode topology = LoadResult(resultText_, document, FdtJobTexts::TopologyScanQuery,
                                              "CJobScan::ExecuteFdt12Scanning");
        if (!topology)
            return;
        for (const auto& [address, identNumber] : ident_[IdentNumber]) {
            if (identNumber.length() == 0)
                continue;
            msxml::XmlNode device =
                CreateElement(document, FdtJobTexts::ProfibusDeviceElement, FdtJobTexts::ProfibusDeviceNamespace);
            if (!device)
                continue;
            // The hexadecimal form also checks the number; the attribute keeps the decimal text
            // the driver read, the form of a device type id.
            IdentHex(identNumber);
            AppendWith(topology, device, FdtJobTexts::DeviceBusAddress, CConversions::to_string(address));
            CXMLUtilities::SetAttributeValue(device, _bstr_t("."), _bstr_t(FdtJobTexts::DeviceTypeId), identNumber);
        }
        resultText_ = _bstr_t(XmlCall([&] { return document.xml16(); }));
    });
}

void CJobScan::ExecuteFdt121Scanning()
{
    GuardRethrowing(DTM_CALL_SITE_IN("CJobScan::ExecuteFdt121Scanning", FdtJobTexts::ScanFile), [&] {
        msxml::XmlDocument document(nullptr);
        msxml::XmlNode identifications = LoadResult(resultText_, document, FdtJobTexts::ScanIdentificationsQuery,
                                                     "CJobScan::ExecuteFdt121Scanning");
        if (!identifications)
            return;
        for (const auto& [address, identNumber] : ident_[IdentNumber]) {
            if (identNumber.length() == 0)
                continue;
            const auto value = [&](Ident which) { return ident_[which][address]; };
            // The driver announces every value of its scan with a blank placeholder that stays when
            // the device has no such value (a DP slave has no PA profile): a value of blanks alone is
            // missing, so only a station with all three PA values is a PA station.
            const auto present = [&](Ident which) {
                return CStringUtilities::TrimRight(CStringUtilities::TrimLeft(value(which))).length() != 0;
            };
            const bool pa = present(ProfilePa) && present(ProfileRevisionPa) && present(ProfileSpecificTypePa);
            msxml::XmlNode station = CreateElement(document, pa ? FdtJobTexts::StationPa : FdtJobTexts::StationDp,
                                                   FdtJobTexts::ScanIdentNamespace);
            if (!station)
                continue;
            // The tag shows at most its first 16 characters (a shorter tag whole).
            const _bstr_t tag = value(Tag);
            const struct {
                const char* element;
                const char* attribute;
                _bstr_t value;
                bool dp;
            } children[] = {
                {"IdAddress", "profibusident:slaveAddress", CConversions::to_string(address), true},
                {"IdTypeID", "profibusident:identNumber", IdentHex(identNumber), true},
                {"IdBusProtocol", "profibusident:busProtocol",
                 _bstr_t(pa ? FdtJobTexts::ProtocolPa : FdtJobTexts::ProtocolDp), true},
                {"IdSoftwareRevisionPA", "profibusident:softwareRevisionPA", value(SoftwareRevision), false},
                {"IdHardwareRevisionPA", "profibusident:hardwareRevisionPA", value(HardwareRevision), false},
                {"ProfileRevisionPA", "profibusident:profileRevisionPA", value(ProfileRevisionPa), false},
                {"Device_man_id", "profibusident:device_man_id", value(Manufacturer), false},
                {"Device_id", "profibusident:device_id", value(DeviceId), false},
                {"ProfileSpecificTypePA", "profibusident:profileSpecificTypePA", value(ProfileSpecificTypePa), false},
                {"IdSerialNumber", "profibusident:serialNumber", value(SerialNumber), false},
                {"IdTag", "profibusident:deviceTAG",
                 CStringUtilities::Mid(tag, 0, std::min<unsigned int>(FdtJobTexts::IdTagLength, tag.length())), false},
            };
            std::vector<std::pair<msxml::XmlNode, std::size_t>> made;
            bool complete = true;
            for (std::size_t i = 0; i < std::size(children); ++i) {
                if (!pa && !children[i].dp)
                    break;
                msxml::XmlNode child =
                    CreateElement(document, children[i].element, FdtJobTexts::ScanIdentNamespace);
                if (!child) {
                    complete = false;
                    break;
                }
                made.emplace_back(child, i);
            }
            if (!complete)
                continue;
            CXMLUtilities::AppendXmlChild(identifications, station, false, false);
            for (const auto& [child, i] : made)
                AppendWith(station, child, children[i].attribute, children[i].value);
        }
        resultText_ = _bstr_t(XmlCall([&] { return document.xml16(); }));
    });
}
