/*
 * Pins the exact text HexText appends to a string and the folder ProgramFilePath puts a file name
 * in.
 */
#include "driver/common/DriverUtilities.h"

#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

using namespace quandrix;

namespace {

TEST(DriverUtilities, HexText)
{
    const std::uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x10, 0x7E};
    std::string backToBack = "#C2ReadReq+ 3,1,47,5,0x";
    HexText(backToBack, bytes, "", 30000, "\n");
    EXPECT_EQ(backToBack, "#C2ReadReq+ 3,1,47,5,0x000AFF107E");

    std::string lines = "ab";
    // With 1 as the limit a line holds two bytes, and the break is followed by two blanks; 30000
    // above never breaks.
    HexText(lines, bytes, " ", 1, "\n");
    EXPECT_EQ(lines, "ab00 0A \n  FF 10 \n  7E ");
}

TEST(DriverUtilities, ProgramFilePathIsBesideTheProgram)
{
    EXPECT_EQ(ProgramFilePath("QVM_Prms.txt"), testsupport::programDir() / "QVM_Prms.txt");
}

} // namespace
