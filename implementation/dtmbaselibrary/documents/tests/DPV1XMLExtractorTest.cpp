/*
 * Checks how CDPV1XMLExtractor reads PROFIBUS DPV1 request documents. A text is loaded first, and
 * the getters then select an attribute anywhere in it and convert its value. Three kinds of
 * failure are kept apart: nothing loaded, a node that is missing, and a value that is not a valid
 * number. The fixtures are checked against the schemas on their own, so the reading tests rest on
 * valid requests.
 */
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLExtractor.h"
#include "implementation/dtmbaselibrary/documents/tests/DocumentTestSupport.h"
#include "platform/com/ComError.h"

#include <gtest/gtest.h>

namespace {

using doctest::Raised;
using doctest::Utf8;
using doctest::Validates;

// The only fixture with a data element, and therefore the only one that declares the fdt prefix.
constexpr const char* kWriteRequest =
    "<?xml version='1.0'?>"
    "<FDT xmlns='x-schema:FDTProfibusDPV1CommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    "<WriteRequest communicationReference='{7F0C}' slot='2' index='47'>"
    "<fdt:CommunicationData byteArray='00FF10'/></WriteRequest></FDT>";
constexpr const char* kReadRequest =
    "<FDT xmlns='x-schema:FDTProfibusDPV1CommunicationSchema.xml'>"
    "<ReadRequest communicationReference='{7F0D}' slot='0' index='255'/></FDT>";
constexpr const char* kConnectRequest =
    "<FDT xmlns='x-schema:FDTProfibusDPV1CommunicationSchema.xml'><ConnectRequest busAddress='126' api='0'/></FDT>";
constexpr const char* kDisconnectRequest =
    "<FDT xmlns='x-schema:FDTProfibusDPV1CommunicationSchema.xml'>"
    "<DisconnectRequest communicationReference='{7F0E}'/></FDT>";

// Returns the extractor by value, so the loaded document has to stay with the returned object. A
// text that does not parse raises here, before the test reads anything.
CDPV1XMLExtractor loaded(const char* xml)
{
    CDPV1XMLExtractor extractor;
    extractor.LoadXML(_bstr_t(xml));
    return extractor;
}

TEST(DPV1XMLExtractorTest, RequestFixturesAreValid)
{
    // If a fixture broke a schema rule, the tests below could pass on requests that a frame would
    // not send.
    for (const char* request : {kWriteRequest, kReadRequest, kConnectRequest, kDisconnectRequest})
        EXPECT_TRUE(Validates(_bstr_t(request))) << request;
}

TEST(DPV1XMLExtractorTest, WriteRequestIsReadFieldByField)
{
    CDPV1XMLExtractor extractor = loaded(kWriteRequest);
    // The query has no prefix, yet it finds elements that lie in the document's default namespace.
    EXPECT_TRUE(extractor.Contains(_bstr_t("//FDT/WriteRequest")));
    EXPECT_FALSE(extractor.Contains(_bstr_t("//FDT/ReadRequest")));
    EXPECT_EQ(Utf8(extractor.GetCommunicationReference()), "{7F0C}");
    EXPECT_EQ(extractor.GetSlot(), 2);
    EXPECT_EQ(extractor.GetIndex(), 47);
    EXPECT_EQ(Utf8(extractor.GetByteArray()), "00FF10");
    // The extractor's own prefixes select the data element.
    EXPECT_TRUE(extractor.Contains(_bstr_t("//fdt:CommunicationData")));
}

TEST(DPV1XMLExtractorTest, ReadConnectAndDisconnectRequestsAreReadFieldByField)
{
    CDPV1XMLExtractor read = loaded(kReadRequest);
    EXPECT_FALSE(read.Contains(_bstr_t("//FDT/WriteRequest")));
    EXPECT_TRUE(read.Contains(_bstr_t("//FDT/ReadRequest")));
    EXPECT_EQ(Utf8(read.GetCommunicationReference()), "{7F0D}");
    EXPECT_EQ(read.GetSlot(), 0);
    // 255 is the highest value a byte holds and must be read without loss.
    EXPECT_EQ(read.GetIndex(), 255);

    CDPV1XMLExtractor connect = loaded(kConnectRequest);
    EXPECT_EQ(connect.GetBusAddress(), 126);
    EXPECT_EQ(connect.GetApi(), 0);

    CDPV1XMLExtractor disconnect = loaded(kDisconnectRequest);
    EXPECT_EQ(Utf8(disconnect.GetCommunicationReference()), "{7F0E}");
}

TEST(DPV1XMLExtractorTest, BadNumbers)
{
    struct Case {
        const char* api;
        BYTE expected;
    };
    // GetApi falls back to 0 for text that is empty, not numeric or outside 0 to 255: '256' gives
    // 0, as does '-1'. A result of 0 therefore does not prove that the request said 0.
    for (const Case& c : {Case{"12", 12}, Case{"abc", 0}, Case{"256", 0}, Case{"-1", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.api);
        const std::string xml = std::string("<FDT><ConnectRequest busAddress='1' api='") + c.api + "'/></FDT>";
        EXPECT_EQ(loaded(xml.c_str()).GetApi(), c.expected);
    }
    // The bus address has no such fallback: 300 does not fit a byte and raises a COM error. The
    // document also lacks an api attribute, which the next check uses.
    CDPV1XMLExtractor tooHigh = loaded("<FDT><ConnectRequest busAddress='300'/></FDT>");
    EXPECT_THROW(tooHigh.GetBusAddress(), _com_error);
    // Without any api attribute the missing node is reported before any conversion.
    EXPECT_EQ(Raised([&] { tooHigh.GetApi(); }).GetErrorId(), FrameworkError::MissingXmlAttribute);
    // A slot that is present but not numeric raises a COM error, unlike a missing slot, which
    // gives MissingXmlAttribute.
    CDPV1XMLExtractor notANumber = loaded("<FDT><ReadRequest slot='x' index='1'/></FDT>");
    EXPECT_THROW(notANumber.GetSlot(), _com_error);
}

TEST(DPV1XMLExtractorTest, MissingSlotRaises545WithTheQuery)
{
    CDPV1XMLExtractor extractor = loaded(kConnectRequest);
    const CBaseException e = Raised([&] { extractor.GetSlot(); });
    EXPECT_EQ(e.GetErrorId(), FrameworkError::MissingXmlAttribute);
    // The message is the query that found nothing, so it tells which attribute was wanted. The
    // location names GetNode, where the error arises, and not the getter.
    EXPECT_EQ(Utf8(e.GetMessage()), "//@slot");
    EXPECT_NE(Utf8(e.GetLocation()).find("CDPV1XMLExtractor::GetNode"), std::string::npos);
    // With false as second argument a missing node is an ordinary result: GetNode returns an empty
    // node and does not raise.
    EXPECT_FALSE(extractor.GetNode(_bstr_t("//@slot"), false));
}

TEST(DPV1XMLExtractorTest, NothingLoadedRaises528)
{
    CDPV1XMLExtractor extractor;
    // Even Contains raises before a load, so "nothing loaded" cannot be taken for "not found".
    EXPECT_EQ(Raised([&] { extractor.Contains(_bstr_t("//FDT")); }).GetErrorId(), FrameworkError::ClassNotInitialized);
    EXPECT_EQ(Raised([&] { extractor.GetSlot(); }).GetErrorId(), FrameworkError::ClassNotInitialized);
    EXPECT_EQ(Raised([&] { extractor.GetCommunicationReference(); }).GetErrorId(),
              FrameworkError::ClassNotInitialized);
}

TEST(DPV1XMLExtractorTest, FailedSecondLoadKeepsTheFirstDocument)
{
    CDPV1XMLExtractor extractor = loaded(kReadRequest);
    // The text breaks off inside a tag. The failed load must leave the earlier document readable,
    // so the index is still 255.
    const CBaseException e = Raised([&] { extractor.LoadXML(_bstr_t("<FDT><ReadRequest")); });
    EXPECT_EQ(e.GetErrorId(), FrameworkError::InvalidXmlFormat);
    EXPECT_EQ(Utf8(e.GetLocation()).rfind("CDPV1XMLExtractor::LoadXML", 0), 0u);
    EXPECT_EQ(extractor.GetIndex(), 255);
}

TEST(DPV1XMLExtractorTest, FirstAttributeInDocumentOrderWins)
{
    // The slot is searched in the whole document, not in a certain element: 4 on the outer element
    // comes before the nested 9 and the later 5.
    CDPV1XMLExtractor extractor = loaded("<FDT><A slot='4'><B slot='9'/></A><C slot='5'/></FDT>");
    EXPECT_EQ(extractor.GetSlot(), 4);
}

} // namespace
