/*
 * Checks how the bus address objects for PROFIBUS (CMasterSlaveBusInfo) and HART
 * (CSlaveAddressInfo) read their element from a parameter document and write it back as a
 * BusInformation element. Most tests wrap one element with parameterDocument, pass it to
 * ReadFromXML or Parse, and look at the result through getters, written text or attributesOf. They
 * also pin the modified mark, which depends on the way the data came in, and the rules of Equals.
 * Failures are caught with Raised and compared by error id, message or location.
 */
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/documents/HART/SlaveAddressInfo.h"
#include "implementation/dtmbaselibrary/documents/Profibus/MasterSlaveBusInfo.h"
#include "implementation/dtmbaselibrary/documents/tests/DocumentTestSupport.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using doctest::Raised;
using doctest::Utf8;
using doctest::Validates;

// A child's parameter document as the proxy hands it over: the element inside a larger document.
std::string parameterDocument(const std::string& busElement)
{
    // Both namespaces are declared on the root, so a fragment can use fdt: attributes without
    // declaring the prefix itself. An empty fragment gives a BusInformation element without
    // content.
    return "<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           "<DtmDevice fdt:tag='child'><BusInformation>" +
           busElement + "</BusInformation></DtmDevice></FDT>";
}

// Joins the attributes in document order, so one string comparison covers names, values, order and
// absence of extras. Namespace declarations count as attributes here, and an empty value shows as
// "name=;".
std::string attributesOf(const msxml::XmlNode& element)
{
    std::string names;
    for (const msxml::XmlNode& attribute : element.attributes())
        names += attribute.nodeName() + "=" + attribute.nodeValue().value_or("") + ";";
    return names;
}

TEST(MasterSlaveBusInfoTest, RoundTripsThroughItsOwnText)
{
    CMasterSlaveBusInfo info;
    info.ReadFromXML(_bstr_t(parameterDocument("<MasterSlaveBus busAddress='007' busMasterConfigurationPart='cfg' "
                                               "fdt:readAccess='yes' fdt:writeAccess='no'/>")
                                 .c_str()));
    // ReadFromXML leaves the object unmodified, whereas Parse below marks it modified though the
    // data are the same.
    EXPECT_FALSE(info.IsModified());
    EXPECT_EQ(info.GetBusAddress(), 7);
    const _bstr_t written = info.WriteToXML();
    EXPECT_TRUE(Validates(written)) << Utf8(written);

    CMasterSlaveBusInfo again;
    // Parse takes the object's own written text as well as a whole parameter document.
    again.Parse(written);
    EXPECT_TRUE(again.IsModified());
    EXPECT_TRUE(again.Equals(info));
    EXPECT_EQ(Utf8(again.WriteNode()), Utf8(written));
    const msxml::XmlNode node = again.GetNode();
    EXPECT_EQ(node.nodeName(), "BusInformation");
    // The node has no parent, so it is not tied to a surrounding document element.
    EXPECT_FALSE(node.parentNode());
    // The address went through a number: '007' was read as 7 and is written without the leading
    // zeros.
    EXPECT_EQ(attributesOf(node.firstChild()),
              "busAddress=7;busMasterConfigurationPart=cfg;fdt:readAccess=yes;fdt:writeAccess=no;");
}

TEST(MasterSlaveBusInfoTest, AccessAttributesAndTheirDeclarationOnlyWhenSet)
{
    CMasterSlaveBusInfo plain;
    plain.SetBusAddress(12);
    const msxml::XmlNode node = plain.GetNode();
    // Without access attributes the fdt prefix is not declared at all; the write-only case below
    // shows that one of them is enough to bring it in.
    EXPECT_EQ(attributesOf(node), "xmlns=x-schema:DTMParameterSchema.xml;");
    EXPECT_EQ(attributesOf(node.firstChild()), "busAddress=12;busMasterConfigurationPart=;");
    EXPECT_EQ(node.namespaceURI(), "x-schema:DTMParameterSchema.xml");

    CMasterSlaveBusInfo writeOnly;
    writeOnly.Parse(_bstr_t(parameterDocument("<MasterSlaveBus busAddress='3' busMasterConfigurationPart='' "
                                              "fdt:writeAccess='yes'/>")
                                .c_str()));
    const msxml::XmlNode written = writeOnly.GetNode();
    EXPECT_EQ(attributesOf(written),
              "xmlns=x-schema:DTMParameterSchema.xml;xmlns:fdt=x-schema:FDTDataTypesSchema.xml;");
    // Only the access attribute that was set is written; an unset readAccess is left out and not
    // written as 'no'.
    EXPECT_EQ(attributesOf(written.firstChild()), "busAddress=3;busMasterConfigurationPart=;fdt:writeAccess=yes;");
}

