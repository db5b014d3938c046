/*
 * Checks GUID parsing, formatting and creation, both through the com helpers and through the
 * Win32-style functions. Texts go in as narrow and as UTF-16 strings and have to give the same
 * GUID.
 */
#include "platform/com/Guid.h"
#include "platform/com/Bstr.h"
#include "platform/com/HResults.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(Guid, ParsesAndFormatsTheBracedForm)
{
    constexpr GUID dtm = com::guid("{036D1481-387B-11D4-86E1-00E0987270B9}");
    // Evaluated at compile time, so it also proves that com::guid works in constant expressions.
    static_assert(dtm.Data1 == 0x036D1481 && dtm.Data2 == 0x387B && dtm.Data3 == 0x11D4);
    EXPECT_EQ(com::formatGuid(dtm), "{036D1481-387B-11D4-86E1-00E0987270B9}");
    // Lower-case input is accepted; output is always upper case.
    auto parsed = com::parseGuid(std::string_view("{5c4f498e-92d8-4102-b72c-e627658ac28a}"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(com::formatGuid(*parsed), "{5C4F498E-92D8-4102-B72C-E627658AC28A}");
    EXPECT_EQ(com::parseGuid(std::u16string_view(u"{5C4F498E-92D8-4102-B72C-E627658AC28A}")), parsed);
}

TEST(Guid, RefusesMalformedTexts)
{
    // One defect per text: empty, no braces, last group a digit short, last group a digit too
    // long, a wrong first separator, a wrong last separator, and G as a digit.
    for (const char* text : {"", "5C4F498E-92D8-4102-B72C-E627658AC28A", "{5C4F498E-92D8-4102-B72C-E627658AC28}",
                             "{5C4F498E-92D8-4102-B72C-E627658AC28AA}", "{5C4F498E_92D8-4102-B72C-E627658AC28A}",
                             "{5C4F498E-92D8-4102-B72CXE627658AC28A}", "{5C4F498G-92D8-4102-B72C-E627658AC28A}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(com::parseGuid(std::string_view(text)));
    }
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromString(u"{nonsense}", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(nullptr, &clsid), CO_E_CLASSSTRING);
}

TEST(Guid, StringFromGuid2NeedsRoomForTheTerminator)
{
    // 32 digits, 4 hyphens and 2 braces make 38 characters, and the terminator makes 39. The
    // returned length includes it, and 0 means the buffer was too small.
    OLECHAR buffer[39];
    EXPECT_EQ(StringFromGUID2(GUID_NULL, buffer, 38), 0);
    EXPECT_EQ(StringFromGUID2(GUID_NULL, buffer, 39), 39);
    EXPECT_EQ(std::u16string(buffer), u"{00000000-0000-0000-0000-000000000000}");
    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(com::guid("{5C4F498E-92D8-4102-B72C-E627658AC28A}"), &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"{5C4F498E-92D8-4102-B72C-E627658AC28A}");
    // The text was allocated for the caller, who has to free it.
    CoTaskMemFree(text);
}

TEST(Guid, CreatedGuidsAreVersion4AndDistinct)
{
    std::set<GUID> seen;
    for (int i = 0; i < 100; ++i) {
        GUID g;
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        // The top four bits of Data3 hold the version and the top two bits of Data4[0] the
        // variant, binary 10. With 4102-B72C, 0x4102 >> 12 is 4 and 0xB7 & 0xC0 is 0x80.
        EXPECT_EQ(g.Data3 >> 12, 4);
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 100u);
}

} // namespace
