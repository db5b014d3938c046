/*
 * Checks the PROFIBUS DPV1 response documents that CDPV1XMLBuilder writes. Most tests build a
 * response, validate it against the schemas and read it back with CDPV1XMLExtractor, so builder
 * and extractor must agree on element and attribute names. One test instead compares the whole
 * text with the template document filled through the XML parser, which also covers escaping. An
 * empty error code stands for success throughout and appears as "000000".
 */
#include "implementation/dtmbaselibrary/BinaryData.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLBuilder.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1Texts.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLExtractor.h"
#include "implementation/dtmbaselibrary/documents/tests/DocumentTestSupport.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlNodeList.h"

#include <gtest/gtest.h>

namespace {

using doctest::Utf8;
using doctest::Validates;

// The response element's attribute names in document order.
std::vector<std::string> attributeNames(CDPV1XMLExtractor& extractor, const char* element)
{
    // GetNode is called with true, so a missing element raises and fails the test before its
    // attributes are read.
    std::vector<std::string> names;
    msxml::XmlNode node = extractor.GetNode(_bstr_t(element), true);
    for (const msxml::XmlNode& attribute : node.attributes())
        names.push_back(attribute.nodeName());
    return names;
}

// Takes the first errorCode attribute anywhere in the document and raises if there is none, so
// each comparison with it also proves that the attribute was written.
std::string errorCodeOf(CDPV1XMLExtractor& extractor)
{
    return extractor.GetNode(_bstr_t("//@errorCode"), true).nodeValue().value_or("");
}

// Compared as whole vectors, so a missing, extra or moved attribute fails the test. Connect and
// disconnect responses share the first list, read and write responses the second.
const std::vector<std::string> kConnectAttributes{"api", "busAddress", "communicationReference", "errorCode"};
const std::vector<std::string> kDataAttributes{"slot", "index", "communicationReference", "errorCode"};

TEST(DPV1XMLBuilderTest, ReadResponseCarriesTheDataAsUpperCaseHexAndValidates)
{
    CBinaryData data;
    const BYTE bytes[] = {0x01, 0xAB};
    data.Assign(bytes, 2);
    // Slot 0 and index 255 are the two ends of the byte range. The last argument is the error
    // code, left empty here.
    const _bstr_t xml = CDPV1XMLBuilder().ReadResponse(0, 255, data, _bstr_t("{ref-1}"), _bstr_t());
    EXPECT_TRUE(Validates(xml)) << Utf8(xml);

    CDPV1XMLExtractor extractor;
    extractor.LoadXML(xml);
    EXPECT_EQ(extractor.GetSlot(), 0);
    EXPECT_EQ(extractor.GetIndex(), 255);
    EXPECT_EQ(Utf8(extractor.GetCommunicationReference()), "{ref-1}");
    // Each byte becomes two upper-case digits: 0x01 keeps its leading zero and 0xAB gives "AB",
    // together "01AB".
    EXPECT_EQ(Utf8(extractor.GetByteArray()), "01AB");
    // The empty error code passed in leaves the template's "000000" in place.
    EXPECT_EQ(errorCodeOf(extractor), "000000");
    EXPECT_TRUE(extractor.Contains(_bstr_t("//FDT/ReadResponse/fdt:CommunicationData")));
    EXPECT_EQ(attributeNames(extractor, "//ReadResponse"), kDataAttributes);
    msxml::XmlNode root = extractor.GetNode(_bstr_t("/FDT"), true);
    EXPECT_EQ(root.namespaceURI(), "x-schema:FDTProfibusDPV1CommunicationSchema.xml");
}

TEST(DPV1XMLBuilderTest, ReadResponseWithoutBytesHasAnEmptyByteArray)
{
    // An empty CBinaryData must give an empty text and no failure; a given error code replaces the
    // default.
    const _bstr_t xml = CDPV1XMLBuilder().ReadResponse(3, 4, CBinaryData(), _bstr_t("r"), _bstr_t("DE8001"));
    CDPV1XMLExtractor extractor;
    extractor.LoadXML(xml);
    EXPECT_EQ(Utf8(extractor.GetByteArray()), "");
    EXPECT_EQ(errorCodeOf(extractor), "DE8001");
}

// The builder writes its responses from the template's text cut once; what it writes must be what
// the template document, loaded and filled attribute by attribute, writes itself.
TEST(DPV1XMLBuilderTest, ResponsesAreTheTextOfTheFilledTemplateDocument)
{
    // Builds the expected text by a separate route: parse the template, set each selected node and
    // let the XML writer serialize. Values that are not listed keep what the template holds.
    const auto filled = [](const char* templateText, std::vector<std::pair<const char*, std::string>> values) {
        msxml::XmlDocument document;
        document.loadXml(templateText);
        for (const auto& [selection, value] : values)
            document.selectSingleNode(selection).setNodeValue(value);
        return document.xml();
    };
    CBinaryData data;
    // The bytes cover zero, the largest value without the high bit and the largest byte, written
    // as "007FFF".
    const BYTE bytes[] = {0x00, 0x7F, 0xFF};
    data.Assign(bytes, 3);
    // Communication references are the frame's own texts: every character the writer escapes.
    for (const std::string reference : {"{ref-1}", "", "a&b<c>\"d'e", "tab\tline\nreturn\r", "\xC3\xBCml\xE2\x82\xAC"}) {
        SCOPED_TRACE(reference);
        // The last reference holds characters of two and three UTF-8 bytes, so the text has to be
        // decoded as UTF-8 and not as single-byte characters.
        const _bstr_t ref = _bstr_t::fromUtf8(reference);
        // No error code is listed in the expected values, because an empty one must leave the
        // template's default untouched.
        EXPECT_EQ(Utf8(CDPV1XMLBuilder().ReadResponse(2, 9, data, ref, _bstr_t())),
                  filled(dpv1texts::kReadResponseTemplate, {{dpv1texts::kByteArray, "007FFF"},
                                                            {dpv1texts::kSlot, "2"},
                                                            {dpv1texts::kIndex, "9"},
                                                            {dpv1texts::kCommunicationReference, reference}}));
        // Here the error code is given, so it is listed and must replace the default.
        EXPECT_EQ(Utf8(CDPV1XMLBuilder().WriteResponse(2, 9, ref, _bstr_t("DF8002"))),
                  filled(dpv1texts::kWriteResponseTemplate, {{dpv1texts::kSlot, "2"},
                                                             {dpv1texts::kIndex, "9"},
                                                             {dpv1texts::kCommunicationReference, reference},
                                                             {dpv1texts::kErrorCode, "DF8002"}}));
        // The connect response carries api and bus address in place of slot and index; its
        // reference must be escaped in the same way.
        EXPECT_EQ(Utf8(CDPV1XMLBuilder().ConnectResponse(0, 126, ref, _bstr_t())),
                  filled(dpv1texts::kConnectResponseTemplate, {{dpv1texts::kApi, "0"},
                                                               {dpv1texts::kBusAddress, "126"},
                                                               {dpv1texts::kCommunicationReference, reference}}));
    }
}

TEST(DPV1XMLBuilderTest, WriteResponseKeepsTheErrorCodeAndHasNoData)
{
    const _bstr_t xml = CDPV1XMLBuilder().WriteResponse(7, 12, _bstr_t("ref"), _bstr_t("DF8002"));
    EXPECT_TRUE(Validates(xml)) << Utf8(xml);
    CDPV1XMLExtractor extractor;
    extractor.LoadXML(xml);
    EXPECT_EQ(extractor.GetSlot(), 7);
    EXPECT_EQ(extractor.GetIndex(), 12);
    EXPECT_EQ(errorCodeOf(extractor), "DF8002");
    // A write response confirms the write only and must not carry a data element, whereas the read
    // response does.
    EXPECT_FALSE(extractor.Contains(_bstr_t("//fdt:CommunicationData")));
    EXPECT_EQ(attributeNames(extractor, "//WriteResponse"), kDataAttributes);
}

TEST(DPV1XMLBuilderTest, ConnectAndDisconnectResponsesKeepTheTemplateAttributeOrder)
{
    CDPV1XMLBuilder builder;
    struct Case {
        _bstr_t xml;
        const char* element;
    };
    // Both texts are built up front, so one builder object is used twice and the first result must
    // survive the second call.
    const Case cases[] = {
        {builder.ConnectResponse(1, 126, _bstr_t("conn"), _bstr_t()), "//ConnectResponse"},
        {builder.DisconnectResponse(0, 3, _bstr_t(), _bstr_t()), "//DisconnectResponse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        EXPECT_TRUE(Validates(c.xml)) << Utf8(c.xml);
        CDPV1XMLExtractor extractor;
        extractor.LoadXML(c.xml);
        // Both kinds are held to the same attribute order, api first and errorCode last.
        EXPECT_EQ(attributeNames(extractor, c.element), kConnectAttributes);
        EXPECT_EQ(errorCodeOf(extractor), "000000");
    }
    CDPV1XMLExtractor connect;
    connect.LoadXML(cases[0].xml);
    EXPECT_EQ(connect.GetApi(), 1);
    EXPECT_EQ(connect.GetBusAddress(), 126);
    EXPECT_EQ(Utf8(connect.GetCommunicationReference()), "conn");
    // An empty communication reference stays empty.
    CDPV1XMLExtractor disconnect;
    // The reference is present but empty, so reading it gives an empty text and does not raise.
    disconnect.LoadXML(cases[1].xml);
    EXPECT_EQ(Utf8(disconnect.GetCommunicationReference()), "");
    EXPECT_EQ(disconnect.GetBusAddress(), 3);
}

TEST(DPV1XMLBuilderTest, CommunicationErrorLiesInTheDpv1Namespace)
{
    // Error number 7 comes out as the word "timeout" in the communicationError attribute checked
    // below.
    const _bstr_t xml = CDPV1XMLBuilder().CommunicationError(7, _bstr_t("Osmarel"), _bstr_t("E1"), _bstr_t("late"));
    EXPECT_TRUE(Validates(xml)) << Utf8(xml);
    CDPV1XMLExtractor extractor;
    extractor.LoadXML(xml);
    // The root lies in the DPV1 namespace, while the error element under it is selected with the
    // fdt prefix of the shared data types.
    EXPECT_EQ(extractor.GetNode(_bstr_t("/FDT"), true).namespaceURI(),
              "x-schema:FDTProfibusDPV1CommunicationSchema.xml");
    msxml::XmlNode error = extractor.GetNode(_bstr_t("/FDT/fdt:CommunicationError"), true);
    EXPECT_EQ(error.getAttribute("communicationError").value_or(""), "timeout");
    EXPECT_EQ(error.getAttribute("tag").value_or(""), "Osmarel");
}

} // namespace
