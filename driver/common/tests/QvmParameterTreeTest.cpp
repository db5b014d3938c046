/*
 * Builds the start parameter tree and looks values up by position and by name, to pin both the
 * order of the nodes and their contents. Names match without regard to case, so a lookup can
 * succeed with a spelling the stored node does not have.
 */
#include "driver/common/QvmParameterTree.h"

#include <gtest/gtest.h>

using namespace quandrix;

namespace {

TEST(QvmParameterTree, InitialValues)
{
    const auto root = BuildQvmParameterTree();
    EXPECT_EQ(root->GetName(), "QVM parameters");
    ASSERT_EQ(root->ChildCount(), 2u);

    // Positions count from 0: the third child of the first child is TSlot under BusPrm.
    const StorageNode* tslot = root->ChildAtPath({0, 2});
    ASSERT_NE(tslot, nullptr);
    EXPECT_EQ(tslot->GetName(), "TSlot");
    EXPECT_EQ(tslot->ChildCount(), 3u);
    EXPECT_EQ(root->GetTextValue({"busprm", "tslot", "val"}), std::optional<std::string>("300"));
    EXPECT_EQ(root->GetTextValue({"BusPrm", "MinTsdr", "Stat"}), std::optional<std::string>("Ok"));
    EXPECT_EQ(root->GetTextValue({"BusPrm", "Ttr", "Max"}), std::optional<std::string>("16777215"));
    // "Maxretry" under DefBusPrm, "MaxRetry" under BusPrm: both reachable either way.
    EXPECT_EQ(root->GetTextValue({"BusPrm", "Maxretry", "Val"}), std::optional<std::string>("1"));
    // GetName gives the stored spelling, not the one asked for.
    EXPECT_EQ(root->FindPath({"DefBusPrm", "12000000", "MaxRetry"})->GetName(), "Maxretry");
    EXPECT_EQ(root->GetTextValue({"DefBusPrm", "45454", "TSet"}), std::optional<std::string>("95"));
    EXPECT_EQ(root->FindChild("DefBusPrm")->ChildCount(), 10u);
}

} // namespace
