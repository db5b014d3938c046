/*
 * Exercises the device list document: reading devices with their bus addresses, what a failed load
 * leaves behind, and the checks on null arguments and empty nodes. The schemas are loaded before
 * each test because the texts name their namespaces by schema. The fixture's single list is loaded
 * repeatedly within a test, so the counts also show that a load replaces the earlier content.
 */
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/documents/BusAddressList.h"
#include "implementation/dtmbaselibrary/documents/DtmDevice.h"
#include "implementation/dtmbaselibrary/documents/DtmDeviceList.h"
#include "implementation/dtmbaselibrary/documents/tests/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace {

using doctest::Raised;
using doctest::Utf8;

constexpr const char* kPlainList =
    "<FDT xmlns='x-schema:DTMDeviceListSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DeviceList>"
    "<Device fdt:systemTag='child-1'><BusAddresses><BusAddress fdt:busAddress='5'/>"
    "<BusAddress fdt:busAddress='6'/></BusAddresses></Device>"
    "<Device><BusAddress fdt:busAddress='7'/></Device>"
    "</DeviceList></FDT>";
// Same devices as kPlainList, but the namespace is bound to a prefix. A lookup by the literal name
// "Device" would find nothing here.
constexpr const char* kPrefixedList =
    "<devList:FDT xmlns:devList='x-schema:DTMDeviceListSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    "<devList:DeviceList>"
    "<devList:Device fdt:systemTag='child-1'><devList:BusAddresses><devList:BusAddress fdt:busAddress='5'/>"
    "<devList:BusAddress fdt:busAddress='6'/></devList:BusAddresses></devList:Device>"
    "<devList:Device><devList:BusAddress fdt:busAddress='7'/></devList:Device>"
    "</devList:DeviceList></devList:FDT>";

class DtmDeviceListTest : public ::testing::Test {
protected:
    void SetUp() override { doctest::UseFixtureSchemas(); }
    CDtmDeviceList list;
};

TEST_F(DtmDeviceListTest, PlainAndPrefixedListsReadAlike)
{
    for (const char* text : {kPlainList, kPrefixedList}) {
        SCOPED_TRACE(text);
        list.LoadFromXML(_bstr_t(text));
        // Fatal on a mismatch, since the lines below dereference the devices. On the second pass
        // the list already holds two devices, so 2 and not 4 proves the replacement.
        ASSERT_EQ(list.GetCount(), 2u);
        EXPECT_EQ(Utf8(list.GetDtmDeviceAt(0)->GetSystemTag()), "child-1");
        EXPECT_EQ(Utf8(list.GetDtmDeviceAt(1)->GetSystemTag()), ""); // no fdt:systemTag
        CBusAddressList addresses;
        list.GetDtmDeviceAt(0)->GetBusAddressList(addresses);
        ASSERT_EQ(addresses.GetCount(), 2u);
        EXPECT_EQ(Utf8(addresses.GetAt(0)), "5");
        EXPECT_EQ(Utf8(addresses.GetAt(1)), "6");
        // Index 2 is one past the end and gives empty text instead of an error.
        EXPECT_EQ(Utf8(addresses.GetAt(2)), "");
        // The list is not emptied first.
        list.GetDtmDeviceAt(0)->GetBusAddressList(addresses);
        // The second call appends 5 and 6 again without looking for duplicates: 2 + 2 = 4.
        EXPECT_EQ(addresses.GetCount(), 4u);
        EXPECT_EQ(list.GetDtmDeviceAt(2), nullptr);
        EXPECT_NE(Utf8(list.GetXML()).find("child-1"), std::string::npos);
    }
}

TEST_F(DtmDeviceListTest, FailedLoadLeavesAnEmptyListWithoutDocument)
{
    list.LoadFromXML(_bstr_t(kPlainList));
    // Both end tags are missing, so parsing fails. The good list loaded before it makes the loss
    // of the old devices visible.
    EXPECT_EQ(Raised([&] { list.LoadFromXML(_bstr_t("<FDT><DeviceList>")); }).GetErrorId(),
              FrameworkError::InvalidXmlFormat);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(Raised([&] { list.GetXML(); }).GetErrorId(), FrameworkError::ClassNotInitialized);
}

TEST_F(DtmDeviceListTest, ArgumentAndNodeChecks)
{
    EXPECT_EQ(Raised([&] { list.AddDtmDevice(nullptr); }).GetErrorId(), FrameworkError::InvalidFunctionArgument);
    // Wraps a node that refers to no element, so the getters have nothing to read.
    CDtmDevice empty{msxml::XmlNode()};
    CBusAddressList addresses;
    EXPECT_EQ(Raised([&] { empty.GetSystemTag(); }).GetErrorId(), FrameworkError::ClassNotInitialized);
    EXPECT_EQ(Raised([&] { empty.GetBusAddressList(addresses); }).GetErrorId(), FrameworkError::ClassNotInitialized);
}

} // namespace
