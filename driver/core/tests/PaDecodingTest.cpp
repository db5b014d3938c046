// The PA conversions of the slave scan: integers of the PROFIBUS data types, PA values with their
// status byte, the block directory from the data cache, and the manufacturer list file.
#include "driver/core/PaDecoding.h"

#include "driver/core/Dpv1DataCache.h"
#include "driver/core/ManufacturerList.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace quandrix;
using Bytes = std::vector<std::uint8_t>;

// The same two bytes are read four ways: FF FE is 0xFFFE with the high byte first, giving 65534 or
// -2, and 0xFEFF in the Le types, giving 65279 or -257.
TEST(PaDecoding, IntegersOfEachType)
{
    struct Row {
        Bytes bytes;
        std::uint32_t type;
        // 64 bits wide so that one column holds both negative values and the full unsigned 32-bit
        // range, such as 4294967294.
        std::int64_t value;
    };
    const Row rows[] = {
        {{0xFF, 0xFE}, patype::Integer16, -2},
        {{0xFF, 0xFE}, patype::Unsigned16, 65534},
        {{0xFF, 0xFE}, patype::Unsigned16Le, 65279},
        {{0xFF, 0xFE}, patype::Integer16Le, -257},
        {{0x80}, patype::Integer8, -128},
        {{0x80}, patype::Unsigned8, 128},
        {{0xFF, 0xFF, 0xFF, 0xFE}, patype::Integer32, -2},
        {{0xFF, 0xFF, 0xFF, 0xFE}, patype::Unsigned32, 4294967294},
        {{0x01, 0x02, 0x03, 0x04}, patype::Integer32Le, 0x04030201},
        {{0x01, 0x02, 0x03, 0x84}, patype::Unsigned32Le, 0x84030201},
        {{0x12, 0x34}, patype::Float, 0},      // not an integer type
        {{0x12}, patype::Unsigned16, 0},       // too few bytes
        {{}, patype::Integer8, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DecodeInteger(row.bytes, row.type), row.value) << "type " << row.type;
}

// The top two bits give the quality, the next four the substatus and the lowest two the limits.
// 0x51 is 01 0100 01: Uncertain, substatus 4, Low limited. The substatus text depends on the
// quality: 8 has a text under Good(C) but shows as a number under Bad.
TEST(PaDecoding, StatusByteTexts)
{
    const std::pair<std::uint8_t, std::string_view> rows[] = {
        {0x80, "Good(NC)/Ok/Ok"},
        {0x51, "Uncertain/Sensor conversion not accurate/Low limited"},
        {0x00, "Bad/Non-Specific/Ok"},
        {0x1F, "Bad/Out of service/Constant"},
        {0x20, "Bad/8/Ok"},                        // no text: the number
        {0x9E, "Good(NC)/7/High limited"},
        {0xA4, "Good(NC)/Maintenance required/Ok"},
        {0xD0, "Good(C)/4/Ok"},
        {0xE0, "Good(C)/Initial fail safe/Ok"},
        {0xFF, "Good(C)/15/Constant"},
        {0x68, "Uncertain/10/Ok"},
    };
    for (const auto& [status, text] : rows)
        EXPECT_EQ(StatusByteText(status), text) << int(status);
}

TEST(PaDecoding, ValueTexts)
{
    struct Row {
        Bytes bytes;
        std::uint32_t type;
        // Number of bytes used, 0 for a type without a value text, or -1 when the bytes do not
        // suffice. FloatStatus needs 5, four for the value and one for the status.
        int taken;
        std::string text;
    };
    const Row rows[] = {
        {{0x3F, 0x80, 0x00, 0x00}, patype::Float, 4, "1.000000"},
        {{0xC2, 0x28, 0x00, 0x00}, patype::FloatStatusValue, 4, "-42.000000"},
        {{0x07}, patype::Unsigned8, 1, "7"},
        {{0xFF}, patype::DiscreteStatusValue, 1, "255"},
        {{0x80}, patype::FloatStatusStatus, 1, "Good(NC)/Ok/Ok"},
        {{0x51}, patype::DiscreteStatusStatus, 1, "Uncertain/Sensor conversion not accurate/Low limited"},
        {{0x3F, 0x80, 0x00, 0x00, 0x80}, patype::FloatStatus, 5, "1.000000,Good(NC)/Ok/Ok"},
        {{0x02, 0x1C}, patype::DiscreteStatus, 2, "2,Bad/Out of service/Ok"},
        {{0x01, 0x02}, patype::Unsigned16, 0, ""},  // no value text for plain integers
        {{0x3F, 0x80, 0x00}, patype::Float, -1, ""}, // too short
        {{0x3F, 0x80, 0x00, 0x00}, patype::FloatStatus, -1, ""},
        {{}, patype::Unsigned8, -1, ""},
    };
    for (const Row& row : rows) {
        // The old content shows that the text is replaced even when nothing is decoded: the rows
        // with 0 and -1 expect it empty.
        std::string text = "old";
        EXPECT_EQ(PaValueText(row.bytes, row.type, text), row.taken) << "type " << row.type;
        EXPECT_EQ(text, row.text) << "type " << row.type;
    }
}

// Entries are 4 bytes long and numbered from 1, with the 12-byte composite list taking up numbers
// 1 to 3. Entry n therefore starts at byte (n - 1) * 4: entry 4 at byte 12, entries 5 and 6 at
// bytes 16 and 20, where the 24 bytes end.
TEST(PaDecoding, DirectoryFromTheCache)
{
    // Composite list: physical blocks from entry 4 (one), transducer blocks from 5 (two), no function
    // block; then the entries: slot, start index, number of parameters.
    const Bytes good = {0, 4, 0, 1, 0, 5, 0, 2, 0, 7, 0, 0,  // composite list
                        0, 16, 0, 30, 1, 20, 0x01, 0x02, 2, 250, 0, 9};
    struct Row {
        std::string name;
        std::vector<Bytes> objects; // slot 1, indexes 1, 2, ...
        int result;
    };
    // A transducer count of 3 would reach entry 7, which starts at byte 24, past the end, and
    // entry 0 would lie before the start. The cut after 5 bytes splits an entry pair, so the
    // objects must be joined before anything is decoded.
    const std::vector<Row> rows = {
        {"whole", {good}, 0},
        {"cut into objects", {Bytes(good.begin(), good.begin() + 5), Bytes(good.begin() + 5, good.end())}, 0},
        {"fewer than 12 bytes", {Bytes(good.begin(), good.begin() + 11)}, -1},
        {"physical count 100", {[&] { Bytes b = good; b[3] = 100; return b; }()}, -1},
        {"entry beyond the directory", {[&] { Bytes b = good; b[7] = 3; return b; }()}, -1},
        {"entry number 0", {[&] { Bytes b = good; b[1] = 0; return b; }()}, -1},
        {"high byte of a count ignored", {[&] { Bytes b = good; b[2] = 1; return b; }()}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Dpv1DataCache cache;
        for (std::size_t i = 0; i < row.objects.size(); ++i)
            ASSERT_EQ(cache.CacheStore(9, 1, static_cast<unsigned>(i + 1), row.objects[i]), 0);
        PaDirectory directory;
        ASSERT_EQ(ParseDirectory(cache, 9, directory), row.result);
        // After a refusal the content of directory is not examined; callers should go by the
        // result.
        if (row.result != 0)
            continue;
        ASSERT_EQ(directory.blocks[0].size(), 1U);
        EXPECT_EQ(directory.blocks[0][0].slot, 0);
        EXPECT_EQ(directory.blocks[0][0].startIndex, 16);
        EXPECT_EQ(directory.blocks[0][0].parameters, 30);
        ASSERT_EQ(directory.blocks[1].size(), 2U);
        // Unlike the block counts, whose high byte is ignored, the parameter count uses both
        // bytes, high byte first: 01 02 is 258.
        EXPECT_EQ(directory.blocks[1][0].parameters, 0x0102);
        EXPECT_EQ(directory.blocks[1][1].startIndex, 250);
        EXPECT_TRUE(directory.blocks[2].empty());
    }
    // Joining stops at the first index missing; another station's data is not looked at.
    Dpv1DataCache cache;
    // Index 2 is left out on purpose. The join ends after 8 bytes, fewer than the 12 of the
    // composite list, although indexes 1 and 3 together would make the complete directory.
    cache.CacheStore(9, 1, 1, Bytes(good.begin(), good.begin() + 8));
    cache.CacheStore(9, 1, 3, Bytes(good.begin() + 8, good.end()));
    // Station 10 holds a complete directory, so a lookup that mixed up stations would wrongly
    // succeed for station 9.
    cache.CacheStore(10, 1, 1, good);
    PaDirectory directory;
    EXPECT_EQ(ParseDirectory(cache, 9, directory), -1);
    EXPECT_EQ(ParseDirectory(cache, 127, directory), -1);
}

TEST(PaDecoding, CacheKeepsTheBytesAndTheirText)
{
    Dpv1DataCache cache;
    // Station 127 is refused when storing, matching the failed directory lookup for 127 in the
    // test above.
    EXPECT_EQ(cache.CacheStore(127, 1, 1, Bytes {1}), -1);
    ASSERT_EQ(cache.CacheStore(5, 0, 16, Bytes {0x0A, 0xFF}), 0);
    ASSERT_EQ(cache.CacheStore(5, 0, 16, Bytes {0x0A, 0x0B}), 0); // read again: replaced
    EXPECT_EQ(cache.CacheLookup(5, 0, 16), (Bytes {0x0A, 0x0B}));
    EXPECT_FALSE(cache.CacheLookup(5, 0, 17));
    EXPECT_FALSE(cache.CacheLookup(200, 0, 16));
    const StorageNode* tree = cache.Tree(5);
    // The cache mirrors each object into a tree, with slot and index as text keys. The length is
    // decimal and the data are hex pairs, each followed by a blank; both reflect the second read,
    // not the first.
    EXPECT_EQ(tree->GetTextValue({"DPV1", "Slot/Index", "0", "16", "Length"}), "2");
    EXPECT_EQ(tree->GetTextValue({"DPV1", "Slot/Index", "0", "16", "Data"}), "0A 0B ");
    cache.Clear(5);
    EXPECT_FALSE(cache.CacheLookup(5, 0, 16));
}

TEST(PaDecoding, ManufacturerListFile)
{
    testsupport::TempDir dir;
    const auto file = dir / "PNO_ManufIDlist.txt";
    {
        // Binary mode keeps the mix of \r\n and \n as written. The enclosing block closes the
        // stream, so the text is in the file before the list is built from it.
        std::ofstream out(file, std::ios::binary);
        out << "26\tVeldquarn Messtechnik\tBerlin\t\r\n"
               "27\tNo last tab\n"
               "28\tKept\tcut after the last tab\n"
               "26\tSecond line of 26\t\n"
               "\n"
               "x\ty\t\n";
    }
    ManufacturerList list(file);
    struct Row {
        unsigned id, textNumber;
        int result;
        std::string text;
    };
    // A text counts only if a tab ends it, so 27 has none and 28 has one. The second line of 26
    // continues the numbering of the first, which puts its text at number 2.
    const Row rows[] = {
        {26, 0, 0, "Veldquarn Messtechnik"}, {26, 1, 0, "Berlin"}, {26, 2, 0, "Second line of 26"},
        {26, 3, -1, ""},  {27, 0, -1, ""}, {28, 0, 0, "Kept"}, {28, 1, -1, ""}, {99, 0, -1, ""},
    };
    for (const Row& row : rows) {
        std::string text;
        EXPECT_EQ(list.ManufacturerName(row.id, row.textNumber, text), row.result) << row.id << "/" << row.textNumber;
        EXPECT_EQ(text, row.text) << row.id << "/" << row.textNumber;
    }
    // A list can be built for a file that does not exist; the lookup then fails like one for an
    // unknown id.
    ManufacturerList missing(dir / "none.txt");
    std::string text;
    EXPECT_EQ(missing.ManufacturerName(26, 0, text), -1);
}
