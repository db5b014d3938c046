// The logic under the monitor's windows: light indexes and texts, the action result's wording, the
// address checks before a web page or the module updater, and the single-instance lock.
#include "monitor/core/PollingProtocol.h"
#include "monitor/forms/ActionResultMessage.h"
#include "monitor/forms/DeviceLinks.h"
#include "monitor/forms/InstanceLock.h"
#include "monitor/forms/LightIndex.h"
#include "monitor/forms/PortText.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace monitor;
using namespace monitor::forms;

TEST(LightIndex, PicturesIconsAndTexts)
{
    const struct {
        DeviceSnapshot snapshot;
        int image;
        int icon;
        const char* text;
    } cases[] = {
        {{1, false, true, false}, 1, 1, "Green/No warnings/Active/Maintenance off"},
        {{3, true, true, false}, 3, 7, "Red/Warnings/Active/Maintenance on"},
        {{2, true, true, true}, 6, 8, "Yellow/Warnings/Active/Maintenance on"},
        {{3, true, false, false}, 7, 0, "Red/Warnings/Grayed out/Maintenance off"},
        {{0, false, false, false}, 4, 0, "Gray/No warnings/Grayed out/Maintenance off"},
        {{5, false, true, false}, 1, 1, "Unknown/No warnings/Active/Maintenance off"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrafficLightImageIndex(c.snapshot), c.image) << c.text;
        EXPECT_EQ(TrafficIconIndex(c.snapshot), c.icon) << c.text;
    }
    EXPECT_EQ(LightText(cases[0].snapshot), cases[0].text);
    EXPECT_EQ(LightText({3, true, true, true}), "Red/Warnings/Active/Maintenance on");
    EXPECT_EQ(LightText(cases[5].snapshot), cases[5].text);
    for (int image = 0; image < TrafficLightImageCount; ++image)
        EXPECT_EQ(IsAlertImage(image), image % 4 >= 2) << image;
}

ActionResponseItem Item(const char* name, std::uint32_t result)
{
    return {0, name, "1234", "127.0.0.1 (port 80)", result};
}

TEST(ActionResult, SentencesByItemCount)
{
    const std::string title = "Resetting the measurements";
    ActionResultMessage none = ComposeActionResult(title, {});
    EXPECT_EQ(none.message, "Failure while executing: Resetting the measurements.\n\nReason: Invalid ZanDrolix handle.");
    EXPECT_FALSE(none.showDetails);

    ActionResultMessage failed = ComposeActionResult(title, {Item("a", ResultForbidden)});
    EXPECT_EQ(failed.message,
              "Failure while executing: Resetting the measurements.\n\nReason: Configured password is incorrect.");
    EXPECT_FALSE(failed.showDetails);
    EXPECT_TRUE(failed.rows.empty());

    EXPECT_EQ(ComposeActionResult(title, {Item("a", ResultOk)}).message,
              "Successfully executed: Resetting the measurements.");

    ActionResultMessage three =
        ComposeActionResult(title, {Item("a", ResultOk), Item("b", ResultNoResponse), Item("c", ResultOk)});
    EXPECT_EQ(three.message, "Failure while executing: Resetting the measurements.\n\nSee details below for the reason.");
    EXPECT_TRUE(three.showDetails);
    ASSERT_EQ(three.rows.size(), 3u);
    EXPECT_EQ(three.rows[0].result, "OK");
    EXPECT_EQ(three.rows[1].deviceName, "b");
    EXPECT_EQ(three.rows[1].result, "No response");

    ActionResultMessage two = ComposeActionResult(title, {Item("a", ResultOk), Item("b", ResultOk)});
    EXPECT_EQ(two.message, "Successfully executed: Resetting the measurements.");
    EXPECT_TRUE(two.showDetails);
    EXPECT_FALSE(AnyActionFailed({Item("a", ResultOk)}));
    EXPECT_TRUE(AnyActionFailed({Item("a", ResultOk), Item("b", 1010)}));
}

TEST(DeviceLinks, OnlyHostNamesAndIpv4AddressesLeaveTheProgram)
{
    EXPECT_EQ(WebPageUrl("192.168.1.20", 8080).value(), "http://192.168.1.20:8080/");
    EXPECT_EQ(WebPageUrl("station-7.plant", 80).value(), "http://station-7.plant:80/");
    EXPECT_EQ(ModuleUpdaterArguments("192.168.1.20").value(),
              (std::vector<std::string>{"SpecificHost", "192.168.1.20"}));
    EXPECT_TRUE(ModuleUpdaterArguments("").value().empty());
    for (const char* bad : {"evil.com/x", "user@host", "host name", "-x", "a;b", "--option", "1.2.3", "host\n",
                            "http://host", "999.1.1.1"}) {
        EXPECT_FALSE(WebPageUrl(bad, 80)) << bad;
        EXPECT_FALSE(ModuleUpdaterArguments(bad)) << bad;
    }
}

TEST(PortText, OnlyDecimalDigitsMakeANumber)
{
    const struct {
        const char* text;
        std::uint32_t value;
    } cases[] = {{"80", 80},   {" 8080 ", 8080}, {"65536", 65536}, {"0", 0},        {"80ab", 0},
                 {"0x50", 0},  {"-1", 0},        {"+80", 0},       {"", 0},         {"   ", 0},
                 {"8 0", 0},   {"99999999999", 0}, {"007", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(PortValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(InstanceLock, OnlyTheFirstHoldsTheLockUntilItIsGone)
{
    testsupport::TempDir dir;
    auto first = std::make_unique<InstanceLock>(dir.path(), "__ZANDROLIX_FRV_INSTANCE_RUNNING__");
    EXPECT_TRUE(first->Held());
    EXPECT_FALSE(InstanceLock(dir.path(), "__ZANDROLIX_FRV_INSTANCE_RUNNING__").Held());
    EXPECT_TRUE(InstanceLock(dir.path(), "another").Held());
    first.reset();
    EXPECT_TRUE(InstanceLock(dir.path(), "__ZANDROLIX_FRV_INSTANCE_RUNNING__").Held());
    EXPECT_FALSE(InstanceLock(dir.path(), "../escape").Held());
}

} // namespace
