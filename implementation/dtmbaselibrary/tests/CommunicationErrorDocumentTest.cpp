/*
 * Compares the XML built for a communication error with complete expected strings, so attribute
 * order, escaping and the closing line break count as much as the values. Each row passes a number
 * and four texts to the one function under test.
 */
#include "implementation/dtmbaselibrary/tests/TestPrinters.h"
#include "implementation/dtmbaselibrary/CommunicationErrorDocument.h"

#include <gtest/gtest.h>

namespace {

TEST(CommunicationErrorDocument, HasTheFdtFormWithOptionalAttributes)
{
    struct Case {
        LONG value;
        const char* tag;
        const char* errorCode;
        const char* descriptor;
        const char* rootNamespace;
        const char* expected;
    };
    // Empty error code, descriptor and root namespace leave their attributes out, while the tag
    // and the error attribute are written even when empty. The value 12 has no name and gives an
    // empty one. In the second row the line feed becomes a character reference, since an XML
    // parser would turn a raw one inside an attribute into a blank.
    const Case cases[] = {
        {10, "Bus 1", "", "", "",
         "<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
         "<fdt:CommunicationError communicationError=\"unknownError\" tag=\"Bus 1\"/></FDT>\r\n"},
        {7, "A&B <\"x\">", "0x17", "line\nbreak", "x-schema:FDTProfibusDPV1CommunicationSchema.xml",
         "<FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
         "<fdt:CommunicationError communicationError=\"timeout\" tag=\"A&amp;B &lt;&quot;x&quot;&gt;\" "
         "errorCode=\"0x17\" descriptor=\"line&#10;break\"/></FDT>\r\n"},
        {12, "", "", "d", "",
         "<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
         "<fdt:CommunicationError communicationError=\"\" tag=\"\" descriptor=\"d\"/></FDT>\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildCommunicationErrorDocument(c.value, _bstr_t(c.tag), _bstr_t(c.errorCode),
                                                  _bstr_t(c.descriptor), _bstr_t(c.rootNamespace)),
                  c.expected);
    }
}

} // namespace
