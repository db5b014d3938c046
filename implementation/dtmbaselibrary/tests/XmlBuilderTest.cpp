/*
 * Exercises CXmlBuilder, which grows a document below a current element. Adding an element makes
 * it current, SetAttribute writes to the current element, and MoveToParent goes one level up.
 * Calls without the document or element they need fail with E_POINTER, except MoveToParent, which
 * does nothing.
 */
#include "implementation/dtmbaselibrary/XmlBuilder.h"

#include "platform/com/ComError.h"
#include "platform/com/HResults.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlBuilderTest, BuildsBelowTheCursor)
{
    CXmlBuilder builder;
    builder.AddElement(_bstr_t("FDT"));
    builder.AddElementNS(_bstr_t("fdt:BusCategories"), _bstr_t("x-schema:FDTDataTypesSchema.xml"));
    builder.AddElementNS(_bstr_t("fdt:BusCategory"), _bstr_t("x-schema:FDTDataTypesSchema.xml"));
    builder.SetAttribute(_bstr_t("busCategory"), _variant_t(_bstr_t("036D1499-387B-11D4-86E1-00E0987270B9")));
    builder.SetAttribute(_bstr_t("count"), _variant_t(5L));
    // Setting the same attribute twice overwrites it: count ends as 6 and appears once.
    builder.SetAttribute(_bstr_t("count"), _variant_t(6L));
    builder.MoveToParent();
    // The first move leaves BusCategory for BusCategories and this one reaches FDT, so Note
    // becomes a child of the root.
    builder.MoveToParent();
    builder.AddElement(_bstr_t("Note"));
    builder.SetAttribute(_bstr_t("ratio"), _variant_t(0.25));
    EXPECT_EQ(builder.GetXML(),
              _bstr_t("<FDT><fdt:BusCategories xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:BusCategory "
                      "busCategory=\"036D1499-387B-11D4-86E1-00E0987270B9\" count=\"6\"/></fdt:BusCategories>"
                      "<Note ratio=\"0.25\"/></FDT>\r\n"));

    // Above the root there is no current element.
    builder.MoveToParent();
    // The first move went from Note to FDT; this one leaves the root.
    builder.MoveToParent();
    EXPECT_FALSE(builder.GetCurrentElement());
    builder.MoveToParent();
    EXPECT_FALSE(builder.GetCurrentElement());
}

TEST(XmlBuilderTest, ContinuesBelowAGivenElement)
{
    CXmlBuilder first;
    const msxml::XmlNode root = first.AddElement(_bstr_t("FDT"));
    first.AddElement(_bstr_t("A"));
    // The first builder stands on A, but this one starts at the root, so B becomes a sibling of A.
    CXmlBuilder second(first.GetDocument(), root);
    second.AddElement(_bstr_t("B"));
    EXPECT_EQ(first.GetXML(), _bstr_t("<FDT><A/><B/></FDT>\r\n"));
}

TEST(XmlBuilderTest, WithoutDocumentOrElementEveryOperationFailsWithEPointer)
{
    CXmlBuilder empty(msxml::XmlDocument(nullptr), msxml::XmlNode());
    const auto error = [](auto&& work) {
        try {
            work();
        } catch (const _com_error& e) {
            return e.Error();
        }
        return S_OK;
    };
    EXPECT_EQ(error([&] { empty.AddElement(_bstr_t("FDT")); }), E_POINTER);
    EXPECT_EQ(error([&] { empty.AddElementNS(_bstr_t("FDT"), _bstr_t("urn:x")); }), E_POINTER);
    EXPECT_EQ(error([&] { empty.GetXML(); }), E_POINTER);
    EXPECT_EQ(error([&] { empty.SetAttribute(_bstr_t("a"), _variant_t(1L)); }), E_POINTER);
    // A new builder has a document but no element yet, so attributes need an earlier AddElement.
    CXmlBuilder fresh;
    EXPECT_EQ(error([&] { fresh.SetAttribute(_bstr_t("a"), _variant_t(1L)); }), E_POINTER);
    EXPECT_NO_THROW(empty.MoveToParent());
}

} // namespace
