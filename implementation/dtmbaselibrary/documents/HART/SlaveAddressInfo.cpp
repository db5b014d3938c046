/*
 * Reads a slave address and its two access attributes from XML, keeps them as text and writes them
 * back as one SlaveAddress element. Parse empties the object before it reads, so values of an
 * earlier document never mix with new ones. WriteNode builds the element from the three texts, and
 * Clone copies them into a new object.
 */
#include "implementation/dtmbaselibrary/documents/HART/SlaveAddressInfo.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"

namespace {

constexpr const char* kElement = "SlaveAddress";
constexpr const char* kSlaveAddressName = "slaveAddress";
// Asked before the attributes, so that a document without the element can be told from an element
// lacking its address.
constexpr const char* kPresence = "//BusInformation/SlaveAddress";
constexpr const char* kSlaveAddressPath = "//BusInformation/SlaveAddress/@slaveAddress";
constexpr const char* kReadAccessPath = "//BusInformation/SlaveAddress/@fdt:readAccess";
constexpr const char* kWriteAccessPath = "//BusInformation/SlaveAddress/@fdt:writeAccess";

} // namespace

// Empties the three texts but leaves the modified flag alone; Parse sets that itself.
void CSlaveAddressInfo::Clear()
{
    slaveAddress = _bstr_t();
    readAccess = _bstr_t();
    writeAccess = _bstr_t();
}

void CSlaveAddressInfo::Parse(const _bstr_t& xmlText)
{
    DTM_TRY
    {
        Clear();
        const msxml::XmlDocument document = LoadUnvalidated(xmlText);
        const msxml::XmlNode root = document.asNode();
        if (!XmlCall([&] { return root.selectSingleNode(kPresence); })) {
            // No bus information is no error: the object stays empty.
            modified = true;
            // The texts are already empty here, because Clear ran before the document was loaded.
            return;
        }
        slaveAddress = CXMLUtilities::GetNodeValue(root, _bstr_t(kSlaveAddressPath), true);
        // Must be a number, but is kept as written.
        CConversions::to_unsigned_long(slaveAddress);
        readAccess = CXMLUtilities::GetNodeValue(root, _bstr_t(kReadAccessPath), false);
        writeAccess = CXMLUtilities::GetNodeValue(root, _bstr_t(kWriteAccessPath), false);
        modified = true;
    }
    // The fields are assigned one by one, so a failure midway leaves those already read in place,
    // and this call has not set modified.
    DTM_CATCH_RETHROW("CSlaveAddressInfo::Parse")
}

_bstr_t CSlaveAddressInfo::WriteNode()
{
    return BuildNode(kElement, kSlaveAddressName, slaveAddress, nullptr, nullptr, readAccess, writeAccess);
}

// Compares text, not numbers, so "5" and "05" differ, and the access attributes do not count. The
// cast throws for another kind of bus information; equal starts as false so that it holds that
// answer if the guarded call is cut short.
bool CSlaveAddressInfo::Equals(const CBusInformation& other) const
{
    bool equal = false;
    GuardLogging(_bstr_t(), DTM_CALL_SITE(""), [&] {
        equal = slaveAddress == dynamic_cast<const CSlaveAddressInfo&>(other).slaveAddress;
    });
    return equal;
}

std::unique_ptr<CBusInformation> CSlaveAddressInfo::Clone() const
{
    // The modified flag is not among the copied values, so the copy starts with its default.
    auto copy = std::make_unique<CSlaveAddressInfo>();
    copy->slaveAddress = slaveAddress;
    copy->readAccess = readAccess;
    copy->writeAccess = writeAccess;
    return copy;
}

msxml::XmlNode CSlaveAddressInfo::GetNode()
{
    return GuardRethrowing(DTM_CALL_SITE("CSlaveAddressInfo::GetClonedNode"), [&] { return CloneWrittenNode(); });
}