TEST(MasterSlaveBusInfoTest, ParseCases)
{
    struct Case {
        const char* element;
        int errorId; // 0: parses
        const char* stored;
    };
    // The address must fit 0 to 255, so 255 parses and 256 is the first value refused. A missing
    // element or attribute gives InvalidXPath, while one that is present but cannot be converted
    // gives StandardException.
    const Case cases[] = {
        {"<MasterSlaveBus busAddress='007' busMasterConfigurationPart=''/>", 0, "7"},
        {"<MasterSlaveBus busAddress='255' busMasterConfigurationPart=''/>", 0, "255"},
        {"<MasterSlaveBus busAddress='300' busMasterConfigurationPart=''/>", FrameworkError::StandardException, ""},
        {"<MasterSlaveBus busAddress='256' busMasterConfigurationPart=''/>", FrameworkError::StandardException, ""},
        {"<MasterSlaveBus busMasterConfigurationPart=''/>", FrameworkError::InvalidXPath, ""},
        {"<MasterSlaveBus busAddress='4'/>", FrameworkError::InvalidXPath, ""},
        {"", FrameworkError::InvalidXPath, ""},
        {"<MasterSlaveBus busAddress='-1' busMasterConfigurationPart=''/>", FrameworkError::StandardException, ""},
        {"<MasterSlaveBus busAddress='5a' busMasterConfigurationPart=''/>", FrameworkError::StandardException, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        CMasterSlaveBusInfo info;
        const _bstr_t text(parameterDocument(c.element).c_str());
        if (c.errorId == 0) {
            info.Parse(text);
            // The closing quote is part of the search, so a stored "7" is not mistaken for "70",
            // and "007" does not match either.
            EXPECT_NE(Utf8(info.WriteNode()).find(std::string("busAddress=\"") + c.stored + "\""), std::string::npos);
            continue;
        }
        const CBaseException e = Raised([&] { info.Parse(text); });
        EXPECT_EQ(e.GetErrorId(), c.errorId);
        // rfind with position 0 tests for a prefix: the location must start with method and source
        // name, and what follows the colon stays open.
        EXPECT_EQ(Utf8(e.GetLocation()).rfind("CMasterSlaveBusInfo::Parse (MasterSlaveBusInfo:", 0), 0u);
    }
}

TEST(MasterSlaveBusInfoTest, AnOutOfRangeAddressIsRefusedWhereItIsReadAndKeepsNothing)
{
    CMasterSlaveBusInfo wide;
    const CBaseException e = Raised([&] {
        wide.Parse(_bstr_t(parameterDocument("<MasterSlaveBus busAddress='300' busMasterConfigurationPart='x'/>").c_str()));
    });
    EXPECT_EQ(e.GetErrorId(), FrameworkError::StandardException);
    EXPECT_EQ(Utf8(e.GetMessage()), "Value is out of range");
    // After the refusal the object answers like one that never held an address; 300 is neither
    // stored nor cut down to a byte.
    EXPECT_EQ(Utf8(Raised([&] { wide.GetBusAddress(); }).GetMessage()), "Input is empty");
}

TEST(MasterSlaveBusInfoTest, NoBusInformationIsEmptyAndModified)
{
    CMasterSlaveBusInfo info;
    // Clearing the mark first makes sure that the mark seen below comes from Parse. A document
    // without BusInformation is accepted and empties the object, unlike an empty BusInformation
    // element, which raises InvalidXPath.
    info.ResetModified();
    info.Parse(_bstr_t("<FDT/>"));
    EXPECT_TRUE(info.IsModified());
    EXPECT_EQ(Utf8(Raised([&] { info.GetBusAddress(); }).GetMessage()), "Input is empty");
}

TEST(MasterSlaveBusInfoTest, SettersMarkOnlyChanges)
{
    CMasterSlaveBusInfo info;
    info.ReadFromXML(_bstr_t(parameterDocument("<MasterSlaveBus busAddress='7' busMasterConfigurationPart='x'/>").c_str()));
    // Setting the values already held must not raise the mark; only 8 in place of 7 does.
    info.SetBusAddress(7);
    info.SetBusMasterConfigurationPart(_bstr_t("x"));
    EXPECT_FALSE(info.IsModified());
    info.SetBusAddress(8);
    EXPECT_TRUE(info.IsModified());
    // The mark is cleared again so that the second setter is tested on its own.
    info.ResetModified();
    info.SetBusMasterConfigurationPart(_bstr_t("y"));
    EXPECT_TRUE(info.IsModified());

    const auto copy = info.Clone();
    EXPECT_TRUE(copy->IsModified());
    EXPECT_TRUE(copy->Equals(info));
}

TEST(BusInformationTest, EqualsIgnoresAccessAndRefusesOtherVariants)
{
    dtmtest::RecordingLogger log;
    CMasterSlaveBusInfo a;
    CMasterSlaveBusInfo b;
    a.Parse(_bstr_t(parameterDocument("<MasterSlaveBus busAddress='9' busMasterConfigurationPart='' fdt:readAccess='yes'/>").c_str()));
    b.Parse(_bstr_t(parameterDocument("<MasterSlaveBus busAddress='09' busMasterConfigurationPart=''/>").c_str()));
    // '9' and '09' are the same number, and the access attribute present on one side only does not
    // count.
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(log.entries.empty());

    CSlaveAddressInfo hart;
    hart.Parse(_bstr_t(parameterDocument("<SlaveAddress slaveAddress='9'/>").c_str()));
    // Comparing different bus kinds returns false without raising, but leaves one log entry per
    // call, hence two for both directions.
    EXPECT_FALSE(a.Equals(hart));
    EXPECT_FALSE(hart.Equals(a));
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].level, 1);
    EXPECT_EQ(log.entries[0].component, u"");
    EXPECT_EQ(std::string(log.entries[0].location.begin(), log.entries[0].location.end()).rfind(" (MasterSlaveBusInfo:", 0), 0u);
}

