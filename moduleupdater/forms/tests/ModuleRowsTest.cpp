/*
 * Checks how a module's raw information becomes a row of the module grid, and which station
 * versions need a login. Module builds the input from a short byte list, so each test varies only
 * the processor data.
 */
#include "moduleupdater/forms/ModuleRows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace moduleupdater {
namespace {

TEST(ModuleRows, LoginIsRequiredFromMajor3OrMinor269On)
{
    // Either condition is enough by itself: 1.300 needs a login through its minor number and 3.0
    // through its major, so this is no ordinary version comparison.
    struct Case {
        unsigned major, minor;
        bool login;
    } const cases[] = {{2, 268, false}, {2, 269, true},  {3, 0, true},   {3, 525, true},
                       {1, 300, true},  {1, 268, false}, {0, 269, true}, {0, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(NeedsLogin(c.major, c.minor), c.login) << c.major << "." << c.minor;
}

// In secProc the first byte decides whether the module is updatable, the third is the processor
// count, and three bytes per version follow.
ModuleInfo Module(std::initializer_list<std::uint8_t> secProc)
{
    ModuleInfo info;
    std::strcpy(info.VendorName, "Vendor");
    std::strcpy(info.ProductName, "Product");
    info.Revision = 0x0102;
    info.Serial = 4711;
    std::size_t i = 0;
    for (std::uint8_t byte : secProc)
        info.SecProcData[i++] = byte;
    // The length is the number of bytes really given, which may be less than the count byte
    // claims.
    info.SecProcDataLength = static_cast<std::uint8_t>(secProc.size());
    return info;
}

TEST(ModuleRows, RowShowsTheModuleAndEveryProcessorVersion)
{
    // Index 2 is shown as position 3, and serial 4711 is padded to six digits.
    const ModuleRow row = MakeModuleRow(2, Module({1, 0, 2, 1, 2, 3, 1, 4, 0}));
    EXPECT_TRUE(row.Found);
    EXPECT_EQ(row.Cells, (std::array<std::string, 6> {"3", "Vendor", "Product", "V1.2", "004711", "V1.2.3 //V1.4.0 "}));
    EXPECT_TRUE(IsUpdatable(Module({1, 0, 1, 1, 2, 3})));
    EXPECT_FALSE(IsUpdatable(Module({0, 0, 1, 1, 2, 3})));
}

TEST(ModuleRows, ProcessorCountIsBoundByTheBytesTheModuleSent)
{
    // The module claims 200 processors but sent the versions of two.
    const ModuleRow row = MakeModuleRow(0, Module({1, 0, 200, 1, 2, 3, 4, 5, 6}));
    // Nine bytes less three leading ones leave six, enough for two versions.
    EXPECT_EQ(row.Cells[5], "V1.2.3 //V4.5.6 ");
}

TEST(ModuleRows, EmptySlotSaysSo)
{
    const ModuleRow row = MakeModuleRow(9, ModuleInfo {});
    EXPECT_FALSE(row.Found);
    EXPECT_EQ(row.Cells, (std::array<std::string, 6> {"10", "", "Empty or unsupported", "", "", ""}));
}

} // namespace
} // namespace moduleupdater
