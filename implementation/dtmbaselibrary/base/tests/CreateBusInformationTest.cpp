// The bus-information reader by bus category, and the registry of prototypes for other categories.
#include "implementation/dtmbaselibrary/base/CreateBusInformation.h"
#include "implementation/dtmbaselibrary/base/UserDefinedBusInfos.h"
#include "implementation/dtmbaselibrary/documents/HART/SlaveAddressInfo.h"
#include "implementation/dtmbaselibrary/documents/Profibus/MasterSlaveBusInfo.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// Calls CreateBusInformation with built-in and registered categories and checks the type and the
// content of what it makes. Built-in categories match in any letter case; another text gives null
// until a prototype for it is added to CUserDefinedBusInfos, and a copy of that prototype
// afterwards. The registry is one shared instance, so what a test adds can be seen by the others
// in the process.
TEST(CreateBusInformationTest, TheReaderFollowsTheCategoryIgnoringCase)
{
    struct Case {
        const char16_t* category;
        const std::type_info* made; // null: none
    };
    // Letter case is the only freedom: braces around the category or a missing last digit give
    // null.
    const Case cases[] = {
        {u"036D1499-387B-11D4-86E1-00E0987270B9", &typeid(CMasterSlaveBusInfo)},
        {u"036d1499-387b-11d4-86e1-00e0987270b9", &typeid(CMasterSlaveBusInfo)},
        {u"036D1498-387B-11D4-86E1-00E0987270B9", &typeid(CSlaveAddressInfo)},
        {u"{036D1499-387B-11D4-86E1-00E0987270B9}", nullptr},
        {u"036D1499-387B-11D4-86E1-00E0987270B", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(_bstr_t(c.category).toUtf8());
        const auto made = CreateBusInformation(_bstr_t(c.category));
        if (c.made == nullptr) {
            EXPECT_EQ(made, nullptr);
        } else {
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(typeid(*made), *c.made);
        }
    }
}

TEST(CreateBusInformationTest, ARegisteredCategoryGivesACopyOfItsPrototype)
{
    // The ending is not hexadecimal, so this text cannot collide with a GUID.
    const _bstr_t category(u"7D9C1E5A-0B44-4F0E-9A2B-CREATEBUSINFO");
    CUserDefinedBusInfos& registry = CUserDefinedBusInfos::Instance();
    EXPECT_FALSE(registry.Contains(category));
    EXPECT_EQ(CreateBusInformation(category), nullptr);

    auto prototype = std::make_unique<CMasterSlaveBusInfo>();
    // The address marks the prototype, so that Equals below compares content and not only the
    // type.
    prototype->SetBusAddress(42);
    // Add takes over the ownership; this plain pointer remains to recognise the registry's object.
    const CBusInformation* registered = prototype.get();
    ASSERT_TRUE(registry.Add(category, std::move(prototype)));
    EXPECT_FALSE(registry.Add(category, std::make_unique<CSlaveAddressInfo>())) << "the first prototype stays";
    EXPECT_EQ(registry.FindBusInformation(category), registered);
    // Registered categories compare exactly.
    EXPECT_FALSE(registry.Contains(_bstr_t(u"7d9c1e5a-0b44-4f0e-9a2b-createbusinfo")));

    const auto made = CreateBusInformation(category);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made.get(), registered);
    EXPECT_TRUE(made->Equals(*registered));
}

} // namespace