TEST(SlaveAddressInfoTest, KeepsTheAddressAsWrittenAndRoundTrips)
{
    // Unlike the PROFIBUS address, this one stays text, so '007' keeps its zeros through reading
    // and writing.
    CSlaveAddressInfo info;
    info.ReadFromXML(_bstr_t(parameterDocument("<SlaveAddress slaveAddress='007' fdt:readAccess='no'/>").c_str()));
    EXPECT_FALSE(info.IsModified());
    const _bstr_t written = info.WriteNode();
    EXPECT_TRUE(Validates(written)) << Utf8(written);
    EXPECT_EQ(attributesOf(info.GetNode().firstChild()), "slaveAddress=007;fdt:readAccess=no;");

    CSlaveAddressInfo again;
    again.Parse(written);
    EXPECT_TRUE(again.Equals(info));
    CSlaveAddressInfo seven;
    seven.Parse(_bstr_t(parameterDocument("<SlaveAddress slaveAddress='7'/>").c_str()));
    EXPECT_FALSE(seven.Equals(info)); // compared as texts
    // Although kept as text, the address is still checked as a number while parsing, so 'x' is
    // refused.
    EXPECT_EQ(Raised([&] { seven.Parse(_bstr_t(parameterDocument("<SlaveAddress slaveAddress='x'/>").c_str())); })
                  .GetErrorId(),
              FrameworkError::StandardException);
    // A master-slave element is not a HART address.
    CSlaveAddressInfo none;
    // A missing SlaveAddress element does not raise here; the object just ends up with an empty
    // address.
    none.Parse(_bstr_t(parameterDocument("<MasterSlaveBus busAddress='1' busMasterConfigurationPart=''/>").c_str()));
    EXPECT_EQ(attributesOf(none.GetNode().firstChild()), "slaveAddress=;");
}

} // namespace
