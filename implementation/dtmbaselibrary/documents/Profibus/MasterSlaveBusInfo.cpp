/*
 * Moves a bus address with its configuration part and access rights between XML text and four
 * stored texts. Parse replaces them from a document, WriteNode passes them to BuildNode, and the
 * setters change single ones. The inherited modified flag is set by Parse and by a setter that
 * changes something; nothing here resets it.
 */
#include "implementation/dtmbaselibrary/documents/Profibus/MasterSlaveBusInfo.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/documents/DocumentTexts.h"

namespace {

constexpr const char* kMasterSlaveBusElement = "MasterSlaveBus";
constexpr const char* kBusAddressName = "busAddress";
constexpr const char* kConfigurationPartName = "busMasterConfigurationPart";
constexpr const char* kBusAddressPath = "//BusInformation/MasterSlaveBus/@busAddress";
constexpr const char* kConfigurationPartPath = "//BusInformation/MasterSlaveBus/@busMasterConfigurationPart";
constexpr const char* kMasterSlaveBusReadAccessPath = "//BusInformation/MasterSlaveBus/@fdt:readAccess";
constexpr const char* kMasterSlaveBusWriteAccessPath = "//BusInformation/MasterSlaveBus/@fdt:writeAccess";

} // namespace

void CMasterSlaveBusInfo::Clear()
{
    // The modified flag is left as it is; Parse sets it itself once it has finished reading.
    busAddress = _bstr_t();
    busMasterConfigurationPart = _bstr_t();
    readAccess = _bstr_t();
    writeAccess = _bstr_t();
}

void CMasterSlaveBusInfo::Parse(const _bstr_t& xmlText)
{
    // Clearing comes before loading, so a text that fails to load leaves the object empty instead
    // of holding the previous address.
    DTM_TRY
    {
        Clear();
        const msxml::XmlDocument document = LoadUnvalidated(xmlText);
        const msxml::XmlNode root = document.asNode();
        if (!XmlCall([&] { return root.selectSingleNode(doctexts::kBusInformationSelection); })) {
            // No bus information is no error: the object stays empty.
            modified = true;
            return;
        }
        const _bstr_t address = CXMLUtilities::GetNodeValue(root, _bstr_t(kBusAddressPath), true);
        // A station address is one byte: one outside it ("300") is refused here, where it is read.
        // Stored normalised: "007" becomes "7".
        busAddress = CConversions::to_string(static_cast<unsigned char>(CConversions::to_unsigned_char(address)));
        busMasterConfigurationPart = CXMLUtilities::GetNodeValue(root, _bstr_t(kConfigurationPartPath), true);
        readAccess = CXMLUtilities::GetNodeValue(root, _bstr_t(kMasterSlaveBusReadAccessPath), false);
        writeAccess = CXMLUtilities::GetNodeValue(root, _bstr_t(kMasterSlaveBusWriteAccessPath), false);
        modified = true;
    }
    DTM_CATCH_RETHROW("CMasterSlaveBusInfo::Parse")
}

_bstr_t CMasterSlaveBusInfo::WriteNode()
{
    // The address goes out as the stored text without a conversion, so a cleared object hands over
    // an empty one.
    return BuildNode(kMasterSlaveBusElement, kBusAddressName, busAddress, kConfigurationPartName, &busMasterConfigurationPart,
                     readAccess, writeAccess);
}

bool CMasterSlaveBusInfo::Equals(const CBusInformation& other) const
{
    bool equal = false;
    // The reference cast throws for another kind of bus information, and an address that is no
    // number throws too; equal is assigned last and therefore stays false in both cases.
    GuardLogging(_bstr_t(), DTM_CALL_SITE(""), [&] {
        const auto& that = dynamic_cast<const CMasterSlaveBusInfo&>(other);
        equal = GetBusAddress() == that.GetBusAddress() &&
                busMasterConfigurationPart == that.busMasterConfigurationPart;
    });
    return equal;
}

std::unique_ptr<CBusInformation> CMasterSlaveBusInfo::Clone() const
{
    // The modified flag is not among the copied members, so the copy starts with its initial
    // value.
    auto copy = std::make_unique<CMasterSlaveBusInfo>();
    copy->busAddress = busAddress;
    copy->busMasterConfigurationPart = busMasterConfigurationPart;
    copy->readAccess = readAccess;
    copy->writeAccess = writeAccess;
    return copy;
}

msxml::XmlNode CMasterSlaveBusInfo::GetNode()
{
    return GuardRethrowing(DTM_CALL_SITE("CMasterSlaveBusInfo::GetNode"), [&] { return CloneWrittenNode(); });
}

BYTE CMasterSlaveBusInfo::GetBusAddress() const
{
    // Converted from the text at each call, so it raises while no address is stored, as after
    // Clear.
    return GuardRethrowing(DTM_CALL_SITE("CMasterSlaveBusInfo::GetBusAddress"),
                           [&] { return CConversions::to_unsigned_char(busAddress); });
}

void CMasterSlaveBusInfo::SetBusAddress(BYTE address)
{
    // Same decimal form as Parse stores: after "007" was read as "7", setting 7 compares equal and
    // leaves the flag alone.
    const _bstr_t text = CConversions::to_string(static_cast<unsigned char>(address));
    if (text != busAddress)
        modified = true;
    busAddress = text;
}

void CMasterSlaveBusInfo::SetBusMasterConfigurationPart(const _bstr_t& part)
{
    if (part != busMasterConfigurationPart)
        modified = true;
    busMasterConfigurationPart = part;
}
