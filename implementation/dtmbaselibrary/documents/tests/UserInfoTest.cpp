/*
 * Checks how a user information document turns into a numeric user level, and that a refused
 * document raises an error without changing the level in force. The tests share the process-wide
 * XML loader, so the one that takes its schema cache away must put it back.
 */
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/documents/UserInfo.h"
#include "implementation/dtmbaselibrary/documents/tests/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using doctest::Raised;
using doctest::Utf8;

// The level is pasted in unescaped, so it must not contain an apostrophe or markup.
std::string userInformation(const std::string& level)
{
    return "<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation userLevel='" + level +
           "' userName='anna'/></FDT>";
}

class UserInfoTest : public ::testing::Test {
protected:
    void SetUp() override { doctest::UseFixtureSchemas(); }
    CUserInfo info;
};

TEST_F(UserInfoTest, LevelsAreComparedExactly)
{
    EXPECT_EQ(info.GetUserLevel(), 0); // nothing loaded: observer
    // The last row differs from "operator" in its capital letter alone and yields 0. As the row
    // before it left 3, this also shows that an unknown level resets the old one.
    const std::pair<const char*, LONG> cases[] = {
        {"observer", 0}, {"operator", 1}, {"maintenance", 2}, {"planningEngineer", 3}, {"Operator", 0},
    };
    for (const auto& [level, expected] : cases) {
        SCOPED_TRACE(level);
        info.LoadFromXML(_bstr_t(userInformation(level).c_str()));
        EXPECT_EQ(info.GetUserLevel(), expected);
    }
}

TEST_F(UserInfoTest, DocumentOfAnotherSchemaIsRefusedAndTheLevelInForceStays)
{
    // Level 1 is set first because the default 0 could not be told from a reset.
    info.LoadFromXML(_bstr_t(userInformation("operator").c_str()));
    // Parses and validates, but against the parameter schema.
    const char* other = "<BusInformation xmlns='x-schema:DTMParameterSchema.xml'><MasterSlaveBus busAddress='3' "
                        "busMasterConfigurationPart=''/></BusInformation>";
    const CBaseException e = Raised([&] { info.LoadFromXML(_bstr_t(other)); });
    EXPECT_EQ(e.GetErrorId(), FrameworkError::InvalidXmlFormat);
    EXPECT_EQ(Utf8(e.GetMessage()), "x-schema:FDTUserInformationSchema.xml");
    // Searching backwards from position 0 makes this a prefix test, so the rest of the location
    // stays open.
    EXPECT_EQ(Utf8(e.GetLocation()).rfind("CUserInfo::LoadFromXML", 0), 0u);
    EXPECT_EQ(info.GetUserLevel(), 1);
}

TEST_F(UserInfoTest, UnvalidatedOrBrokenDocumentsNeverGrantALevel)
{
    // Not valid user information (an element the schema does not know).
    const char* invalid = "<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><Admin userLevel='planningEngineer'/></FDT>";
    EXPECT_EQ(Raised([&] { info.LoadFromXML(_bstr_t(invalid)); }).GetErrorId(), FrameworkError::InvalidXmlFormat);
    EXPECT_EQ(Raised([&] { info.LoadFromXML(_bstr_t("<FDT userLevel=")); }).GetErrorId(),
              FrameworkError::InvalidXmlFormat);
    // Without a schema cache nothing is validated, so nothing is user information.
    const auto cache = GetXMLLoader().GetSchemaCache();
    // Affects the loader of the whole process. Raised takes in the exception, so the line that
    // restores the cache is still reached and later tests validate again.
    GetXMLLoader().ReleaseSchemaCache();
    EXPECT_EQ(Raised([&] { info.LoadFromXML(_bstr_t(userInformation("planningEngineer").c_str())); }).GetErrorId(),
              FrameworkError::InvalidXmlFormat);
    GetXMLLoader().SetSchemaCache(cache);
    EXPECT_EQ(info.GetUserLevel(), 0);
}

} // namespace
