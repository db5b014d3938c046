// The value layer: key nodes with their value as the single child's name.
#include "driverconfig/core/ConfigTree.h"

#include "tools/testsupport/TempDir.h"
#include "TreeKeys.h"

#include <gtest/gtest.h>

namespace rostavel {
namespace {

TEST(ConfigTree, IntValuesAndTheErrorFlag)
{
    StorageNode root;
    int error = 0;
    // The flag is set only on failure and never cleared by a successful read, so the test puts it
    // back to 0 before reading a present key.
    EXPECT_EQ(GetIntValue(root, "PortNr", &error), 0);
    EXPECT_EQ(error, -1);

    error = 0;
    ASSERT_NE(SetTextValue(root, "PortNr", "38890"), nullptr);
    EXPECT_EQ(GetIntValue(root, "portnr", &error), 38890); // keys compare without regard to case
    EXPECT_EQ(error, 0);

    root.AddNamedChild("Empty"); // a key without a value node
    EXPECT_EQ(GetIntValue(root, "Empty", &error), 0);
    EXPECT_EQ(error, -1);

    // Text that is no number counts as present: it reads 0 without an error. The last two rows lie
    // outside int and stop at its limits.
    const std::pair<const char*, int> texts[] = {
        {"0x9000", 0}, {"  -12abc", -12}, {"abc", 0}, {"+7", 7}, {"99999999999", 2147483647}, {"-99999999999", -2147483648},
    };
    for (const auto& [text, value] : texts) {
        error = 0;
        SetTextValue(root, "Value", text);
        EXPECT_EQ(GetIntValue(root, "Value", &error), value) << text;
        EXPECT_EQ(error, 0) << text;
    }

    // Writing does not narrow to int: the full long long goes into the tree as text, and only
    // GetIntValue holds it to the range.
    StorageNode* valueNode = SetIntValue(root, "Big", -5000000000LL);
    ASSERT_NE(valueNode, nullptr);
    EXPECT_EQ(valueNode->GetName(), "-5000000000");
    EXPECT_EQ(valueNode->Parent()->GetName(), "Big");
}

TEST(ConfigTree, SettingAKeyMovesItLast)
{
    StorageNode root;
    SetTextValue(root, "IpNr", "10.0.0.1");
    SetTextValue(root, "Unknown", "kept");
    SetTextValue(root, "PortNr", "1");
    // The key matches in another case, so the old node is replaced and not doubled; the new one
    // stands last and takes the new spelling.
    SetTextValue(root, "ipnr", "10.0.0.2");
    EXPECT_EQ(Keys(root), (std::vector<std::string> {"Unknown", "PortNr", "ipnr"}));
    EXPECT_EQ(root.GetTextValue({"IpNr"}), "10.0.0.2");
    EXPECT_EQ(root.FindPath({"IpNr"})->ChildCount(), 1u);

    // Adding in front takes out the three present keys and adds them again, so their order has to
    // survive.
    AddNamedChild(root, "Front", Position::First);
    AddNamedChild(root, "Back", Position::Last);
    EXPECT_EQ(Keys(root), (std::vector<std::string> {"Front", "Unknown", "PortNr", "ipnr", "Back"}));
    // The value node is still reached through its key, and its parent links lead back to this root
    // after the move.
    EXPECT_EQ(root.FindPath({"ipnr", "10.0.0.2"})->Parent()->Parent(), &root);
}

TEST(ConfigTree, LoadAndSave)
{
    testsupport::TempDir dir;
    StorageNode root;
    EXPECT_EQ(SaveConfigTree(root, dir.path() / "empty.bin"), -1); // nothing to write
    SetTextValue(root, "IpNr", "10.0.0.1");
    EXPECT_EQ(SaveConfigTree(root, ""), -1);
    ASSERT_EQ(SaveConfigTree(root, dir.path() / "cfg.bin"), 0);

    StorageNode loaded;
    // A child present before the load shows that the file's keys replace the tree and are not
    // merged into it.
    SetTextValue(loaded, "Old", "gone");
    ASSERT_EQ(LoadConfigTree(loaded, dir.path() / "cfg.bin"), 0);
    EXPECT_EQ(Keys(loaded), std::vector<std::string> {"IpNr"});

    // Nothing to lose: no damage told. A file with bytes that do not load: what is wrong with it.
    std::string damage = "stale";
    // The text "stale" has to go even though this failure reports no damage, so the string is
    // cleared at the start of each load.
    EXPECT_EQ(LoadConfigTree(loaded, dir.path() / "missing.bin", &damage), -1);
    EXPECT_EQ(loaded.ChildCount(), 0u);
    EXPECT_EQ(damage, "");
    dir.write("empty.bin", "");
    EXPECT_EQ(LoadConfigTree(loaded, dir.path() / "empty.bin", &damage), -1);
    EXPECT_EQ(damage, "");
    dir.write("foreign.bin", "not a tree");
    // The tree is filled again so that the empty tree below comes from this failed load and not
    // from the one before.
    SetTextValue(loaded, "Old", "gone");
    EXPECT_EQ(LoadConfigTree(loaded, dir.path() / "foreign.bin", &damage), -1);
    EXPECT_EQ(loaded.ChildCount(), 0u);
    // 110 is the code of "n", the first character of "not a tree".
    EXPECT_EQ(damage, "the file does not begin with a tree record (its first byte is 110, not 16)");
}

} // namespace
} // namespace rostavel
